/*
 * Tries the key name check alone on a table of names, then creates, looks up and deletes real keys
 * under one test key. The fixture deletes that key before and after each test, so keys left by a
 * run that broke off cannot change a result. Where keys are folders, it first points
 * XDG_CONFIG_HOME at a scratch folder, and the tests look there for what was or was not made.
 */
#include "oePlatform/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
TEST(PlatformRegistry, KeyNamesThatLeaveTheTreeAreRefused)
{
    // Two dots count only as a whole part: "..Wingspar" and "..." pass as plain names. An empty
    // part is refused wherever it falls, so a doubled, leading or trailing backslash fails.
    const struct
    {
        const char* szKey;
        bool bValid;
    } cases[] = {
        {"Software\\Brackwell\\Wingspar", true},
        {"Software\\..Wingspar\\...", true},
        {"Software", true},
        {nullptr, false},
        {"", false},
        {"..", false},
        {"Software\\..\\..\\outside", false},
        {"Software/../outside", false},
        {"Software\\\\Wingspar", false},
        {"\\Software", false},
        {"Software\\", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OE::Platform::IsValidRegistryKeyName(c.szKey), c.bValid) << (c.szKey ? c.szKey : "(null)");
}

// Keys under a test key of their own; where the registry is a folder tree, the
// tree is a scratch folder.
class PlatformRegistryTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
#if !defined(_WIN32)
        m_Root = std::filesystem::temp_directory_path() /
                 ("oePlatformRegistry_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        // The folder name can repeat, so whatever an earlier test left there goes first.
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root / "config");
        const char* szOld = std::getenv("XDG_CONFIG_HOME");
        m_bHadOld = szOld != nullptr;
        // Copied, because the text getenv returned may not outlive the setenv below. The flag
        // keeps a variable set to nothing apart from one that was not set.
        if (szOld)
            m_Old = szOld;
        setenv("XDG_CONFIG_HOME", (m_Root / "config").c_str(), 1);
#endif
        OE::Platform::DeleteUserRegistryTree(BASE);
    }
    void TearDown() override
    {
        // Must come before the variable is put back, while the calls are still meant for the
        // scratch tree.
        OE::Platform::DeleteUserRegistryTree(BASE);
#if !defined(_WIN32)
        if (m_bHadOld)
            setenv("XDG_CONFIG_HOME", m_Old.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(m_Root);
#endif
    }

    static constexpr const char* BASE = "Software\\oeRegistryTest";
    std::filesystem::path m_Root;
    std::string m_Old;
    bool m_bHadOld = false;
};

TEST_F(PlatformRegistryTree, DeletingAKeyTakesItsSubKeysAndLeavesItsSiblings)
{
    // Only the deepest key is asked for; the check on "Ada Lovel" shows that its parents were made
    // on the way.
    ASSERT_TRUE(OE::Platform::CreateUserRegistryKey("Software\\oeRegistryTest\\Game\\Ada Lovel\\Graphics Settings"));
    ASSERT_TRUE(OE::Platform::CreateUserRegistryKey("Software\\oeRegistryTest\\Other"));
    EXPECT_TRUE(OE::Platform::UserRegistryKeyExists("Software\\oeRegistryTest\\Game\\Ada Lovel"));

    EXPECT_TRUE(OE::Platform::DeleteUserRegistryTree("Software\\oeRegistryTest\\Game"));
    EXPECT_FALSE(OE::Platform::UserRegistryKeyExists("Software\\oeRegistryTest\\Game"));
    EXPECT_TRUE(OE::Platform::UserRegistryKeyExists("Software\\oeRegistryTest\\Other"));

    // A key that is not there is as good as deleted.
    EXPECT_TRUE(OE::Platform::DeleteUserRegistryTree("Software\\oeRegistryTest\\Game"));
}

TEST_F(PlatformRegistryTree, RefusedNamesTouchNothing)
{
    ASSERT_TRUE(OE::Platform::CreateUserRegistryKey("Software\\oeRegistryTest\\Kept"));
    // Followed as a path, the three steps up lead from config/Software/oeRegistryTest to m_Root,
    // which is why "Escaped" is looked for there.
    EXPECT_FALSE(OE::Platform::CreateUserRegistryKey("Software\\oeRegistryTest\\..\\..\\..\\Escaped"));
    // Taken literally this names the test key itself, so "Kept" would vanish with it.
    EXPECT_FALSE(OE::Platform::DeleteUserRegistryTree("Software\\oeRegistryTest\\Kept\\.."));
    EXPECT_FALSE(OE::Platform::DeleteUserRegistryTree(""));
    EXPECT_TRUE(OE::Platform::UserRegistryKeyExists("Software\\oeRegistryTest\\Kept"));
#if !defined(_WIN32)
    EXPECT_FALSE(std::filesystem::exists(m_Root / "Escaped"));
    // Each key is a folder of the tree.
    EXPECT_TRUE(std::filesystem::is_directory(m_Root / "config" / "Software" / "oeRegistryTest" / "Kept"));
#endif
}
}
