#include "oePlatform/CrashGuard.h"

#include "oePlatform/posix/LoadedModules.h"

#include <execinfo.h>
#include <sys/auxv.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>

namespace OE
{
namespace Platform
{
namespace
{
const int FAULT_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int NUM_FAULT_SIGNALS = sizeof FAULT_SIGNALS / sizeof FAULT_SIGNALS[0];
// Enough to pass the handler's own frames and the signal's trampoline.
constexpr int MAX_RAW_FRAMES = 128;

// One guard at a time. Everything the handler writes is here before the body
// runs: it may take no memory and call nothing that is not safe in a signal.
sigjmp_buf g_ResumePoint;
pid_t g_GuardThread = 0;
int g_FaultResult = 0;
std::atomic<int> g_NumFaults{0};
FAULT_RECORD g_Fault;
siginfo_t g_SignalInfo;
void* g_RawFrames[MAX_RAW_FRAMES];
CLoadedModulesReader g_ModulesReader;
// The program's own headers, which name its module in the list of mappings.
uintptr_t g_ProgramHeaders = 0;

pid_t ThreadOfCaller()
{
    return pid_t(::syscall(SYS_gettid));
}

void CaptureRegisters(const ucontext_t& context, FAULT_RECORD& fault)
{
#if defined(__x86_64__)
    static const struct
    {
        const char* szName;
        int index;
    } REGISTERS[] = {{"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP}, {"rax", REG_RAX}, {"rbx", REG_RBX},
                     {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI}, {"rdi", REG_RDI}, {"r8", REG_R8},
                     {"r9", REG_R9},   {"r10", REG_R10}, {"r11", REG_R11}, {"r12", REG_R12}, {"r13", REG_R13},
                     {"r14", REG_R14}, {"r15", REG_R15}, {"eflags", REG_EFL}};
    static_assert(sizeof REGISTERS / sizeof REGISTERS[0] <= MAX_FAULT_REGISTERS, "room for every register");
    for (const auto& reg : REGISTERS)
        fault.registers[fault.numRegisters++] = {reg.szName, uintptr_t(context.uc_mcontext.gregs[reg.index])};
    fault.pc = uintptr_t(context.uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    fault.registers[fault.numRegisters++] = {"eip", uintptr_t(context.uc_mcontext.gregs[REG_EIP])};
    fault.registers[fault.numRegisters++] = {"esp", uintptr_t(context.uc_mcontext.gregs[REG_ESP])};
    fault.registers[fault.numRegisters++] = {"ebp", uintptr_t(context.uc_mcontext.gregs[REG_EBP])};
    fault.pc = uintptr_t(context.uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    fault.registers[fault.numRegisters++] = {"pc", uintptr_t(context.uc_mcontext.pc)};
    fault.registers[fault.numRegisters++] = {"sp", uintptr_t(context.uc_mcontext.sp)};
    fault.pc = uintptr_t(context.uc_mcontext.pc);
#else
    (void)context;
    (void)fault;
#endif
}

// The walk starts inside this handler and passes the signal's trampoline; the
// fault's own frames begin at the faulting instruction.
void CaptureFrames(FAULT_RECORD& fault)
{
    const int numRaw = ::backtrace(g_RawFrames, MAX_RAW_FRAMES);
    int first = 0;
    while (first < numRaw && uintptr_t(g_RawFrames[first]) != fault.pc)
        ++first;
    if (first == numRaw)
    {
        // The unwinder could not pass the trampoline: the fault's own
        // instruction is all there is.
        fault.frames[0] = fault.pc;
        fault.numFrames = 1;
        return;
    }
    for (int i = first; i < numRaw && fault.numFrames < MAX_FAULT_FRAMES; ++i)
        fault.frames[fault.numFrames++] = uintptr_t(g_RawFrames[i]);
}

void Capture(int signal, const siginfo_t* pInfo, const ucontext_t* pContext)
{
    FAULT_RECORD& fault = g_Fault;
    std::memset(&fault, 0, sizeof fault);
    fault.code = unsigned(signal);
    if (pInfo)
    {
        std::memcpy(&g_SignalInfo, pInfo, sizeof g_SignalInfo);
        fault.subCode = pInfo->si_code;
        // The kernel's faults name an address (0 included); a signal sent by
        // kill, raise or abort holds the sender's process id in its place.
        if (pInfo->si_code > 0)
        {
            fault.address = uintptr_t(pInfo->si_addr);
            fault.bHasAddress = true;
        }
        fault.pSystemInfo = &g_SignalInfo;
    }
    fault.threadId = uint32_t(ThreadOfCaller());
    if (pContext)
        CaptureRegisters(*pContext, fault);
    CaptureFrames(fault);
    TakeLoadedModules(g_ModulesReader, fault, g_ProgramHeaders);
}

void OnFault(int signal, siginfo_t* pInfo, void* pContext)
{
    // A second fault, wherever it happens, is not handled again; nor is one
    // on another thread, which has no way back to the guard.
    if (g_NumFaults.fetch_add(1) != 0)
        ::_exit(g_FaultResult);
    Capture(signal, pInfo, static_cast<const ucontext_t*>(pContext));
    if (ThreadOfCaller() != g_GuardThread)
        ::_exit(g_FaultResult);
    siglongjmp(g_ResumePoint, 1);
}
}

int RunCrashGuarded(int (*pBody)(void*), void* pContext, CRASH_HANDLER pHandler, int faultResult)
{
    // The handler runs on its own stack so that a stack overflow is caught too.
    static char s_AltStack[64 * 1024];
    stack_t altStack = {};
    altStack.ss_sp = s_AltStack;
    altStack.ss_size = sizeof s_AltStack;
    stack_t previousStack = {};
    const bool bAltStack = sigaltstack(&altStack, &previousStack) == 0;

    // The first walk loads the unwinder's library, which a signal handler
    // may not do.
    ::backtrace(g_RawFrames, 1);
    g_ProgramHeaders = uintptr_t(::getauxval(AT_PHDR));
    g_GuardThread = ThreadOfCaller();
    g_FaultResult = faultResult;
    g_NumFaults = 0;

    struct sigaction action = {};
    action.sa_sigaction = OnFault;
    // Not deferred: a fault inside the handler comes back to it, and ends.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    struct sigaction previous[NUM_FAULT_SIGNALS];
    for (int i = 0; i < NUM_FAULT_SIGNALS; ++i)
        sigaction(FAULT_SIGNALS[i], &action, &previous[i]);

    volatile int result = faultResult;
    if (sigsetjmp(g_ResumePoint, 1) == 0)
        result = pBody(pContext);
    else if (pHandler)
        // Still guarded: a fault in here ends the process.
        pHandler(g_Fault);

    for (int i = 0; i < NUM_FAULT_SIGNALS; ++i)
        sigaction(FAULT_SIGNALS[i], &previous[i], nullptr);
    if (bAltStack)
        sigaltstack(&previousStack, nullptr);
    return result;
}
}
}
