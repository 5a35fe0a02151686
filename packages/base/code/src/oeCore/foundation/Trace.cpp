#include "oeCore/oeTrace.h"

#include "oeCore/Utils/CString.h"
#include "oePlatform/Thread.h"

#include <atomic>
#include <new>

namespace OE
{
namespace
{
// The trace lock. Nothing done under it traces, logs or takes another lock, so
// it is never re-entered and is held for a few instructions: one exchange
// takes it and one store frees it. A thread that finds it taken spins a
// little, then gives its time slice away until the holder has gone on.
class CTraceLock
{
public:
    constexpr CTraceLock() : m_bTaken(false) {}

    void enter()
    {
        if (m_bTaken.exchange(true, std::memory_order_acquire))
            waitAndEnter();
    }
    void leave() { m_bTaken.store(false, std::memory_order_release); }

private:
    static constexpr unsigned SPIN_COUNT = 10;

    __attribute__((noinline)) void waitAndEnter()
    {
        unsigned spins = 0;
        do
        {
            // Read until it looks free, so that waiters do not fight over it.
            while (m_bTaken.load(std::memory_order_relaxed))
            {
                if (spins < SPIN_COUNT)
                {
                    ++spins;
                    Platform::SpinPause();
                }
                else
                    Platform::YieldThread();
            }
        } while (m_bTaken.exchange(true, std::memory_order_acquire));
    }

    std::atomic<bool> m_bTaken;
};

// The stack, oldest first; the names are literals of the traced methods. It
// grows as the engine's arrays do (8 entries, then by half) and never shrinks.
// Plain words, set before any code runs and never destroyed: traced code may
// run in other files' initialisers and in destructors at exit.
struct TRACE_STACK
{
    oeConstStr* pNames;
    oeUInt count;
    oeUInt capacity;
};

CTraceLock g_TraceLock;
TRACE_STACK g_Stack = {nullptr, 0, 0};

// Called with the lock held when the stack is full. Out of memory, the name is
// not recorded, and the matching pop removes an older one.
__attribute__((noinline)) void GrowAndPush(oeConstStr szMethod)
{
    const oeUInt capacity = g_Stack.capacity < 8 ? 8 : g_Stack.capacity + g_Stack.capacity / 2;
    oeConstStr* const pNames = new (std::nothrow) oeConstStr[capacity];
    if (!pNames)
        return;
    for (oeUInt i = 0; i < g_Stack.count; ++i)
        pNames[i] = g_Stack.pNames[i];
    delete[] g_Stack.pNames;
    g_Stack.pNames = pNames;
    g_Stack.capacity = capacity;
    g_Stack.pNames[g_Stack.count++] = szMethod;
}

// One result per thread, so that no other thread's call can free a text that
// this thread is still reading.
thread_local CString t_StackTrace;
}
}

using namespace OE;

void PushTraceMethod(oeConstStr szMethod)
{
    g_TraceLock.enter();
    if (g_Stack.count < g_Stack.capacity)
        g_Stack.pNames[g_Stack.count++] = szMethod;
    else
        GrowAndPush(szMethod);
    g_TraceLock.leave();
}

void PopTraceMethod()
{
    g_TraceLock.enter();
    if (g_Stack.count != 0)
        --g_Stack.count;
    g_TraceLock.leave();
}

oeConstStr GetStackTrace()
{
    CString& text = t_StackTrace;
    g_TraceLock.enter();
    try
    {
        text.resize(0);
        for (oeUInt i = 0; i < g_Stack.count; ++i)
        {
            if (i != 0)
                text += "->\r\n";
            text += g_Stack.pNames[i];
        }
    }
    catch (...)
    {
        text.resize(0);
    }
    g_TraceLock.leave();
    return text.c_str();
}
