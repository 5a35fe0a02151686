// Events and threads share one lock and one condition: a wait for several
// handles must see every one of them change, and a wait for all must take
// them at once.
#include "oePlatform/Event.h"
#include "oePlatform/Thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace OE
{
namespace Platform
{
namespace
{
struct WAIT_STATE
{
    bool manualReset = true;
    bool signaled = false;
    bool isThread = false;
    // Threads only.
    uint32_t exitCode = 0;
    pthread_t thread{};
    THREAD_START fpStart = nullptr;
    void* pArgument = nullptr;
    // Named events only, to leave the name table when the last handle goes.
    std::string name;
};

// Several handles may share one state (events of the same name).
struct WAIT_HANDLE
{
    std::shared_ptr<WAIT_STATE> state;
};

// Never destroyed: a thread that is still ending when the process exits may
// take the lock and notify after the static objects have gone.
std::mutex& Lock()
{
    static std::mutex* s_pLock = new std::mutex;
    return *s_pLock;
}

std::condition_variable& Changed()
{
    static std::condition_variable* s_pChanged = new std::condition_variable;
    return *s_pChanged;
}

// Handles are checked against this set, so a stale or foreign handle fails
// instead of being followed.
std::set<const WAIT_HANDLE*>& OpenHandles()
{
    static std::set<const WAIT_HANDLE*> s_Open;
    return s_Open;
}

// Kept inside the process: no other program can open our events.
std::map<std::string, std::weak_ptr<WAIT_STATE>>& NamedEvents()
{
    static std::map<std::string, std::weak_ptr<WAIT_STATE>> s_Named;
    return s_Named;
}

thread_local WAIT_STATE* t_pCurrentThread = nullptr;

// Under the lock.
WAIT_STATE* Find(void* hHandle)
{
    const WAIT_HANDLE* pHandle = static_cast<const WAIT_HANDLE*>(hHandle);
    if (!pHandle || OpenHandles().count(pHandle) == 0)
        return nullptr;
    return pHandle->state.get();
}

void* AddHandle(std::shared_ptr<WAIT_STATE> state)
{
    WAIT_HANDLE* pHandle = new WAIT_HANDLE{std::move(state)};
    OpenHandles().insert(pHandle);
    return pHandle;
}

// Signals the end of the thread however it ends, returned or ended early.
struct THREAD_END
{
    std::shared_ptr<WAIT_STATE> state;
    ~THREAD_END()
    {
        {
            std::lock_guard<std::mutex> guard(Lock());
            state->signaled = true;
        }
        Changed().notify_all();
    }
};

void* RunThread(void* pStart)
{
    THREAD_END end{std::move(*static_cast<std::shared_ptr<WAIT_STATE>*>(pStart))};
    delete static_cast<std::shared_ptr<WAIT_STATE>*>(pStart);
    t_pCurrentThread = end.state.get();
    const uint32_t code = end.state->fpStart(end.state->pArgument);
    std::lock_guard<std::mutex> guard(Lock());
    end.state->exitCode = code;
    return nullptr;
}

bool SetSignal(void* hEvent, bool signaled)
{
    {
        std::lock_guard<std::mutex> guard(Lock());
        WAIT_STATE* pState = Find(hEvent);
        if (!pState || pState->isThread)
            return false;
        pState->signaled = signaled;
    }
    if (signaled)
        Changed().notify_all();
    return true;
}
}

void* CreateWaitEvent(bool manualReset, bool initiallySet, const char* szName)
{
    std::lock_guard<std::mutex> guard(Lock());
    if (szName && *szName)
    {
        // As on Windows, an existing event keeps its own kind and state.
        std::weak_ptr<WAIT_STATE>& named = NamedEvents()[szName];
        if (std::shared_ptr<WAIT_STATE> existing = named.lock())
            return AddHandle(existing);
        std::shared_ptr<WAIT_STATE> state = std::make_shared<WAIT_STATE>();
        state->manualReset = manualReset;
        state->signaled = initiallySet;
        state->name = szName;
        named = state;
        return AddHandle(state);
    }
    std::shared_ptr<WAIT_STATE> state = std::make_shared<WAIT_STATE>();
    state->manualReset = manualReset;
    state->signaled = initiallySet;
    return AddHandle(state);
}

bool SetWaitEvent(void* hEvent)
{
    return SetSignal(hEvent, true);
}

bool ResetWaitEvent(void* hEvent)
{
    return SetSignal(hEvent, false);
}

uint32_t WaitForHandle(void* hHandle, uint32_t milliseconds)
{
    return WaitForHandles(1, &hHandle, false, milliseconds);
}

uint32_t WaitForHandles(uint32_t count, void* const* phHandles, bool waitAll, uint32_t milliseconds)
{
    if (count == 0 || count > MAX_WAIT_HANDLES || !phHandles)
        return WAIT_RESULT_FAILED;
    std::unique_lock<std::mutex> lock(Lock());
    // Held so that a handle closed during the wait leaves nothing dangling.
    std::vector<std::shared_ptr<WAIT_STATE>> states;
    states.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!Find(phHandles[i]))
            return WAIT_RESULT_FAILED;
        states.push_back(static_cast<const WAIT_HANDLE*>(phHandles[i])->state);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;)
    {
        if (waitAll)
        {
            bool all = true;
            for (const std::shared_ptr<WAIT_STATE>& state : states)
                all = all && state->signaled;
            if (all)
            {
                for (const std::shared_ptr<WAIT_STATE>& state : states)
                    if (!state->manualReset)
                        state->signaled = false;
                return WAIT_RESULT_SIGNALED;
            }
        }
        else
        {
            for (uint32_t i = 0; i < count; ++i)
                if (states[i]->signaled)
                {
                    if (!states[i]->manualReset)
                        states[i]->signaled = false;
                    return WAIT_RESULT_SIGNALED + i;
                }
        }
        if (milliseconds == WAIT_FOREVER)
            Changed().wait(lock);
        else if (milliseconds == 0 || std::chrono::steady_clock::now() >= deadline)
            return WAIT_RESULT_TIMEOUT;
        else
            Changed().wait_until(lock, deadline);
    }
}

bool CloseWaitHandle(void* hHandle)
{
    std::lock_guard<std::mutex> guard(Lock());
    WAIT_STATE* pState = Find(hHandle);
    if (!pState)
        return false;
    WAIT_HANDLE* pHandle = static_cast<WAIT_HANDLE*>(hHandle);
    OpenHandles().erase(pHandle);
    if (pState->isThread)
        pthread_detach(pState->thread);
    if (!pState->name.empty() && pHandle->state.use_count() == 1)
        NamedEvents().erase(pState->name);
    delete pHandle;
    return true;
}

void* StartThread(THREAD_START fpStart, size_t stackSize, void* pArgument)
{
    if (!fpStart)
        return nullptr;
    std::shared_ptr<WAIT_STATE> state = std::make_shared<WAIT_STATE>();
    state->isThread = true;
    state->fpStart = fpStart;
    state->pArgument = pArgument;

    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return nullptr;
    if (stackSize > 0)
    {
        // Small sizes are rounded up, as Windows rounds them to its 64 KiB
        // granularity; the system refuses stacks below its own minimum.
        const size_t minimum = size_t(PTHREAD_STACK_MIN) > 65536 ? size_t(PTHREAD_STACK_MIN) : 65536;
        if (stackSize < minimum)
            stackSize = minimum;
        pthread_attr_setstacksize(&attributes, stackSize);
    }
    std::lock_guard<std::mutex> guard(Lock());
    std::shared_ptr<WAIT_STATE>* pStart = new std::shared_ptr<WAIT_STATE>(state);
    const int error = pthread_create(&state->thread, &attributes, RunThread, pStart);
    pthread_attr_destroy(&attributes);
    if (error != 0)
    {
        delete pStart;
        return nullptr;
    }
    return AddHandle(state);
}

bool GetThreadExitCode(void* hThread, uint32_t* pCode)
{
    std::lock_guard<std::mutex> guard(Lock());
    WAIT_STATE* pState = Find(hThread);
    if (!pState || !pState->isThread || !pState->signaled || !pCode)
        return false;
    *pCode = pState->exitCode;
    return true;
}

void EndCurrentThread(uint32_t code)
{
    if (t_pCurrentThread)
    {
        std::lock_guard<std::mutex> guard(Lock());
        t_pCurrentThread->exitCode = code;
    }
    // Unwinds the stack, so THREAD_END still signals the end.
    pthread_exit(nullptr);
}

namespace
{
// The id is asked for on every profiled block, so each thread keeps its own
// after the first call. A forked child's thread has a new id: it forgets.
thread_local uint32_t t_ThreadId = 0;

void ForgetThreadIdInChild()
{
    t_ThreadId = 0;
}

const int g_ForgetThreadIdAtFork = pthread_atfork(nullptr, nullptr, ForgetThreadIdInChild);
}

uint32_t CurrentThreadId()
{
    if (t_ThreadId == 0)
        t_ThreadId = uint32_t(syscall(SYS_gettid));
    return t_ThreadId;
}

void SleepFor(uint32_t milliseconds)
{
    timespec rest{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR)
    {
    }
}

void YieldThread()
{
    sched_yield();
}

void SetThreadDebugName(uint32_t threadId, const char* szName)
{
    if (!szName)
        return;
    // The kernel keeps 15 characters.
    char name[16];
    snprintf(name, sizeof(name), "%s", szName);
    if (threadId == CurrentThreadId())
    {
        pthread_setname_np(pthread_self(), name);
        return;
    }
    char path[64];
    snprintf(path, sizeof(path), "/proc/self/task/%u/comm", unsigned(threadId));
    if (FILE* pFile = fopen(path, "w"))
    {
        fputs(name, pFile);
        fclose(pFile);
    }
}
}
}
