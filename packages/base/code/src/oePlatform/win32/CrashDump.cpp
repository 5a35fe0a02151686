/*
 * Writes a mini-dump of a fault to a file, in one step or two. TakeCrashDump() can first store the
 * dump in a temporary file, and WriteCrashDump() then copies it to the requested path. When no
 * stored dump is held, WriteCrashDump() takes one on the spot. The shared handle g_hTakenDump
 * tells the two cases apart.
 */
#include "oePlatform/CrashDump.h"

#include <windows.h>
// dbghelp.h needs windows.h first.
#include <dbghelp.h>

namespace OE
{
namespace Platform
{
namespace
{
// The mini-dump taken at the fault, in a temporary file the system deletes
// when it is closed or the process ends.
HANDLE g_hTakenDump = INVALID_HANDLE_VALUE;
// Copied with no allocation: the heap may be what faulted.
char g_CopyBuffer[64 * 1024];

bool WriteMiniDump(HANDLE hFile, const FAULT_RECORD& fault)
{
    MINIDUMP_EXCEPTION_INFORMATION exception;
    exception.ThreadId = fault.threadId;
    exception.ExceptionPointers = static_cast<EXCEPTION_POINTERS*>(fault.pSystemInfo);
    exception.ClientPointers = TRUE;
    // Without the system's exception pointers the dump is still written, just with no exception
    // information in it.
    return MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), hFile, MiniDumpWithDataSegs,
                             exception.ExceptionPointers ? &exception : nullptr, nullptr, nullptr) != FALSE;
}

bool CopyTakenDump(HANDLE hFile)
{
    // Writing the dump left the file position at its end, so the copy has to rewind first.
    if (SetFilePointer(g_hTakenDump, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return false;
    for (;;)
    {
        DWORD read = 0;
        if (!ReadFile(g_hTakenDump, g_CopyBuffer, sizeof g_CopyBuffer, &read, nullptr))
            return false;
        // A successful read of zero bytes marks the end of the file.
        if (read == 0)
            return true;
        DWORD written = 0;
        if (!WriteFile(hFile, g_CopyBuffer, read, &written, nullptr) || written != read)
            return false;
    }
}
}

void TakeCrashDump(const FAULT_RECORD& fault)
{
    // The first dump is kept: further calls do nothing until WriteCrashDump() has used it up.
    if (g_hTakenDump != INVALID_HANDLE_VALUE)
        return;
    char szFolder[MAX_PATH + 1];
    char szName[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof szFolder, szFolder);
    // GetTempPathA returns the needed size when the buffer is too small, hence the upper bound on
    // the length.
    if (length == 0 || length > MAX_PATH || GetTempFileNameA(szFolder, "oed", 0, szName) == 0)
        return;
    const HANDLE hFile = CreateFileA(szName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        // GetTempFileNameA has already created an empty file under this name, and no handle is
        // open that would delete it on closing.
        DeleteFileA(szName);
        return;
    }
    // On success the handle stays open, because closing it deletes the file.
    if (WriteMiniDump(hFile, fault))
        g_hTakenDump = hFile;
    else
        CloseHandle(hFile);
}

bool WriteCrashDump(const char* szPath, const FAULT_RECORD& fault)
{
    HANDLE hFile = CreateFileA(szPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    bool bWritten;
    if (g_hTakenDump != INVALID_HANDLE_VALUE)
    {
        bWritten = CopyTakenDump(hFile);
        // Closing deletes the temporary file even if the copy failed. The reset lets a later fault
        // be dumped afresh.
        CloseHandle(g_hTakenDump);
        g_hTakenDump = INVALID_HANDLE_VALUE;
    }
    else
        bWritten = WriteMiniDump(hFile, fault);
    CloseHandle(hFile);
    return bWritten;
}
}
}
