/*
 * Checks the stack text made by OE::FormatNativeStack: the shape of each frame's line, how many
 * lines there are, and how the text is cut to fit a small buffer.
 */
#include "NativeStack.h"

#include "CrashTexts.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{
// Not inlined, so that it has a frame of its own for the test to find by name.
__attribute__((noinline)) bool FormatHere(std::string& text)
{
    static char s_szText[OE::FATAL_TEXT_SIZE];
    const bool bFormatted = OE::FormatNativeStack(s_szText, sizeof s_szText, nullptr);
    text = s_szText;
    return bFormatted;
}

TEST(NativeStack, EachFrameHasItsLineAndThereAreAtMostThirty)
{
    std::string text;
    ASSERT_TRUE(FormatHere(text));
    const std::regex frame("(<Unknown>|.+\\(\\))  \\(File (\\?\\?, Line \\?\\?|.+, Line [0-9]+), PC [0-9a-f]{8}, "
                           "Module (\\]|.+\\))\r\n");
    size_t lines = 0;
    for (size_t start = 0; start < text.size(); ++lines)
    {
        const size_t end = text.find("\r\n", start);
        // Has to end the test here: npos + 2 would wrap round to 1 and the loop would start over
        // without end.
        ASSERT_NE(end, std::string::npos) << text;
        const std::string line = text.substr(start, end + 2 - start);
        EXPECT_TRUE(std::regex_match(line, frame)) << line;
        start = end + 2;
    }
    EXPECT_GE(lines, 2u);
    EXPECT_LE(lines, OE::MAX_STACK_TEXT_FRAMES);
#if !defined(_WIN32)
    // It starts in the formatter: its caller comes next, named, with its source line.
    EXPECT_EQ(text.rfind("OE::FormatNativeStack()  (File ", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n(anonymous namespace)::FormatHere()  (File "), std::string::npos) << text;
    EXPECT_NE(text.find("test_NativeStack.cpp, Line "), std::string::npos) << text;
    EXPECT_NE(text.find("Module oeLauncherTests)"), std::string::npos) << text;
#endif
}

TEST(NativeStack, TheTextIsCutAtItsBuffer)
{
    // 40 bytes hold 39 characters and the terminator, and a cut text still counts as formatted.
    char szText[40];
    ASSERT_TRUE(OE::FormatNativeStack(szText, sizeof szText, nullptr));
    EXPECT_EQ(std::string(szText).size(), sizeof szText - 1);
}
}
