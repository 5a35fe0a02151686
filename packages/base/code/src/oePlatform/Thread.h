// Threads as the core starts and names them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace OE
{
namespace Platform
{
typedef uint32_t (*THREAD_START)(void* pArgument);

// Starts a thread that runs at once; stackSize 0 takes the system's default.
// The handle is signalled when the thread ends (WaitForHandle) and closed with
// CloseWaitHandle. Null on failure.
void* StartThread(THREAD_START fpStart, size_t stackSize, void* pArgument);

// The code the thread ended with; false while it runs or for a bad handle.
bool GetThreadExitCode(void* hThread, uint32_t* pCode);

// Ends the calling thread with the code. Where threads end by unwinding, a
// catch (...) that does not rethrow on the way ends the process.
[[noreturn]] void EndCurrentThread(uint32_t code);

// The calling thread's id, unique among the running threads.
uint32_t CurrentThreadId();

void SleepFor(uint32_t milliseconds);

// Gives the rest of the calling thread's time slice to another ready thread.
void YieldThread();

// One step of a busy wait: tells the processor that this thread spins.
inline void SpinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Names the thread for a debugger where the system can; systems may keep
// fewer characters.
void SetThreadDebugName(uint32_t threadId, const char* szName);
}
}
