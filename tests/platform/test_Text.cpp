#include "oePlatform/CommandLineText.h"
#include "oePlatform/Text.h"

#include <gtest/gtest.h>

using OE::Platform::StrICmp;
using OE::Platform::StrNICmp;

namespace
{
int Sign(int v)
{
    return (v > 0) - (v < 0);
}
}

TEST(PlatformText, CaseInsensitiveComparesFoldToLowerCase)
{
    struct CASE
    {
        const char* a;
        const char* b;
        int sign;
    };
    const CASE cases[] = {
        {"alpha", "ALPHA", 0}, {"Alpha", "beta", -1}, {"b", "A", 1},  {"", "", 0},
        {"ab", "abc", -1},     {"abc", "AB", 1},      {nullptr, "", 0}, {"a", nullptr, 1},
        // Folding to lower case puts '_' (0x5F) after the letters, as the Windows run-time does.
        {"_", "a", -1},        {"_", "Z", -1},        {"[", "a", -1},
        {"\xE9", "e", 1},  // bytes above 127 compare unsigned and unfolded
    };
    for (const CASE& c : cases)
        EXPECT_EQ(Sign(StrICmp(c.a, c.b)), c.sign) << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
}

TEST(PlatformText, BoundedCompareStopsAtTheCount)
{
    EXPECT_EQ(StrNICmp("abcX", "ABCy", 3), 0);
    EXPECT_LT(StrNICmp("abcX", "ABCy", 4), 0);
    EXPECT_EQ(StrNICmp("abc", "abd", 0), 0);
    EXPECT_EQ(StrNICmp("ab", "AB", 256), 0);
    EXPECT_LT(StrNICmp("ab", "abc", 256), 0);
}

TEST(PlatformText, CommandLineArgumentsAreQuotedWhenNeeded)
{
    std::string line;
    for (const char* arg : {"/opt/my game/Kitehawk", "-Core.RootDir", "a\"b", "", "plain", "tab\there"})
        OE::Platform::AppendCommandLineArgument(line, arg);
    EXPECT_EQ(line, "\"/opt/my game/Kitehawk\" -Core.RootDir \"a\"\"b\" \"\" plain \"tab\there\"");
}
