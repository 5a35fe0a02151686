/*
 * Checks what the process layer tells about the running program: its current folder, its path and
 * id, and the local time. The folder test changes state that the whole process shares, so it saves
 * the folder at the start and puts it back at the end. Text results are also asked for with
 * buffers too small to hold them.
 */
#include "oePlatform/Clock.h"
#include "oePlatform/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(Process, CurrentDirectory)
{
    const fs::path previous = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / "oeProcess_CurrentDirectory";
    fs::create_directories(dir);

    // The core's form, backslashes and all, is accepted.
    std::string coreForm = dir.string();
    std::replace(coreForm.begin(), coreForm.end(), '/', '\\');
    ASSERT_TRUE(OE::Platform::SetCurrentDirectory((coreForm + "\\").c_str()));
    // The folders themselves are compared and not their spelling, which may differ by links or
    // separators.
    EXPECT_TRUE(fs::equivalent(fs::current_path(), dir));

    char szBuffer[257];
    ASSERT_TRUE(OE::Platform::GetCurrentDirectory(szBuffer, sizeof szBuffer));
    EXPECT_TRUE(fs::equivalent(fs::path(szBuffer), dir));

    // A buffer the folder does not fit gives an empty text.
    char szSmall[3] = "xy";
    // The buffer starts with "xy", so an empty text afterwards shows that the call cleared it and
    // left no old or cut path.
    EXPECT_FALSE(OE::Platform::GetCurrentDirectory(szSmall, sizeof szSmall));
    EXPECT_STREQ(szSmall, "");

    EXPECT_FALSE(OE::Platform::SetCurrentDirectory((coreForm + "\\no such folder").c_str()));
    EXPECT_FALSE(OE::Platform::SetCurrentDirectory(""));
    // Both refused changes must leave the current folder where it was.
    EXPECT_TRUE(fs::equivalent(fs::current_path(), dir));

    // The process leaves the folder before removing it, as Windows does not delete a current
    // folder.
    fs::current_path(previous);
    fs::remove_all(dir);
}

TEST(PlatformProcess, ProgramPathIdsAndLocalTime)
{
    char szPath[4096];
    ASSERT_TRUE(OE::Platform::GetProgramPath(szPath, sizeof szPath));
    EXPECT_NE(std::string(szPath).find("oePlatformTests"), std::string::npos) << szPath;
    char szShort[4];
    EXPECT_FALSE(OE::Platform::GetProgramPath(szShort, sizeof szShort));
    EXPECT_STREQ(szShort, "");
    EXPECT_NE(OE::Platform::CurrentProcessId(), 0u);

    const OE::Platform::LOCAL_TIME now = OE::Platform::GetLocalTime();
    EXPECT_GE(now.year, 2024);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
    EXPECT_TRUE(now.day >= 1 && now.day <= 31);
    EXPECT_TRUE(now.hour >= 0 && now.hour <= 23);
    EXPECT_TRUE(now.minute >= 0 && now.minute <= 59);
    // 60 is allowed for a leap second.
    EXPECT_TRUE(now.second >= 0 && now.second <= 60);
    EXPECT_TRUE(now.milliseconds >= 0 && now.milliseconds <= 999);
}
