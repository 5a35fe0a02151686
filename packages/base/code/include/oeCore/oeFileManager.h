// The "FileManager" component, through which everything reads and writes
// files, and the archives it searches before the disk.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/oeFile.h"
#include "oeCore/oeObject.h"

#include <cstdint>

// compareFileTimes: which of two files was written last.
constexpr oeResult OE_S_FILE_A_OLDER = 50;
constexpr oeResult OE_S_FILE_B_OLDER = 51;
constexpr oeResult OE_S_FILE_SAME_TIME = 52;

namespace OE
{
// An archive made by the archive plug-in. Names inside it are canonical: no
// leading ".", "/" or "\", and "/" between folders.
class IArchive
{
public:
    // The archive file as it was opened.
    virtual oeConstStr getArchiveName() = 0;
    virtual oeUInt getNumFiles() = 0;
    virtual bool hasFile(oeConstStr szName) = 0;
    // OE_F_FAIL when the archive does not hold the file.
    virtual oeResult getFileSize(oeConstStr szName, oeUInt* pSize) = 0;
    // Appends every file name, in the archive's own order.
    virtual void getFileNames(CArray<CString>& names) = 0;
    virtual bool isLoadedIntoMemory() = 0;
    // Whether some entries can only be read with the access value.
    virtual bool needsAccessValue() = 0;
    // flags is 0. Anything but 0 with a file means not found.
    virtual oeResult openFile(oeConstStr szName, oeUInt flags, IFile** ppFile) = 0;
    // Whether an access value has been set.
    virtual bool hasAccessValue() = 0;
    virtual void setAccessValue(oeConstStr szValue) = 0;
    // Closes the archive and frees it.
    virtual void close() = 0;

protected:
    ~IArchive() = default;
};

// "OpenArchive", exported by the archive library "oeZLib.dll": the archive at
// the full path, read whole into memory when bLoadIntoMemory is not 0. The
// caller looks only at *ppArchive, null when nothing was opened.
typedef oeResult (*OPEN_ARCHIVE_FUNCTION)(oeConstStr szFileName, oeUInt bLoadIntoMemory, IArchive** ppArchive);

// One entry of listDirectory.
struct DIRECTORY_ENTRY
{
    char szName[260]; // at most 256 characters and the NUL
    oeUInt bDirectory; // 1 for a folder
};

// Names are "resolved" where said: a relative name is put under the package
// folder after its leading characters up to the first letter are dropped
// (one that starts with ".." is taken as it stands), and separators become
// single backslashes. A resolved name of more than 256 characters is refused.
// Other names are used as given, relative to the current folder.
class IFileManager : public IObject
{
public:
    // With FILE_OPEN_READ the open archives are asked first (for the file's
    // canonical name), then the disk; the name is resolved.
    virtual oeResult openFile(oeConstStr szName, oeUInt mode, IFile** ppFile) = 0;
    virtual oeResult openTextFile(oeConstStr szName, oeUInt mode, ITextStream** ppStream) = 0;
    // An empty stream, or one holding a copy of the named file, at position 0.
    virtual oeResult createMemoryStream(oeConstStr szName, IFile** ppFile) = 0;
    // The name as given.
    virtual oeResult openMemoryFile(oeConstStr szName, IMemoryFile** ppFile) = 0;
    // Names as given; with bOverwrite 0 an existing szNew is kept and the copy fails.
    virtual oeResult copyFile(oeConstStr szExisting, oeConstStr szNew, oeUInt bOverwrite) = 0;
    // Names resolved. With bReplace 1 the target is deleted first; a move that
    // then fails puts it back.
    virtual oeResult moveFile(oeConstStr szExisting, oeConstStr szNew, oeUInt bReplace) = 0;
    virtual oeResult deleteFile(oeConstStr szName) = 0;
    // OE_F_FAIL, logged only when a folder above it is missing.
    virtual oeResult createDirectory(oeConstStr szPath) = 0;
    virtual oeResult changeDirectory(oeConstStr szPath) = 0;
    // An empty folder only.
    virtual oeResult deleteDirectory(oeConstStr szPath) = 0;
    // Valid until the next call.
    virtual oeConstStr getCurrentDirectory() = 0;
    // Every entry of the folder, "." and ".." included, in the system's
    // order; the array (null when nothing matched) goes back through
    // freeDirectoryList.
    virtual oeResult listDirectory(oeConstStr szFolder, DIRECTORY_ENTRY** ppEntries, uint16_t* pCount) = 0;
    virtual void freeDirectoryList(DIRECTORY_ENTRY* pEntries) = 0;
    // OE_S_FILE_A_OLDER, OE_S_FILE_B_OLDER or OE_S_FILE_SAME_TIME; OE_F_FAIL
    // when either is missing.
    virtual oeResult compareFileTimes(oeConstStr szNameA, oeConstStr szNameB) = 0;
    // In an open archive, or on disk (resolved).
    virtual bool fileExists(oeConstStr szName) = 0;
    virtual bool isDirectory(oeConstStr szName) = 0;
    // The first name matching the wildcard criteria ("*.template") in the
    // folder, and with bRecursive in its folders but the excluded ones (names
    // or wildcards separated by ";"): the open archives' names first
    // (lower-cased), then the disk's paths. Null, with the handle 0xFFFF,
    // when nothing matches. A name stays valid until the next call on the handle.
    virtual oeConstStr findFirstFile(bool bRecursive, oeConstStr szCriteria, oeConstStr szFolder,
                                     oeConstStr szExcludedFolders, uint16_t* phFind) = 0;
    // Null after the last name.
    virtual oeConstStr findNextFile(uint16_t hFind) = 0;
    virtual void endFind(uint16_t hFind) = 0;
    // Recording keeps the name of every file opened from disk, once.
    virtual void setRecordOpenedFiles(bool bRecord) = 0;
    // One recorded name a line, in path order.
    virtual void saveOpenedFileList(oeConstStr szName) = 0;
    // The archive file szName in the folder szPath (ending in a separator),
    // or under the package folder when szPath is null or empty, opened
    // through the archive library, which must be loaded already. Null when it
    // cannot be opened.
    virtual IArchive* openArchive(oeConstStr szName, oeUInt bLoadIntoMemory, oeConstStr szPath) = 0;
    // OE_F_FAIL for an archive that is not open here.
    virtual oeResult closeArchive(IArchive* pArchive) = 0;
    // The first open archive holding the file, or null.
    virtual IArchive* findArchive(oeConstStr szName) = 0;
    virtual oeUInt getNumArchives() = 0;
    // Null past the end.
    virtual IArchive* getArchive(oeUInt index) = 0;

protected:
    ~IFileManager() = default;
};
}
