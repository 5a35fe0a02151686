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

// The frames of the faulting body cannot be resumed from here: the process ends
// with the result the guard would have returned. A second exception, or one on
// another thread while the first is handled, ends it the same way.
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pPointers)
{
    if (InterlockedExchange(&g_InFilter, 1) == 0 && g_pHandler)
    {
        static FAULT_RECORD s_Fault;
        DescribeFault(pPointers, s_Fault);
        g_pHandler(s_Fault);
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
