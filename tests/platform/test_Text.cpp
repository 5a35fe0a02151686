#include "oeCore/Utils/TextCompare.h"
#include "oePlatform/CommandLineText.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#  include <string.h>
#endif

using OE::StrICmp;
using OE::StrNICmp;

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

#if defined(_WIN32)
// Every pair of leading ASCII bytes, against the run-time the names come
// from. Above 127 Wine's run-time compares signed bytes where Windows' own
// compares unsigned ones (the table case above), so Wine is no witness there.
TEST(PlatformText, ComparesAgreeWithTheWindowsRunTime)
{
    int mismatches = 0;
    for (int a = 1; a < 128; ++a)
        for (int b = 1; b < 128; ++b)
        {
            const char x[] = {static_cast<char>(a), 'k', 0};
            const char y[] = {static_cast<char>(b), 'K', 'x', 0};
            const bool same = Sign(StrICmp(x, y)) == Sign(_stricmp(x, y)) &&
                              Sign(StrICmp(x, x + 1)) == Sign(_stricmp(x, x + 1)) &&
                              Sign(StrNICmp(x, y, 2)) == Sign(_strnicmp(x, y, 2));
            if (!same && mismatches++ < 5)
                ADD_FAILURE() << "bytes " << a << " and " << b;
        }
    EXPECT_EQ(mismatches, 0);
}
#endif

TEST(PlatformText, CommandLineArgumentsAreQuotedWhenNeeded)
{
    std::string line;
    for (const char* arg : {"/opt/my game/Kitehawk", "-Core.RootDir", "a\"b", "", "plain", "tab\there"})
        OE::Platform::AppendCommandLineArgument(line, arg);
    EXPECT_EQ(line, "\"/opt/my game/Kitehawk\" -Core.RootDir \"a\"\"b\" \"\" plain \"tab\there\"");
}
