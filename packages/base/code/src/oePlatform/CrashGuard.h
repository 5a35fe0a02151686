// Running a function so that a hardware fault inside it (bad access, bad
// instruction, arithmetic fault, abort) ends that function instead of the
// process without a word.
#pragma once

namespace OE
{
namespace Platform
{
// Called once, on the faulting thread, with the fault's code (the exception
// code on Windows, the signal number elsewhere) and the system's description.
typedef void (*CRASH_HANDLER)(unsigned code, void* pInfo);

// Returns what pBody returns. When pBody faults, pHandler (if any) is called
// and the result is faultResult: where the system can resume, RunCrashGuarded
// returns it; where it cannot (Windows), the process ends with it as its exit
// code, as the caller would right after.
int RunCrashGuarded(int (*pBody)(void*), void* pContext, CRASH_HANDLER pHandler, int faultResult);
}
}
