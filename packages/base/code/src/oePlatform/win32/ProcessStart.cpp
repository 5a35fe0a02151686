#include "oePlatform/ProcessStart.h"

#include "oePlatform/common/FileErrorParts.h"

#include <windows.h>

#include <string>

namespace OE
{
namespace Platform
{
bool StartProcess(const char* szProgram, const char* const* ppArguments, size_t count, const PROCESS_START& start,
                  int* pExitCode)
{
    if (!szProgram || !*szProgram || (count && !ppArguments))
    {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FailWithSystemError();
    }
    // The run-time reads the program's own name up to the closing quote,
    // without escapes; a path holds no quote.
    std::string line = "\"";
    line += szProgram;
    line += '"';
    for (size_t i = 0; i < count; ++i)
        AppendProcessArgument(line, ppArguments[i]);
    // CreateProcessA wants a writable command line, at most 32767 characters.
    if (line.size() >= 32767)
    {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FailWithSystemError();
    }

    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    if (start.bMinimized)
    {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWMINIMIZED;
    }
    PROCESS_INFORMATION process;
    ZeroMemory(&process, sizeof process);
    // The program is named on its own, so it is never searched for along the line.
    if (!::CreateProcessA(szProgram, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return FailWithSystemError();
    ::CloseHandle(process.hThread);
    bool bResult = true;
    if (start.bWait)
    {
        DWORD exitCode = 0;
        if (::WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
            !::GetExitCodeProcess(process.hProcess, &exitCode))
            bResult = FailWithSystemError();
        else if (pExitCode)
            *pExitCode = static_cast<int>(exitCode);
    }
    ::CloseHandle(process.hProcess);
    return bResult;
}
}
}
