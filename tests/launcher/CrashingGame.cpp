// An application library whose first frame goes wrong as "Test.crash" says:
// "fault" writes through a null pointer, "throw" throws out of the frame,
// "fail" returns a failure. "Test.initThrow" makes its init throw instead: a
// std::runtime_error ("error"), an int ("int") or std::bad_alloc ("memory").
#include "oeCore/oeApplication.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeSystem.h"

#include "GameEntryPoints.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace
{
int* volatile g_pNowhere = nullptr;

class CCrashingApplication final : public OE::IRuntimeApplication, public OE::INetworkApplication
{
public:
    oeResult init() override
    {
        SetDebugComment("crashing on purpose");
        const char* szThrow = GetSystemConfigVal("Test.initThrow");
        if (szThrow && std::strcmp(szThrow, "error") == 0)
            throw std::runtime_error("thrown by the game's init");
        if (szThrow && std::strcmp(szThrow, "int") == 0)
            throw 42;
        if (szThrow && std::strcmp(szThrow, "memory") == 0)
            throw std::bad_alloc();
        return 0;
    }
    void activate() override {}
    void deactivate() override {}
    oeResult update() override
    {
        const char* szCrash = GetSystemConfigVal("Test.crash");
        if (szCrash && std::strcmp(szCrash, "throw") == 0)
            throw std::runtime_error("thrown out of the frame");
        if (szCrash && std::strcmp(szCrash, "fail") == 0)
            return OE_F_FAIL;
        *g_pNowhere = 1;
        return OE_S_EXIT_SYSTEM;
    }
    void release() override
    {
        LogString(OE::LOG_CHANNEL_INFO, "CrashingGame: released");
    }
    oeUInt getNumThreads() override { return 0; }
    oeUInt getThreadID(oeUInt) override { return 0xFFFFFFFFu; }
    oeUInt getNetworkMode() override { return OE::NETWORK_MODE_NONE; }
};

CCrashingApplication g_App;
}

OE_GAME_ENTRY_POINTS(g_App)
