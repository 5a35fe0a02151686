/*
 * Checks how a file name becomes a full path through ResolveFilePath and an archive name through
 * MakeArchiveName. The package folder comes from the shared system configuration, so the fixture
 * sets it to a known value before a test and clears it afterwards. The path tests go through the
 * Resolve helper, which hands back the text and, on request, whether the name was accepted.
 */
#include "oeCore/files/FilePaths.h"

#include "oeCore/oeConfig.h"
#include "oeCore/system/Config.h"
#include "oeCore/system/Directories.h"
#include "oePlatform/File.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class FilePaths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts from an empty configuration, then sets the folder and copies it over; the copy
        // comes last so that it picks up the new value.
        OE::FreeSystemConfig();
        SetSystemConfigVal("Core.PackageDir", "C:\\game\\packages\\");
        OE::CopyDirectoriesFromConfig();
    }
    void TearDown() override
    {
        // Ends the 0 or 1 a test may have forced, which would otherwise carry over into the next
        // test.
        OE::Platform::SetSlashRootedForTests(-1);
        OE::FreeSystemConfig();
        OE::CopyDirectoriesFromConfig();
    }

    // The buffer starts uninitialised and is read even after a refusal, so this relies on
    // ResolveFilePath leaving a terminated, empty string when it returns false.
    static std::string Resolve(const char* szName, bool* pAccepted = nullptr)
    {
        char szPath[OE::PATH_BUFFER_SIZE];
        const bool bAccepted = OE::ResolveFilePath(szName, szPath);
        if (pAccepted)
            *pAccepted = bAccepted;
        return szPath;
    }
};
}

TEST_F(FilePaths, ResolvesRelativeNamesUnderThePackageFolder)
{
    struct CASE
    {
        const char* szName;
        const char* szPath;
    };
    const CASE cases[] = {
        {"data/a.txt", "C:\\game\\packages\\data\\a.txt"},
        {"./data\\a.txt", "C:\\game\\packages\\data\\a.txt"},
        {"\\a.txt", "C:\\game\\packages\\a.txt"},
        // Every leading character that is not a letter goes.
        {"_x.txt", "C:\\game\\packages\\x.txt"},
        {"2d.txt", "C:\\game\\packages\\d.txt"},
        // A separator absorbs one behind it: three in a row become two.
        {"a//b", "C:\\game\\packages\\a\\b"},
        {"a///b", "C:\\game\\packages\\a\\\\b"},
        // Taken as they stand, separators normalised.
        {"../a.txt", "..\\a.txt"},
        {"..\\x//y", "..\\x\\y"},
        {"C:\\a.txt", "C:\\a.txt"},
        {"C:/dir//a.txt", "C:\\dir\\a.txt"},
        {"\\\\server\\share\\a.txt", "\\\\server\\share\\a.txt"},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(Resolve(c.szName), c.szPath) << c.szName;
}

// Whether a leading '/' roots a path is the platform's answer; both are kept apart.
TEST_F(FilePaths, LeadingSlashIsAbsoluteWhereThePlatformRootsPathsThere)
{
    OE::Platform::SetSlashRootedForTests(1);
    EXPECT_EQ(Resolve("/home/a//game/x.txt"), "/home\\a\\game\\x.txt");
    OE::Platform::SetSlashRootedForTests(0);
    EXPECT_EQ(Resolve("/home/a/x.txt"), "C:\\game\\packages\\home\\a\\x.txt");
}

// Cutting a long name would name another file, which a write would create or empty.
TEST_F(FilePaths, RefusesWhatWouldNotFitInsteadOfCuttingIt)
{
    bool bAccepted = false;
    const std::string packageDir = "C:\\game\\packages\\";
    // The folder has 17 characters, so 239 more make a path of exactly 256, the longest accepted;
    // one more is refused.
    const std::string fits(256 - packageDir.size(), 'a');
    EXPECT_EQ(Resolve(fits.c_str(), &bAccepted), packageDir + fits);
    EXPECT_TRUE(bAccepted);
    EXPECT_EQ(Resolve((fits + "b").c_str(), &bAccepted), "");
    EXPECT_FALSE(bAccepted);

    // The same limit without the folder: 3 + 253 = 256.
    const std::string absolute = "C:\\" + std::string(253, 'c');
    EXPECT_EQ(Resolve(absolute.c_str(), &bAccepted), absolute);
    EXPECT_TRUE(bAccepted);
    EXPECT_EQ(Resolve((absolute + "d").c_str(), &bAccepted), "");
    EXPECT_FALSE(bAccepted);

    EXPECT_EQ(Resolve(nullptr, &bAccepted), "");
    EXPECT_FALSE(bAccepted);
}

TEST(ArchiveNames, DropLeadingDotsAndSeparatorsAndUseSlashes)
{
    struct CASE
    {
        const char* szName;
        const char* szCanonical;
    };
    const CASE cases[] = {
        {"./Templates\\A.template", "Templates/A.template"},
        {"\\\\..//x\\y", "x/y"},
        {"a/b", "a/b"},
        {"", ""},
        {nullptr, ""},
    };
    for (const CASE& c : cases)
    {
        // Old text in the output shows that empty and null names clear it.
        OE::CString name("previous");
        OE::MakeArchiveName(c.szName, name);
        EXPECT_STREQ(name.c_str(), c.szCanonical) << (c.szName ? c.szName : "(null)");
    }
}
