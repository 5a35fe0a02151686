// The file manager: the system component through which everything reads
// and writes files, with the open archives searched before the disk.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/Utils/PathUtils.h"
#include "oeCore/oeFileManager.h"
#include "oePlatform/FileSearch.h"

#include <cstdint>

namespace OE
{
class CFile_Win32;
class CMemoryFile_Win32;

// The "OpenArchive" that openArchive calls in place of the loaded
// "oeZLib.dll"'s, for harnesses that read archives in process; null gives the
// library's back.
void SetArchiveOpenerForTests(OPEN_ARCHIVE_FUNCTION pOpenArchive);

class CFileManager_Win32 final : public IFileManager
{
public:
    typedef CSingletonComponentFactory<CFileManager_Win32> FACTORY;
    // "FileManager_Win32", "File Manager (Win32)".
    static const COMPONENT_FACTORY_INFO FACTORY_INFO;
    // The handle of no search.
    static constexpr uint16_t INVALID_FIND_HANDLE = 0xFFFF;

    // The system's manager: its release goes back to the factory.
    explicit CFileManager_Win32(FACTORY& factory);
    // A private manager outside any factory, deleted by its release.
    CFileManager_Win32();
    ~CFileManager_Win32();
    CFileManager_Win32(const CFileManager_Win32&) = delete;
    CFileManager_Win32& operator=(const CFileManager_Win32&) = delete;

    oeResult setUp();

    oeResult getInterface(oeUInt id, void** ppInterface) override;
    void release() override;
    oeResult openFile(oeConstStr szName, oeUInt mode, IFile** ppFile) override;
    oeResult openTextFile(oeConstStr szName, oeUInt mode, ITextStream** ppStream) override;
    oeResult createMemoryStream(oeConstStr szName, IFile** ppFile) override;
    oeResult openMemoryFile(oeConstStr szName, IMemoryFile** ppFile) override;
    oeResult copyFile(oeConstStr szExisting, oeConstStr szNew, oeUInt bOverwrite) override;
    oeResult moveFile(oeConstStr szExisting, oeConstStr szNew, oeUInt bReplace) override;
    oeResult deleteFile(oeConstStr szName) override;
    oeResult createDirectory(oeConstStr szPath) override;
    oeResult changeDirectory(oeConstStr szPath) override;
    oeResult deleteDirectory(oeConstStr szPath) override;
    oeConstStr getCurrentDirectory() override;
    oeResult listDirectory(oeConstStr szFolder, DIRECTORY_ENTRY** ppEntries, uint16_t* pCount) override;
    void freeDirectoryList(DIRECTORY_ENTRY* pEntries) override;
    oeResult compareFileTimes(oeConstStr szNameA, oeConstStr szNameB) override;
    bool fileExists(oeConstStr szName) override;
    bool isDirectory(oeConstStr szName) override;
    oeConstStr findFirstFile(bool bRecursive, oeConstStr szCriteria, oeConstStr szFolder,
                             oeConstStr szExcludedFolders, uint16_t* phFind) override;
    oeConstStr findNextFile(uint16_t hFind) override;
    void endFind(uint16_t hFind) override;
    void setRecordOpenedFiles(bool bRecord) override;
    void saveOpenedFileList(oeConstStr szName) override;
    IArchive* openArchive(oeConstStr szName, oeUInt bLoadIntoMemory, oeConstStr szPath) override;
    oeResult closeArchive(IArchive* pArchive) override;
    IArchive* findArchive(oeConstStr szName) override;
    oeUInt getNumArchives() override;
    IArchive* getArchive(oeUInt index) override;

private:
    struct PATH_ENTRY
    {
        char szPath[PATH_BUFFER_SIZE];
    };

    struct FIND_FILE_RECORD
    {
        CString criteria;
        uint8_t bRecursive = 0;
        // Folder patterns still to search, each "folder\*".
        CArray<PATH_ENTRY> folderStack;
        // The current folder's matches, handed out last first.
        CArray<PATH_ENTRY> results;
        CArray<PATH_ENTRY> excluded;
        Platform::CFileSearch search;
        uint8_t bFree = 1;
        // The archive pass goes on after the name it handed out last, in the
        // archive that gave it (and at its place there, so that a name the
        // archive holds twice cannot send the pass round again).
        CString lastArchiveName;
        IArchive* pLastArchive = nullptr;
        oeUInt lastArchiveEntry = 0;
        // The disk pass's last answer.
        PATH_ENTRY current;
    };

    // Recorded names in path order: one spelling of a file counts once.
    struct OrderByPath
    {
        static int compare(oeConstStr szKey, const CString& e) { return ComparePaths(szKey, e.c_str()); }
        static int compare(const CString& a, const CString& b) { return ComparePaths(a.c_str(), b.c_str()); }
    };

    CFile_Win32* takeFreeFile();
    void recordOpenedFile(oeConstStr szName);
    oeConstStr nextArchiveName(FIND_FILE_RECORD& find);
    oeConstStr nextDiskName(FIND_FILE_RECORD& find);
    void searchFolder(FIND_FILE_RECORD& find, const PATH_ENTRY& pattern);

    FACTORY* m_pFactory;
    CArray<CFile_Win32*> m_Files;
    CArray<CMemoryFile_Win32*> m_MemoryFiles;
    char* m_pCurrentDir = nullptr;
    oeUInt m_CurrentDirSize = 0;
    CArray<FIND_FILE_RECORD*> m_Finds;
    uint8_t m_bRecordOpenedFiles = 0;
    CSortedArray<CString, OrderByPath> m_RecordedNames;
    CSortedArray<IArchive*, OrderByValue<IArchive*>> m_Archives;
};
}
