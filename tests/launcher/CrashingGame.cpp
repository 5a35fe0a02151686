// An application library whose first frame goes wrong as "Test.crash" says:
// "fault" writes through a null pointer, "throw" throws out of the frame,
// "fail" returns a failure.
#include "oeCore/oeApplication.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeSystem.h"

#include "GameEntryPoints.h"

#include <cstring>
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
