/*
 * Tests the file manager through the calls a program makes: opening and recording files, memory
 * streams, copying, moving and deleting, folders, listings, searches and archives. The fixture
 * creates the manager once the package folder is set and releases it before that folder goes.
 * Opening, moving, deleting and comparing resolve names against the package folder, while copying
 * and the folder calls take them as given, so tests that mix the two make the scratch folder the
 * current one. Outside Windows the executable supplies its own unlink, through which a test can
 * have one file's deletion refused.
 */
#include "oeCore_Win32/CFileManager_Win32.h"

#include "oeCore/oeComponents.h"
#include "oeCore/system/ModuleRegistry.h"

#include "AssertCapture.h"
#include "FileBytes.h"
#include "FilesFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

namespace
{
// The file the system refuses to delete, as Windows refuses a read-only one;
// empty when none.
std::string g_RefusedDelete;
}

// The core's deletes go through here in this executable.
__attribute__((visibility("default"))) int unlink(const char* szPath) noexcept
{
    const size_t length = std::strlen(szPath);
    const std::string& refused = g_RefusedDelete;
    // Compares the end of the path, as the caller may pass a full one. The stored name begins with
    // a slash, so "/old.txt" matches "x/old.txt" but not "x/bold.txt".
    if (!refused.empty() && length >= refused.size() &&
        std::strcmp(szPath + length - refused.size(), refused.c_str()) == 0)
    {
        // Callers of unlink look at errno after -1, so the refusal has to set it as the system
        // would.
        errno = EPERM;
        return -1;
    }
    // The real deletion goes through unlinkat, because a call to unlink would come back to this
    // function.
    return ::unlinkat(AT_FDCWD, szPath, 0);
}
#endif

namespace
{
// While it lives, the file cannot be deleted.
class CUndeletable
{
public:
    explicit CUndeletable(const std::filesystem::path& path) : m_Path(path)
    {
#ifdef _WIN32
        // Taking away the write permissions makes the file read-only on Windows, and the system
        // then refuses to delete it.
        const auto write =
            std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write;
        std::filesystem::permissions(m_Path, write, std::filesystem::perm_options::remove);
#else
        // Holds one name at a time: a second object would replace the first one's refusal, and the
        // end of either would lift it.
        g_RefusedDelete = "/" + m_Path.filename().string();
#endif
    }
    ~CUndeletable()
    {
#ifdef _WIN32
        // The file must become writable again, or the fixture could not remove the scratch folder.
        std::filesystem::permissions(m_Path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
#else
        g_RefusedDelete.clear();
#endif
    }
    // A copy would lift the refusal when destroyed, while the first object still counts on it.
    CUndeletable(const CUndeletable&) = delete;
    CUndeletable& operator=(const CUndeletable&) = delete;

private:
    std::filesystem::path m_Path;
};

constexpr oeResult FAIL = OE_F_FAIL;
const std::string FAIL_TAG = "[2147483649:] ";

class FileManager : public FilesFixture
{
protected:
    void SetUp() override
    {
        // The base comes first, so the package folder is already in place when the manager sets
        // itself up.
        FilesFixture::SetUp();
        m_pManager = new OE::CFileManager_Win32();
        ASSERT_EQ(m_pManager->setUp(), 0);
    }
    void TearDown() override
    {
        // The manager goes while the configuration and the scratch folder still exist; the base
        // then removes both.
        m_pManager->release();
        FilesFixture::TearDown();
    }

    // Every name of a search, the first one included.
    std::vector<std::string> Find(bool bRecursive, const char* szCriteria, const char* szFolder,
                                  const char* szExcluded = nullptr)
    {
        std::vector<std::string> names;
        uint16_t hFind = 0;
        // Names are copied into the vector before the next call, so nothing depends on how long
        // the manager keeps the returned pointer valid. The handle must reach findNextFile
        // unchanged.
        for (oeConstStr szName = m_pManager->findFirstFile(bRecursive, szCriteria, szFolder, szExcluded, &hFind);
             szName; szName = m_pManager->findNextFile(hFind))
        {
            names.push_back(szName);
            // Stops a search that never runs out, so the comparison fails instead of the test
            // hanging.
            if (names.size() > 1000)
                break;
        }
        // Also runs when nothing was found. The handle is then 0xFFFF, which endFind has to
        // accept.
        m_pManager->endFind(hFind);
        return names;
    }

    // The folder's names in the order the system lists them.
    std::vector<std::string> PlatformOrder(const std::string& folder)
    {
        OE::DIRECTORY_ENTRY* pEntries = nullptr;
        uint16_t count = 0;
        EXPECT_EQ(m_pManager->listDirectory(folder.c_str(), &pEntries, &count), 0);
        std::vector<std::string> names;
        for (uint16_t i = 0; i < count; ++i)
            names.push_back(pEntries[i].szName);
        // The manager allocated the list and has to free it. The names were copied out above, as
        // they are part of it.
        m_pManager->freeDirectoryList(pEntries);
        return names;
    }

    OE::CFileManager_Win32* m_pManager = nullptr;
};
}

TEST(FileManagerComponent, OneSharedManagerAnsweringItsTwoInterfaces)
{
    // The registries must exist before the module is constructed and registered, and components
    // can be created only after that.
    OE::CreateRegistries();
    OE::ConstructWin32Module();
    ASSERT_EQ(OE::RegisterWin32Module(), 0);
    void* pFirst = nullptr;
    ASSERT_EQ(CreateComponent("FileManager_Win32", OE_IID_FILE_MANAGER, &pFirst), 0);
    // CreateComponent hands out a void pointer to the interface that was asked for, so the cast
    // must name that interface and no other.
    OE::IFileManager* const pManager = static_cast<OE::IFileManager*>(pFirst);
    // The type map or configuration alias of the system's name is absent: its own alias names the type.
    void* pSecond = nullptr;
    ASSERT_EQ(CreateComponent("FileManager", OE_IID_OBJECT, &pSecond), 0);
    // Both requests give the same object. The manager is converted to IObject first, so that two
    // pointers of the same base type are compared.
    EXPECT_EQ(pSecond, static_cast<OE::IObject*>(pManager));
    void* pInterface = nullptr;
    EXPECT_EQ(pManager->getInterface(OE_IID_RESOURCE_MANAGER, &pInterface), OE_F_NO_INTERFACE);
    const OE::COMPONENT_FACTORY_INFO* pInfo = OE::FindComponentFactory("FileManager_Win32")->getInfo();
    EXPECT_STREQ(pInfo->szDescription, "File Manager (Win32)");

    // An environment's own map still wins over the built-in name.
    ASSERT_EQ(AddComponentTypeMap("FileManager", "NoSuchManager"), 0);
    void* pMapped = nullptr;
    EXPECT_EQ(CreateComponent("FileManager", OE_IID_FILE_MANAGER, &pMapped), OE_F_UNKNOWN_COMPONENT_TYPE);

    // Two creations succeeded and each gave a reference, so there are two releases, both before
    // the registries go.
    static_cast<OE::IObject*>(pSecond)->release();
    pManager->release();
    OE::DestroyRegistriesAndModules();
}

TEST_F(FileManager, ReusesClosedFileObjectsAndFreesFailedOnes)
{
    writeFile("a.txt", "alpha");
    OE::IFile* pFirst = nullptr;
    ASSERT_EQ(m_pManager->openFile("a.txt", OE::FILE_OPEN_READ, &pFirst), 0);
    OE::IFile* pSecond = nullptr;
    ASSERT_EQ(m_pManager->openFile("a.txt", OE::FILE_OPEN_READ, &pSecond), 0);
    EXPECT_NE(pFirst, pSecond);
    EXPECT_EQ(OETest::ReadAll(*pSecond), "alpha");
    pFirst->close();
    // A pointer that is neither null nor real shows that a failed open sets the output to null and
    // does not just leave it.
    OE::IFile* pThird = reinterpret_cast<OE::IFile*>(1);
    EXPECT_EQ(m_pManager->openFile("missing.txt", OE::FILE_OPEN_READ, &pThird), FAIL);
    EXPECT_EQ(pThird, nullptr);
    ASSERT_EQ(m_pManager->openFile("a.txt", OE::FILE_OPEN_READ, &pThird), 0);
    EXPECT_EQ(pThird, pFirst);  // the closed one, after the failed open gave it back
    pSecond->close();
    pThird->close();

    OE::ITextStream* pStream = nullptr;
    ASSERT_EQ(m_pManager->openTextFile("b.txt", OE::FILE_OPEN_WRITE, &pStream), 0);
    EXPECT_EQ(pStream->writeString("line\n"), 0);
    pStream->close();
    // The line feed reached the file as a carriage return and a line feed, so text streams from
    // the manager write as those opened on a file object do.
    EXPECT_EQ(readFile("b.txt"), "line\r\n");
    EXPECT_EQ(m_pManager->openTextFile("none.txt", OE::FILE_OPEN_READ, &pStream), FAIL);
    EXPECT_EQ(pStream, nullptr);
    EXPECT_FALSE(exists("none.txt"));
}

// A name too long to resolve is refused, never cut into another file's name.
TEST_F(FileManager, BadNamesAndMissingFilesFail)
{
    // The name has 304 characters. Several calls below ask for write access, so a shortened name
    // would show up as a new file.
    const std::string tooLong = std::string(300, 'a') + ".txt";
    OETest::CLogCapture log;
    OE::IFile* pFile = nullptr;
    OE::ITextStream* pStream = nullptr;
    OE::IMemoryFile* pMapped = nullptr;
    EXPECT_EQ(m_pManager->openFile(nullptr, OE::FILE_OPEN_READ, &pFile), FAIL);
    EXPECT_EQ(m_pManager->openFile(tooLong.c_str(), OE::FILE_OPEN_WRITE, &pFile), FAIL);
    EXPECT_EQ(m_pManager->openTextFile(tooLong.c_str(), OE::FILE_OPEN_WRITE, &pStream), FAIL);
    EXPECT_EQ(m_pManager->openFile("missing.txt", OE::FILE_OPEN_READ, &pFile), FAIL);
    EXPECT_EQ(m_pManager->createMemoryStream(tooLong.c_str(), &pFile), FAIL);
    EXPECT_EQ(m_pManager->openMemoryFile(nullptr, &pMapped), FAIL);
    EXPECT_EQ(m_pManager->openMemoryFile("missing.bin", &pMapped), FAIL);
    // These failures are silent because callers may be probing for a file. Deleting and moving,
    // further down, do log.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Root), std::filesystem::directory_iterator()), 0);

    writeFile("a.txt", "a");
    EXPECT_FALSE(m_pManager->fileExists(tooLong.c_str()));
    EXPECT_EQ(m_pManager->compareFileTimes("a.txt", tooLong.c_str()), FAIL);
    EXPECT_EQ(m_pManager->deleteFile(tooLong.c_str()), FAIL);
    EXPECT_TRUE(log.has("_error", FAIL_TAG + "CFileManager_Win32::deleteFile(). Could not delete " + tooLong));
    // The flag allows replacing, yet the source must survive: the target's name is refused before
    // anything is lost.
    EXPECT_EQ(m_pManager->moveFile("a.txt", tooLong.c_str(), 1), FAIL);
    EXPECT_TRUE(log.has("_error", FAIL_TAG + "CFileManager_Win32::moveFileCould not move a.txt to " + tooLong));
    EXPECT_EQ(readFile("a.txt"), "a");
}

TEST_F(FileManager, RecordsEachOpenedFileOnceAndSavesTheList)
{
    writeFile("a/b.txt", "1");
    writeFile("c.txt", "2");
    m_pManager->setRecordOpenedFiles(true);
    // Four names leave two records. The second differs from the first only in case and separator
    // and counts as the same file; the last fails to open and is not recorded.
    for (const char* szName : {"a/b.txt", "A\\B.TXT", "c.txt", "missing.txt"})
    {
        OE::IFile* pFile = nullptr;
        if (m_pManager->openFile(szName, OE::FILE_OPEN_READ, &pFile) == 0)
            pFile->close();
    }
    OE::IMemoryFile* pMapped = nullptr;
    // Opened by its full path, this is still the c.txt already recorded, so mapped files share the
    // list with ordinary ones and names are compared in a common form.
    ASSERT_EQ(m_pManager->openMemoryFile(path("c.txt").c_str(), &pMapped), 0);  // the same file once more
    pMapped->close();
    m_pManager->saveOpenedFileList("opened.txt");
    // The list keeps the spelling of the first opening and the order in which files were opened,
    // one name to a line.
    EXPECT_EQ(readFile("opened.txt"), "a/b.txt\r\nc.txt\r\n");

    // Saving records nothing, and recording goes on after it.
    OE::IFile* pFile = nullptr;
    ASSERT_EQ(m_pManager->openFile("opened.txt", OE::FILE_OPEN_READ, &pFile), 0);
    pFile->close();
    m_pManager->saveOpenedFileList("opened.txt");
    EXPECT_EQ(readFile("opened.txt"), "a/b.txt\r\nc.txt\r\nopened.txt\r\n");
}

TEST_F(FileManager, MemoryStreamTakesACopyOfTheFile)
{
    // The three letters after 40000 equal ones show whether the tail of a large file arrives, and
    // they bring the size to 40003.
    writeFile("data.bin", std::string(40000, 'q') + "end");
    OE::IFile* pStream = nullptr;
    ASSERT_EQ(m_pManager->createMemoryStream("data.bin", &pStream), 0);
    oeUInt value = 1;
    EXPECT_EQ(pStream->getPos(&value), 0);
    // Filling the stream moves its position, so it has to be set back to the start before the
    // caller gets it.
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(pStream->getSize(&value), 0);
    EXPECT_EQ(value, 40003u);
    EXPECT_EQ(OETest::ReadAll(*pStream), std::string(40000, 'q') + "end");
    pStream->close();

    // No name means an empty stream and a success, unlike openFile, where null fails.
    ASSERT_EQ(m_pManager->createMemoryStream(nullptr, &pStream), 0);
    EXPECT_EQ(pStream->getSize(&value), 0);
    EXPECT_EQ(value, 0u);
    pStream->close();
    EXPECT_EQ(m_pManager->createMemoryStream("missing.bin", &pStream), FAIL);
    EXPECT_EQ(pStream, nullptr);
}

TEST_F(FileManager, CopiesMovesAndDeletesWithTheirTexts)
{
    // The current folder and the package folder are now the same, so copyFile, which takes names
    // as given, and moveFile, which resolves them, meet the same files.
    std::filesystem::current_path(m_Root);
    writeFile("a.txt", "A");
    writeFile("b.txt", "B");
    OETest::CLogCapture log;
    // Names as given: the current folder.
    EXPECT_EQ(m_pManager->copyFile("a.txt", "b.txt", 0), FAIL);
    EXPECT_EQ(readFile("b.txt"), "B");
    EXPECT_EQ(m_pManager->copyFile("a.txt", "b.txt", 1), 0);
    EXPECT_EQ(readFile("b.txt"), "A");
    EXPECT_EQ(log.on("_error"), std::vector<std::string>{FAIL_TAG + "CFileManager_Win32::copyFileCould not copy file a.txt to b.txt"});

    // Resolved names. A missing target is reported and the file still moves.
    EXPECT_EQ(m_pManager->moveFile("a.txt", "c.txt", 1), 0);
    EXPECT_FALSE(exists("a.txt"));
    EXPECT_EQ(readFile("c.txt"), "A");
    EXPECT_TRUE(log.has("_error", FAIL_TAG + "CFileManager_Win32::deleteFile(). Could not delete c.txt"));

    writeFile("d.txt", "D");
    EXPECT_EQ(m_pManager->moveFile("d.txt", "c.txt", 0), FAIL);  // no replacing without the flag
    EXPECT_TRUE(log.has("_error", FAIL_TAG + "CFileManager_Win32::moveFileCould not move d.txt to c.txt"));
    EXPECT_EQ(m_pManager->moveFile("d.txt", "c.txt", 1), 0);
    EXPECT_EQ(readFile("c.txt"), "D");
    EXPECT_FALSE(exists("d.txt"));

    // The target is deleted first as asked; when the move then fails it comes back.
    EXPECT_EQ(m_pManager->moveFile("nothing.txt", "c.txt", 1), FAIL);
    EXPECT_EQ(readFile("c.txt"), "D");
    // Just b.txt and c.txt remain, so the copy kept for restoring the target is gone too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Root), std::filesystem::directory_iterator()), 2);

    EXPECT_EQ(m_pManager->deleteFile("c.txt"), 0);
    EXPECT_FALSE(exists("c.txt"));
    EXPECT_EQ(m_pManager->deleteFile("c.txt"), FAIL);
}

// A target that cannot be replaced fails the move and stays whole, and the
// copy taken of it goes: nothing is left beside it, however often it is tried.
TEST_F(FileManager, AMoveThatCannotReplaceLeavesNoCopy)
{
    std::filesystem::current_path(m_Root);
    writeFile("new.txt", "new");
    writeFile("old.txt", "old");
    {
        // The inner block limits the refusal: after it old.txt can be deleted again, which the
        // last move needs.
        const CUndeletable lock(native("old.txt"));
        OETest::CLogCapture log;
        // Tried twice, since a copy left by the first attempt could pile up or get in the way of
        // the second.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(m_pManager->moveFile("new.txt", "old.txt", 1), FAIL);
        EXPECT_TRUE(log.has("_error", FAIL_TAG + "CFileManager_Win32::moveFileCould not move new.txt to old.txt"));
    }
    EXPECT_EQ(readFile("old.txt"), "old");
    EXPECT_EQ(readFile("new.txt"), "new");
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_Root))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"new.txt", "old.txt"}));

    // Once it can be replaced it is, and again no copy is left.
    EXPECT_EQ(m_pManager->moveFile("new.txt", "old.txt", 1), 0);
    EXPECT_EQ(readFile("old.txt"), "new");
    // One file is left: new.txt took the name old.txt, and neither the source nor a copy stayed
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Root), std::filesystem::directory_iterator()), 1);
}

TEST_F(FileManager, FoldersAsGiven)
{
    std::filesystem::current_path(m_Root);
    OETest::CLogCapture log;
    EXPECT_EQ(m_pManager->createDirectory("sub"), 0);
    EXPECT_TRUE(m_pManager->isDirectory("sub"));
    EXPECT_EQ(m_pManager->createDirectory("sub"), FAIL);
    EXPECT_TRUE(log.lines().empty());  // an existing folder is no news
    // The parent folder is missing and is not created on the way, so this fails and, unlike an
    // existing folder, is logged.
    EXPECT_EQ(m_pManager->createDirectory("none/sub"), FAIL);
    EXPECT_EQ(log.on("_error"), std::vector<std::string>{FAIL_TAG + "CFileManager_Win32::createDirectory Could not create none/sub"});

    EXPECT_EQ(m_pManager->changeDirectory("sub"), 0);
    EXPECT_EQ(std::filesystem::current_path(), m_Root / "sub");
    const std::string current = m_pManager->getCurrentDirectory();
    EXPECT_EQ(std::filesystem::path(current), m_Root / "sub");
    // A failed change leaves the current folder as it was. The step to ".." below relies on this
    // to get from sub back to the scratch folder.
    EXPECT_EQ(m_pManager->changeDirectory("nowhere"), FAIL);
    EXPECT_TRUE(log.has("_error", FAIL_TAG + "CFileManager_Win32::changeDirectoryCould not change to nowhere"));
    EXPECT_EQ(m_pManager->changeDirectory(".."), 0);

    writeFile("sub/f.txt", "f");
    EXPECT_EQ(m_pManager->deleteDirectory("sub"), FAIL);  // not empty
    EXPECT_TRUE(log.has("_error", FAIL_TAG + "CFileManager_Win32::deleteDirectoryCould not delete sub"));
    // The folder is deleted only when empty, so its one file has to go first.
    std::filesystem::remove(native("sub/f.txt"));
    EXPECT_EQ(m_pManager->deleteDirectory("sub"), 0);
    EXPECT_FALSE(m_pManager->isDirectory("sub"));
    EXPECT_FALSE(m_pManager->isDirectory(nullptr));
}

TEST_F(FileManager, ListsEveryEntryOfAFolder)
{
    std::filesystem::create_directories(native("empty"));
    // The entries "." and ".." are part of the listing, so an empty folder gives two and callers
    // that walk a tree must skip them.
    EXPECT_EQ(PlatformOrder(path("empty")).size(), 2u);
    std::vector<std::string> names = PlatformOrder(path("empty"));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", ".."}));

    writeFile("full/f.txt", "");
    std::filesystem::create_directories(native("full/d"));
    OE::DIRECTORY_ENTRY* pEntries = nullptr;
    uint16_t count = 0;
    ASSERT_EQ(m_pManager->listDirectory(path("full").c_str(), &pEntries, &count), 0);
    std::set<std::string> seen;
    // A slash is added to folders, so one set comparison checks both the names and the folder
    // flags.
    for (uint16_t i = 0; i < count; ++i)
        seen.insert(std::string(pEntries[i].szName) + (pEntries[i].bDirectory ? "/" : ""));
    m_pManager->freeDirectoryList(pEntries);
    EXPECT_EQ(seen, (std::set<std::string>{"./", "../", "d/", "f.txt"}));

    // A missing folder is not an error here: the result is 0 with a null list and a count of zero.
    // Callers have to look at the count, not the result.
    EXPECT_EQ(m_pManager->listDirectory(path("missing").c_str(), &pEntries, &count), 0);
    EXPECT_EQ(pEntries, nullptr);
    EXPECT_EQ(count, 0u);
}

TEST_F(FileManager, ComparesWriteTimesAndFindsFiles)
{
    writeFile("old.txt", "o");
    writeFile("new.txt", "n");
    writeFile("same.txt", "s");
    // One time is taken for both newer files, so they are exactly equal. The two hours to the
    // older one are far beyond the precision of any usual file system.
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(native("old.txt"), now - std::chrono::hours(2));
    std::filesystem::last_write_time(native("new.txt"), now);
    std::filesystem::last_write_time(native("same.txt"), now);
    EXPECT_EQ(m_pManager->compareFileTimes("old.txt", "new.txt"), OE_S_FILE_A_OLDER);
    EXPECT_EQ(m_pManager->compareFileTimes("new.txt", "old.txt"), OE_S_FILE_B_OLDER);
    EXPECT_EQ(m_pManager->compareFileTimes("new.txt", "same.txt"), OE_S_FILE_SAME_TIME);
    EXPECT_EQ(m_pManager->compareFileTimes("new.txt", "missing.txt"), FAIL);

    EXPECT_TRUE(m_pManager->fileExists("./new.txt"));  // resolved
    EXPECT_TRUE(m_pManager->fileExists(path("new.txt").c_str()));
    EXPECT_FALSE(m_pManager->fileExists("missing.txt"));
    EXPECT_FALSE(m_pManager->fileExists(nullptr));
}

TEST_F(FileManager, SearchHandsOutAFoldersMatchesLastFirst)
{
    writeFile("templates/b.template", "");
    writeFile("templates/c.template", "");
    writeFile("templates/skip.txt", "");
    writeFile("templates/sub/d.template", "");
    std::vector<std::string> expected;
    // The search must give the reverse of the system's order, so matches are put in front as they
    // come. ".template" has 9 characters, and a name must be longer than that to count.
    for (const std::string& name : PlatformOrder(path("templates")))
        if (name.size() > 9 && name.compare(name.size() - 9, 9, ".template") == 0)
            expected.insert(expected.begin(), path("templates") + "\\" + name);
    // Two matches are needed for the order to mean anything. skip.txt has another ending, and
    // d.template lies in a subfolder that a plain search does not enter.
    ASSERT_EQ(expected.size(), 2u);
    // The pattern is in capitals and the files are not, so matching must ignore case.
    EXPECT_EQ(Find(false, "*.TEMPLATE", path("templates").c_str()), expected);
}

TEST_F(FileManager, RecursiveSearchKeepsOutOfExcludedFolders)
{
    for (const char* szName : {"r/top.x", "r/a/in_a.x", "r/b/in_b.x", "r/c/in_c.x", "r/c/deep/in_deep.x", "r/cab/in_cab.x"})
        writeFile(szName, "");
    // Exclusions are separated by semicolons and compared with whole folder names: "a" and "b"
    // drop those two folders, but cab stays though it contains both letters. Files from several
    // levels come back, so they are sorted before comparing.
    std::vector<std::string> found = Find(true, "*.x", path("r").c_str(), "a;b");
    std::sort(found.begin(), found.end());
    const std::string r = path("r");
    EXPECT_EQ(found, (std::vector<std::string>{r + "\\c\\deep\\in_deep.x", r + "\\c\\in_c.x", r + "\\cab\\in_cab.x",
                                               r + "\\top.x"}));
    // Excluded names are wildcards too.
    found = Find(true, "*.x", path("r").c_str(), "c*");
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{r + "\\a\\in_a.x", r + "\\b\\in_b.x", r + "\\top.x"}));
    EXPECT_EQ(Find(false, "*.x", path("r").c_str()), std::vector<std::string>{r + "\\top.x"});
}

TEST_F(FileManager, SearchThatFindsNothingFreesItsRecord)
{
    writeFile("s/one.txt", "");
    uint16_t hFirst = 0;
    ASSERT_NE(m_pManager->findFirstFile(false, "*.txt", path("s").c_str(), nullptr, &hFirst), nullptr);
    // Handles count from 0, so 0 is a valid search and callers must test for 0xFFFF, or for a null
    // name, to see that none was opened.
    EXPECT_EQ(hFirst, 0u);
    uint16_t hNone = 0;
    EXPECT_EQ(m_pManager->findFirstFile(false, "*.none", path("s").c_str(), nullptr, &hNone), nullptr);
    EXPECT_EQ(hNone, 0xFFFFu);
    uint16_t hSecond = 0;
    ASSERT_NE(m_pManager->findFirstFile(false, "*.txt", path("s").c_str(), nullptr, &hSecond), nullptr);
    EXPECT_EQ(hSecond, 1u);  // the record the failed search made was free again
    // Running out of names does not end a search: its record is still given back with endFind
    // further down.
    EXPECT_EQ(m_pManager->findNextFile(hSecond), nullptr);
    m_pManager->endFind(hFirst);
    uint16_t hThird = 0;
    ASSERT_NE(m_pManager->findFirstFile(false, "*.txt", path("s").c_str(), nullptr, &hThird), nullptr);
    // The lowest free record is taken, here the one ended just before, while the second search has
    // not been ended.
    EXPECT_EQ(hThird, 0u);
    m_pManager->endFind(hSecond);
    m_pManager->endFind(hThird);

    // No search has handle 7. Both calls must do nothing with it, and findNextFile answers null.
    EXPECT_EQ(m_pManager->findNextFile(7), nullptr);
    m_pManager->endFind(7);
    OETest::CAssertCapture asserts;
    // Missing arguments raise an assertion and give null. Where there is a handle to write to, it
    // is set to 0xFFFF, so a caller cannot carry on with the old number.
    EXPECT_EQ(m_pManager->findFirstFile(false, nullptr, path("s").c_str(), nullptr, &hFirst), nullptr);
    EXPECT_EQ(hFirst, 0xFFFFu);
    EXPECT_EQ(m_pManager->findFirstFile(false, "*", nullptr, nullptr, nullptr), nullptr);
    ASSERT_EQ(asserts.count(), 2u);
    EXPECT_EQ(asserts.reports()[0].expression, "szCriteria");
    EXPECT_EQ(asserts.reports()[1].expression, "phFind");
}

// Entries are 256 characters: a deeper path is passed over with a warning,
// never written past its entry.
TEST_F(FileManager, SearchSkipsPathsTooLongForItsEntries)
{
    const std::string start = path("deep");
    const std::string level(120, 'n');
    std::error_code error;
    std::filesystem::create_directories(native("deep/" + level + "/" + level), error);
    // Two levels of 121 characters with their separator and 6 for "/far.x" make 248. If the start
    // is shorter than 9, the path stays below 257 and might fit, so the test would prove nothing.
    // A system that cannot create the folders skips it as well.
    if (error || start.size() + 2 * (level.size() + 1) + 6 < 257)
        GTEST_SKIP() << "the system gives no paths this long here";
    writeFile("deep/short.x", "");
    writeFile("deep/" + level + "/" + level + "/far.x", "");
    OETest::CLogCapture log;
    // The path that is too long costs only its own match: short.x is still found.
    EXPECT_EQ(Find(true, "*.x", start.c_str()), std::vector<std::string>{start + "\\short.x"});
    EXPECT_FALSE(log.on("_warning").empty());
}

TEST_F(FileManager, ArchivesAreEmptyWithoutTheArchiveLibrary)
{
    // The file exists, so the null from openArchive does not come from a missing name.
    writeFile("bundle.zip", "PK");
    EXPECT_EQ(m_pManager->openArchive("bundle.zip", 0, nullptr), nullptr);  // "oeZLib.dll" is not loaded
    EXPECT_EQ(m_pManager->getNumArchives(), 0u);
    // With no archives index 0 is already out of range, and the answer is null.
    EXPECT_EQ(m_pManager->getArchive(0), nullptr);
    EXPECT_EQ(m_pManager->findArchive("bundle.zip"), nullptr);
    EXPECT_EQ(m_pManager->closeArchive(nullptr), FAIL);
}
