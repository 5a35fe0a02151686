/*
 * Checks how a command line is cut into names and values, how names are looked up, and how
 * bootstrap variables join the same table. Most tests parse a line and compare the whole table, so
 * order and duplicates count too. The table outlives each test, which is why every test begins
 * with a parse that replaces the contents.
 */
#include "oeCore/system/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
typedef std::vector<std::pair<std::string, std::string>> PAIRS;

PAIRS TableContents()
{
    PAIRS pairs;
    for (const OE::COMMAND_LINE_VAL& entry : OE::GetCommandLineTable())
        pairs.emplace_back(entry.name, entry.value);
    return pairs;
}

PAIRS Parse(const char* line)
{
    EXPECT_EQ(ParseCommandLine(line), 0);
    return TableContents();
}
}

TEST(CommandLine, GrammarCases)
{
    struct CASE
    {
        const char* line;
        PAIRS expected;
    };
    // The word after a name is its value even when it starts with a dash: "-a -b x" gives "a" the
    // value "-b", and "x" is ignored. A doubled quote inside quotes yields one quote mark.
    const CASE cases[] = {
        {"\"C:\\Program Files\\Game\\game.exe\" -Core.RootDir \"D:\\my games\\sky\" -verbose",
         {{"Core.RootDir", "D:\\my games\\sky"}, {"verbose", ""}}},
        {"-a -b x", {{"a", "-b"}}},
        {"-q \"say \"\"hi\"\"\"", {{"q", "say \"hi\""}}},
        {"-q \"open -r x", {{"q", "open -r x"}}},              // an open quote takes the rest
        {"-q pre\"mid dle\"post -r 1", {{"q", "premid dlepost"}, {"r", "1"}}},
        {"-a 1 -A 2", {{"A", "2"}, {"a", "1"}}},               // byte order: capitals first
        {"-n line\none", {{"n", "line\none"}}},                // a line feed is no blank
        {" \t\r-t\t\r v \r", {{"t", "v"}}},
        {"-p \"\"", {{"p", ""}}},
        {"-d \"D:\\x\\\" -e 1", {{"d", "D:\\x\\"}, {"e", "1"}}},  // backslash is no escape
        {"game.exe word - lone", {}},
        {"", {}},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(Parse(c.line), c.expected) << c.line;
}

TEST(CommandLine, NullLineChangesNothing)
{
    Parse("-keep 1");
    EXPECT_EQ(ParseCommandLine(nullptr), 0);
    EXPECT_EQ(TableContents(), (PAIRS{{"keep", "1"}}));
}

TEST(CommandLine, LookupIsExactAndCaseSensitive)
{
    Parse("-a 1 -A 2 -Core.RootDir x");
    EXPECT_STREQ(GetCommandLineVal("a"), "1");
    EXPECT_STREQ(GetCommandLineVal("A"), "2");
    EXPECT_STREQ(GetCommandLineVal("Core.RootDir"), "x");
    EXPECT_EQ(GetCommandLineVal("core.rootdir"), nullptr);
    EXPECT_EQ(GetCommandLineVal("b"), nullptr);
    EXPECT_EQ(GetCommandLineVal(nullptr), nullptr);
}

TEST(CommandLine, EqualNamesKeepThePairSetFirstInFront)
{
    // The table is copied into the configuration front to back, so the front entry is copied last and wins.
    Parse("-x 1 -x 2");
    EXPECT_EQ(TableContents(), (PAIRS{{"x", "2"}, {"x", "1"}}));

    Parse("-Core.Mode cmd");
    SetBootstrapVariable("Core.Mode", "boot");
    SetBootstrapVariable("First", "one");
    SetBootstrapVariable("First", "two");
    SetBootstrapVariable("", "empty name");
    SetBootstrapVariable(nullptr, nullptr);
    // Entries are sorted by name, and among equal names the one set last stands in front, so
    // "boot" precedes "cmd". The null name and value are stored as empty strings.
    EXPECT_EQ(TableContents(),
              (PAIRS{{"", ""}, {"", "empty name"}, {"Core.Mode", "boot"}, {"Core.Mode", "cmd"}, {"First", "two"}, {"First", "one"}}));

    // A later parse discards the bootstrap variables.
    Parse("-z 0");
    EXPECT_EQ(TableContents(), (PAIRS{{"z", "0"}}));
}
