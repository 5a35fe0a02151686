// A fresh folder under the system's temporary folder for one test, removed after it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

// Each test that derives from this gets its own folder, named after its suite and test, so two
// differently named tests never work on the same files. GoogleTest calls SetUp before the test
// body and TearDown after it.
class ScratchFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        m_Root = std::filesystem::temp_directory_path() /
                 (std::string("oePlatform_") + pInfo->test_suite_name() + "_" + pInfo->name());
        // The name is the same on every run, so files left by a run that ended before TearDown
        // must go first.
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root);
    }
    void TearDown() override
    {
        // With an error code the removal doesn't throw, so a file that can't be deleted doesn't
        // fail the test.
        std::error_code error;
        std::filesystem::remove_all(m_Root, error);
    }

    // A path below the folder, in the core's form: the name's separators are backslashes.
    std::string path(const std::string& name) const { return m_Root.string() + "\\" + name; }
    std::filesystem::path native(const std::string& name) const { return m_Root / name; }

    void writeFile(const std::string& name, const std::string& bytes) const
    {
        std::FILE* f = std::fopen(native(name).string().c_str(), "wb");
        ASSERT_NE(f, nullptr) << name;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // A file that can't be opened gives the same empty string as an empty file.
    std::string readFile(const std::string& name) const
    {
        std::string bytes;
        if (std::FILE* f = std::fopen(native(name).string().c_str(), "rb"))
        {
            int c;
            while ((c = std::fgetc(f)) != EOF)
                bytes += static_cast<char>(c);
            std::fclose(f);
        }
        return bytes;
    }

    std::filesystem::path m_Root;
};
