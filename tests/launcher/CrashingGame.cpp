// An application library whose first frame goes wrong as "Test.crash" says:
//   "fault"     writes through a null pointer
//   "twice"     does so, and again when it is released
//   "thread"    a thread of its own writes through a null pointer
//   "abort", "divide" (an integer by zero), "illegal" (an instruction),
//   "bus" (a mapped file read past its end), "overflow" (the stack)
//   "throw"     throws out of the frame
//   "fail"      returns a failure
//   "critical"  logs a critical error, then ends the game
//   "exit"      ends the game
// "Test.initThrow" makes its init throw instead: a std::runtime_error
// ("error"), an int ("int") or std::bad_alloc ("memory"). "Test.initLog"
// makes its init log, while the system is created: a critical error
// ("critical"), a graphics library that did not load ("d3d9", or "d3d11"
// among other libraries), or another error ("error").
#include "oeCore/oeApplication.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeSystem.h"
#include "oeCore/oeThread.h"

#include "GameEntryPoints.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <sys/mman.h>
#  include <unistd.h>
#endif

namespace
{
int* volatile g_pNowhere = nullptr;
volatile int g_Zero = 0;
// 1 / x needs no division: the compiler tests x instead.
volatile int g_Seven = 7;
volatile bool g_bStopRecursion = false;
bool g_bFaultOnRelease = false;

bool IsSetTo(const char* szName, const char* szValue)
{
    const char* szSet = GetSystemConfigVal(szName);
    return szSet && std::strcmp(szSet, szValue) == 0;
}

void WriteNowhere()
{
    *g_pNowhere = 1;
}

// Deep enough to run any stack out; the page keeps each frame large and live.
int Recurse(int depth)
{
    volatile char page[4096];
    page[0] = static_cast<char>(depth);
    if (g_bStopRecursion)
        return page[0];
    return Recurse(depth + 1) + page[0];
}

void ReadPastMappedFile()
{
#if defined(_WIN32)
    // The system's fault for a page that could not be brought in.
    RaiseException(EXCEPTION_IN_PAGE_ERROR, 0, 0, nullptr);
#else
    std::FILE* pFile = std::tmpfile();
    if (!pFile)
        return;
    const long page = sysconf(_SC_PAGESIZE);
    if (ftruncate(fileno(pFile), page) == 0)
    {
        void* pMapped = mmap(nullptr, static_cast<size_t>(page), PROT_READ, MAP_SHARED, fileno(pFile), 0);
        if (pMapped != MAP_FAILED && ftruncate(fileno(pFile), 0) == 0)
            std::printf("%d\n", *static_cast<volatile char*>(pMapped));
    }
    std::fclose(pFile);
#endif
}

oeUInt FaultingThread(void*)
{
    WriteNowhere();
    return 0;
}

void LogInInit()
{
    if (IsSetTo("Test.initLog", "critical"))
        LogString(OE::LOG_CHANNEL_CRITICAL_ERROR, "CrashingGame: the game cannot start");
    else if (IsSetTo("Test.initLog", "d3d9"))
        LogString(OE::LOG_CHANNEL_ERROR, "Windows error loading [oeGraphicsD3D9.dll]");
    else if (IsSetTo("Test.initLog", "d3d11"))
        LogString(OE::LOG_CHANNEL_ERROR, "Windows error loading [oeSound.dll], [oeGraphicsD3D11.dll] and [oeInput.dll]");
    else if (IsSetTo("Test.initLog", "error"))
        LogString(OE::LOG_CHANNEL_ERROR, "Windows error loading [oeSound.dll]");
}

class CCrashingApplication final : public OE::IRuntimeApplication, public OE::INetworkApplication
{
public:
    oeResult init() override
    {
        SetDebugComment("crashing on purpose");
        LogInInit();
        if (IsSetTo("Test.initThrow", "error"))
            throw std::runtime_error("thrown by the game's init");
        if (IsSetTo("Test.initThrow", "int"))
            throw 42;
        if (IsSetTo("Test.initThrow", "memory"))
            throw std::bad_alloc();
        return 0;
    }
    void activate() override {}
    void deactivate() override {}
    oeResult update() override
    {
        if (IsSetTo("Test.crash", "throw"))
            throw std::runtime_error("thrown out of the frame");
        if (IsSetTo("Test.crash", "fail"))
            return OE_F_FAIL;
        if (IsSetTo("Test.crash", "exit"))
            return OE_S_EXIT_SYSTEM;
        if (IsSetTo("Test.crash", "critical"))
        {
            LogString(OE::LOG_CHANNEL_CRITICAL_ERROR, "CrashingGame: the game cannot go on");
            return OE_S_EXIT_SYSTEM;
        }
        if (IsSetTo("Test.crash", "abort"))
            std::abort();
        if (IsSetTo("Test.crash", "divide"))
            return g_Seven / g_Zero;
        if (IsSetTo("Test.crash", "illegal"))
            __builtin_trap();
        if (IsSetTo("Test.crash", "bus"))
            ReadPastMappedFile();
        if (IsSetTo("Test.crash", "overflow"))
            return Recurse(0);
        if (IsSetTo("Test.crash", "thread"))
        {
            // The process ends before the wait does.
            void* hThread = BeginThread(FaultingThread, 0, nullptr);
            WaitForSingleThreadEvent(hThread, 20000);
            CloseThreadHandle(hThread);
            return OE_S_EXIT_SYSTEM;
        }
        g_bFaultOnRelease = IsSetTo("Test.crash", "twice");
        WriteNowhere();
        return OE_S_EXIT_SYSTEM;
    }
    void release() override
    {
        LogString(OE::LOG_CHANNEL_INFO, "CrashingGame: released");
        if (g_bFaultOnRelease)
            WriteNowhere();
    }
    oeUInt getNumThreads() override { return 0; }
    oeUInt getThreadID(oeUInt) override { return 0xFFFFFFFFu; }
    oeUInt getNetworkMode() override { return OE::NETWORK_MODE_NONE; }
};

CCrashingApplication g_App;
}

OE_GAME_ENTRY_POINTS(g_App)
