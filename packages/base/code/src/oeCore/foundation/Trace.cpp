#include "oeCore/oeTrace.h"

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oePlatform/CCriticalSection.h"

namespace OE
{
namespace
{
struct TRACE_STATE
{
    CCriticalSection lock{10};
    // Oldest first; the names are literals of the traced methods.
    CArray<oeConstStr> stack;
};

// Never destroyed: traced code may still run in other objects' destructors at exit.
TRACE_STATE& State()
{
    static TRACE_STATE* s_pState = new TRACE_STATE;
    return *s_pState;
}

// One result per thread, so that no other thread's call can free a text that
// this thread is still reading.
thread_local CString t_StackTrace;
}
}

using namespace OE;

void PushTraceMethod(oeConstStr szMethod)
{
    TRACE_STATE& state = State();
    CScopedLock lock(state.lock);
    try
    {
        state.stack.pushBack(szMethod);
    }
    catch (...)
    {
        // Out of memory: the name is not recorded; the matching pop removes an older one.
    }
}

void PopTraceMethod()
{
    TRACE_STATE& state = State();
    CScopedLock lock(state.lock);
    if (!state.stack.empty())
        state.stack.erase(state.stack.end() - 1, state.stack.end());
}

oeConstStr GetStackTrace()
{
    TRACE_STATE& state = State();
    CScopedLock lock(state.lock);
    CString& text = t_StackTrace;
    try
    {
        text.resize(0);
        const oeUInt count = state.stack.size();
        for (oeUInt i = 0; i < count; ++i)
        {
            text += state.stack[static_cast<oeInt>(i)];
            if (i + 1 < count)
                text += "->\r\n";
        }
    }
    catch (...)
    {
        text.resize(0);
    }
    return text.c_str();
}
