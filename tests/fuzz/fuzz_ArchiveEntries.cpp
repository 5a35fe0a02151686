// Bundles as the file manager reads them through the test archive library:
// the archive's name look-up, its stored entries with their CRC check, the
// refusal of compressed and encrypted entries, and the file manager's reads
// and searches by the entry names. The bytes are the bundle file; it is opened
// twice, read from the disk and read whole into memory, and what each answers
// is checked against the bundle's own records.
#include "../plugins/oeZLib/ZipArchive.h"

#include "oeCore/files/FilePaths.h"
#include "oeCore_Win32/CFileManager_Win32.h"
#include "oePlatform/Process.h"

#include "FileBytes.h"
#include "FuzzCheck.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Past this many entries the rest are met only in the search of every name.
constexpr size_t MAX_CHECKED_ENTRIES = 256;

// What the bundle's records say an entry gives.
struct EXPECTED_ENTRY
{
    ZipFormat::ENTRY entry;
    oeResult result = OE_F_FAIL;
    std::string bytes;
};

struct BUNDLE
{
    bool bOpens = false;
    bool bEncrypted = false;
    std::vector<EXPECTED_ENTRY> entries;
};

// The records read straight from the bytes: a stored entry, whole and
// unencrypted, gives its bytes when its local header places them before the
// directory and they match its CRC.
BUNDLE ReadRecords(const uint8_t* data, size_t size)
{
    BUNDLE bundle;
    const size_t tailSize = size < ZipFormat::MAX_TAIL_SIZE ? size : ZipFormat::MAX_TAIL_SIZE;
    ZipFormat::DIRECTORY directory;
    std::vector<ZipFormat::ENTRY> entries;
    if (!ZipFormat::FindDirectory(data + (size - tailSize), tailSize, size - tailSize, size, directory) ||
        !ZipFormat::ReadDirectory(data + directory.offset, directory.size, directory.count, entries))
        return bundle;
    bundle.bOpens = true;
    for (ZipFormat::ENTRY& entry : entries)
    {
        EXPECTED_ENTRY expected;
        if (entry.flags & ZipFormat::FLAG_ENCRYPTED)
            bundle.bEncrypted = true;
        uint64_t dataOffset = 0;
        if (entry.method != ZipFormat::METHOD_STORED || (entry.flags & ZipFormat::FLAG_ENCRYPTED) ||
            entry.compressedSize != entry.size)
            expected.result = OE_F_NOT_IMPLEMENTED;
        else if (entry.localHeaderOffset <= directory.offset &&
                 directory.offset - entry.localHeaderOffset >= ZipFormat::LOCAL_HEADER_SIZE &&
                 ZipFormat::FindEntryData(data + entry.localHeaderOffset, ZipFormat::LOCAL_HEADER_SIZE, entry,
                                          directory.offset, dataOffset) &&
                 ZipFormat::Crc32(data + dataOffset, entry.size) == entry.crc)
        {
            expected.result = 0;
            expected.bytes.assign(reinterpret_cast<const char*>(data + dataOffset), entry.size);
        }
        expected.entry = std::move(entry);
        bundle.entries.push_back(std::move(expected));
    }
    return bundle;
}

// The entry a name finds: the first whose name matches it ignoring case.
const EXPECTED_ENTRY* Find(const BUNDLE& bundle, const std::string& name)
{
    for (const EXPECTED_ENTRY& expected : bundle.entries)
        if (OE::StrICmp(expected.entry.name.c_str(), name.c_str()) == 0)
            return &expected;
    return nullptr;
}

using OETest::ReadAll;

std::string ReadAll(OE::ITextStream& stream)
{
    std::string text;
    char buffer[300];
    oeUInt count = 0;
    while (OE_SUCCEEDED(stream.read(buffer, sizeof buffer, &count)) && count)
        text.append(buffer, count);
    return text;
}

std::string UpperCase(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string LowerCase(std::string text)
{
    if (!text.empty())
        OE::LowerCaseText(&text[0]);
    return text;
}

// The archive by itself: every name its directory lists, found as the
// records say, whatever its case.
void CheckArchive(OE::IArchive& archive, const BUNDLE& bundle, bool bInMemory)
{
    FUZZ_CHECK(archive.isLoadedIntoMemory() == bInMemory);
    FUZZ_CHECK(archive.getNumFiles() == bundle.entries.size());
    FUZZ_CHECK(archive.needsAccessValue() == bundle.bEncrypted);
    OE::CArray<OE::CString> names;
    archive.getFileNames(names);
    FUZZ_CHECK(names.size() == bundle.entries.size());
    for (size_t i = 0; i < bundle.entries.size() && i < MAX_CHECKED_ENTRIES; ++i)
    {
        const std::string& name = bundle.entries[i].entry.name;
        FUZZ_CHECK(name == names[static_cast<oeInt>(i)].c_str());
        const std::string asked = i % 2 ? UpperCase(name) : name;
        const EXPECTED_ENTRY& expected = *Find(bundle, name);
        FUZZ_CHECK(archive.hasFile(asked.c_str()));
        oeUInt size = 0;
        FUZZ_CHECK(archive.getFileSize(asked.c_str(), &size) == 0 && size == expected.entry.size);
        FUZZ_CHECK(archive.hasFile((name + "~").c_str()) == (Find(bundle, name + "~") != nullptr));

        OE::IFile* pFile = nullptr;
        const oeResult result = archive.openFile(asked.c_str(), 0, &pFile);
        FUZZ_CHECK(result == expected.result);
        FUZZ_CHECK((pFile != nullptr) == (result == 0));
        if (!pFile)
            continue;
        oeUInt fileSize = 0;
        FUZZ_CHECK(pFile->getSize(&fileSize) == 0 && fileSize == expected.bytes.size());
        FUZZ_CHECK(ReadAll(*pFile) == expected.bytes);
        // Back to the start, and reads past the end refused.
        FUZZ_CHECK(pFile->setPos(0, OE::FILE_POS_START) == 0);
        FUZZ_CHECK(pFile->setPos(1, OE::FILE_POS_END) != 0);
        FUZZ_CHECK(ReadAll(*pFile) == expected.bytes);
        pFile->close();
    }
    OE::IFile* pFile = nullptr;
    FUZZ_CHECK(archive.openFile(nullptr, 0, &pFile) != 0 && !pFile);
}

// A canonical name: what the file manager makes of a name it is asked for.
bool IsCanonical(const std::string& name)
{
    OE::CString made;
    OE::MakeArchiveName(name.c_str(), made);
    return name == made.c_str();
}

// The file manager over both archives: reads by an entry's name in the forms
// a caller may give it, and a search of the archives' names.
void CheckFileManager(OE::CFileManager_Win32& manager, const BUNDLE& bundle)
{
    for (size_t i = 0; i < bundle.entries.size() && i < MAX_CHECKED_ENTRIES; ++i)
    {
        const std::string& name = bundle.entries[i].entry.name;
        if (!IsCanonical(name))
            continue;
        FUZZ_CHECK(manager.fileExists(name.c_str()));
        FUZZ_CHECK(manager.findArchive(name.c_str()) != nullptr);
        const EXPECTED_ENTRY& expected = *Find(bundle, name);
        if (expected.result != 0)
            continue;
        // As a caller names it: a leading ".\", backslashes, another case.
        std::string asked = ".\\" + (i % 2 ? UpperCase(name) : name);
        for (char& c : asked)
            if (c == '/')
                c = '\\';
        OE::IFile* pFile = nullptr;
        FUZZ_CHECK(manager.openFile(asked.c_str(), OE::FILE_OPEN_READ | OE::FILE_OPEN_EXISTING, &pFile) == 0);
        FUZZ_CHECK(pFile && ReadAll(*pFile) == expected.bytes);
        pFile->close();
        pFile = nullptr;
        FUZZ_CHECK(manager.createMemoryStream(asked.c_str(), &pFile) == 0);
        FUZZ_CHECK(pFile && ReadAll(*pFile) == expected.bytes);
        pFile->close();
        OE::ITextStream* pStream = nullptr;
        FUZZ_CHECK(manager.openTextFile(asked.c_str(), OE::FILE_OPEN_READ, &pStream) == 0 && pStream);
        ReadAll(*pStream);
        pStream->close();
    }

    // Every archive's names, lower-cased, in the archives' order and then
    // their own, each once, before anything of the disk (the current folder's
    // files, named ".\<name>").
    std::vector<std::string> names;
    for (oeUInt i = 0; i < manager.getNumArchives(); ++i)
    {
        OE::CArray<OE::CString> archiveNames;
        manager.getArchive(i)->getFileNames(archiveNames);
        for (const OE::CString& name : archiveNames)
            names.push_back(LowerCase(name.c_str()));
    }
    uint16_t hFind = 0;
    oeConstStr szFound = manager.findFirstFile(false, "*", ".", nullptr, &hFind);
    for (const std::string& name : names)
    {
        FUZZ_CHECK(szFound && name == szFound);
        szFound = manager.findNextFile(hFind);
    }
    FUZZ_CHECK(!szFound || std::strncmp(szFound, ".\\", 2) == 0);
    manager.endFind(hFind);

    // A search in the first entry's folder, for its extension, gives it first.
    if (bundle.entries.empty())
        return;
    const std::string& first = bundle.entries.front().entry.name;
    const size_t slash = first.rfind('/');
    if (!IsCanonical(first) || slash == std::string::npos || slash == 0 || slash + 2 > OE::MAX_PATH_LENGTH)
        return;
    const size_t dot = first.rfind('.');
    const std::string folder = first.substr(0, slash);
    const std::string criteria = dot != std::string::npos && dot > slash ? "*" + first.substr(dot) : "*";
    szFound = manager.findFirstFile(false, criteria.c_str(), folder.c_str(), nullptr, &hFind);
    FUZZ_CHECK(szFound && LowerCase(first) == szFound);
    manager.endFind(hFind);
}

struct FIXTURE
{
    fs::path folder;
    std::string archivePath;
    OE::CFileManager_Win32* pManager = nullptr;
};

oeResult OpenInProcess(oeConstStr szFileName, oeUInt bLoadIntoMemory, OE::IArchive** ppArchive)
{
    *ppArchive = ZipFormat::CZipArchive::open(szFileName, bLoadIntoMemory != 0);
    return *ppArchive ? 0 : OE_F_FAIL;
}

// Made once and kept to the end, for the folder's removal at exit.
FIXTURE& Fixture()
{
    static FIXTURE* const s_pFixture = [] {
        FIXTURE* const pFixture = new FIXTURE();
        pFixture->folder = fs::temp_directory_path() /
                           ("oeArchiveEntries_" + std::to_string(OE::Platform::CurrentProcessId()));
        fs::create_directories(pFixture->folder);
        pFixture->archivePath = (pFixture->folder / "").string();
        pFixture->pManager = new OE::CFileManager_Win32();
        pFixture->pManager->setUp();
        OE::SetArchiveOpenerForTests(OpenInProcess);
        return pFixture;
    }();
    static const bool s_bRemovedAtExit = [] {
        std::atexit([] {
            std::error_code error;
            fs::remove_all(s_pFixture->folder, error);
        });
        return true;
    }();
    (void)s_bRemovedAtExit;
    return *s_pFixture;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FIXTURE& fixture = Fixture();
    {
        std::ofstream file(fixture.folder / "bundle.zip", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        FUZZ_CHECK(file.good());
    }
    const BUNDLE bundle = ReadRecords(data, size);
    OE::CFileManager_Win32& manager = *fixture.pManager;
    for (oeUInt bInMemory = 0; bInMemory < 2; ++bInMemory)
    {
        OE::IArchive* const pArchive = manager.openArchive("bundle.zip", bInMemory, fixture.archivePath.c_str());
        FUZZ_CHECK((pArchive != nullptr) == bundle.bOpens);
        if (pArchive)
            CheckArchive(*pArchive, bundle, bInMemory != 0);
    }
    if (bundle.bOpens)
    {
        FUZZ_CHECK(manager.getNumArchives() == 2);
        CheckFileManager(manager, bundle);
    }
    while (manager.getNumArchives())
        FUZZ_CHECK(manager.closeArchive(manager.getArchive(0)) == 0);
    return 0;
}
