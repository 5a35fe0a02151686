// Command files: every line that is neither empty nor a '#' comment runs,
// a failing line is logged and the file goes on, relative names are taken in
// the package folder, and names that cannot be opened or are too long fail.
#include "CommandWorld.h"

#include "oeCore/oeConfig.h"
#include "oeCore/system/Config.h"
#include "oeCore/system/Directories.h"

#include <cstdio>
#include <filesystem>
#include <string>

using namespace OETest;

// Gives each test a folder of its own and makes it the package folder, in which relative file
// names are looked up.
class CommandFiles : public CommandWorld
{
protected:
    void SetUp() override
    {
        CommandWorld::SetUp();
        m_Root = std::filesystem::temp_directory_path() /
                 ("oeCommandFiles_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The folder's name has no clock in it, so an aborted earlier run may have left files
        // under the same name.
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root);
        SetSystemConfigVal("Core.PackageDir", (m_Root.string() + "\\").c_str());
        // Setting the configuration value is not enough: the directories are copied from it, so
        // the copy is renewed here and again in TearDown.
        OE::CopyDirectoriesFromConfig();
    }
    void TearDown() override
    {
        SetSystemConfigVal("Core.PackageDir", "");
        OE::CopyDirectoriesFromConfig();
        // With an error code a folder that cannot be removed does not throw out of TearDown, and
        // the base class still cleans up.
        std::error_code error;
        std::filesystem::remove_all(m_Root, error);
        CommandWorld::TearDown();
    }

    void write(const std::string& name, const std::string& bytes) const
    {
        // Binary mode keeps the line ends as the test wrote them, "\n" and "\r\n" alike.
        std::FILE* pFile = std::fopen((m_Root / name).string().c_str(), "wb");
        ASSERT_NE(pFile, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), pFile);
        std::fclose(pFile);
    }

    std::filesystem::path m_Root;
};

TEST_F(CommandFiles, RunsEveryLineAndLogsTheFailingOnes)
{
    // Mixes both line ends, and the last line has none. The semicolon inside quotes must not split
    // the command.
    write("setup.cmd", "# a comment: Core.load never\n"
                       "\n"
                       "   \r\n"
                       "Ship.Engine.thrust 8\r\n"
                       "Nobody.Engine.thrust 1\n"
                       "  # not a comment once indented\n"
                       "Core.echo \"open\n"
                       "Core.load \"done; all\"\n"
                       "Core.count 3");
    CLogCapture log;
    EXPECT_EQ(ExecuteCommandFile("./setup.cmd"), 0);
    EXPECT_EQ(engineOf("Ship")->m_Thrust, 8.0f);
    EXPECT_EQ(m_Core.m_Count, 3);
    // Neither the comment's Core.load nor the echo with the open quote may appear: the latter
    // fails before its command runs.
    EXPECT_EQ(g_CommandCalls, (std::vector<std::string>{"Core.load done; all"}));
    // The logged text keeps the indentation but not the line end.
    EXPECT_EQ(log.on(OE::LOG_CHANNEL_WARNING),
              (std::vector<std::string>{"Command failed: Nobody.Engine.thrust 1",
                                        "Command failed:   # not a comment once indented",
                                        "Command failed: Core.echo \"open"}));
    // Exactly the three warnings: the blank lines and the comment log nothing on any channel.
    EXPECT_EQ(log.count(), 3u);
}

TEST_F(CommandFiles, FindsNamesInThePackageFolderAndRefusesWhatItCannotOpen)
{
    write("more.cmd", "Core.count 9\n");
    EXPECT_EQ(ExecuteCommandFile("more.cmd"), 0);
    EXPECT_EQ(m_Core.m_Count, 9);
    // Reset, so that the second 9 can come only from the run by absolute path.
    m_Core.m_Count = 0;
    EXPECT_EQ(ExecuteCommandFile((m_Root / "more.cmd").string().c_str()), 0);
    EXPECT_EQ(m_Core.m_Count, 9);

    CLogCapture log;
    EXPECT_EQ(ExecuteCommandFile("missing.cmd"), OE_F_FAIL);
    EXPECT_EQ(ExecuteCommandFile(nullptr), OE_F_FAIL);
    // Too long for a path: refused, never cut into the name of another file.
    const std::string longName = "more.cmd" + std::string(300, 'x');
    EXPECT_EQ(ExecuteCommandFile(longName.c_str()), OE_F_FAIL);
    // Files that cannot be opened are reported by the result alone.
    EXPECT_EQ(log.count(), 0u);
}
