// The file manager with archives opened through "oeZLib.dll", in a running
// system: start-up, the published "FileManager", the loaded archive library,
// zip files in the package folder.
#include "oeCore/oeCommandLine.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeFileManager.h"
#include "oeCore/oePlugins.h"
#include "oeCore/oeResourceManager.h"
#include "oeCore/oeSystem.h"

#include "EnvironmentFile.h"
#include "FileBytes.h"
#include "LogCapture.h"
#include "ZipFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Builds small zip files in memory, writes them into a temporary root folder and checks what the
// engine finds and reads in them. MakeZip lays out the bytes, and the fixtures put them on disk.
// Archives starts a system without the archive library, so that its tests load it and open
// archives by hand through the file manager. Bundles instead lists library and archives in the
// environment file and lets start-up do both, asking the resource manager for the outcome. Both
// change process-wide state, such as the current folder and the bootstrap variables, so their
// TearDown must run after every test.
struct ZIP_FILE
{
    std::string name;
    std::string bytes;
    // Only a label in the headers, as MakeZip never compresses. A test that gives 8 gets an entry
    // that claims compression over plain bytes.
    uint16_t method = ZipFormat::METHOD_STORED;
};

// Low byte first, as zip files want it: 0x0102 becomes 02 01. Bits above the sixteenth are
// dropped.
void Put16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// Low half first, so 0x04030201 comes out as the bytes 01 02 03 04.
void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A zip file of the entries as they are given, each stored (or marked with another method).
std::string MakeZip(const std::vector<ZIP_FILE>& files)
{
    // The two parts grow side by side: headers with their data here, the directory's records
    // below. They are joined at the end.
    std::string local;
    std::string directory;
    for (const ZIP_FILE& file : files)
    {
        const uint32_t crc =
            ZipFormat::Crc32(reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size());
        // Taken before this entry's header is appended, so it is where that header starts. The
        // first entry gets 0; after "a.txt" holding "A" the next one gets 30 + 5 + 1 = 36.
        const uint32_t offset = static_cast<uint32_t>(local.size());
        const uint32_t size = static_cast<uint32_t>(file.bytes.size());
        const uint32_t nameLength = static_cast<uint32_t>(file.name.size());
        Put32(local, ZipFormat::LOCAL_SIGNATURE);
        // Version needed, flags, method, time and date. Zero flags mark the entry as not
        // encrypted.
        for (uint32_t value : {20u, 0u, uint32_t(file.method), 0u, 0u})
            Put16(local, value);
        Put32(local, crc);
        // The compressed and the plain size are the same, since nothing is packed.
        // CZipArchive::openFile refuses an entry where they differ.
        Put32(local, size);
        Put32(local, size);
        Put16(local, nameLength);
        Put16(local, 0);
        local += file.name + file.bytes;

        Put32(directory, ZipFormat::DIRECTORY_SIGNATURE);
        // As in the local header, but with one more version field in front. CRC, method and sizes
        // must agree with that header.
        for (uint32_t value : {20u, 20u, 0u, uint32_t(file.method), 0u, 0u})
            Put16(directory, value);
        Put32(directory, crc);
        Put32(directory, size);
        Put32(directory, size);
        // Name length, then extra length, comment length, disk number and internal attributes.
        // With no extra field or comment, the name alone follows the 46 fixed bytes.
        for (uint32_t value : {nameLength, 0u, 0u, 0u, 0u})
            Put16(directory, value);
        Put32(directory, 0);
        // The record's link back to its local header, counted from the start of the zip.
        Put32(directory, offset);
        directory += file.name;
    }
    // The local part must come first, or the offsets recorded above would no longer be positions
    // in the file.
    std::string zip = local + directory;
    Put32(zip, ZipFormat::END_SIGNATURE);
    // Two disk numbers, then the entry count for this disk and for the whole archive, equal in a
    // zip of one piece.
    for (uint32_t value : {0u, 0u, uint32_t(files.size()), uint32_t(files.size())})
        Put16(zip, value);
    // The directory's size, then its offset, which is the length of the local part. For the single
    // entry "a.txt" holding "A" these are 46 + 5 = 51 and 36.
    Put32(zip, static_cast<uint32_t>(directory.size()));
    Put32(zip, static_cast<uint32_t>(local.size()));
    // No archive comment, so the end record is exactly the last 22 bytes.
    Put16(zip, 0);
    return zip;
}

// A system of its own for each test, in a root folder with a package folder;
// the archive library is loaded as a plug-in.
class Archives : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Start-up makes the package folder current, as the Bundles test checks, so the old folder
        // is kept for TearDown.
        m_PreviousDir = fs::current_path();
        const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and clock ticks together keep a run apart from the leftovers of an earlier
        // one.
        m_Root = fs::temp_directory_path() /
                 ("oeArchives_" + std::string(pInfo->name()) + "_" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000));
        fs::create_directories(m_Root / "log");
        fs::create_directories(m_Root / "packages");
        const std::string root = m_Root.string();
        // A bootstrap variable set twice keeps its first value.
        ParseCommandLine("");
        SetBootstrapVariable("Core.RootDir", root.c_str());
        OETest::WriteEnvironmentFile(m_Root);
        // A failure here leaves SetUp at once and skips the test's body, but TearDown still runs.
        // That is why TearDown copes with a null m_pManager and with no active system.
        ASSERT_EQ(CreateSystem(false), 0);
        void* pInterface = nullptr;
        ASSERT_EQ(GetComponentInstance("FileManager", OE_IID_FILE_MANAGER, &pInterface), 0);
        m_pManager = static_cast<OE::IFileManager*>(pInterface);
    }

    void TearDown() override
    {
        // Archives belong to whoever opened them, and go before their library does.
        while (m_pManager && m_pManager->getNumArchives())
            m_pManager->closeArchive(m_pManager->getArchive(0));
        if (IsSystemActive())
            DestroySystem();
        ParseCommandLine("");
        // Must come before the removal: Windows does not delete a folder that is some process's
        // current one.
        fs::current_path(m_PreviousDir);
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::error_code error;
        fs::remove_all(m_Root, error);
    }

    // A failed ASSERT returns from this function only; the calling test goes on and fails at its
    // next expectation.
    static void LoadArchiveLibrary() { ASSERT_EQ(Win32_LoadDLL("oeZLib.dll"), 0); }

    // The name may hold subfolders, which are created. The stream is a temporary, closed at the
    // end of its statement, so the file is complete on return. Binary mode keeps "\r\n" as given.
    void writeFile(const std::string& name, const std::string& bytes) const
    {
        const fs::path path = m_Root / "packages" / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Runs a whole search and returns the names in the order they came, which the tests compare
    // directly.
    std::vector<std::string> find(const char* szCriteria, const char* szFolder, bool bRecursive = false)
    {
        std::vector<std::string> names;
        uint16_t hFind = 0;
        for (oeConstStr szName = m_pManager->findFirstFile(bRecursive, szCriteria, szFolder, nullptr, &hFind); szName;
             szName = m_pManager->findNextFile(hFind))
        {
            names.push_back(szName);
            // Stops a search that never ends at 101 names, so that the test fails instead of
            // hanging.
            if (names.size() > 100)
                break;
        }
        // Reached after an early break too, so the search handle is given back either way.
        m_pManager->endFind(hFind);
        return names;
    }

    fs::path m_Root;
    fs::path m_PreviousDir;
    OE::IFileManager* m_pManager = nullptr;
};
}

// The core finds the library only once something has loaded it.
TEST_F(Archives, OpenOnlyThroughTheLoadedLibrary)
{
    // On disk before the first try, so the null that follows comes from the absent library and not
    // from an absent file.
    writeFile("bundle.zip", MakeZip({{"a.txt", "A"}}));
    EXPECT_EQ(m_pManager->openArchive("bundle.zip", 0, nullptr), nullptr);
    // The failed open must not have loaded the library by itself.
    EXPECT_EQ(Win32_GetNumLoadedDLLs(), 0u);
    LoadArchiveLibrary();
    OE::IArchive* const pArchive = m_pManager->openArchive("bundle.zip", 0, "");
    ASSERT_NE(pArchive, nullptr);
    EXPECT_EQ(m_pManager->getNumArchives(), 1u);
    EXPECT_EQ(m_pManager->getArchive(0), pArchive);
    EXPECT_EQ(m_pManager->getArchive(1), nullptr);
    EXPECT_FALSE(pArchive->isLoadedIntoMemory());

    // Starts with the letters of a zip file but holds no directory, so CZipArchive::open gives
    // null.
    writeFile("notes.zip", "PK, but not an archive");
    EXPECT_EQ(m_pManager->openArchive("notes.zip", 0, nullptr), nullptr);
    EXPECT_EQ(m_pManager->openArchive("missing.zip", 0, nullptr), nullptr);
    EXPECT_EQ(m_pManager->getNumArchives(), 1u);

    // An address that was never an archive. The manager has to refuse it by comparing pointers,
    // since calling through it would be undefined.
    EXPECT_EQ(m_pManager->closeArchive(reinterpret_cast<OE::IArchive*>(&m_pManager)), OE_F_FAIL);
    EXPECT_EQ(m_pManager->getNumArchives(), 1u);
    EXPECT_EQ(m_pManager->closeArchive(pArchive), 0);
    EXPECT_EQ(m_pManager->getNumArchives(), 0u);
    // The archive is gone by now; the stale pointer may only be compared, and a second close has
    // to fail.
    EXPECT_EQ(m_pManager->closeArchive(pArchive), OE_F_FAIL);
}

TEST_F(Archives, ReadingAsksTheArchivesBeforeTheDisk)
{
    LoadArchiveLibrary();
    // The same name holds other text on disk and in the archive, so the text read tells which of
    // them answered.
    writeFile("data/a.txt", "disk");
    writeFile("bundle.zip", MakeZip({{"data/a.txt", "archive\r\nline two\n"},
                                     {"data/only.txt", "only here"},
                                     {"data/packed.txt", "not really packed", 8}}));
    OE::IArchive* const pArchive = m_pManager->openArchive("bundle.zip", 0, nullptr);
    ASSERT_NE(pArchive, nullptr);

    // The second spelling has a leading "./", a backslash and capitals, and must reach the same
    // entry.
    for (const char* szName : {"data/a.txt", "./DATA\\A.TXT"})
    {
        SCOPED_TRACE(szName);
        OE::IFile* pFile = nullptr;
        ASSERT_EQ(m_pManager->openFile(szName, OE::FILE_OPEN_READ, &pFile), 0);
        EXPECT_EQ(OETest::ReadAll(*pFile), "archive\r\nline two\n");
        pFile->close();
    }
    OE::ITextStream* pStream = nullptr;
    ASSERT_EQ(m_pManager->openTextFile("data/a.txt", OE::FILE_OPEN_READ, &pStream), 0);
    char szLine[32];
    oeUInt count = 0;
    EXPECT_EQ(pStream->readLine(szLine, 31, &count), 0);
    // Both "\r\n" and a plain "\n" are taken off the line.
    EXPECT_STREQ(szLine, "archive");
    EXPECT_EQ(pStream->readLine(szLine, 31, &count), 0);
    EXPECT_STREQ(szLine, "line two");
    // The newline at the end of the text does not start an empty third line.
    EXPECT_EQ(pStream->readLine(szLine, 31, &count), OE_S_EOS);
    pStream->close();

    OE::IFile* pFile = nullptr;
    ASSERT_EQ(m_pManager->createMemoryStream("data/only.txt", &pFile), 0);
    EXPECT_EQ(OETest::ReadAll(*pFile), "only here");
    pFile->close();

    // Without read access the disk's file opens.
    ASSERT_EQ(m_pManager->openFile("data/a.txt", OE::FILE_OPEN_WRITE | OE::FILE_OPEN_APPEND, &pFile), 0);
    EXPECT_EQ(pFile->write("!", 1), 0);
    pFile->close();
    // Read past the manager, to show that the write reached the disk: "disk" plus the appended
    // "!".
    std::ifstream disk(m_Root / "packages" / "data" / "a.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(disk), std::istreambuf_iterator<char>()), "disk!");

    EXPECT_TRUE(m_pManager->fileExists("data/only.txt"));
    EXPECT_EQ(m_pManager->findArchive("data\\only.txt"), pArchive);
    EXPECT_EQ(m_pManager->findArchive("data/a.txt"), pArchive);
    EXPECT_EQ(m_pManager->findArchive("data/none.txt"), nullptr);
    // A compressed entry is the archive's, but this library does not open it.
    EXPECT_EQ(m_pManager->findArchive("data/packed.txt"), pArchive);
    // The library answers OE_F_NOT_IMPLEMENTED for the method, yet the manager's caller sees
    // OE_F_FAIL. No file of that name lies on disk to open instead.
    EXPECT_EQ(m_pManager->openFile("data/packed.txt", OE::FILE_OPEN_READ, &pFile), OE_F_FAIL);
}

TEST_F(Archives, ArchiveLoadedIntoMemoryNeedsItsFileNoMore)
{
    LoadArchiveLibrary();
    writeFile("memory.zip", MakeZip({{"m.txt", "in memory"}}));
    OE::IArchive* const pArchive = m_pManager->openArchive("memory.zip", 1, nullptr);
    ASSERT_NE(pArchive, nullptr);
    EXPECT_TRUE(pArchive->isLoadedIntoMemory());
    // Possible on Windows as well, because readDirectory closes the file once it is in memory.
    // What is read below can then come from memory only.
    fs::remove(m_Root / "packages" / "memory.zip");
    OE::IFile* pFile = nullptr;
    ASSERT_EQ(m_pManager->openFile("m.txt", OE::FILE_OPEN_READ, &pFile), 0);
    EXPECT_EQ(OETest::ReadAll(*pFile), "in memory");
    pFile->close();
}

// The Part's own example: the archive's name first, then the folder's
// matches on disk, last first.
TEST_F(Archives, SearchReturnsArchiveNamesFirstThenTheDisk)
{
    LoadArchiveLibrary();
    writeFile("templates/b.template", "");
    writeFile("templates/c.template", "");
    // Just one of the three matches: the first is in another folder and the last has another
    // extension. The match is expected back in lower case.
    writeFile("bundle.zip", MakeZip({{"other/z.template", ""}, {"Templates/A.template", ""}, {"templates/readme.txt", ""}}));
    ASSERT_NE(m_pManager->openArchive("bundle.zip", 0, nullptr), nullptr);

    std::vector<std::string> expected = {"templates/a.template"};
    OE::DIRECTORY_ENTRY* pEntries = nullptr;
    uint16_t numEntries = 0;
    // The order of a folder's files depends on the file system, so the expected order is taken
    // from the manager's own listing.
    ASSERT_EQ(m_pManager->listDirectory("templates", &pEntries, &numEntries), 0);
    std::vector<std::string> disk;
    // Inserting at the front turns the listing round: b, c becomes c, b. Disk names carry a
    // backslash, archive names a slash.
    for (uint16_t i = 0; i < numEntries; ++i)
        if (!pEntries[i].bDirectory)
            disk.insert(disk.begin(), std::string("templates\\") + pEntries[i].szName);
    // The entries belong to the manager, and their names were copied into strings above.
    m_pManager->freeDirectoryList(pEntries);
    expected.insert(expected.end(), disk.begin(), disk.end());
    EXPECT_EQ(find("*.template", "templates"), expected);
}

// Each archive gives all its names once, whatever the others hold, and a name
// held twice comes twice: the search ends.
TEST_F(Archives, SeveralArchivesGiveAllTheirNamesAndTheSearchEnds)
{
    LoadArchiveLibrary();
    writeFile("one.zip", MakeZip({{"x/1.dat", ""}, {"x/2.dat", ""}}));
    // Repeats both names of the first archive in another order and adds one. A search that drops
    // names already seen, or stops at one, would miss some here.
    writeFile("two.zip", MakeZip({{"x/2.dat", ""}, {"x/1.dat", ""}, {"x/3.dat", ""}}));
    writeFile("three.zip", MakeZip({{"x/d.dat", ""}, {"x/e.dat", ""}, {"x/d.dat", ""}}));
    for (const char* szName : {"one.zip", "two.zip", "three.zip"})
        ASSERT_NE(m_pManager->openArchive(szName, 0, nullptr), nullptr) << szName;
    std::map<std::string, int> counts;
    const std::vector<std::string> names = find("*.dat", "x");
    for (const std::string& name : names)
        ++counts[name];
    // 2 + 3 + 3 names. This is far below the limit in find(), so the search ended by itself.
    EXPECT_EQ(names.size(), 8u);
    EXPECT_EQ(counts, (std::map<std::string, int>{{"x/1.dat", 2}, {"x/2.dat", 2}, {"x/3.dat", 1}, {"x/d.dat", 2}, {"x/e.dat", 1}}));
}

namespace
{
// A system whose environment lists the archive library and three bundles:
// one in the package folder, one in the environment folder (read into
// memory) and one that does not exist.
class Bundles : public ::testing::Test
{
protected:
    // Does not start the system: each test calls start() when ready, and can set bootstrap
    // variables before it.
    void SetUp() override
    {
        m_PreviousDir = fs::current_path();
        m_Root = fs::temp_directory_path() /
                 ("oeBundles_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000));
        fs::create_directories(m_Root / "log");
        write(m_Root / "packages" / "content.zip",
              MakeZip({{"templates/a.template", "A"}, {"templates/deep/c.template", "C"}, {"other/x.txt", "X"}}));
        // Each package holds one template on disk, so that the order of the packages shows in the
        // results.
        write(m_Root / "packages" / "base" / "templates" / "b.template", "B");
        write(m_Root / "packages" / "game" / "templates" / "d.template", "D");
        // Lies outside the package folder; its Bundle element names the folder with root='env'.
        write(m_Root / "env" / "envdata.zip", MakeZip({{"config/e.template", "E"}, {"templates/env.template", "N"}}));
        OETest::WriteEnvironmentFile(m_Root, "<Environment><Common>"
                                             "<DLLs><DLL file='oeZLib.dll'/></DLLs>"
                                             "<Packages><Package name='Base' path='base'/>"
                                             "<Package name='Game' path='game'/></Packages>"
                                             "<Bundles><Bundle file='content.zip'/>"
                                             "<Bundle file='envdata.zip' root='env' memory='1'/>"
                                             "<Bundle file='missing.zip'/></Bundles>"
                                             "</Common></Environment>");
        ParseCommandLine("");
    }

    void TearDown() override
    {
        // A test may have shut the system down already, as OpenAtStartUpAndCloseAtShutDown does
        // halfway.
        if (IsSystemActive())
            DestroySystem();
        ParseCommandLine("");
        fs::current_path(m_PreviousDir);
        std::error_code error;
        fs::remove_all(m_Root, error);
    }

    static void write(const fs::path& path, const std::string& bytes)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Starts a system on the prepared root and returns its resource manager, or null when start-up
    // fails. It can be called again after DestroySystem.
    OE::IResourceManager* start()
    {
        SetBootstrapVariable("Core.RootDir", m_Root.string().c_str());
        if (CreateSystem(false) != 0)
            return nullptr;
        void* pInterface = nullptr;
        GetComponentInstance("ResourceManager", OE_IID_RESOURCE_MANAGER, &pInterface);
        return static_cast<OE::IResourceManager*>(pInterface);
    }

    fs::path m_Root;
    fs::path m_PreviousDir;
};

// A file that does not open gives "(none)", so a comparison fails with readable text instead of a
// null pointer being used.
std::string ReadText(OE::IResourceManager& manager, const char* szName)
{
    OE::IFile* pFile = nullptr;
    if (manager.openFile(szName, OE::FILE_OPEN_READ, &pFile) != 0 || !pFile)
        return "(none)";
    const std::string bytes = OETest::ReadAll(*pFile);
    pFile->close();
    return bytes;
}
}

// Start-up opens every bundle that exists in its own folder, with the access
// value; shut-down closes them before the archive library goes.
TEST_F(Bundles, OpenAtStartUpAndCloseAtShutDown)
{
    OE::IResourceManager* const pManager = start();
    ASSERT_NE(pManager, nullptr);
    // Three bundles are listed, but missing.zip is passed over without failing start-up. Asserted,
    // because the loop below uses both archives.
    ASSERT_EQ(pManager->getNumArchives(), 2u);
    for (oeUInt i = 0; i < 2; ++i)
        EXPECT_TRUE(pManager->getArchive(i)->hasAccessValue()) << i;
    EXPECT_NE(pManager->findArchive("config/e.template"), nullptr);
    // envdata.zip has memory='1' in the environment; content.zip has no such attribute and stays
    // on disk.
    EXPECT_TRUE(pManager->findArchive("config/e.template")->isLoadedIntoMemory());
    EXPECT_FALSE(pManager->findArchive("other/x.txt")->isLoadedIntoMemory());
    EXPECT_EQ(ReadText(*pManager, "templates/a.template"), "A");
    EXPECT_EQ(ReadText(*pManager, "config/e.template"), "E");
    EXPECT_EQ(fs::current_path(), fs::path(m_Root / "packages"));

    EXPECT_EQ(PreDestroySystem(), 0);
    EXPECT_EQ(DestroySystem(), 0);
    // The library was loaded for the environment's DLL entry, and shut-down has to unload it
    // again.
    EXPECT_EQ(Win32_GetNumLoadedDLLs(), 0u);

    // An access value of another length is not handed out.
    SetBootstrapVariable("Core.ArchiveAccessValue", "short");
    // Has to exist before start(), as the warning is logged during start-up.
    OETest::CLogCapture log;
    OE::IResourceManager* const pAgain = start();
    ASSERT_NE(pAgain, nullptr);
    // The refused value does not keep the bundles from opening; they just have none.
    ASSERT_EQ(pAgain->getNumArchives(), 2u);
    EXPECT_FALSE(pAgain->getArchive(0)->hasAccessValue());
    EXPECT_TRUE(log.contains("_warning", "Core.ArchiveAccessValue is not 42 characters long"));
    // The warning may give the required length but not the value itself.
    EXPECT_FALSE(log.contains("_warning", "short"));
}

// A relative folder is matched in the bundles once, by its own name, then
// searched under each package: templates inside bundles are found.
TEST_F(Bundles, ASearchOfAPackageFolderFindsTheBundlesFirst)
{
    OE::IResourceManager* const pManager = start();
    ASSERT_NE(pManager, nullptr);
    std::vector<std::string> names;
    uint16_t hFind = 0;
    for (oeConstStr szName = pManager->findFile(true, "*.template", "templates", nullptr, &hFind); szName;
         szName = pManager->findNextFile(hFind))
    {
        const std::string name = szName;
        // Only the bare file name is kept, as folders and separators differ between bundles and
        // disk: "templates/deep/c.template" becomes "c.template".
        names.push_back(name.substr(name.find_last_of("/\\") + 1));
    }
    pManager->endFindFile(hFind);
    // The archives in the file manager's order, then the packages' disks.
    ASSERT_EQ(names.size(), 5u);
    // Sorted, so the test does not depend on the order of the two bundles. config/e.template is
    // absent because it lies in another folder.
    std::vector<std::string> archived(names.begin(), names.begin() + 3);
    std::sort(archived.begin(), archived.end());
    EXPECT_EQ(archived, (std::vector<std::string>{"a.template", "c.template", "env.template"}));
    // Base comes before Game, as in the environment's package list.
    EXPECT_EQ(names[3], "b.template");
    EXPECT_EQ(names[4], "d.template");
}
