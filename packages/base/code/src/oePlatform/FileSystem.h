// Copying, moving and deleting files, and folders. Failures return false and
// leave the reason for GetLastFileError (oePlatform/FileError.h).
#pragma once

#include <cstdint>

namespace OE
{
namespace Platform
{
// Copies the contents and the last-write time. With bFailIfExists an existing
// szNew is kept and the copy fails. A file is never copied onto itself.
bool CopyFileTo(const char* szExisting, const char* szNew, bool bFailIfExists);
// Moves (renames) a file or folder; fails when szNew exists.
bool MoveFileTo(const char* szExisting, const char* szNew);
// Deletes a file, not a folder.
bool RemoveFile(const char* szPath);
// Deletes a file even when it is marked read-only (Windows refuses those):
// for copies of our own, which keep their original's marks.
bool RemoveOwnCopy(const char* szPath);

enum MAKE_FOLDER_RESULT
{
    MAKE_FOLDER_OK = 0,
    // A folder above it does not exist.
    MAKE_FOLDER_PARENT_MISSING,
    // It exists already, or the system refused.
    MAKE_FOLDER_FAILED,
};
MAKE_FOLDER_RESULT MakeFolder(const char* szPath);
// Deletes an empty folder.
bool RemoveFolder(const char* szPath);

// Whether a file or folder of that name exists.
bool PathExists(const char* szPath);
bool IsFolder(const char* szPath);
// The last-write time, only to be compared with another file's.
bool GetFileWriteTime(const char* szPath, uint64_t* pTime);
}
}
