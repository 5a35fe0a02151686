#include "CrashFilter.h"

#include "oePlatform/Dialog.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
int g_Answer = 0;
int g_TemplateSeen = 0;
std::string g_TextSeen;

int Answer(int templateId, const char* szText)
{
    g_TemplateSeen = templateId;
    g_TextSeen = szText;
    return g_Answer;
}

// OK sends a report (1); Cancel and closing give -2, the third button 0; a
// button the dialog does not know leaves it open, so it is closed.
TEST(CrashDialog, ButtonsGiveTheirResults)
{
    const struct
    {
        int answer;
        intptr_t result;
    } CASES[] = {{1, 1}, {2, -2}, {1002, 0}, {OE::Platform::DIALOG_ANSWER_CLOSE, -2}, {5, -2}};
    OE::Platform::SetDialogHook(Answer);
    for (const auto& c : CASES)
    {
        g_Answer = c.answer;
        g_TextSeen.clear();
        EXPECT_EQ(OE::ShowCrashDialog(nullptr, "Error in:\r\n[A]"), c.result) << c.answer;
        EXPECT_EQ(g_TemplateSeen, 101);
        EXPECT_EQ(g_TextSeen, "Error in:\r\n[A]");
    }
    OE::Platform::SetDialogHook(nullptr);
}
}
