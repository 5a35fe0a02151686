#include "oePlatform/CrashGuard.h"

#include <csetjmp>
#include <csignal>
#include <cstdlib>

namespace OE
{
namespace Platform
{
namespace
{
const int FAULT_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int NUM_FAULT_SIGNALS = sizeof FAULT_SIGNALS / sizeof FAULT_SIGNALS[0];

// One guard at a time, on the thread that set it up.
sigjmp_buf g_ResumePoint;
CRASH_HANDLER g_pHandler = nullptr;
volatile sig_atomic_t g_bInHandler = 0;

void OnFault(int signal, siginfo_t* pInfo, void*)
{
    // A fault inside the handler itself goes back without it.
    if (!g_bInHandler)
    {
        g_bInHandler = 1;
        if (g_pHandler)
            g_pHandler(static_cast<unsigned>(signal), pInfo);
    }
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

    struct sigaction action = {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    struct sigaction previous[NUM_FAULT_SIGNALS];
    for (int i = 0; i < NUM_FAULT_SIGNALS; ++i)
        sigaction(FAULT_SIGNALS[i], &action, &previous[i]);

    g_pHandler = pHandler;
    g_bInHandler = 0;
    volatile int result = faultResult;
    if (sigsetjmp(g_ResumePoint, 1) == 0)
        result = pBody(pContext);

    for (int i = 0; i < NUM_FAULT_SIGNALS; ++i)
        sigaction(FAULT_SIGNALS[i], &previous[i], nullptr);
    if (bAltStack)
        sigaltstack(&previousStack, nullptr);
    g_pHandler = nullptr;
    return result;
}
}
}
