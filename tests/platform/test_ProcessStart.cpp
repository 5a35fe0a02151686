/*
 * Checks that a started program receives its arguments unchanged and that its exit code comes
 * back. The tests run a small helper program, which writes the arguments it gets to the file named
 * by the first one and exits with the number of those that follow. The file and the code are then
 * compared with what was sent. The last test checks the Windows quoting as plain text, without
 * starting anything.
 */
#include "oePlatform/FileError.h"
#include "oePlatform/Process.h"
#include "oePlatform/ProcessStart.h"

#include "ScratchFolder.h"

#include <string>
#include <vector>

using namespace OE::Platform;

namespace
{
class PlatformProcessStart : public ScratchFolder
{
protected:
    // The helper lies next to this test program, whose path leads the command line.
    static std::string helper()
    {
        std::string self = GetProcessCommandLine();
        // A path with blanks is quoted at the start of the command line. For "/a b/t" in quotes
        // the closing quote is at index 7, so 6 characters from index 1 give the bare path;
        // without quotes the path ends at the first blank.
        if (!self.empty() && self[0] == '"')
            self = self.substr(1, self.find('"', 1) - 1);
        else
            self = self.substr(0, self.find(' '));
        // Everything up to the last separator of either kind is kept and the helper's name put
        // behind it; with no separator the name stands alone.
        const size_t slash = self.find_last_of("\\/");
        return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + OE_ARGS_HELPER_NAME;
    }
};
}

// What a shell or a joined command line would split, join or swallow arrives whole.
TEST_F(PlatformProcessStart, ArgumentsArriveWhole)
{
    const std::string output = native("args.txt").string();
    // The first entry tells the helper where to write. The others are hard to pass on: blanks, a
    // tab, an empty text, quotes, backslashes before a quote or at the end, and characters a shell
    // would expand.
    const std::vector<const char*> arguments = {output.c_str(),
                                                "plain",
                                                "with blank",
                                                "",
                                                "say \"hi\"",
                                                "\"",
                                                "C:\\folder with blank\\",
                                                "back\\\\\"slash",
                                                "tab\there",
                                                "$HOME;echo x|&>",
                                                "%PATH%"};
    PROCESS_START start;
    start.bWait = true;
    int exitCode = -1;
    ASSERT_TRUE(StartProcess(helper().c_str(), arguments.data(), arguments.size(), start, &exitCode))
        << helper() << ": " << GetLastFileError();
    // Eleven arguments are sent and the output file is not counted, so the code must be 10.
    EXPECT_EQ(exitCode, static_cast<int>(arguments.size()) - 1);

    std::string expected;
    // Each argument is expected as its length, a colon and its text, such as "5:plain". The length
    // makes an empty argument show as "0:" and tells where one with odd characters ends.
    for (size_t i = 1; i < arguments.size(); ++i)
        expected += std::to_string(std::string(arguments[i]).size()) + ":" + arguments[i] + "\n";
    EXPECT_EQ(readFile("args.txt"), expected);
}

// Paths in the core's form reach the program as files it can open: the output
// file is named with backslashes, and a name in another case finds the file.
TEST_F(PlatformProcessStart, PathArgumentsArriveAsTheSystemNamesThem)
{
    writeFile("Data.txt", "x");
    const std::string output = path("args.txt");
    const std::string data = path("DATA.TXT");
    const std::vector<const char*> arguments = {output.c_str(), data.c_str(), "plain"};
    PROCESS_START start;
    start.bWait = true;
    // With this set, arguments that are paths are turned into the system's form before the start,
    // while "plain" still arrives as it was given.
    start.bPathArguments = true;
    int exitCode = -1;
    ASSERT_TRUE(StartProcess(helper().c_str(), arguments.data(), arguments.size(), start, &exitCode))
        << GetLastFileError();
    EXPECT_EQ(exitCode, 2);
#if defined(_WIN32)
    // On Windows the name opens the file as it stands and arrives as given; elsewhere it must
    // arrive with the separators and the case found on disk, Data.txt and not DATA.TXT.
    const std::string received = data;
#else
    const std::string received = native("Data.txt").string();
#endif
    EXPECT_EQ(readFile("args.txt"), std::to_string(received.size()) + ":" + received + "\n5:plain\n");
}

TEST_F(PlatformProcessStart, ExitCodeAndNoWait)
{
    PROCESS_START start;
    start.bWait = true;
    int exitCode = -1;
    // Without arguments the helper exits with 100.
    ASSERT_TRUE(StartProcess(helper().c_str(), nullptr, 0, start, &exitCode)) << GetLastFileError();
    EXPECT_EQ(exitCode, 100);

    start.bWait = false;
    start.bMinimized = true;
    exitCode = -1;
    EXPECT_TRUE(StartProcess(helper().c_str(), nullptr, 0, start, &exitCode));
    // Nobody waited for the program, so there is no exit code to report and the caller's value
    // stays.
    EXPECT_EQ(exitCode, -1);
}

TEST_F(PlatformProcessStart, AProgramThatDoesNotStartIsAFailure)
{
    PROCESS_START start;
    start.bWait = true;
    int exitCode = -1;
    EXPECT_FALSE(StartProcess(path("missing.exe").c_str(), nullptr, 0, start, &exitCode));
    EXPECT_FALSE(GetLastFileError().empty());
    // The exit code is left alone on failure too, so it cannot be taken for a result of a program
    // that did not run.
    EXPECT_EQ(exitCode, -1);
    EXPECT_FALSE(StartProcess(nullptr, nullptr, 0, start, &exitCode));
    EXPECT_FALSE(StartProcess("", nullptr, 0, start, &exitCode));
    // A null list is accepted with a count of 0, as in the test above, but not with a count of 1.
    EXPECT_FALSE(StartProcess(helper().c_str(), nullptr, 1, start, &exitCode));
}

TEST(PlatformProcessArgument, QuotesForTheWindowsRunTime)
{
    struct CASE
    {
        const char* szArgument;
        const char* szQuoted;
    };
    const CASE cases[] = {
        {"plain", "plain"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"a\"b", "\"a\\\"b\""},
        {"C:\\dir\\", "C:\\dir\\"},
        {"C:\\my dir\\", "\"C:\\my dir\\\\\""},
        {"x\\\\\"y", "\"x\\\\\\\\\\\"y\""},
        {"a\\b c", "\"a\\b c\""},
    };
    for (const CASE& c : cases)
    {
        // The line starts empty for each row, so no separating blank is expected in front of the
        // argument.
        std::string line;
        AppendProcessArgument(line, c.szArgument);
        EXPECT_EQ(line, c.szQuoted) << c.szArgument;
    }
    std::string line = "prog";
    AppendProcessArgument(line, nullptr);
    // The line already holds text, so a blank comes first; a null argument is then added like an
    // empty one, as a pair of quotes.
    EXPECT_EQ(line, "prog \"\"");
}
