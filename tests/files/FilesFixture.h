// A scratch folder of its own for each test, made the package folder, so that
// resolved names land in it; removed after the test with the configuration.
#pragma once

#include "oeCore/oeConfig.h"
#include "oeCore/foundation/PackageDirForPaths.h"
#include "oeCore/oeDirectories.h"
#include "oeCore/system/Config.h"
#include "oeCore/system/Directories.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Gives a test its own folder under the system's temp directory and makes it the package folder,
// so that names the code under test resolves land there. SetUp creates the folder before it hands
// the path to the configuration, the directories copied from it and the path resolver; TearDown
// resets all three before deleting the folder. The helpers reach the same files in two forms:
// path() joins strings onto a prefix ending in a backslash, native() builds a std::filesystem
// path. A derived fixture with its own SetUp or TearDown must call these too.
class FilesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousDir = std::filesystem::current_path();
        const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        m_Root = std::filesystem::temp_directory_path() /
                 (std::string("oeFiles_") + pInfo->test_suite_name() + "_" + pInfo->name() + "_" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000));
        // The clock part of the name wraps at 1000000, so a folder left by an earlier run could
        // have the same name; its files would upset tests that count entries.
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root);
        OE::FreeSystemConfig();
        m_PackageDir = m_Root.string() + "\\";
        SetSystemConfigVal("Core.PackageDir", m_PackageDir.c_str());
        OE::CopyDirectoriesFromConfig();
        OE::SetPackageDirForPaths(m_PackageDir.c_str());
    }

    void TearDown() override
    {
        // A test may have made m_Root the current folder, and Windows does not remove a folder
        // that is in use as one.
        std::filesystem::current_path(m_PreviousDir);
        OE::FreeSystemConfig();
        OE::CopyDirectoriesFromConfig();
        OE::SetPackageDirForPaths(nullptr);
        // With an error code remove_all does not throw, so a file still held open cannot turn
        // cleanup into a test failure.
        std::error_code error;
        std::filesystem::remove_all(m_Root, error);
    }

    // The name under the package folder in the core's form.
    std::string path(const std::string& name) const { return m_PackageDir + name; }
    std::filesystem::path native(const std::string& name) const { return m_Root / name; }

    void writeFile(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories(native(name).parent_path());
        std::ofstream out(native(name), std::ios::binary);
        out << bytes;
    }
    std::string readFile(const std::string& name) const
    {
        std::ifstream in(native(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(native(name)); }

    std::filesystem::path m_Root;
    std::string m_PackageDir;
    std::filesystem::path m_PreviousDir;
};
