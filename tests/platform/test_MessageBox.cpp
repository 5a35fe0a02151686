/*
 * Checks the message box with and without a hook. A hook receives the caption, text and buttons in
 * place of the user and its return value becomes the answer; with no hook the call returns a
 * default answer without waiting for anyone.
 */
#include "oePlatform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string g_Seen;

int AnswerNo(const char* szCaption, const char* szText, OE::Platform::MESSAGE_BOX_BUTTONS buttons)
{
    // The strings are built straight from the pointers, which must therefore not be null;
    // ShowMessageBox has to turn null into empty text first, as the "||0" below shows.
    g_Seen = std::string(szCaption) + "|" + szText + "|" + std::to_string(buttons);
    return OE::Platform::MESSAGE_BOX_ANSWER_NO;
}

TEST(PlatformMessageBox, HookSeesTheBoxAndGivesItsAnswer)
{
    OE::Platform::SetMessageBoxHook(AnswerNo);
    EXPECT_EQ(OE::Platform::ShowMessageBox("Fatal Error", "Copy?", OE::Platform::MESSAGE_BOX_YES_NO),
              OE::Platform::MESSAGE_BOX_ANSWER_NO);
    EXPECT_EQ(g_Seen, "Fatal Error|Copy?|4");
    OE::Platform::ShowMessageBox(nullptr, nullptr, OE::Platform::MESSAGE_BOX_OK);
    EXPECT_EQ(g_Seen, "||0");
    // The hook outlives the test, so it is taken out here; the next test needs the default
    // answers.
    OE::Platform::SetMessageBoxHook(nullptr);
}

TEST(PlatformMessageBox, WithoutHookTheDefaultAnswerComesAtOnce)
{
#if !defined(_WIN32)
    ::testing::internal::CaptureStderr();
#endif
    EXPECT_EQ(OE::Platform::ShowMessageBox("Fatal Error", "Steam must be running", OE::Platform::MESSAGE_BOX_OK),
              OE::Platform::MESSAGE_BOX_ANSWER_OK);
    // The default depends on the buttons: yes for a question, OK for a plain message.
    EXPECT_EQ(OE::Platform::ShowMessageBox("Question", "Copy?", OE::Platform::MESSAGE_BOX_YES_NO),
              OE::Platform::MESSAGE_BOX_ANSWER_YES);
#if !defined(_WIN32)
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Fatal Error] Steam must be running\n[Question] Copy?\n");
#endif
}
}
