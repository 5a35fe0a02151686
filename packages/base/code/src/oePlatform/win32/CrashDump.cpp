#include "oePlatform/CrashDump.h"

#include <windows.h>
// dbghelp.h needs windows.h first.
#include <dbghelp.h>

namespace OE
{
namespace Platform
{
bool WriteCrashDump(const char* szPath, const FAULT_RECORD& fault)
{
    HANDLE hFile = CreateFileA(szPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    MINIDUMP_EXCEPTION_INFORMATION exception;
    exception.ThreadId = fault.threadId;
    exception.ExceptionPointers = static_cast<EXCEPTION_POINTERS*>(fault.pSystemInfo);
    exception.ClientPointers = TRUE;
    const BOOL bWritten = MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), hFile, MiniDumpWithDataSegs,
                                            exception.ExceptionPointers ? &exception : nullptr, nullptr, nullptr);
    CloseHandle(hFile);
    return bWritten != FALSE;
}
}
}
