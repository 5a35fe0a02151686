/*
 * Checks how the root, bin, package, project and environment folders are settled from a command
 * line and a current folder, and how the getters' copies are made from them. Input and results
 * pass through the process-wide system configuration, so the fixture empties it around a test and
 * the tables empty it again for each row. The tables pass the command line and current folder as
 * arguments, while one test lets the exported form read the running process. Failures are checked
 * by the result and by the captured "_error" lines.
 */
#include "oeCore/system/Directories.h"

#include "oeCore/oeConfig.h"
#include "oeCore/system/Config.h"
#include "oePlatform/File.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
// "(null)" stands for an absent key, so expectations read as one table.
std::string Value(const char* szKey)
{
    // An absent key comes back as null, from which a std::string must not be built. An empty value
    // stays an empty text, so a folder set to nothing can be told from one that was not stored.
    const char* szValue = GetSystemConfigVal(szKey);
    return szValue ? szValue : "(null)";
}

class Directories : public ::testing::Test
{
protected:
    void SetUp() override { OE::FreeSystemConfig(); }
    void TearDown() override
    {
        OE::FreeSystemConfig();
        // The tables force the slash rule to 0 or 1; -1 withdraws that, so a forced rule does not
        // reach later tests, such as the one that reads the real process.
        OE::Platform::SetSlashRootedForTests(-1);
    }
};

struct DIRS_CASE
{
    const char* szName;
    std::vector<std::pair<const char*, const char*>> given;
    const char* szCommandLine;
    const char* szCurrentDir;
    // With 1 a leading slash starts an absolute path; with 0 such a path is joined to the current
    // folder, so /game/bin/x86 under C:\w becomes C:\w\game\bin\x86.
    int slashRooted;
    const char* szRoot;
    const char* szBin;
    const char* szPackage;
    const char* szProject;
    const char* szEnv;
};
}

TEST_F(Directories, SettlesTheFiveFolders)
{
    // Without a given root, the bin folder ends at the last separator of the program path and the
    // root at the third from the end: C:\Games\Sky\bin\x86\game.exe gives the root C:\Games\Sky\,
    // and D:\x\y\game.exe gives D:\. With fewer than three separators the root equals the bin
    // folder. Derived folders get backslashes except for a leading slash. Given ones keep their
    // text and gain just a missing final separator, and an empty one gains none.
    const DIRS_CASE cases[] = {
        {"quoted program with arguments", {}, "\"C:\\Games\\Sky\\bin\\x86\\game.exe\" -a \"x y\"", "E:\\", 0,
         "C:\\Games\\Sky\\", "C:\\Games\\Sky\\bin\\x86\\", "C:\\Games\\Sky\\packages\\", "C:\\Games\\Sky\\projects\\",
         "C:\\Games\\Sky\\env\\"},
        {"unquoted, arguments with backslashes", {}, "C:\\Games\\Sky\\bin\\x86\\game.exe -path a\\b\\c", "E:\\", 0,
         "C:\\Games\\Sky\\", "C:\\Games\\Sky\\bin\\x86\\", "C:\\Games\\Sky\\packages\\", "C:\\Games\\Sky\\projects\\",
         "C:\\Games\\Sky\\env\\"},
        {"relative program", {}, "game.exe -x 1", "D:\\x\\y", 0, "D:\\", "D:\\x\\y\\", "D:\\packages\\",
         "D:\\projects\\", "D:\\env\\"},
        {"program in a drive's root", {}, "game.exe", "D:\\", 0, "D:\\", "D:\\", "D:\\packages\\", "D:\\projects\\",
         "D:\\env\\"},
        {"given root keeps its separators", {{"Core.RootDir", "D:/data"}}, "C:\\a\\b\\c\\game.exe", "E:\\", 0,
         "D:/data\\", "(null)", "D:/data\\packages\\", "D:/data\\projects\\", "D:/data\\env\\"},
        {"given folders are kept, relative ones too",
         {{"Core.PackageDir", "content"}, {"Core.ProjectDir", "P:/proj/"}, {"Core.EnvDir", "E:\\env\\"}},
         "C:\\g\\bin\\x86\\game.exe", "", 0, "C:\\g\\", "C:\\g\\bin\\x86\\", "content\\", "P:/proj/", "E:\\env\\"},
        {"an empty folder stays empty", {{"Core.RootDir", ""}, {"Core.EnvDir", ""}}, "C:\\g\\game.exe", "", 0, "",
         "(null)", "packages\\", "projects\\", ""},
        {"slash-rooted program", {}, "/home/a/game/bin/x86/Kitehawk -x", "/tmp", 1, "/home\\a\\game\\",
         "/home\\a\\game\\bin\\x86\\", "/home\\a\\game\\packages\\", "/home\\a\\game\\projects\\",
         "/home\\a\\game\\env\\"},
        {"relative program under a slash-rooted folder", {}, "bin/x64/Kitehawk", "/opt/g", 1, "/opt\\g\\",
         "/opt\\g\\bin\\x64\\", "/opt\\g\\packages\\", "/opt\\g\\projects\\", "/opt\\g\\env\\"},
        {"a leading slash is relative where it roots nothing", {}, "/game/bin/x86/Kitehawk", "C:\\w", 0,
         "C:\\w\\game\\", "C:\\w\\game\\bin\\x86\\", "C:\\w\\game\\packages\\", "C:\\w\\game\\projects\\",
         "C:\\w\\game\\env\\"},
        {"a program started from its own folder", {}, "./Kitehawk -x", "/opt/g/bin/x64", 1, "/opt\\g\\",
         "/opt\\g\\bin\\x64\\", "/opt\\g\\packages\\", "/opt\\g\\projects\\", "/opt\\g\\env\\"},
        {"current-folder steps inside the path", {}, "C:\\g\\.\\bin\\.\\x86\\game.exe", "", 0, "C:\\g\\",
         "C:\\g\\bin\\x86\\", "C:\\g\\packages\\", "C:\\g\\projects\\", "C:\\g\\env\\"},
        {"fewer than three separators: no cut", {}, "/Kitehawk", "/", 1, "/", "/", "/packages\\", "/projects\\",
         "/env\\"},
    };
    for (const DIRS_CASE& c : cases)
    {
        SCOPED_TRACE(c.szName);
        // A folder already in the configuration counts as given, so the results of the row before
        // would be kept instead of being derived anew.
        OE::FreeSystemConfig();
        OE::Platform::SetSlashRootedForTests(c.slashRooted);
        for (const auto& value : c.given)
            SetSystemConfigVal(value.first, value.second);

        EXPECT_EQ(OE::SetupDefaultDirsFrom(c.szCommandLine, c.szCurrentDir), 0);
        EXPECT_EQ(Value("Core.RootDir"), c.szRoot);
        EXPECT_EQ(Value("Core.BinDir"), c.szBin);
        EXPECT_EQ(Value("Core.PackageDir"), c.szPackage);
        EXPECT_EQ(Value("Core.ProjectDir"), c.szProject);
        EXPECT_EQ(Value("Core.EnvDir"), c.szEnv);
    }
}

// A folder that does not fit in 256 characters is never cut into another
// folder: start-up stops with an "_error" line naming it. One that fits
// exactly, its separator included, is kept.
TEST_F(Directories, AFolderThatDoesNotFitFailsAndSaysSo)
{
    const std::string root255 = "C:\\" + std::string(252, 'r');
    const std::string longDir = "D:\\" + std::string(250, 'd');
    const std::string longProgram = "\"" + longDir + "\\" + std::string(300, 'a') + "\\game.exe\" -x";
    // The folder of 256 characters counts, not the program path with its file name.
    const std::string fitting = "/" + std::string(250, 'b') + "/x64/Kitehawk";
    const struct
    {
        const char* szName;
        std::vector<std::pair<std::string, std::string>> given;
        std::string commandLine;
        const char* szCurrentDir;
        const char* szError;  // null: it fits
    } cases[] = {
        {"given root without room for its separator", {{"Core.RootDir", root255 + "rr"}}, "game.exe", "C:\\",
         "Core.RootDir does not fit in 256 characters: "},
        {"given root of 255 characters and its separator", {{"Core.RootDir", root255}}, "game.exe", "C:\\",
         "Core.PackageDir does not fit in 256 characters: "},
        {"given package folder", {{"Core.PackageDir", std::string(300, 'p')}}, "C:\\g\\bin\\x86\\game.exe", "",
         "Core.PackageDir does not fit in 256 characters: "},
        {"program path", {}, longProgram, "C:\\", "Core.BinDir does not fit in 256 characters: "},
        {"current folder and program", {}, "bin\\x86\\game.exe", longDir.c_str(),
         "Core.BinDir does not fit in 256 characters: "},
        {"relative program, current folder unknown", {}, "bin/x64/Kitehawk -x", nullptr,
         "The current folder cannot be read, so the program's folder is unknown: bin/x64/Kitehawk"},
        {"absolute program, current folder unknown", {}, "C:\\g\\bin\\x86\\game.exe", nullptr, nullptr},
        {"a program path of 256 characters", {}, fitting, "/", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szName);
        OE::FreeSystemConfig();
        OE::Platform::SetSlashRootedForTests(1);
        for (const auto& value : c.given)
            SetSystemConfigVal(value.first.c_str(), value.second.c_str());
        OETest::CLogCapture log;
        const oeResult result = OE::SetupDefaultDirsFrom(c.commandLine.c_str(), c.szCurrentDir);
        const std::vector<std::string> errors = log.on("_error");
        if (!c.szError)
        {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(errors.empty());
            continue;
        }
        EXPECT_EQ(result, OE_F_FAIL);
        // One failure gives one line, not one for each folder that depends on it. The assertion
        // also guards the access to errors[0] below.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].compare(0, std::strlen(c.szError), c.szError), 0) << errors[0];
        // Nothing cut was stored: a folder is as it was given, or one that fits.
        for (const char* szKey : {"Core.RootDir", "Core.BinDir", "Core.PackageDir", "Core.ProjectDir", "Core.EnvDir"})
        {
            const std::string value = Value(szKey);
            // The given package folder of 300 characters may still be stored after the failure,
            // because it is the caller's own text. An absent key reads as "(null)" and passes by
            // its length.
            bool bGiven = false;
            for (const auto& given : c.given)
                bGiven = bGiven || (given.first == szKey && given.second == value);
            EXPECT_TRUE(bGiven || value.size() <= 256) << szKey;
        }
    }
    // The folder of 256 characters came out whole.
    EXPECT_EQ(Value("Core.BinDir"), "/" + std::string(250, 'b') + "\\x64\\");
}

// The exported form reads this very process: its program lies in the build's
// bin folder, two folders below the root.
TEST_F(Directories, ReadsTheProcessItself)
{
    EXPECT_EQ(SetupDefaultDirs(), 0);
    const std::string root = Value("Core.RootDir");
    const std::string bin = Value("Core.BinDir");
    // Two absent keys would give equal texts and stop here. A longer bin folder also keeps substr
    // below from throwing on a start beyond the end.
    ASSERT_GT(bin.size(), root.size());
    EXPECT_EQ(bin.compare(0, root.size(), root), 0) << bin;
    const std::string below = bin.substr(root.size());
    EXPECT_TRUE(below == "bin\\x64\\" || below == "bin\\x86\\") << bin;
    EXPECT_EQ(Value("Core.PackageDir"), root + "packages\\");
    EXPECT_EQ(Value("Core.EnvDir"), root + "env\\");
}

// The copies the getters return: an absent value is empty, and each copy is a
// folder text however the value was written; one that does not fit fails.
TEST_F(Directories, CopiesTheFoldersForTheGetters)
{
    // The first two lack a final separator and gain a backslash in the copy; the third already
    // ends in a slash and stays as it is. Core.PackageDir is absent, which its getter shows as an
    // empty text.
    SetSystemConfigVal("Core.RootDir", "C:\\root");
    SetSystemConfigVal("Core.BinDir", "C:\\bin");
    SetSystemConfigVal("Core.EnvDir", "E:/env/");
    EXPECT_EQ(OE::CopyDirectoriesFromConfig(), 0);
    EXPECT_STREQ(GetRootDir(), "C:\\root\\");
    EXPECT_STREQ(GetBinDir(), "C:\\bin\\");
    EXPECT_STREQ(GetPackageDir(), "");
    EXPECT_STREQ(GetEnvDir(), "E:/env/");

    // Later writes do not reach the copies.
    SetSystemConfigVal("Core.BinDir", "D:\\other\\");
    EXPECT_STREQ(GetBinDir(), "C:\\bin\\");

    const std::string longBin = "C:\\" + std::string(300, 'b');
    SetSystemConfigVal("Core.BinDir", longBin.c_str());
    OETest::CLogCapture log;
    EXPECT_EQ(OE::CopyDirectoriesFromConfig(), OE_F_FAIL);
    EXPECT_EQ(log.on("_error"), std::vector<std::string>{"Core.BinDir does not fit in 256 characters: " + longBin});
    EXPECT_STREQ(GetBinDir(), "");
}
