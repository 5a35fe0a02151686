/*
 * Passes thread, event and wait calls on to the platform layer, turning its yes or no into an
 * oeResult where one is due. Beside these it keeps process-wide state: atomic thread ids, an
 * assert switch, and a table of thread names sorted by id. The table exists between InitThreads
 * and ShutdownThreads, and is reached through State() under one lock. Outside that span a name
 * still goes to the debugger but is not recorded, and lookups answer null.
 */
#include "oeCore/oeThread.h"

#include "oeCore/Utils/CArray.h"
#include "oeCore/oeResult.h"
#include "oePlatform/CCriticalSection.h"
#include "oePlatform/Event.h"
#include "oePlatform/Thread.h"

#include <atomic>
#include <cstring>
#include <new>

namespace OE
{
// The wait functions below return the platform's numbers untranslated and pass the timeout
// through, so both sets of constants must agree.
static_assert(THREAD_WAIT_TIMEOUT == Platform::WAIT_RESULT_TIMEOUT && THREAD_WAIT_FAILED == Platform::WAIT_RESULT_FAILED &&
                  THREAD_WAIT_SIGNALED == Platform::WAIT_RESULT_SIGNALED && THREAD_WAIT_INFINITE == Platform::WAIT_FOREVER,
              "wait values are the platform's");

namespace
{
struct OrderThreadNameById
{
    static int compare(const THREAD_NAME* a, const THREAD_NAME* b) { return compare(a->threadId, b); }
    // Compares rather than subtracts: with unsigned ids, 1 - 2 would wrap to a large number
    // instead of turning negative.
    static int compare(oeUInt id, const THREAD_NAME* e) { return id < e->threadId ? -1 : (id > e->threadId ? 1 : 0); }
};

// Records are allocated one by one and never move, so that a name handed out
// stays put while other threads add theirs.
typedef CSortedArray<THREAD_NAME*, OrderThreadNameById> THREAD_NAMES;

struct THREAD_STATE
{
    // Lives as long as the process, so that naming from any thread may race
    // with InitThreads and ShutdownThreads safely; the table lives between them.
    CCriticalSection lock{10};
    THREAD_NAMES* pNames = nullptr;
};

THREAD_STATE& State()
{
    // A local static is initialised once even when several threads arrive together.
    static THREAD_STATE* s_pState = new THREAD_STATE;
    return *s_pState;
}

// Relaxed order is enough here: each value stands alone and no other data is published through it.
// An id reads 0 until it is set.
std::atomic<oeUInt> g_MainThreadId{0};
std::atomic<oeUInt> g_GraphicsThreadId{0};
std::atomic<oeUInt> g_DynamicGeometryThreadId{0};
std::atomic<bool> g_bAllowGraphicsThreadAssert{true};

void FreeNames(THREAD_NAMES* pNames)
{
    if (!pNames)
        return;
    for (THREAD_NAME* pName : *pNames)
        delete pName;
    delete pNames;
}
}
}

using namespace OE;

void* BeginThread(THREAD_START_FUNCTION fpStart, oeUInt stackSize, void* pArgument)
{
    if (!fpStart)
        return nullptr;
    return Platform::StartThread(fpStart, stackSize, pArgument);
}

void EndThread(oeUInt exitCode)
{
    Platform::EndCurrentThread(exitCode);
}

void* CreateThreadEvent(bool bManualReset, bool bInitiallySet, oeConstStr szName)
{
    return Platform::CreateWaitEvent(bManualReset, bInitiallySet, szName);
}

oeResult SetThreadEvent(void* hEvent)
{
    return Platform::SetWaitEvent(hEvent) ? 0 : OE_F_FAIL;
}

oeResult ResetThreadEvent(void* hEvent)
{
    return Platform::ResetWaitEvent(hEvent) ? 0 : OE_F_FAIL;
}

oeResult CloseThreadHandle(void* hHandle)
{
    return Platform::CloseWaitHandle(hHandle) ? 0 : OE_F_FAIL;
}

oeUInt WaitForSingleThreadEvent(void* hHandle, oeUInt milliseconds)
{
    return Platform::WaitForHandle(hHandle, milliseconds);
}

oeUInt WaitForMultipleThreadEvents(oeUInt count, void* const* phHandles, bool bWaitAll, oeUInt milliseconds)
{
    return Platform::WaitForHandles(count, phHandles, bWaitAll, milliseconds);
}

oeUInt GetCurrentThreadID()
{
    return Platform::CurrentThreadId();
}

void SetMainThreadID(oeUInt threadId)
{
    g_MainThreadId.store(threadId, std::memory_order_relaxed);
}

oeUInt GetMainThreadID()
{
    return g_MainThreadId.load(std::memory_order_relaxed);
}

void SetGraphicsThreadID(oeUInt threadId)
{
    g_GraphicsThreadId.store(threadId, std::memory_order_relaxed);
}

oeUInt GetGraphicsThreadID()
{
    return g_GraphicsThreadId.load(std::memory_order_relaxed);
}

void SetDynamicGeometryThreadID(oeUInt threadId)
{
    g_DynamicGeometryThreadId.store(threadId, std::memory_order_relaxed);
}

oeUInt GetDynamicGeometryThreadID()
{
    return g_DynamicGeometryThreadId.load(std::memory_order_relaxed);
}

bool SetAllowGraphicsThreadAssert(bool bAllow)
{
    // The old value comes back from the same atomic step, so a caller can restore what it found.
    return g_bAllowGraphicsThreadAssert.exchange(bAllow, std::memory_order_relaxed);
}

bool GetAllowGraphicsThreadAssert()
{
    return g_bAllowGraphicsThreadAssert.load(std::memory_order_relaxed);
}

void SetThreadName(oeUInt threadId, oeConstStr szName)
{
    // A debugger that is attached reads the name first.
    Platform::SetThreadDebugName(threadId, szName);

    // Nothing to record for no name: the id stays free for a real one.
    if (!szName)
        return;
    THREAD_STATE& state = State();
    CScopedLock lock(state.lock);
    // The first name of an id stays: a second call for id 7 finds the record and leaves, so a text
    // already handed out does not change.
    if (!state.pNames || state.pNames->search(threadId) >= 0)
        return;
    THREAD_NAME* const pName = new (std::nothrow) THREAD_NAME;
    if (!pName)
        return;
    pName->threadId = threadId;
    // Cuts the name at MAX_THREAD_NAME_LEN characters. The terminator lands at that index at most,
    // so the record's array needs one element more.
    size_t length = 0;
    while (length < MAX_THREAD_NAME_LEN && szName[length])
        ++length;
    std::memcpy(pName->szName, szName, length);
    pName->szName[length] = 0;
    try
    {
        state.pNames->insert(pName);
    }
    catch (...)
    {
        // The table did not take the record, so it is still ours to free.
        delete pName;
    }
}

oeConstStr GetThreadName(oeUInt threadId)
{
    THREAD_STATE& state = State();
    CScopedLock lock(state.lock);
    if (!state.pNames)
        return nullptr;
    const oeInt index = state.pNames->search(threadId);
    // The caller reads the text after the lock is gone; it lasts until ShutdownThreads deletes the
    // record.
    return index >= 0 ? (*state.pNames)[index]->szName : nullptr;
}

void InitThreads()
{
    THREAD_STATE& state = State();
    CScopedLock lock(state.lock);
    if (!state.pNames)
        state.pNames = new (std::nothrow) THREAD_NAMES;
}

void ShutdownThreads()
{
    THREAD_STATE& state = State();
    THREAD_NAMES* pNames = nullptr;
    {
        // Only the detaching needs the lock: afterwards no other thread can reach the records
        // through the table.
        CScopedLock lock(state.lock);
        pNames = state.pNames;
        state.pNames = nullptr;
    }
    FreeNames(pNames);
}
