/*
 * Drives dialogs without a user. A hook stands in for the person: it receives the dialog's text
 * and returns the button to press, while the procedure logs each event it gets and decides when
 * the dialog ends. The globals carry the answer in and the events and text out, so they are set or
 * cleared before each case. Without a hook, the non-Windows build prints the text to the error
 * stream and takes OK.
 */
#include "oePlatform/Dialog.h"

#include "oePlatform/Clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_Events;
int g_Answer = 0;
std::string g_Text;

// Ends on OK with 1 and on close with -2; other buttons leave it open.
void Procedure(OE::Platform::DIALOG* pDialog, OE::Platform::DIALOG_EVENT event, int command, void* pContext)
{
    g_Events.push_back(std::to_string(event) + ":" + std::to_string(command));
    if (event == OE::Platform::DIALOG_EVENT_INIT)
    {
        // Item 20 is set before item 10, yet the hook must see "first" before "second".
        OE::Platform::SetDialogItemText(pDialog, 20, "second");
        OE::Platform::SetDialogItemText(pDialog, 10, static_cast<const char*>(pContext));
        OE::Platform::CenterDialog(pDialog);
    }
    else if (event == OE::Platform::DIALOG_EVENT_COMMAND && command == OE::Platform::DIALOG_COMMAND_OK)
        OE::Platform::EndDialog(pDialog, 1);
    else if (event == OE::Platform::DIALOG_EVENT_CLOSE)
        OE::Platform::EndDialog(pDialog, -2);
}

// Leaves the dialog open whatever happens.
void NeverEnds(OE::Platform::DIALOG*, OE::Platform::DIALOG_EVENT, int, void*)
{
}

// The returned number reaches the procedure as a command, except DIALOG_ANSWER_CLOSE, which
// arrives as a close event.
int Answer(int, const char* szText)
{
    g_Text = szText;
    return g_Answer;
}

TEST(PlatformDialog, TheProcedureHandlesTheAnswerAndNeverBlocks)
{
    OE::Platform::SetDialogHook(Answer);
    // Answer 7 shows the fallback: the procedure gets command 7 and leaves the dialog open, so a
    // close event follows and ends it with -2.
    const struct
    {
        int answer;
        intptr_t result;
        const char* szEvents;
    } CASES[] = {{1, 1, "0:0 1:1"}, {OE::Platform::DIALOG_ANSWER_CLOSE, -2, "0:0 2:0"}, {7, -2, "0:0 1:7 2:0"}};
    for (const auto& c : CASES)
    {
        g_Answer = c.answer;
        g_Events.clear();
        EXPECT_EQ(OE::Platform::ShowDialog(nullptr, 101, Procedure, const_cast<char*>("first")), c.result);
        std::string events;
        for (const std::string& e : g_Events)
            events += (events.empty() ? "" : " ") + e;
        EXPECT_EQ(events, c.szEvents);
        // The texts in the order of their items.
        EXPECT_EQ(g_Text, "first\nsecond");
    }
    // A procedure that ignores even the close event must not hang the caller; the result is then
    // 0.
    EXPECT_EQ(OE::Platform::ShowDialog(nullptr, 101, NeverEnds, nullptr), 0);
    EXPECT_EQ(OE::Platform::ShowDialog(nullptr, 101, nullptr, nullptr), -1);
#if defined(_WIN32)
    // The test program's resources hold template 101 alone.
    EXPECT_EQ(OE::Platform::ShowDialog(nullptr, 102, Procedure, nullptr), -1);
#endif
    // The hook outlasts this test, and the next one needs it gone.
    OE::Platform::SetDialogHook(nullptr);
}

#if !defined(_WIN32)
TEST(PlatformDialog, WithoutHookItIsShownAndTakesOk)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(OE::Platform::ShowDialog(nullptr, 101, Procedure, const_cast<char*>("text")), 1);
    EXPECT_TRUE(OE::Platform::SetClipboardText(nullptr, "copied"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Dialog 101] text\nsecond\n[Clipboard] copied\n");
}
#endif
}
