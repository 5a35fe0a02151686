/*
 * Checks the calls that copy, move, remove, create and query files and folders. Each test builds
 * its files in the scratch folder, makes calls that must be refused as well as calls that must
 * work, then reads the disk back, because a refused call must also leave the data as it was. Names
 * are often given in another case than on disk, so the lookup that ignores case is covered along
 * the way.
 */
#include "oePlatform/FileError.h"
#include "oePlatform/FileSystem.h"

#include "ScratchFolder.h"

#include <string>

using namespace OE::Platform;

namespace
{
using PlatformFileSystem = ScratchFolder;
}

TEST_F(PlatformFileSystem, CopiesKeepOrReplaceTheTarget)
{
    writeFile("a.txt", "source");
    writeFile("b.txt", "target");
    // With true as the last argument an existing target is kept and the copy fails; with false,
    // below, it is replaced.
    EXPECT_FALSE(CopyFileTo(path("a.txt").c_str(), path("b.txt").c_str(), true));
    EXPECT_FALSE(GetLastFileError().empty());
    EXPECT_EQ(readFile("b.txt"), "target");

    ASSERT_TRUE(CopyFileTo(path("a.txt").c_str(), path("b.txt").c_str(), false)) << GetLastFileError();
    EXPECT_EQ(readFile("b.txt"), "source");
    // The same flag does not hinder a copy whose target does not exist yet.
    ASSERT_TRUE(CopyFileTo(path("A.TXT").c_str(), path("new.txt").c_str(), true)) << GetLastFileError();
    EXPECT_EQ(readFile("new.txt"), "source");

    // The copy keeps the source's last-write time.
    uint64_t source = 0, copy = 1;
    // The two times start out different, so a call that reported success without filling its value
    // in could not pass as equal times.
    ASSERT_TRUE(GetFileWriteTime(path("a.txt").c_str(), &source));
    ASSERT_TRUE(GetFileWriteTime(path("new.txt").c_str(), &copy));
    EXPECT_EQ(source, copy);

    EXPECT_FALSE(CopyFileTo(path("missing.txt").c_str(), path("c.txt").c_str(), false));
    // A copy whose source is missing must not leave an empty target behind.
    EXPECT_FALSE(PathExists(path("c.txt").c_str()));
}

// Copying a file onto itself must not empty it before reading it.
TEST_F(PlatformFileSystem, CopyOntoItselfKeepsTheData)
{
    writeFile("same.txt", "precious");
    // The two names differ only in case and mean one file, so comparing the texts exactly would
    // not notice it. Replacing is allowed here, which leaves the check for the same file as the
    // only ground to refuse.
    EXPECT_FALSE(CopyFileTo(path("same.txt").c_str(), path("SAME.txt").c_str(), false));
    EXPECT_EQ(readFile("same.txt"), "precious");
}

TEST_F(PlatformFileSystem, MovesWithoutReplacing)
{
    writeFile("a.txt", "a");
    writeFile("b.txt", "b");
    // There is no flag to replace a target: a move onto an existing file fails, and both files
    // keep their data.
    EXPECT_FALSE(MoveFileTo(path("a.txt").c_str(), path("b.txt").c_str()));
    EXPECT_EQ(readFile("a.txt"), "a");
    EXPECT_EQ(readFile("b.txt"), "b");

    ASSERT_TRUE(MoveFileTo(path("a.txt").c_str(), path("c.txt").c_str())) << GetLastFileError();
    EXPECT_FALSE(PathExists(path("a.txt").c_str()));
    EXPECT_EQ(readFile("c.txt"), "a");

    // Folders move too.
    std::filesystem::create_directories(native("Old"));
    writeFile("Old/x.txt", "x");
    // The source is found although its case differs, while the new folder takes its name as it is
    // spelled here.
    ASSERT_TRUE(MoveFileTo(path("old").c_str(), path("New").c_str())) << GetLastFileError();
    EXPECT_EQ(readFile("New/x.txt"), "x");
    EXPECT_FALSE(MoveFileTo(path("missing").c_str(), path("other").c_str()));
}

TEST_F(PlatformFileSystem, RemovesFilesAndEmptyFolders)
{
    writeFile("a.txt", "a");
    std::filesystem::create_directories(native("Full"));
    writeFile("Full/x.txt", "x");
    std::filesystem::create_directories(native("Empty"));

    // Each call removes its own kind only: a folder is not removed as a file, nor a file as a
    // folder. A folder that still holds something is refused too, and its contents stay.
    EXPECT_FALSE(RemoveFile(path("Empty").c_str()));
    EXPECT_FALSE(RemoveFolder(path("a.txt").c_str()));
    EXPECT_FALSE(RemoveFolder(path("Full").c_str()));
    EXPECT_TRUE(PathExists(path("Full\\x.txt").c_str()));

    EXPECT_TRUE(RemoveFile(path("A.txt").c_str())) << GetLastFileError();
    EXPECT_TRUE(RemoveFolder(path("empty").c_str())) << GetLastFileError();
    EXPECT_FALSE(PathExists(path("a.txt").c_str()));
    EXPECT_FALSE(PathExists(path("Empty").c_str()));
    // Removing what is already gone counts as a failure and gives a reason.
    EXPECT_FALSE(RemoveFile(path("a.txt").c_str()));
    EXPECT_FALSE(GetLastFileError().empty());
}

TEST_F(PlatformFileSystem, MakeFolderTellsAMissingParentApart)
{
    EXPECT_EQ(MakeFolder(path("Made").c_str()), MAKE_FOLDER_OK);
    EXPECT_TRUE(IsFolder(path("made").c_str()));
    // A folder that already exists is a failure, not a success, so a caller that only needs the
    // folder to be there has to ask IsFolder as well.
    EXPECT_EQ(MakeFolder(path("Made").c_str()), MAKE_FOLDER_FAILED);
    // Just the last part of the path is created. With "No" missing the call says so by its own
    // code and does not create "No" on the way.
    EXPECT_EQ(MakeFolder(path("No\\Parent").c_str()), MAKE_FOLDER_PARENT_MISSING);
    EXPECT_FALSE(PathExists(path("No").c_str()));
    EXPECT_EQ(MakeFolder(""), MAKE_FOLDER_FAILED);
    EXPECT_EQ(MakeFolder(nullptr), MAKE_FOLDER_FAILED);
}

TEST_F(PlatformFileSystem, ExistsAndIsFolder)
{
    writeFile("File.txt", "");
    std::filesystem::create_directories(native("Folder"));
    struct CASE
    {
        const char* szName;
        bool bExists;
        bool bFolder;
    };
    // Besides files and folders in another case, the rows cover a missing name inside a folder
    // that does exist.
    const CASE cases[] = {
        {"file.TXT", true, false}, {"FOLDER", true, true}, {"missing", false, false}, {"folder\\none", false, false}};
    for (const CASE& c : cases)
    {
        EXPECT_EQ(PathExists(path(c.szName).c_str()), c.bExists) << c.szName;
        EXPECT_EQ(IsFolder(path(c.szName).c_str()), c.bFolder) << c.szName;
    }
    EXPECT_FALSE(PathExists(nullptr));
    EXPECT_FALSE(PathExists(""));
    EXPECT_FALSE(IsFolder(nullptr));
    uint64_t time = 0;
    EXPECT_FALSE(GetFileWriteTime(path("missing").c_str(), &time));
    EXPECT_FALSE(GetFileWriteTime(nullptr, &time));
}
