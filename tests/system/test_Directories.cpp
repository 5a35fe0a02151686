#include "oeCore/system/Directories.h"

#include "oeCore/oeConfig.h"
#include "oeCore/system/Config.h"
#include "oePlatform/File.h"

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
        OE::Platform::SetSlashRootedForTests(-1);
    }
};

struct DIRS_CASE
{
    const char* szName;
    std::vector<std::pair<const char*, const char*>> given;
    const char* szCommandLine;
    const char* szCurrentDir;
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

// A folder never outgrows 256 characters, and one that is not empty keeps
// its separator even when the text had to be cut for it.
TEST_F(Directories, FoldersStayBoundedAndEndWithASeparator)
{
    const std::string longName(300, 'a');
    const std::string longRoot = "C:\\" + longName;
    const std::string fullRoot = longRoot.substr(0, 256);
    const std::string longDir = "D:\\" + std::string(250, 'd');
    const std::string longProgram = "\"" + longDir + "\\" + longName + "\\game.exe\" -x";

    const struct
    {
        const char* szName;
        const char* szRoot;
        const char* szCommandLine;
        const char* szCurrentDir;
    } cases[] = {
        {"given root", longRoot.c_str(), "game.exe", "C:\\"},
        {"given root of exactly 256 characters", fullRoot.c_str(), "game.exe", "C:\\"},
        {"program path", nullptr, longProgram.c_str(), "C:\\"},
        {"current folder and program", nullptr, "game.exe", longDir.c_str()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szName);
        OE::FreeSystemConfig();
        if (c.szRoot)
            SetSystemConfigVal("Core.RootDir", c.szRoot);
        OE::SetupDefaultDirsFrom(c.szCommandLine, c.szCurrentDir);
        for (const char* szKey : {"Core.RootDir", "Core.BinDir", "Core.PackageDir", "Core.ProjectDir", "Core.EnvDir"})
        {
            SCOPED_TRACE(szKey);
            const char* szValue = GetSystemConfigVal(szKey);
            if (!szValue)
                continue;
            const size_t length = std::strlen(szValue);
            ASSERT_GT(length, 0u);
            EXPECT_LE(length, 256u);
            EXPECT_TRUE(szValue[length - 1] == '\\' || szValue[length - 1] == '/');
        }
    }
    // The given root loses its last character to the separator.
    OE::FreeSystemConfig();
    SetSystemConfigVal("Core.RootDir", longRoot.c_str());
    OE::SetupDefaultDirsFrom("game.exe", "C:\\");
    EXPECT_EQ(Value("Core.RootDir"), longRoot.substr(0, 255) + "\\");
}

// The exported form reads this very process: its program lies in the build's
// bin folder, two folders below the root.
TEST_F(Directories, ReadsTheProcessItself)
{
    EXPECT_EQ(SetupDefaultDirs(), 0);
    const std::string root = Value("Core.RootDir");
    const std::string bin = Value("Core.BinDir");
    ASSERT_GT(bin.size(), root.size());
    EXPECT_EQ(bin.compare(0, root.size(), root), 0) << bin;
    const std::string below = bin.substr(root.size());
    EXPECT_TRUE(below == "bin\\x64\\" || below == "bin\\x86\\") << bin;
    EXPECT_EQ(Value("Core.PackageDir"), root + "packages\\");
    EXPECT_EQ(Value("Core.EnvDir"), root + "env\\");
}

// The copies the getters return: an absent value is empty, and each copy is a
// bounded folder text however the value was written.
TEST_F(Directories, CopiesTheFoldersForTheGetters)
{
    const std::string longRoot = "C:\\" + std::string(300, 'r');
    SetSystemConfigVal("Core.RootDir", longRoot.c_str());
    SetSystemConfigVal("Core.BinDir", "C:\\bin");
    SetSystemConfigVal("Core.EnvDir", "E:/env/");
    OE::CopyDirectoriesFromConfig();
    EXPECT_EQ(std::string(GetRootDir()), longRoot.substr(0, 255) + "\\");
    EXPECT_STREQ(GetBinDir(), "C:\\bin\\");
    EXPECT_STREQ(GetPackageDir(), "");
    EXPECT_STREQ(GetEnvDir(), "E:/env/");

    // Later writes do not reach the copies.
    SetSystemConfigVal("Core.BinDir", "D:\\other\\");
    EXPECT_STREQ(GetBinDir(), "C:\\bin\\");
}
