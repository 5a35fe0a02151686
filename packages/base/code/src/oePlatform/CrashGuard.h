// Running a function so that a hardware fault inside it (bad access, bad
// instruction, arithmetic fault, abort) ends that function instead of the
// process without a word.
#pragma once

#include <cstddef>
#include <cstdint>

namespace OE
{
namespace Platform
{
// One register at the fault; the name is a literal.
struct FAULT_REGISTER
{
    const char* szName;
    uintptr_t value;
};

constexpr size_t MAX_FAULT_FRAMES = 64;
constexpr size_t MAX_FAULT_REGISTERS = 24;
constexpr size_t MAX_FAULT_MODULES = 256;
// Room for the modules' names, each with its terminator.
constexpr size_t FAULT_MODULE_NAMES_SIZE = 32 * 1024;

// One module loaded at the fault; its name lies in the record's names.
struct FAULT_MODULE
{
    uintptr_t base;
    uint32_t nameOffset;
};

// What is known of a fault, taken where it happened.
struct FAULT_RECORD
{
    // The signal number, or the exception code.
    unsigned code;
    // The signal's own code (si_code); 0 for an exception.
    int subCode;
    // The address the fault names (the bad access), else where it happened;
    // bHasAddress is false for a signal another process or raise sent, which
    // names none.
    uintptr_t address;
    bool bHasAddress;
    // The instruction that faulted.
    uintptr_t pc;
    uint32_t threadId;
    FAULT_REGISTER registers[MAX_FAULT_REGISTERS];
    size_t numRegisters;
    // Where the system cannot walk a stack after the fault (signals), the
    // frames taken at once, the faulting one first; else none.
    uintptr_t frames[MAX_FAULT_FRAMES];
    size_t numFrames;
    // Where the dump is written from the record (signals), the modules loaded
    // at the fault, so that the dump still places frames of a library the
    // shut-down unloads; else none.
    FAULT_MODULE modules[MAX_FAULT_MODULES];
    size_t numModules;
    char moduleNames[FAULT_MODULE_NAMES_SIZE];
    // The system's own description: EXCEPTION_POINTERS on Windows, a copy of
    // the siginfo_t elsewhere.
    void* pSystemInfo;
};

// Called once with the first fault, on the thread that ran the guard. Where
// faults are signals, it runs after the guard has left the signal handler, on
// the ordinary stack, so it may do anything; on Windows it runs in the
// exception filter on top of the faulting frames.
typedef void (*CRASH_HANDLER)(const FAULT_RECORD& fault);

// Returns what pBody returns. When pBody faults, pHandler (if any) is called
// and the result is faultResult: where the system can resume, RunCrashGuarded
// returns it; where it cannot (Windows), the process ends with it as its exit
// code, as the caller would right after. A fault on another thread, or a
// second fault (one inside pHandler included), ends the process with
// faultResult at once, without pHandler.
int RunCrashGuarded(int (*pBody)(void*), void* pContext, CRASH_HANDLER pHandler, int faultResult);
}
}
