#include "oePlatform/Event.h"
#include "oePlatform/Thread.h"

#include <windows.h>
#include <process.h>

namespace OE
{
namespace Platform
{
static_assert(WAIT_RESULT_TIMEOUT == WAIT_TIMEOUT && WAIT_RESULT_FAILED == WAIT_FAILED, "wait results differ");
static_assert(WAIT_FOREVER == INFINITE && MAX_WAIT_HANDLES == MAXIMUM_WAIT_OBJECTS, "wait limits differ");

void* CreateWaitEvent(bool manualReset, bool initiallySet, const char* szName)
{
    return CreateEventA(nullptr, manualReset, initiallySet, szName && *szName ? szName : nullptr);
}

bool SetWaitEvent(void* hEvent)
{
    return SetEvent(hEvent) != 0;
}

bool ResetWaitEvent(void* hEvent)
{
    return ResetEvent(hEvent) != 0;
}

uint32_t WaitForHandle(void* hHandle, uint32_t milliseconds)
{
    return WaitForSingleObject(hHandle, milliseconds);
}

uint32_t WaitForHandles(uint32_t count, void* const* phHandles, bool waitAll, uint32_t milliseconds)
{
    return WaitForMultipleObjects(count, phHandles, waitAll, milliseconds);
}

bool CloseWaitHandle(void* hHandle)
{
    // Windows raises instead of failing for some bad handles when a debugger
    // is attached; a null one is refused here for every case.
    return hHandle && CloseHandle(hHandle) != 0;
}

namespace
{
struct THREAD_START_INFO
{
    THREAD_START fpStart;
    void* pArgument;
};

// The run time calls __stdcall starts; ours use the default convention.
unsigned __stdcall RunThread(void* pInfo)
{
    const THREAD_START_INFO info = *static_cast<THREAD_START_INFO*>(pInfo);
    delete static_cast<THREAD_START_INFO*>(pInfo);
    return info.fpStart(info.pArgument);
}
}

void* StartThread(THREAD_START fpStart, size_t stackSize, void* pArgument)
{
    if (!fpStart)
        return nullptr;
    THREAD_START_INFO* pInfo = new THREAD_START_INFO{fpStart, pArgument};
    // The C run time's start, so that the C library is set up for the thread.
    const uintptr_t hThread = _beginthreadex(nullptr, unsigned(stackSize), RunThread, pInfo, 0, nullptr);
    if (!hThread)
        delete pInfo;
    return reinterpret_cast<void*>(hThread);
}

bool GetThreadExitCode(void* hThread, uint32_t* pCode)
{
    // Checked by waiting: a thread may end with the code that means "still active".
    DWORD code = 0;
    if (!pCode || WaitForSingleObject(hThread, 0) != WAIT_OBJECT_0 || !GetExitCodeThread(hThread, &code))
        return false;
    *pCode = code;
    return true;
}

void EndCurrentThread(uint32_t code)
{
    _endthreadex(code);
    // _endthreadex does not return; this tells the compiler so.
    ExitThread(code);
}

uint32_t CurrentThreadId()
{
    return GetCurrentThreadId();
}

void SleepFor(uint32_t milliseconds)
{
    Sleep(milliseconds);
}

void YieldThread()
{
    SwitchToThread();
}

namespace
{
constexpr DWORD kThreadNameException = 0x406D1388;

LONG CALLBACK ContinueAfterThreadName(EXCEPTION_POINTERS* pInfo)
{
    return pInfo->ExceptionRecord->ExceptionCode == kThreadNameException ? EXCEPTION_CONTINUE_EXECUTION
                                                                          : EXCEPTION_CONTINUE_SEARCH;
}
}

void SetThreadDebugName(uint32_t threadId, const char* szName)
{
    if (!szName)
        return;
    // A debugger reads the name from this exception before any handler runs;
    // without structured-exception blocks, a vectored handler resumes after it.
    const ULONG_PTR arguments[4] = {0x1000, reinterpret_cast<ULONG_PTR>(szName), threadId, 0};
    void* pHandler = AddVectoredExceptionHandler(1, ContinueAfterThreadName);
    if (!pHandler)
        return;
    RaiseException(kThreadNameException, 0, 4, arguments);
    RemoveVectoredExceptionHandler(pHandler);
}
}
}
