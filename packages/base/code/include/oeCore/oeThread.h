// Threads, thread events and waits for plug-ins, the names of threads and the
// ids of the threads that play the main, graphics and dynamic-geometry roles.
// The core starts no thread of its own.
#pragma once

#include "oeCore/oeTypes.h"

namespace OE
{
// What a thread runs; its result is the thread's exit code.
typedef oeUInt (*THREAD_START_FUNCTION)(void* pArgument);

// Wait results as the system gives them: signalled plus the index of the
// handle that ended the wait, the time-out, or the failure.
constexpr oeUInt THREAD_WAIT_SIGNALED = 0;
constexpr oeUInt THREAD_WAIT_TIMEOUT = 0x102;
constexpr oeUInt THREAD_WAIT_FAILED = 0xFFFFFFFFu;
// A wait of this many milliseconds never times out.
constexpr oeUInt THREAD_WAIT_INFINITE = 0xFFFFFFFFu;

// Names are kept to this many characters.
constexpr oeUInt MAX_THREAD_NAME_LEN = 31;

struct THREAD_NAME
{
    oeUInt threadId;
    char szName[MAX_THREAD_NAME_LEN + 1];
};
}

// Starts a thread that runs at once (stack size 0: the system's default). Its
// handle is signalled when the thread ends and is closed with
// CloseThreadHandle; null on failure.
OE_C_API void* BeginThread(OE::THREAD_START_FUNCTION fpStart, oeUInt stackSize, void* pArgument);
// Ends the calling thread with the code. Where the system ends threads by
// unwinding, a catch (...) that swallows the unwind ends the process instead.
OE_C_API void EndThread(oeUInt exitCode);

// An event, null on failure. Events of one name are one event in the process.
OE_C_API void* CreateThreadEvent(bool bManualReset, bool bInitiallySet, oeConstStr szName);
// 0, or OE_F_FAIL when the system refuses (a handle that is not open, say).
OE_C_API oeResult SetThreadEvent(void* hEvent);
OE_C_API oeResult ResetThreadEvent(void* hEvent);
// Closes a thread or an event handle; a thread runs on.
OE_C_API oeResult CloseThreadHandle(void* hHandle);
// The wait result of one handle, or of several (any one, or all at once).
OE_C_API oeUInt WaitForSingleThreadEvent(void* hHandle, oeUInt milliseconds);
OE_C_API oeUInt WaitForMultipleThreadEvents(oeUInt count, void* const* phHandles, bool bWaitAll,
                                            oeUInt milliseconds);

OE_C_API oeUInt GetCurrentThreadID();

// The role ids are 0 until whoever knows them sets them.
OE_C_API void SetMainThreadID(oeUInt threadId);
OE_C_API oeUInt GetMainThreadID();
OE_C_API void SetGraphicsThreadID(oeUInt threadId);
OE_C_API oeUInt GetGraphicsThreadID();
OE_C_API void SetDynamicGeometryThreadID(oeUInt threadId);
OE_C_API oeUInt GetDynamicGeometryThreadID();

// Whether graphics code may assert that it runs on the graphics thread; true
// at load. Scenes switch it off while they tear down, load or drain their
// creation queue. Setting answers the previous value.
OE_C_API bool SetAllowGraphicsThreadAssert(bool bAllow);
OE_C_API bool GetAllowGraphicsThreadAssert();

// Names the thread for a debugger and records the name (31 characters kept);
// a thread keeps the first name recorded for it. Between InitThreads and
// ShutdownThreads only; outside that time it names for the debugger alone.
OE_C_API void SetThreadName(oeUInt threadId, oeConstStr szName);
// The recorded name, or null. It stays valid until ShutdownThreads, whatever
// other threads name meanwhile.
OE_C_API oeConstStr GetThreadName(oeUInt threadId);

// The name table; CreateSystem and DestroySystem call these.
OE_C_API void InitThreads();
OE_C_API void ShutdownThreads();
