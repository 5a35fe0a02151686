// A root folder of a test's own for a whole system, under the temp folder,
// with the system's configuration emptied and pointed at it; and the way
// back: the configuration emptied again, the working folder that start-up
// changed given back and the folder removed.
#pragma once

#include "EnvironmentFile.h"

#include "oeCore/oeCommandLine.h"
#include "oeCore/oeConfig.h"
#include "oeCore/system/Config.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace OETest
{
class CSystemRoot
{
public:
    // <prefix><test's name>_<clock's last six digits>, or <prefix><clock>
    // where the name would make the path long, with the folders given in it;
    // and an empty configuration.
    void enterRoot(const std::string& prefix, std::initializer_list<const char*> folders = {"log"},
                   bool bTestName = true)
    {
        m_PreviousDir = std::filesystem::current_path();
        const auto clock = std::chrono::steady_clock::now().time_since_epoch().count();
        m_Root = std::filesystem::temp_directory_path() /
                 (bTestName ? prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                                  std::to_string(clock % 1000000)
                            : prefix + std::to_string(clock));
        for (const char* szFolder : folders)
            std::filesystem::create_directories(m_Root / szFolder);
        m_RootText = m_Root.string();
        OE::FreeSystemConfig();
        SetSystemConfigValuePrefix(nullptr);
        ParseCommandLine("");
    }

    // "Core.RootDir" names the root, whose environment file holds the text.
    void pointSystemAtRoot(const std::string& environment = EMPTY_ENVIRONMENT)
    {
        SetBootstrapVariable("Core.RootDir", m_RootText.c_str());
        WriteEnvironmentFile(m_Root, environment);
    }

    void leaveRoot()
    {
        ParseCommandLine("");
        OE::FreeSystemConfig();
        std::filesystem::current_path(m_PreviousDir);
        std::error_code error;
        std::filesystem::remove_all(m_Root, error);
    }

    std::filesystem::path m_Root;
    std::string m_RootText;
    std::filesystem::path m_PreviousDir;
};
}
