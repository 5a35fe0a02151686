// Events and waits, valued as Windows values them so that callers can hand
// the results on unchanged.
#pragma once

#include <cstdint>

namespace OE
{
namespace Platform
{
// Wait results: WAIT_RESULT_SIGNALED + index of the event that ended the wait.
constexpr uint32_t WAIT_RESULT_SIGNALED = 0;
constexpr uint32_t WAIT_RESULT_TIMEOUT = 0x102;
constexpr uint32_t WAIT_RESULT_FAILED = 0xFFFFFFFF;
// A time-out that never expires.
constexpr uint32_t WAIT_FOREVER = 0xFFFFFFFF;
// The most handles one wait takes.
constexpr uint32_t MAX_WAIT_HANDLES = 64;

// A manual-reset event stays set until reset; an auto-reset event releases
// one wait and resets itself. Events of the same name are one event; the
// first creation fixes its kind and state. Where the system has no such
// names they are kept inside the process. Null on failure. Close with
// CloseWaitHandle.
void* CreateWaitEvent(bool manualReset, bool initiallySet, const char* szName);
bool SetWaitEvent(void* hEvent);
bool ResetWaitEvent(void* hEvent);

// Waits for an event or a thread (signalled when it ended).
uint32_t WaitForHandle(void* hHandle, uint32_t milliseconds);
// Waits until any (index of the first signalled) or all of them are
// signalled; a wait for all takes them all at once or none.
uint32_t WaitForHandles(uint32_t count, void* const* phHandles, bool waitAll, uint32_t milliseconds);

// Closes an event or a thread handle (the thread runs on); false for a
// handle that is not open.
bool CloseWaitHandle(void* hHandle);
}
}
