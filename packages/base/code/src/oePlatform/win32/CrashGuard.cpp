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

// The frames of the faulting body cannot be resumed from here: the process ends
// with the result the guard would have returned.
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pPointers)
{
    if (InterlockedExchange(&g_InFilter, 1) == 0 && g_pHandler)
        g_pHandler(static_cast<unsigned>(pPointers->ExceptionRecord->ExceptionCode), pPointers);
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
