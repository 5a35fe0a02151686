#include "oePlatform/CrashGuard.h"

#include <windows.h>

namespace OE
{
namespace Platform
{
namespace
{
CRASH_HANDLER g_pHandler = nullptr;
int g_FaultResult = 0;
LONG g_InFilter = 0;

void DescribeFault(EXCEPTION_POINTERS* pPointers, FAULT_RECORD& fault)
{
    const EXCEPTION_RECORD& record = *pPointers->ExceptionRecord;
    fault.code = static_cast<unsigned>(record.ExceptionCode);
    fault.pc = reinterpret_cast<uintptr_t>(record.ExceptionAddress);
    fault.address = fault.pc;
    fault.bHasAddress = true;
    // A bad access names the address it tried.
    if ((record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION || record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR) &&
        record.NumberParameters >= 2)
    {
        fault.subCode = static_cast<int>(record.ExceptionInformation[0]);
        fault.address = static_cast<uintptr_t>(record.ExceptionInformation[1]);
    }
    fault.threadId = GetCurrentThreadId();
    fault.pSystemInfo = pPointers;
}

FAULT_RECORD g_Fault;

// While the handler runs, a fault anywhere ends the process at once: it is not
// handled again. Exceptions that only inform (debug output) pass.
LONG WINAPI OnSecondFault(EXCEPTION_POINTERS* pPointers)
{
    if ((pPointers->ExceptionRecord->ExceptionCode & 0xF0000000u) == 0xC0000000u)
        ExitProcess(static_cast<UINT>(g_FaultResult));
    return EXCEPTION_CONTINUE_SEARCH;
}

DWORD WINAPI RunHandler(void*)
{
    g_pHandler(g_Fault);
    return 0;
}

// The frames of the faulting body cannot be resumed from here: the process ends
// with the result the guard would have returned. A second exception, or one on
// another thread while the first is handled, ends it the same way.
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pPointers)
{
    if (InterlockedExchange(&g_InFilter, 1) == 0 && g_pHandler)
    {
        AddVectoredExceptionHandler(1, OnSecondFault);
        DescribeFault(pPointers, g_Fault);
        // An overflowed stack has no room for the handler: it runs on a
        // thread of its own while this one waits.
        HANDLE hThread = nullptr;
        if (g_Fault.code == static_cast<unsigned>(EXCEPTION_STACK_OVERFLOW))
            hThread = CreateThread(nullptr, 1024 * 1024, RunHandler, nullptr, 0, nullptr);
        if (hThread)
        {
            WaitForSingleObject(hThread, INFINITE);
            CloseHandle(hThread);
        }
        else
            RunHandler(nullptr);
    }
    ExitProcess(static_cast<UINT>(g_FaultResult));
    return EXCEPTION_EXECUTE_HANDLER;
}
}

int RunCrashGuarded(int (*pBody)(void*), void* pContext, CRASH_HANDLER pHandler, int faultResult)
{
    g_pHandler = pHandler;
    g_FaultResult = faultResult;
    const LPTOP_LEVEL_EXCEPTION_FILTER pPrevious = SetUnhandledExceptionFilter(OnUnhandledException);
    const int result = pBody(pContext);
    SetUnhandledExceptionFilter(pPrevious);
    g_pHandler = nullptr;
    return result;
}
}
}
