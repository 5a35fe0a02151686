#include "oePlatform/CrashGuard.h"

#include "oePlatform/StackWalk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#if !defined(_WIN32)
#  include <link.h>
#  include <sys/wait.h>
#  include <unistd.h>

#  include <atomic>
#  include <climits>
#  include <csignal>
#  include <cstdlib>
#  include <map>
#  include <thread>
#endif

namespace
{
// Windows cannot resume a faulted body: its guard ends the process, which the
// Kitehawk tests show.
#if !defined(_WIN32)
int g_Calls = 0;
OE::Platform::FAULT_RECORD g_Seen;
bool g_bOnAltStack = true;
std::string g_FirstFrameName;

__attribute__((noinline)) int TrapInBody(void*)
{
    __builtin_trap();
}

int ReturnSeven(void*)
{
    return 7;
}

void Record(const OE::Platform::FAULT_RECORD& fault)
{
    ++g_Calls;
    g_Seen = fault;
    stack_t stack = {};
    sigaltstack(nullptr, &stack);
    g_bOnAltStack = (stack.ss_flags & SS_ONSTACK) != 0;
    OE::Platform::CSymbolSession symbols;
    OE::Platform::FRAME_DESCRIPTION description;
    symbols.describe(fault.frames, 0, &fault, description);
    g_FirstFrameName = description.szName;
}

TEST(PlatformCrashGuard, AFaultEndsTheBodyAndTheHandlerRunsOffTheSignalStack)
{
    g_Calls = 0;
    EXPECT_EQ(OE::Platform::RunCrashGuarded(TrapInBody, nullptr, Record, -4), -4);
    ASSERT_EQ(g_Calls, 1);
    EXPECT_EQ(g_Seen.code, unsigned(SIGILL));
    EXPECT_FALSE(g_bOnAltStack);
    // The frames start at the faulting instruction, in the body.
    ASSERT_GE(g_Seen.numFrames, 2u);
    EXPECT_EQ(g_Seen.frames[0], g_Seen.pc);
    EXPECT_NE(g_FirstFrameName.find("TrapInBody"), std::string::npos) << g_FirstFrameName;
    EXPECT_GE(g_Seen.numRegisters, 1u);
    EXPECT_NE(g_Seen.pSystemInfo, nullptr);

    // Guarded again, and a body that returns gives its result.
    EXPECT_EQ(OE::Platform::RunCrashGuarded(TrapInBody, nullptr, Record, 5), 5);
    EXPECT_EQ(g_Calls, 2);
    EXPECT_EQ(OE::Platform::RunCrashGuarded(ReturnSeven, nullptr, Record, -4), 7);
    EXPECT_EQ(g_Calls, 2);
}

// Not null, which the sanitizer would take first; unmapped all the same.
volatile uintptr_t g_Nowhere = 8;

int WriteNowhere(void*)
{
    *reinterpret_cast<int*>(g_Nowhere) = 1;
    return 0;
}

int RaiseSegmentFault(void*)
{
    raise(SIGSEGV);
    return 0;
}

// The kernel's faults name their address; a signal that a process sends
// names none. Either way the record holds the modules loaded
// at the fault, for a dump written after they may be gone.
TEST(PlatformCrashGuard, TheRecordHoldsTheFaultsAddressAndTheLoadedModules)
{
    const struct
    {
        int (*pBody)(void*);
        int signal;
        bool bHasAddress;
        // 1 for the faulting instruction.
        uintptr_t address;
    } CASES[] = {{TrapInBody, SIGILL, true, 1}, {WriteNowhere, SIGSEGV, true, 8}, {RaiseSegmentFault, SIGSEGV, false, 0}};
    for (const auto& c : CASES)
    {
        g_Calls = 0;
        EXPECT_EQ(OE::Platform::RunCrashGuarded(c.pBody, nullptr, Record, -4), -4);
        ASSERT_EQ(g_Calls, 1);
        EXPECT_EQ(g_Seen.code, unsigned(c.signal));
        EXPECT_EQ(g_Seen.bHasAddress, c.bHasAddress) << c.signal;
        EXPECT_EQ(g_Seen.address, c.address == 1 ? g_Seen.pc : c.address) << c.signal;

        bool bLibC = false;
        ASSERT_GE(g_Seen.numModules, 2u);
        for (size_t i = 0; i < g_Seen.numModules; ++i)
        {
            ASSERT_LT(g_Seen.modules[i].nameOffset, OE::Platform::FAULT_MODULE_NAMES_SIZE);
            bLibC = bLibC || std::strstr(g_Seen.moduleNames + g_Seen.modules[i].nameOffset, "libc.so");
        }
        EXPECT_TRUE(bLibC);
    }
}

// The loader's own list, taken outside any handler: base to name, for each
// module with code. The names are the files' real paths, as the kernel names
// mappings.
int TakeLoaderModule(dl_phdr_info* pInfo, size_t, void* pContext)
{
    bool bCode = false;
    for (int i = 0; i < pInfo->dlpi_phnum; ++i)
        bCode = bCode || (pInfo->dlpi_phdr[i].p_type == PT_LOAD && (pInfo->dlpi_phdr[i].p_flags & PF_X));
    if (!bCode)
        return 0;
    char szReal[PATH_MAX];
    const char* szName = pInfo->dlpi_name;
    if (*szName == '/' && realpath(szName, szReal))
        szName = szReal;
    (*static_cast<std::map<uintptr_t, std::string>*>(pContext))[uintptr_t(pInfo->dlpi_addr)] = szName;
    return 0;
}

TEST(PlatformCrashGuard, TheRecordsModulesAreTheLoadersWithTheirBases)
{
    g_Calls = 0;
    ASSERT_EQ(OE::Platform::RunCrashGuarded(WriteNowhere, nullptr, Record, -4), -4);
    ASSERT_EQ(g_Calls, 1);
    std::map<uintptr_t, std::string> loader;
    dl_iterate_phdr(TakeLoaderModule, &loader);
    std::map<uintptr_t, std::string> taken;
    for (size_t i = 0; i < g_Seen.numModules; ++i)
    {
        std::string name = g_Seen.moduleNames + g_Seen.modules[i].nameOffset;
        char szReal[PATH_MAX];
        if (!name.empty() && name[0] == '/' && realpath(name.c_str(), szReal))
            name = szReal;
        taken[g_Seen.modules[i].base] = name;
    }
    // The program first, nameless, as the loader gives it; the system's own
    // shared page is named by the kernel.
    ASSERT_FALSE(loader.empty());
    for (auto& module : loader)
        if (module.second.rfind("linux-vdso", 0) == 0)
            module.second = "[vdso]";
    EXPECT_EQ(taken, loader);
}

// A thread that walks the loader's list holds the loader's lock until told.
std::atomic<int> g_WalkState{0};

int HoldLoaderLock(dl_phdr_info*, size_t, void*)
{
    g_WalkState = 1;
    while (g_WalkState != 2)
        std::this_thread::yield();
    return 1;
}

int FaultWhileTheLoaderIsLocked(void*)
{
    while (g_WalkState != 1)
        std::this_thread::yield();
    return WriteNowhere(nullptr);
}

// The record is taken without the loader's lock, else the fault's path waits
// for ever on the thread that holds it, which waits on the faulting one. Run
// apart, so that a hang ends at the alarm.
TEST(PlatformCrashGuard, AFaultWhileAnotherThreadHoldsTheLoadersLockIsRecorded)
{
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
    {
        alarm(20);
        std::thread walker([] { dl_iterate_phdr(HoldLoaderLock, nullptr); });
        g_Calls = 0;
        const int result = OE::Platform::RunCrashGuarded(FaultWhileTheLoaderIsLocked, nullptr, Record, -4);
        g_WalkState = 2;
        walker.join();
        bool bLibC = false;
        for (size_t i = 0; i < g_Seen.numModules; ++i)
            bLibC = bLibC || std::strstr(g_Seen.moduleNames + g_Seen.modules[i].nameOffset, "libc.so");
        _exit(result == -4 && g_Calls == 1 && bLibC ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

__attribute__((noinline)) size_t WalkHere(OE::Platform::CSymbolSession& symbols, uintptr_t* pFrames, size_t max)
{
    return symbols.walk(pFrames, max, nullptr);
}

TEST(PlatformStackWalk, WalksAndNamesTheCallingThread)
{
    OE::Platform::CSymbolSession symbols;
    ASSERT_TRUE(symbols.isOpen());
    uintptr_t frames[8];
    const size_t count = WalkHere(symbols, frames, 8);
    ASSERT_GE(count, 2u);
    EXPECT_LE(count, 8u);
#if !defined(_WIN32)
    // The first frame is the caller's: WalkHere, in this file.
    OE::Platform::FRAME_DESCRIPTION description;
    symbols.describe(frames, 0, nullptr, description);
    EXPECT_NE(std::strstr(description.szName, "WalkHere"), nullptr) << description.szName;
    EXPECT_NE(std::strstr(description.szFile, "test_CrashGuard.cpp"), nullptr) << description.szFile;
    EXPECT_GT(description.line, 0);
    EXPECT_STREQ(description.szModule, "oePlatformTests");
#endif
    // Nothing is known of address 0.
    const uintptr_t nowhere[1] = {0};
    OE::Platform::FRAME_DESCRIPTION none;
    symbols.describe(nowhere, 0, nullptr, none);
    EXPECT_STREQ(none.szName, "");
    EXPECT_STREQ(none.szFile, "");
    EXPECT_STREQ(none.szModule, "");
}
}
