/*
 * Checks that files open by paths with backslashes and in any letter case, even where the file
 * system itself is strict about both. Each test gets a small folder tree with mixed-case names and
 * asks for its files in other spellings. Results are then checked through the standard library,
 * which sees the names as they are on disk.
 */
#include "oePlatform/File.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
// A scratch folder of mixed-case names, as content made on Windows has them.
class PlatformFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Root = fs::temp_directory_path() / ("oePlatformFile_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                              "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_Root);
        fs::create_directories(m_Root / "Packages" / "Base");
        std::FILE* f = std::fopen((m_Root / "Packages" / "Base" / "Game.CFG").string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // This one byte lets a test see that it opened this very file.
        std::fputs("x", f);
        std::fclose(f);
    }
    void TearDown() override { fs::remove_all(m_Root); }

    std::string root() const { return m_Root.string(); }

    fs::path m_Root;
};
}

TEST_F(PlatformFile, OpensBackslashPathsIgnoringCase)
{
    for (const char* name : {"\\Packages\\Base\\Game.CFG", "\\packages\\BASE\\game.cfg", "/PACKAGES/base\\GAME.cfg"})
    {
        std::FILE* f = OE::Platform::OpenFile((root() + name).c_str(), "rb");
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(std::fgetc(f), 'x');
        std::fclose(f);
    }
    // The folder is found here despite its case; only the file is missing, and reading must not
    // create it.
    EXPECT_EQ(OE::Platform::OpenFile((root() + "\\packages\\missing.cfg").c_str(), "rb"), nullptr);
    EXPECT_EQ(OE::Platform::OpenFile(nullptr, "rb"), nullptr);
}

TEST_F(PlatformFile, NewFilesGoIntoTheFoldersThatExist)
{
    std::FILE* f = OE::Platform::OpenFile((root() + "\\packages\\base\\New.log").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // Looked up in the original case, so a second folder "packages" made beside the first would
    // not pass on a case-sensitive system.
    EXPECT_TRUE(fs::exists(m_Root / "Packages" / "Base" / "New.log"));
}
