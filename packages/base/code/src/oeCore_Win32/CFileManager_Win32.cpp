/*
 * Opens, copies, moves, deletes, lists and searches files, with openFile and openTextFile asking
 * the open archives before the disk when they read. Disk and memory files are pooled: an open
 * takes a closed object or makes a new one, and the destructor deletes them, so none may be used
 * after the manager is gone. A search lives in a record whose index is its handle; findFirstFile
 * fills it, findNextFile draws one name a call from it, and endFind frees it for reuse. Methods
 * that change the pools or the archive list hold the file system lock.
 */
#include "oeCore_Win32/CFileManager_Win32.h"

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/files/CTextStream.h"
#include "oeCore/files/FileMessages.h"
#include "oeCore/files/FilePaths.h"
#include "oeCore/files/FileSystemLock.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeDirectories.h"
#include "oeCore_Win32/CFile_Win32.h"
#include "oeCore_Win32/CMemoryFile_Win32.h"
#include "oeCore_Win32/CMemoryStream_Win32.h"
#include "oePlatform/FileSystem.h"
#include "oePlatform/Library.h"
#include "oePlatform/Process.h"

#include <cstring>
#include <new>

namespace OE
{
namespace
{
// Room made for a new search's folder stack and results.
constexpr oeUInt FIND_RESERVE = 128;
// Never more than this of the current folder's text.
constexpr oeUInt MAX_CURRENT_DIR_SIZE = 32768;

void Warn(std::initializer_list<oeConstStr> texts)
{
    LogLine(LOG_CHANNEL_WARNING, texts);
}

template<class T>
void EmptyArray(CArray<T>& array)
{
    // erase keeps the storage for the next use.
    array.erase(array.begin(), array.end());
}

// szFolder followed by szName and szTail, when the whole fits an entry.
bool JoinPath(char (&szOut)[PATH_BUFFER_SIZE], oeConstStr szFolder, size_t folderLength, oeConstStr szName,
              oeConstStr szTail)
{
    // The folder's length is passed in because the text may go on behind it: searchFolder hands
    // over a pattern and leaves out its '*'.
    const size_t nameLength = std::strlen(szName);
    const size_t tailLength = std::strlen(szTail);
    // Tested before anything is written, so a refused path leaves szOut untouched. The terminator
    // comes with the last copy.
    if (folderLength + nameLength + tailLength > MAX_PATH_LENGTH)
        return false;
    std::memcpy(szOut, szFolder, folderLength);
    std::memcpy(szOut + folderLength, szName, nameLength);
    std::memcpy(szOut + folderLength + nameLength, szTail, tailLength + 1);
    return true;
}

// While null, the opener is looked up in the library.
OPEN_ARCHIVE_FUNCTION g_pArchiveOpenerForTests = nullptr;

// The archive library's opener: only a library something has loaded is used.
OPEN_ARCHIVE_FUNCTION FindArchiveOpener()
{
    if (g_pArchiveOpenerForTests)
        return g_pArchiveOpenerForTests;
    void* const hLibrary = Platform::FindLoadedLibrary("oeZLib.dll");
    if (!hLibrary)
        return nullptr;
    return reinterpret_cast<OPEN_ARCHIVE_FUNCTION>(Platform::FindLibrarySymbol(hLibrary, "OpenArchive"));
}
}

void SetArchiveOpenerForTests(OPEN_ARCHIVE_FUNCTION pOpenArchive)
{
    g_pArchiveOpenerForTests = pOpenArchive;
}

const COMPONENT_FACTORY_INFO CFileManager_Win32::FACTORY_INFO = {"FileManager_Win32", "File Manager (Win32)", __FILE__,
                                                                 nullptr};

CFileManager_Win32::CFileManager_Win32(FACTORY& factory) : m_pFactory(&factory) {}

CFileManager_Win32::CFileManager_Win32() : m_pFactory(nullptr) {}

CFileManager_Win32::~CFileManager_Win32()
{
    CScopedLock lock(GetFileSystemLock());
    for (CFile_Win32* pFile : m_Files)
        delete pFile;
    for (CMemoryFile_Win32* pFile : m_MemoryFiles)
        delete pFile;
    for (FIND_FILE_RECORD* pFind : m_Finds)
        delete pFind;
    delete[] m_pCurrentDir;
    // The archives are closed by whoever opened them.
}

oeResult CFileManager_Win32::setUp()
{
    // The lock exists from here on for every file object.
    GetFileSystemLock();
    return 0;
}

// No reference is counted here. An unknown id leaves *ppInterface as it was.
oeResult CFileManager_Win32::getInterface(oeUInt id, void** ppInterface)
{
    if (!ppInterface)
        return OE_F_INVALID_ARG;
    if (id == OE_IID_FILE_MANAGER)
        *ppInterface = static_cast<IFileManager*>(this);
    else if (id == OE_IID_OBJECT)
        *ppInterface = static_cast<IObject*>(this);
    else
        return OE_F_NO_INTERFACE;
    return 0;
}

void CFileManager_Win32::release()
{
    // An instance from a factory goes back to it; one made by the default constructor deletes
    // itself.
    if (m_pFactory)
        m_pFactory->releaseInstance(this);
    else
        delete this;
}

// Finds the first closed file or adds one to the pool, which shrinks nowhere before the
// destructor. The caller must hold the lock until its open is done: up to then the object still
// counts as closed and another thread could take it too.
CFile_Win32* CFileManager_Win32::takeFreeFile()
{
    for (CFile_Win32* pFile : m_Files)
        if (pFile->getState() == CFile_Win32::STATE_CLOSED)
            return pFile;
    CFile_Win32* const pFile = new (std::nothrow) CFile_Win32();
    if (pFile)
        m_Files.pushBack(pFile);
    return pFile;
}

// Called after an open that succeeded here; a file found in an archive returns before it and is
// not recorded. The name is kept once, in the form the caller gave.
void CFileManager_Win32::recordOpenedFile(oeConstStr szName)
{
    if (m_bRecordOpenedFiles && szName)
        m_RecordedNames.insertUnique(CString(szName));
}

oeResult CFileManager_Win32::openFile(oeConstStr szName, oeUInt mode, IFile** ppFile)
{
    CScopedLock lock(GetFileSystemLock());
    if (!ppFile)
        return OE_F_INVALID_ARG;
    *ppFile = nullptr;
    // With FILE_OPEN_READ in the mode, the archives come first in the order of their list, so a
    // file in one hides a file of that name on disk. Without it the disk is asked directly.
    if ((mode & FILE_OPEN_READ) && szName && !m_Archives.empty())
    {
        CString name;
        MakeArchiveName(szName, name);
        for (IArchive* pArchive : m_Archives)
        {
            IFile* pFile = nullptr;
            const oeResult result = pArchive->openFile(name.c_str(), 0, &pFile);
            // Anything else than 0 with a file sends the search on to the next archive, and after
            // the last one to the disk.
            if (result == 0 && pFile)
            {
                *ppFile = pFile;
                return result;
            }
        }
    }
    CFile_Win32* const pFile = takeFreeFile();
    if (!pFile)
        return OE_F_OUT_OF_MEMORY;
    const oeResult result = pFile->open(szName, mode, ppFile);
    if (OE_FAILED(result))
    {
        // Closed so that a later takeFreeFile can hand the object out again.
        pFile->close();
        *ppFile = nullptr;
        return result;
    }
    recordOpenedFile(szName);
    return result;
}

oeResult CFileManager_Win32::openTextFile(oeConstStr szName, oeUInt mode, ITextStream** ppStream)
{
    CScopedLock lock(GetFileSystemLock());
    if (!ppStream)
        return OE_F_INVALID_ARG;
    *ppStream = nullptr;
    const bool bUnicode = (mode & FILE_OPEN_UNICODE) != 0;
    if ((mode & FILE_OPEN_READ) && szName && !m_Archives.empty())
    {
        CString name;
        MakeArchiveName(szName, name);
        for (IArchive* pArchive : m_Archives)
        {
            IFile* pFile = nullptr;
            if (pArchive->openFile(name.c_str(), 0, &pFile) != 0 || !pFile)
                continue;
            CTextStream* const pStream = CTextStream::create(pFile, bUnicode);
            if (!pStream)
            {
                // No stream has taken the file over, so it has to be closed here.
                pFile->close();
                return OE_F_OUT_OF_MEMORY;
            }
            *ppStream = pStream;
            return 0;
        }
    }
    CFile_Win32* const pFile = takeFreeFile();
    if (!pFile)
        return OE_F_OUT_OF_MEMORY;
    const oeResult result = pFile->openText(szName, mode, ppStream);
    if (OE_FAILED(result))
    {
        pFile->close();
        *ppStream = nullptr;
        return result;
    }
    recordOpenedFile(szName);
    return result;
}

// A null name gives an empty stream; otherwise the stream starts as a copy of the file, which may
// come from an archive since openFile finds it.
oeResult CFileManager_Win32::createMemoryStream(oeConstStr szName, IFile** ppFile)
{
    if (!ppFile)
        return OE_F_INVALID_ARG;
    *ppFile = nullptr;
    IFile* pSource = nullptr;
    if (szName)
    {
        openFile(szName, FILE_OPEN_READ | FILE_OPEN_EXISTING, &pSource);
        // The pointer decides here, not the result of openFile: it is null after each failure.
        if (!pSource)
            return OE_F_FAIL;
    }
    CMemoryStream_Win32* const pStream = CMemoryStream_Win32::create();
    if (!pStream)
    {
        if (pSource)
            pSource->close();
        return OE_F_OUT_OF_MEMORY;
    }
    if (pSource)
    {
        // Only what was read goes into the stream: a file that gives less
        // than its size, or fails, leaves no stale bytes behind.
        oeUInt size = 0;
        oeResult result = pSource->getSize(&size);
        char block[16 * 1024];
        for (oeUInt done = 0; OE_SUCCEEDED(result) && done < size;)
        {
            // A file of 40,000 bytes is read as 16,384, 16,384 and 7,232.
            const oeUInt want = size - done < sizeof block ? size - done : static_cast<oeUInt>(sizeof block);
            oeUInt count = 0;
            result = pSource->read(block, want, &count);
            // Both cases end the copy, but the test behind the loop discards the stream only for a
            // failure code. A file that ends early with 0 keeps what came.
            if (result != 0 || count == 0)
                break;
            result = pStream->write(block, count);
            done += count;
        }
        pSource->close();
        if (OE_FAILED(result))
        {
            pStream->close();
            return result;
        }
        // The writes left the position at the end; the caller's first read should begin at the
        // start.
        pStream->setPos(0, FILE_POS_START);
    }
    *ppFile = pStream;
    return 0;
}

// Reuses a closed memory file or adds one, as takeFreeFile does for disk files. Archives are not
// asked, and a failed open leaves *ppFile as it was.
oeResult CFileManager_Win32::openMemoryFile(oeConstStr szName, IMemoryFile** ppFile)
{
    CScopedLock lock(GetFileSystemLock());
    if (!ppFile)
        return OE_F_INVALID_ARG;
    CMemoryFile_Win32* pFile = nullptr;
    for (CMemoryFile_Win32* pCandidate : m_MemoryFiles)
        if (pCandidate->getState() == CMemoryFile_Win32::STATE_CLOSED)
        {
            pFile = pCandidate;
            break;
        }
    if (!pFile)
    {
        pFile = new (std::nothrow) CMemoryFile_Win32();
        if (!pFile)
            return OE_F_OUT_OF_MEMORY;
        // In the list before the open, so that an object whose open fails is still owned and can
        // be used again.
        m_MemoryFiles.pushBack(pFile);
    }
    const oeResult result = pFile->open(szName);
    if (OE_FAILED(result))
    {
        pFile->close();
        return result;
    }
    recordOpenedFile(szName);
    *ppFile = pFile;
    return 0;
}

oeResult CFileManager_Win32::copyFile(oeConstStr szExisting, oeConstStr szNew, oeUInt bOverwrite)
{
    // The platform call's last argument refuses an existing target, hence the reversed test: with
    // bOverwrite 0 an existing file stays and the copy fails.
    if (szExisting && szNew && Platform::CopyFileTo(szExisting, szNew, bOverwrite == 0))
        return 0;
    LogFileFailure(__FILE__, __LINE__, {"CFileManager_Win32::copyFile", "Could not copy file ", szExisting, " to ", szNew});
    return OE_F_FAIL;
}

// Replacing, asked for by bReplace 1, goes in a fixed order: copy the target aside, delete it,
// move the file in, remove the copy. Any other value goes straight to the move. A path that cannot
// be resolved refuses the whole before anything is touched.
oeResult CFileManager_Win32::moveFile(oeConstStr szExisting, oeConstStr szNew, oeUInt bReplace)
{
    char szExistingPath[PATH_BUFFER_SIZE];
    char szNewPath[PATH_BUFFER_SIZE];
    const bool bExisting = ResolveFilePath(szExisting, szExistingPath);
    const bool bNew = ResolveFilePath(szNew, szNewPath);
    CString backup;
    bool bRefused = !bExisting || !bNew;
    // Whether the target stands as it was, untouched.
    bool bTargetKept = true;
    if (bReplace == 1)
    {
        // A copy of the target first: if the move then fails, it is put back.
        if (!bRefused && Platform::PathExists(szNewPath) && !Platform::IsFolder(szNewPath))
        {
            // Takes the first free name: if "a.txt.oemove0" exists, the copy becomes
            // "a.txt.oemove1". With all 100 taken, backup stays empty and the move is refused.
            for (oeUInt n = 0; n < 100 && backup.empty(); ++n)
            {
                char szSuffix[24];
                FormatString(szSuffix, ".oemove%u", n);
                CString candidate(szNewPath);
                candidate += szSuffix;
                if (!Platform::PathExists(candidate.c_str()))
                    backup = candidate;
            }
            // Without a copy the target could be lost: nothing is touched.
            if (!backup.empty() && !Platform::CopyFileTo(szNewPath, backup.c_str(), true))
            {
                // What a copy that failed half way left is ours.
                if (Platform::PathExists(backup.c_str()))
                    Platform::RemoveOwnCopy(backup.c_str());
                backup = CString();
            }
            bRefused = backup.empty();
        }
        // deleteFile fails as well when there was no target. bTargetKept then stays true, but
        // backup is empty and the way back below is skipped.
        if (!bRefused)
            bTargetKept = OE_FAILED(deleteFile(szNew));
    }
    if (!bRefused && Platform::MoveFileTo(szExistingPath, szNewPath))
    {
        if (!backup.empty())
            Platform::RemoveOwnCopy(backup.c_str());
        return 0;
    }
    // The copy goes on every way out: the target still stands, or the copy
    // is moved back in its place. Only a copy that cannot go back stays, as
    // all that is left of the target.
    if (!backup.empty())
    {
        // If the delete failed, the target still stands and the copy is surplus. Otherwise the
        // copy goes back, unless something stands at that path again.
        if (bTargetKept)
            Platform::RemoveOwnCopy(backup.c_str());
        else if (!Platform::PathExists(szNewPath))
            Platform::MoveFileTo(backup.c_str(), szNewPath);
    }
    LogFileFailure(__FILE__, __LINE__, {"CFileManager_Win32::moveFile", "Could not move ", szExisting, " to ", szNew});
    return OE_F_FAIL;
}

oeResult CFileManager_Win32::deleteFile(oeConstStr szName)
{
    char szPath[PATH_BUFFER_SIZE];
    // The order matters: szPath holds a path to delete only once ResolveFilePath has succeeded.
    if (ResolveFilePath(szName, szPath) && Platform::RemoveFile(szPath))
        return 0;
    LogFileFailure(__FILE__, __LINE__, {"CFileManager_Win32::deleteFile(). ", "Could not delete ", szName});
    return OE_F_FAIL;
}

// A folder that exists already answers OE_F_FAIL too, without a log line, so a failure alone does
// not tell that the folder is absent.
oeResult CFileManager_Win32::createDirectory(oeConstStr szPath)
{
    const Platform::MAKE_FOLDER_RESULT result = Platform::MakeFolder(szPath);
    if (result == Platform::MAKE_FOLDER_OK)
        return 0;
    // A folder that exists already is no news.
    if (result == Platform::MAKE_FOLDER_PARENT_MISSING)
        LogFileFailure(__FILE__, __LINE__, {"CFileManager_Win32::createDirectory", " Could not create ", szPath});
    return OE_F_FAIL;
}

oeResult CFileManager_Win32::changeDirectory(oeConstStr szPath)
{
    if (szPath && Platform::SetCurrentDirectory(szPath))
        return 0;
    LogFileFailure(__FILE__, __LINE__, {"CFileManager_Win32::changeDirectory", "Could not change to ", szPath});
    return OE_F_FAIL;
}

oeResult CFileManager_Win32::deleteDirectory(oeConstStr szPath)
{
    if (szPath && Platform::RemoveFolder(szPath))
        return 0;
    LogFileFailure(__FILE__, __LINE__, {"CFileManager_Win32::deleteDirectory", "Could not delete ", szPath});
    return OE_F_FAIL;
}

// The text stands in a buffer of the manager: the next call may overwrite or replace it, so a
// caller that keeps it needs a copy. When no size up to the limit will do, the answer is an empty
// text, not null.
oeConstStr CFileManager_Win32::getCurrentDirectory()
{
    for (oeUInt size = m_CurrentDirSize ? m_CurrentDirSize : PATH_BUFFER_SIZE; size <= MAX_CURRENT_DIR_SIZE; size *= 2)
    {
        // False on the first pass once an earlier call has left a buffer; that one is tried as it
        // is before a larger one is made.
        if (size > m_CurrentDirSize)
        {
            // Made before the old buffer is deleted: if this fails, the old one is still there to
            // hold the empty answer.
            char* const pGrown = new (std::nothrow) char[size];
            if (!pGrown)
                break;
            delete[] m_pCurrentDir;
            m_pCurrentDir = pGrown;
            m_CurrentDirSize = size;
        }
        // A false answer leads to another try with twice the room.
        if (Platform::GetCurrentDirectory(m_pCurrentDir, m_CurrentDirSize))
            return m_pCurrentDir;
    }
    if (m_pCurrentDir)
    {
        m_pCurrentDir[0] = 0;
        return m_pCurrentDir;
    }
    return "";
}

// The caller owns the array and gives it back through freeDirectoryList. A search that finds
// nothing is a success with a null array and a count of 0.
oeResult CFileManager_Win32::listDirectory(oeConstStr szFolder, DIRECTORY_ENTRY** ppEntries, uint16_t* pCount)
{
    if (!ppEntries || !pCount)
        return OE_F_INVALID_ARG;
    *pCount = 0;
    *ppEntries = nullptr;
    CString pattern(szFolder ? szFolder : "");
    pattern += "\\*";
    Platform::CFileSearch search;
    Platform::FILE_SEARCH_ENTRY found;
    if (!search.first(pattern.c_str(), found))
        return 0;
    CArray<DIRECTORY_ENTRY> entries;
    do
    {
        // The count is 16-bit.
        if (entries.size() == 0xFFFF)
        {
            Warn({"CFileManager_Win32::listDirectory: more entries than can be counted in ", szFolder});
            break;
        }
        DIRECTORY_ENTRY entry;
        CopyStringN(MAX_PATH_LENGTH, entry.szName, found.name.c_str());
        entry.bDirectory = found.bFolder ? 1 : 0;
        entries.pushBack(entry);
    } while (search.next(found));
    DIRECTORY_ENTRY* const pEntries = new (std::nothrow) DIRECTORY_ENTRY[entries.size()];
    if (!pEntries)
        return OE_F_OUT_OF_MEMORY;
    std::memcpy(pEntries, entries.begin(), entries.size() * sizeof(DIRECTORY_ENTRY));
    *ppEntries = pEntries;
    *pCount = static_cast<uint16_t>(entries.size());
    return 0;
}

void CFileManager_Win32::freeDirectoryList(DIRECTORY_ENTRY* pEntries)
{
    // Matches the new[] in listDirectory; the null list of an empty result may be passed as well.
    delete[] pEntries;
}

oeResult CFileManager_Win32::compareFileTimes(oeConstStr szNameA, oeConstStr szNameB)
{
    char szPathA[PATH_BUFFER_SIZE];
    char szPathB[PATH_BUFFER_SIZE];
    uint64_t timeA = 0;
    uint64_t timeB = 0;
    if (!ResolveFilePath(szNameA, szPathA) || !ResolveFilePath(szNameB, szPathB) ||
        !Platform::GetFileWriteTime(szPathA, &timeA) || !Platform::GetFileWriteTime(szPathB, &timeB))
        return OE_F_FAIL;
    // A smaller time is an older file: 100 for A and 200 for B answers OE_S_FILE_A_OLDER. A time
    // that cannot be had has already answered OE_F_FAIL above.
    if (timeA < timeB)
        return OE_S_FILE_A_OLDER;
    return timeA > timeB ? OE_S_FILE_B_OLDER : OE_S_FILE_SAME_TIME;
}

// Archives are asked before the disk. On disk a folder counts as existing too; isDirectory tells
// the two apart.
bool CFileManager_Win32::fileExists(oeConstStr szName)
{
    if (!szName)
        return false;
    if (findArchive(szName))
        return true;
    char szPath[PATH_BUFFER_SIZE];
    return ResolveFilePath(szName, szPath) && Platform::PathExists(szPath);
}

// Asks the disk alone, with the name as given: folders inside archives are not seen.
bool CFileManager_Win32::isDirectory(oeConstStr szName)
{
    return szName && Platform::IsFolder(szName);
}

oeConstStr CFileManager_Win32::findFirstFile(bool bRecursive, oeConstStr szCriteria, oeConstStr szFolder,
                                             oeConstStr szExcludedFolders, uint16_t* phFind)
{
    // Both checks run before the test, so a null handle pointer is checked even when the criteria
    // is null as well.
    const bool bCriteria = OE_VERIFY_TEXT(szCriteria, "szCriteria");
    const bool bHandle = OE_VERIFY_TEXT(phFind, "phFind");
    if (!bCriteria || !bHandle)
    {
        if (phFind)
            *phFind = INVALID_FIND_HANDLE;
        return nullptr;
    }
    *phFind = INVALID_FIND_HANDLE;

    oeUInt index = 0;
    // The first freed record is taken again, so a handle is worthless after endFind: it may soon
    // stand for another search.
    while (index < m_Finds.size() && !m_Finds[static_cast<oeInt>(index)]->bFree)
        ++index;
    if (index == m_Finds.size())
    {
        // A handle is 16-bit and 0xFFFF is none.
        if (index >= INVALID_FIND_HANDLE)
            return nullptr;
        FIND_FILE_RECORD* const pNew = new (std::nothrow) FIND_FILE_RECORD();
        if (!pNew)
            return nullptr;
        pNew->folderStack.reserve(FIND_RESERVE);
        pNew->results.reserve(FIND_RESERVE);
        m_Finds.pushBack(pNew);
    }
    FIND_FILE_RECORD& find = *m_Finds[static_cast<oeInt>(index)];
    find.criteria = szCriteria;
    find.bRecursive = bRecursive ? 1 : 0;
    // A reused record still holds its last search. What is left in the lists would mix into this
    // one, and a remembered archive would make nextArchiveName start in the middle.
    EmptyArray(find.folderStack);
    EmptyArray(find.results);
    EmptyArray(find.excluded);
    find.search.close();
    find.lastArchiveName = "";
    find.pLastArchive = nullptr;
    find.lastArchiveEntry = 0;

    const oeConstStr szStart = szFolder ? szFolder : "";
    PATH_ENTRY start;
    // "data" becomes the pattern "data\*", and a null folder "\*". A folder that is too long
    // pushes nothing, and with an empty stack neither pass finds a name.
    if (std::strlen(szStart) < MAX_PATH_LENGTH - 1 && JoinPath(start.szPath, szStart, std::strlen(szStart), "", "\\*"))
        find.folderStack.pushBack(start);
    // Splits at ';' and drops empty parts: "tmp;;old*" gives "tmp" and "old*". searchFolder
    // matches them as wildcards.
    for (oeConstStr p = szExcludedFolders; p && *p;)
    {
        const char* const pEnd = std::strchr(p, ';');
        const size_t length = pEnd ? static_cast<size_t>(pEnd - p) : std::strlen(p);
        PATH_ENTRY excluded;
        CopyStringN(static_cast<oeUInt>(length < MAX_PATH_LENGTH ? length : MAX_PATH_LENGTH), excluded.szPath, p);
        if (excluded.szPath[0])
            find.excluded.pushBack(excluded);
        if (!pEnd)
            break;
        p = pEnd + 1;
    }
    // Set before the first step, since findNextFile answers null for a free record.
    find.bFree = 0;

    const oeConstStr szFound = findNextFile(static_cast<uint16_t>(index));
    if (szFound)
    {
        *phFind = static_cast<uint16_t>(index);
        return szFound;
    }
    // Nothing found: the record is freed here and the handle stays INVALID_FIND_HANDLE, so the
    // caller has no search to end.
    endFind(static_cast<uint16_t>(index));
    return nullptr;
}

// The name returned stands in the search's record and holds until the next call with this handle
// or until the record is reused. Names from archives come first, then those on disk.
oeConstStr CFileManager_Win32::findNextFile(uint16_t hFind)
{
    if (hFind >= m_Finds.size())
        return nullptr;
    FIND_FILE_RECORD& find = *m_Finds[hFind];
    if (find.bFree)
        return nullptr;
    if (const oeConstStr szName = nextArchiveName(find))
        return szName;
    return nextDiskName(find);
}

// Remembers just the last hit, by archive, index and name, and finds its place again on each call,
// because archives can be opened and closed in between. It reads the folder stack without taking
// from it.
oeConstStr CFileManager_Win32::nextArchiveName(FIND_FILE_RECORD& find)
{
    if (m_Archives.empty() || find.folderStack.empty())
        return nullptr;
    oeUInt first = 0;
    if (find.pLastArchive)
    {
        // Gone from the list: the pass has nothing more to give.
        const oeInt index = m_Archives.search(find.pLastArchive);
        if (index < 0)
            return nullptr;
        first = static_cast<oeUInt>(index);
    }
    CString tail;
    MakeArchiveSearchTail(find.criteria.c_str(), tail);

    // One prefix for each folder waiting on the stack; an entry has to fit one of them and the
    // tail made from the criteria.
    CArray<CString> prefixes;
    for (const PATH_ENTRY& entry : find.folderStack)
    {
        CString prefix;
        MakeArchiveSearchPrefix(entry.szPath, prefix);
        prefixes.pushBack(prefix);
    }

    CArray<CString> names;
    for (oeUInt i = first; i < m_Archives.size(); ++i)
    {
        IArchive* const pArchive = m_Archives[static_cast<oeInt>(i)];
        EmptyArray(names);
        pArchive->getFileNames(names);
        // lastArchiveName is taken from this lowered list, so the comparisons below only hold if
        // the names are lowered on every call.
        for (CString& name : names)
            if (!name.empty())
                LowerCaseText(name.begin());
        oeUInt start = 0;
        if (pArchive == find.pLastArchive)
        {
            // If the last hit was entry 4 and still is, the search goes on at 5. If its name now
            // stands at 2, it goes on at 3; if it is gone, this archive is passed over and the
            // next starts at 0.
            const oeUInt last = find.lastArchiveEntry;
            if (last < names.size() && names[static_cast<oeInt>(last)] == find.lastArchiveName.c_str())
                start = last + 1;
            else
            {
                // The list changed: the name's first place then.
                start = names.size();
                for (oeUInt j = 0; j < names.size(); ++j)
                    if (names[static_cast<oeInt>(j)] == find.lastArchiveName.c_str())
                    {
                        start = j + 1;
                        break;
                    }
            }
        }
        for (const CString& prefix : prefixes)
            for (oeUInt j = start; j < names.size(); ++j)
            {
                const CString& name = names[static_cast<oeInt>(j)];
                if (!MatchArchiveName(name.c_str(), name.length(), prefix, tail))
                    continue;
                // Copied into the record because names ends with this call, while the caller goes
                // on reading the text.
                find.lastArchiveName = name;
                find.pLastArchive = pArchive;
                find.lastArchiveEntry = j;
                return find.lastArchiveName.c_str();
            }
    }
    return nullptr;
}

// Hands out the results at hand, and when they run out searches one more folder from the stack.
// Folders without a match just lead to another round, and the search ends when both lists are
// empty.
oeConstStr CFileManager_Win32::nextDiskName(FIND_FILE_RECORD& find)
{
    for (;;)
    {
        if (!find.results.empty())
        {
            // Kept in the record before the erase, as the caller gets a pointer to it. Taking from
            // the back moves no other entry, but gives a folder's files in the reverse of the
            // order found.
            find.current = find.results.end()[-1];
            find.results.erase(find.results.end() - 1);
            return find.current.szPath;
        }
        if (find.folderStack.empty())
            return nullptr;
        // A copy, not a reference: the entry is erased next, and searchFolder pushes onto the same
        // stack.
        const PATH_ENTRY pattern = find.folderStack.end()[-1];
        find.folderStack.erase(find.folderStack.end() - 1);
        searchFolder(find, pattern);
    }
}

// Reads one folder to its end, putting matching files into results and, in a recursive search, its
// subfolders onto the stack for later. Folders are not tested against the criteria and are never
// results.
void CFileManager_Win32::searchFolder(FIND_FILE_RECORD& find, const PATH_ENTRY& pattern)
{
    // The folder's path is the pattern without its '*'.
    const size_t folderLength = std::strlen(pattern.szPath) - 1;
    Platform::FILE_SEARCH_ENTRY found;
    // Names and kinds are all a search needs.
    for (bool bFound = find.search.first(pattern.szPath, found, false); bFound; bFound = find.search.next(found))
    {
        const oeConstStr szName = found.name.c_str();
        PATH_ENTRY entry;
        if (found.bFolder)
        {
            // "." and ".." lead back to this folder and its parent; following them would search
            // the same folders over and over.
            if (!find.bRecursive || std::strcmp(szName, ".") == 0 || std::strcmp(szName, "..") == 0)
                continue;
            bool bExcluded = false;
            // Matched against the bare folder name, so an exclusion works at every depth, and all
            // below an excluded folder is left out with it.
            for (const PATH_ENTRY& excluded : find.excluded)
                if (MatchWildcard(szName, excluded.szPath))
                {
                    bExcluded = true;
                    break;
                }
            if (bExcluded)
                continue;
            if (JoinPath(entry.szPath, pattern.szPath, folderLength, szName, "\\*"))
                find.folderStack.pushBack(entry);
            else
                Warn({"CFileManager_Win32::findNextFile: folder path too long, skipped: ", pattern.szPath, szName});
        }
        else if (MatchWildcard(szName, find.criteria.c_str()))
        {
            if (JoinPath(entry.szPath, pattern.szPath, folderLength, szName, ""))
                find.results.pushBack(entry);
            else
                Warn({"CFileManager_Win32::findNextFile: file path too long, skipped: ", pattern.szPath, szName});
        }
    }
    find.search.close();
}

// The record stays in the list, since removing it would shift the index that other handles stand
// for. A handle out of range is ignored.
void CFileManager_Win32::endFind(uint16_t hFind)
{
    if (hFind >= m_Finds.size())
        return;
    FIND_FILE_RECORD& find = *m_Finds[hFind];
    find.search.close();
    EmptyArray(find.folderStack);
    EmptyArray(find.results);
    find.bFree = 1;
}

void CFileManager_Win32::setRecordOpenedFiles(bool bRecord)
{
    CScopedLock lock(GetFileSystemLock());
    // Switching off keeps the names recorded so far, and switching on again adds to them.
    m_bRecordOpenedFiles = bRecord ? 1 : 0;
}

// Writes one name to a line and keeps the names. openTextFile takes the file system lock again
// inside this one, so that lock must let the same thread in twice.
void CFileManager_Win32::saveOpenedFileList(oeConstStr szName)
{
    CScopedLock lock(GetFileSystemLock());
    const uint8_t bWasRecording = m_bRecordOpenedFiles;
    // Off while the list is written: its own file would otherwise be recorded as an opened one.
    m_bRecordOpenedFiles = 0;
    ITextStream* pStream = nullptr;
    if (OE_SUCCEEDED(openTextFile(szName, FILE_OPEN_WRITE, &pStream)) && pStream)
    {
        for (const CString& name : m_RecordedNames)
        {
            pStream->writeString(name.c_str());
            pStream->writeString("\n");
        }
        pStream->close();
    }
    m_bRecordOpenedFiles = bWasRecording;
}

// Answers null when the name is null, the file is not found, the library is not loaded or the
// opener gives no archive.
IArchive* CFileManager_Win32::openArchive(oeConstStr szName, oeUInt bLoadIntoMemory, oeConstStr szPath)
{
    if (!szName)
        return nullptr;
    // A bundle of the environment comes with its own folder (the environment
    // folder for some); every other archive lies under the package folder.
    CString file(szPath && *szPath ? szPath : GetPackageDir());
    // Joined without a separator, so the folder has to end in one: "data\" and "a.zip" give
    // "data\a.zip".
    file += szName;
    // Refused rather than cut into the name of another file.
    if (file.length() > MAX_PATH_LENGTH || !fileExists(file.c_str()))
        return nullptr;
    const OPEN_ARCHIVE_FUNCTION pOpenArchive = FindArchiveOpener();
    if (!pOpenArchive)
        return nullptr;
    IArchive* pArchive = nullptr;
    pOpenArchive(file.c_str(), bLoadIntoMemory, &pArchive);
    // The opener's result is not looked at; an archive pointer still null means that it failed.
    if (!pArchive)
        return nullptr;
    // Taken for the list alone, after the archive has been opened. An archive that is in the list
    // already is not added twice.
    CScopedLock lock(GetFileSystemLock());
    m_Archives.insertUnique(pArchive);
    return pArchive;
}

// Null, or an archive that is not in the list, fails and is not closed.
oeResult CFileManager_Win32::closeArchive(IArchive* pArchive)
{
    CScopedLock lock(GetFileSystemLock());
    const oeInt index = pArchive ? m_Archives.search(pArchive) : -1;
    if (index < 0)
        return OE_F_FAIL;
    // Out of the list before the close, so that no later lookup reaches a closed archive. A search
    // that stood in it notices the gap in nextArchiveName.
    m_Archives.eraseAt(index);
    pArchive->close();
    return 0;
}

// Answers the first archive in the list that has the file, the same order in which openFile tries
// them.
IArchive* CFileManager_Win32::findArchive(oeConstStr szName)
{
    if (!szName || m_Archives.empty())
        return nullptr;
    CString name;
    MakeArchiveName(szName, name);
    for (IArchive* pArchive : m_Archives)
        if (pArchive->hasFile(name.c_str()))
            return pArchive;
    return nullptr;
}

oeUInt CFileManager_Win32::getNumArchives()
{
    return m_Archives.size();
}

// An index past the end answers null. Indices hold only until an archive is opened or closed.
IArchive* CFileManager_Win32::getArchive(oeUInt index)
{
    return index < m_Archives.size() ? m_Archives[static_cast<oeInt>(index)] : nullptr;
}
}
