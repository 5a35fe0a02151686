/*
 * Checks the folder search and the wildcard matching on their own. The fixture lays out a small
 * folder tree, runs a search from first through next to its end, and gathers the entries by name,
 * which Names turns into one line to compare. The last test gives MatchSearchPattern its names
 * directly, with no files involved.
 */
#include "oePlatform/FileError.h"
#include "oePlatform/FileSearch.h"

#include "ScratchFolder.h"

#include <map>
#include <string>

using namespace OE::Platform;

namespace
{
class PlatformFileSearch : public ScratchFolder
{
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        // A folder whose name ends like a file's, so that a pattern for *.scene must give it too,
        // marked as a folder.
        std::filesystem::create_directories(native("Levels/Sub.scene"));
        writeFile("Levels/a.scene", "12345");
        writeFile("Levels/B.SCENE", "");
        writeFile("Levels/c.scene.txt", "x");
        writeFile("Levels/noext", "x");
    }

    // Every entry the search gives, by name.
    std::map<std::string, FILE_SEARCH_ENTRY> search(const std::string& pattern, bool bSizes = true)
    {
        // The map sorts by byte value: "." comes first, then capitals, then small letters. The
        // expected lines follow that order, so the tests do not depend on the order in which the
        // system lists a folder.
        std::map<std::string, FILE_SEARCH_ENTRY> found;
        CFileSearch s;
        FILE_SEARCH_ENTRY entry;
        // Only first is told whether sizes are wanted; next goes on with the same search. The
        // emplace fails on a name given twice, which reports the duplicate.
        for (bool bMore = s.first(pattern.c_str(), entry, bSizes); bMore; bMore = s.next(entry))
            EXPECT_TRUE(found.emplace(entry.name, entry).second) << "twice: " << entry.name;
        // A search that ran to its end, or found nothing, must have closed itself.
        EXPECT_FALSE(s.isOpen());
        return found;
    }
};

std::string Names(const std::map<std::string, FILE_SEARCH_ENTRY>& entries)
{
    std::string names;
    for (const auto& e : entries)
        names += e.first + (e.second.bFolder ? "/ " : " ");
    return names;
}
}

TEST_F(PlatformFileSearch, MatchesIgnoringCase)
{
    EXPECT_EQ(Names(search(path("levels\\*.scene"))), "B.SCENE Sub.scene/ a.scene ");
    // A question mark stands for exactly one character: "a" and "B" fit, "Sub" does not.
    EXPECT_EQ(Names(search(path("LEVELS\\?.Scene"))), "B.SCENE a.scene ");
    EXPECT_EQ(Names(search(path("Levels\\NOEXT"))), "noext ");
}

TEST_F(PlatformFileSearch, StarListsEveryEntryWithFolderFlagAndSize)
{
    for (const char* wildcard : {"*", "*.*"})
    {
        SCOPED_TRACE(wildcard);
        const auto found = search(path("Levels\\") + wildcard);
        // "noext" has no dot, yet "*.*" must list it as "*" does.
        EXPECT_EQ(Names(found), "./ ../ B.SCENE Sub.scene/ a.scene c.scene.txt noext ");
        EXPECT_EQ(found.at("a.scene").size, 5u);
        EXPECT_EQ(found.at("B.SCENE").size, 0u);
        EXPECT_EQ(found.at("Sub.scene").size, 0u);
    }
}

// Without sizes the kinds still hold.
TEST_F(PlatformFileSearch, NamesAndKindsWithoutSizes)
{
    EXPECT_EQ(Names(search(path("Levels\\*"), false)), "./ ../ B.SCENE Sub.scene/ a.scene c.scene.txt noext ");
}

TEST_F(PlatformFileSearch, NothingFoundIsFalseWithAReason)
{
    EXPECT_TRUE(search(path("Levels\\*.dds")).empty());
    EXPECT_TRUE(search(path("Missing\\*")).empty());
    EXPECT_FALSE(GetLastFileError().empty());

    CFileSearch s;
    FILE_SEARCH_ENTRY entry;
    // Neither a null pattern nor a next without a successful first may give an entry.
    EXPECT_FALSE(s.first(nullptr, entry));
    EXPECT_FALSE(s.next(entry));
    // A search started again drops the one before.
    ASSERT_TRUE(s.first(path("Levels\\a.*").c_str(), entry));
    ASSERT_TRUE(s.first(path("Levels\\noext").c_str(), entry));
    EXPECT_EQ(entry.name, "noext");
    // The second search names one file, so a further entry could only come from the first search.
    EXPECT_FALSE(s.next(entry));
}

TEST(PlatformSearchPattern, MatchesLikeWindows)
{
    struct CASE
    {
        const char* szWildcard;
        const char* szName;
        bool bMatch;
    };
    // The rows with several stars or repeated letters need a star that can take more than its
    // first fit: in "*x" against "xxxx" it must swallow three letters and leave the last for the
    // "x". An empty wildcard does not match a name that has characters.
    const CASE cases[] = {
        {"*.scene", "level.SCENE", true},  {"*.scene", "level.scene.bak", false},
        {"*.scene", ".scene", true},       {"*.*", "noext", true},
        {"*", ".", true},                  {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},        {"?.txt", "ab.txt", false},
        {"?.txt", "a.txt", true},          {"*x", "xxxx", true},
        {"", "a", false},                  {"abc", "ABC", true},
        {"tex_*", "TEX_stone", true},      {"**a", "ba", true},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(MatchSearchPattern(c.szWildcard, c.szName), c.bMatch) << c.szWildcard << " / " << c.szName;
    EXPECT_FALSE(MatchSearchPattern(nullptr, "a"));
    EXPECT_FALSE(MatchSearchPattern("*", nullptr));
}
