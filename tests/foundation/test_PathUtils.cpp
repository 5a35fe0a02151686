/*
 * Checks the path helpers against tables of spellings, each run with a forced answer to whether a
 * leading '/' is absolute. The functions edit C strings in place, so small wrappers copy the input
 * into a writable buffer, call the function and hand back the text up to its terminator. The slash
 * answer and the package folder are global state: a test sets them before it calls a helper, and
 * the fixture puts them back afterwards. Comparison builds on the other rules, since it folds
 * separators and places relative names behind the package folder.
 */
#include "oeCore/Utils/PathUtils.h"

#include "oeCore/foundation/PackageDirForPaths.h"
#include "oePlatform/File.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
// Each test picks the platform's answer to "is a leading '/' absolute" and the
// package folder, and gets both back as they were.
class PathUtils : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // ComparePathsWithoutAPackageFolderComparesNormalisedPaths expects to find the folder
        // empty without setting it, so this clean-up must stay.
        OE::Platform::SetSlashRootedForTests(-1);
        OE::SetPackageDirForPaths("");
    }

    // Forces one of the two answers, 1 or 0; -1 is kept for TearDown, which withdraws the forced
    // answer.
    static void slashRooted(bool bRooted) { OE::Platform::SetSlashRootedForTests(bRooted ? 1 : 0); }
};

// A heap path buffer of exactly PATH_BUFFER_SIZE, so that the sanitizer sees a write past it.
class CPathBuffer
{
public:
    // The length check reports a failure but does not stop, so a longer text is still cut to fit.
    // strncpy fills the rest of the buffer with zeros but writes no terminator when the text takes
    // up all the bytes it may copy, hence the explicit zero at the end.
    explicit CPathBuffer(const std::string& text) : m_pBytes(new char[OE::PATH_BUFFER_SIZE])
    {
        EXPECT_LE(text.size(), OE::MAX_PATH_LENGTH);
        std::strncpy(m_pBytes.get(), text.c_str(), OE::PATH_BUFFER_SIZE - 1);
        m_pBytes[OE::PATH_BUFFER_SIZE - 1] = 0;
    }
    char* data() { return m_pBytes.get(); }
    std::string text() const { return m_pBytes.get(); }

private:
    std::unique_ptr<char[]> m_pBytes;
};

std::string Normalized(std::string text)
{
    // Folding can shorten the text while the std::string keeps its old size. Returning c_str()
    // builds a new string that ends at the terminator, so the comparison does not see leftover
    // characters.
    OE::NormalizePath(&text[0]);
    return text.c_str();
}

std::string Relative(const std::string& path, const char* szBase)
{
    // The result can be longer than the input, as when "data\a.txt" gains ".\" in front, so the
    // text needs a full path buffer and not a string of its own length.
    CPathBuffer buffer(path);
    OE::MakeRelativePath(buffer.data(), szBase);
    return buffer.text();
}
}

TEST_F(PathUtils, IsRelativePathFollowsThePlatformForALeadingSlash)
{
    struct CASE
    {
        const char* path;
        bool relativeOnLinux;
        bool relativeOnWindows;
    };
    // The two answers differ in the "/home/a/x" row alone. One leading backslash is relative on
    // both platforms, two are not, and a colon makes a path absolute even in the middle, as in
    // "data\c:x". Empty and null paths count as not relative.
    const CASE cases[] = {
        {"data\\a.txt", true, true},
        {"..\\a.txt", true, true},
        {"\\data\\a.txt", true, true},
        {"/home/a/x", false, true},
        {"\\\\server\\share", false, false},
        {"C:\\x", false, false},
        {"data\\c:x", false, false},
        {"", false, false},
        {nullptr, false, false},
    };
    for (const CASE& c : cases)
    {
        slashRooted(true);
        // Streaming a null char pointer is not allowed, so the null row prints a word instead.
        EXPECT_EQ(OE::IsRelativePath(c.path), c.relativeOnLinux) << (c.path ? c.path : "null");
        slashRooted(false);
        EXPECT_EQ(OE::IsRelativePath(c.path), c.relativeOnWindows) << (c.path ? c.path : "null");
    }
}

TEST_F(PathUtils, NormalizePathFoldsSeparators)
{
    struct CASE
    {
        const char* path;
        const char* onLinux;
        const char* onWindows;
    };
    // Separators fold in pairs from the left and a pair may mix both kinds. "a///b" gives one
    // backslash for the first two slashes and one for the third. With rooted slashes the leading
    // one stays '/', while the later ones still become backslashes.
    const CASE cases[] = {
        {"a//b/c", "a\\b\\c", "a\\b\\c"},
        {"a///b", "a\\\\b", "a\\\\b"},  // three become two
        {"a\\/b\\", "a\\b\\", "a\\b\\"},
        {"/home/a/game/bin/x86/", "/home\\a\\game\\bin\\x86\\", "\\home\\a\\game\\bin\\x86\\"},
        {"//home", "/home", "\\home"},
        {"\\data", "\\data", "\\data"},
        {"C:/x", "C:\\x", "C:\\x"},
        {"", "", ""},
    };
    for (const CASE& c : cases)
    {
        slashRooted(true);
        EXPECT_EQ(Normalized(c.path), c.onLinux) << c.path;
        slashRooted(false);
        EXPECT_EQ(Normalized(c.path), c.onWindows) << c.path;
    }

    // The cut counts the characters written.
    EXPECT_EQ(Normalized(std::string(300, 'x')), std::string(256, 'x'));
    // 260 characters go in. The "//" folds to one character, so "a\" and 254 x make up the 256
    // written; a cut counted on the input would have left 253 x.
    EXPECT_EQ(Normalized("a//" + std::string(255, 'x') + "yy"), "a\\" + std::string(254, 'x'));
}

TEST_F(PathUtils, FileNameAndExtension)
{
    struct CASE
    {
        const char* path;
        const char* fileName;
        const char* extension;
        const char* withoutExtension;
        const char* withoutFileName;
    };
    // A dot before the last separator starts no extension, as in "dir.v2\file", while the leading
    // dot of ".hidden" does. Without a separator RemoveFileName leaves the text alone, so "c.txt"
    // stays whole. For "\file" the name includes the separator, yet removing the name keeps "\".
    const CASE cases[] = {
        {"a\\b/c.txt", "c.txt", "txt", "a\\b/c", "a\\b/"},
        {"c.txt", "c.txt", "txt", "c", "c.txt"},
        {"file.tar.gz", "file.tar.gz", "gz", "file.tar", "file.tar.gz"},
        {"dir.v2\\file", "file", "", "dir.v2\\file", "dir.v2\\"},
        {".hidden", ".hidden", "hidden", "", ".hidden"},
        {"\\file", "\\file", "", "\\file", "\\"},  // a first separator does not count for the name
        {"a\\b\\", "", "", "a\\b\\", "a\\b\\"},
        {"", "", "", "", ""},
    };
    for (const CASE& c : cases)
    {
        EXPECT_STREQ(OE::GetPathFileName(c.path), c.fileName) << c.path;
        const char* extension = OE::GetExtension(c.path);
        EXPECT_STREQ(extension, c.extension) << c.path;
        // The returned pointer has to point into the caller's own text, at the latest at its
        // terminator, also when there is no extension.
        EXPECT_TRUE(extension >= c.path && extension <= c.path + std::strlen(c.path)) << c.path;

        std::string edited = c.path;
        OE::RemoveExtension(&edited[0]);
        EXPECT_STREQ(edited.c_str(), c.withoutExtension) << c.path;
        edited = c.path;
        OE::RemoveFileName(&edited[0]);
        EXPECT_STREQ(edited.c_str(), c.withoutFileName) << c.path;
    }
}

TEST_F(PathUtils, AddTrailingSeparatorNeedsRoom)
{
    for (const char* path : {"a", "a\\", "a/", ""})
    {
        CPathBuffer buffer(path);
        OE::AddTrailingSeparator(buffer.data());
        // Of these inputs "a" alone gains a separator: a '/' at the end already counts as one, and
        // an empty path stays empty.
        const std::string expected = std::strcmp(path, "a") == 0 ? "a\\" : path;
        EXPECT_EQ(buffer.text(), expected) << path;
    }
    OE::AddTrailingSeparator(nullptr);

    CPathBuffer full(std::string(OE::MAX_PATH_LENGTH, 'x'));
    OE::AddTrailingSeparator(full.data());
    EXPECT_EQ(full.text(), std::string(OE::MAX_PATH_LENGTH, 'x'));

    // The three letters and the terminator fill the four bytes. A separator would need a fifth, so
    // the text has to stay unchanged.
    char small[4] = "abc";
    OE::AddTrailingSeparator(small, sizeof(small));
    EXPECT_STREQ(small, "abc");
}

TEST_F(PathUtils, MakeRelativePathAgainstADriveFolder)
{
    slashRooted(false);
    const char* base = "C:\\Game\\Packages\\";
    struct CASE
    {
        const char* path;
        const char* expected;
    };
    // Letter case is ignored, and folders match by whole names: "Pack" is no match for "Packages",
    // so the common part there ends at "C:\Game\". A path that shares no start with the base, such
    // as one on D:, comes back unchanged.
    const CASE cases[] = {
        {"C:\\Game\\Packages\\data\\a.txt", ".\\data\\a.txt"},
        {"c:\\game\\PACKAGES\\data\\a.txt", ".\\data\\a.txt"},
        {"data\\a.txt", ".\\data\\a.txt"},  // put behind the base first
        {"C:\\Game\\Packages\\", ".\\"},
        {"..\\a.txt", "..\\a.txt"},
        {".\\a.txt", ".\\a.txt"},
        {"D:\\a.txt", "D:\\a.txt"},
        {"\\a.txt", "\\a.txt"},
        {"", ""},
        // Outside the base: one step more than the levels between, as for every path alike.
        {"C:\\Game\\Other\\a.txt", "..\\..\\Other\\a.txt"},
        {"C:\\Other\\a.txt", "..\\..\\..\\Other\\a.txt"},
        {"C:\\Game\\Pack\\a.txt", "..\\..\\Pack\\a.txt"},
        {"C:\\Game\\Packages", "..\\..\\Packages"},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(Relative(c.path, base), c.expected) << c.path;

    // A base without its separator still leaves one after the dot.
    EXPECT_EQ(Relative("C:\\Game\\Packages\\data", "C:\\Game\\Packages"), ".\\data");
}

TEST_F(PathUtils, MakeRelativePathTakesALeadingSlashAsAbsoluteOnlyWhenRooted)
{
    const char* base = "/home\\a\\pkg\\";
    slashRooted(true);
    EXPECT_EQ(Relative("/home\\a\\pkg\\data\\x", base), ".\\data\\x");
    // The common part is "/home\", which leaves the levels "a" and "pkg" in the base. Two levels
    // give three steps up.
    EXPECT_EQ(Relative("/home\\b\\x", base), "..\\..\\..\\b\\x");
    EXPECT_EQ(Relative("data\\x", base), ".\\data\\x");
    EXPECT_EQ(Relative("/usr\\x", "C:\\pkg\\"), "/usr\\x");

    // Elsewhere it is a relative name and goes behind the base.
    slashRooted(false);
    EXPECT_EQ(Relative("/usr\\x", "C:\\pkg\\"), ".\\/usr\\x");
    EXPECT_EQ(Relative("/\\x", "C:\\pkg\\"), "/\\x");
}

TEST_F(PathUtils, MakeRelativePathStaysInsideThePathBuffer)
{
    slashRooted(false);
    // A long base and name together are cut when joined.
    const std::string longBase = "C:\\" + std::string(250, 'b') + "\\";
    // The base has 3 + 250 + 1 = 254 characters, which leaves room for one letter of the name.
    EXPECT_EQ(Relative("name.txt", longBase.c_str()), ".\\n");  // 255 characters joined: the base and "n"

    // Many steps up are cut too.
    std::string deepBase = "C:\\";
    // Each level "a\" takes two characters in the base but three as "..\" in the result, so the
    // steps up alone outgrow the buffer.
    while (deepBase.size() + 2 <= OE::MAX_PATH_LENGTH)
        deepBase += "a\\";
    const std::string up = Relative("C:\\b\\" + std::string(240, 'c'), deepBase.c_str());
    EXPECT_EQ(up.size(), OE::MAX_PATH_LENGTH);
    EXPECT_EQ(up.compare(0, 6, "..\\..\\"), 0);

    // A full-length relative name behind a full-length base.
    const std::string fullBase = "C:\\" + std::string(OE::MAX_PATH_LENGTH - 3, 'd');
    // The result has one d fewer than the base: joining cut off the base's last character and the
    // whole name. The shortened folder no longer matches the base, hence the step up.
    EXPECT_EQ(Relative(std::string(OE::MAX_PATH_LENGTH, 'e'), fullBase.c_str()), "..\\" + std::string(OE::MAX_PATH_LENGTH - 4, 'd'));
}

TEST_F(PathUtils, ComparePathsEqualsSpellingsOfOneFile)
{
    slashRooted(false);
    OE::SetPackageDirForPaths("C:\\Game\\Packages\\");
    EXPECT_STREQ(OE::GetPackageDirForPaths(), "C:\\Game\\Packages\\");
    const char* spellings[] = {"data\\a.txt", "C:\\Game\\Packages\\data/a.txt", "DATA//A.TXT", "c:/game/packages//Data\\a.txt",
                               ".\\data\\a.txt"};
    // Compares all pairs in both orders, and each spelling with itself, so the result cannot
    // depend on which side is relative.
    for (const char* a : spellings)
        for (const char* b : spellings)
            EXPECT_EQ(OE::ComparePaths(a, b), 0) << a << " vs " << b;

    EXPECT_LT(OE::ComparePaths("data\\a.txt", "data\\b.txt"), 0);
    EXPECT_GT(OE::ComparePaths("C:\\Game\\Packages\\data\\b.txt", "data/a.txt"), 0);
    EXPECT_NE(OE::ComparePaths("data\\a.txt", "D:\\Game\\Packages\\data\\a.txt"), 0);

    // Long texts are cut to a path, not written past one.
    const std::string longA = std::string(300, 'x');
    const std::string longB = std::string(256, 'x') + "tail";
    // Both texts start with the same 256 characters and differ only behind the cut, so they
    // compare equal.
    EXPECT_EQ(OE::ComparePaths(longA.c_str(), longB.c_str()), 0);
}

TEST_F(PathUtils, ComparePathsUnderARootedPackageFolder)
{
    slashRooted(true);
    OE::SetPackageDirForPaths("/home\\a\\game\\packages\\");
    EXPECT_EQ(OE::ComparePaths("/home/a/game/packages/data/a.txt", "data\\a.txt"), 0);
    // Letter case is ignored under a rooted folder too.
    EXPECT_EQ(OE::ComparePaths("/home/a/game/packages/data/a.txt", "/HOME/a/game/packages/DATA/a.txt"), 0);
    EXPECT_NE(OE::ComparePaths("/home/b/game/packages/data/a.txt", "data\\a.txt"), 0);
    // A folder given with slashes, as a root from the command line may be.
    OE::SetPackageDirForPaths("/home/a/game/packages/");
    // The folder is normalised when it is set, so the getter returns it with the leading slash
    // kept and the others turned into backslashes.
    EXPECT_STREQ(OE::GetPackageDirForPaths(), "/home\\a\\game\\packages\\");
    EXPECT_EQ(OE::ComparePaths("/home/a/game\\packages/data/a.txt", "data\\a.txt"), 0);
}

TEST_F(PathUtils, ComparePathsWithoutAPackageFolderComparesNormalisedPaths)
{
    slashRooted(false);
    EXPECT_STREQ(OE::GetPackageDirForPaths(), "");
    EXPECT_EQ(OE::ComparePaths("data\\a.txt", "Data//a.txt"), 0);
    // With no folder to put in front, a relative name stays relative and cannot equal an absolute
    // path.
    EXPECT_NE(OE::ComparePaths("data\\a.txt", "C:\\Game\\Packages\\data\\a.txt"), 0);
}
