// One source for every test plug-in: each build leaves out the entry points
// that its case needs missing. Events are "<library>:<what>"; values steer
// the results as "<library>.<what>".
#include "oeCore/oeApplication.h"

#include "PluginRecorder.h"

#include <string>

#if defined(_WIN32)
#  define PLUGIN_EXPORT extern "C" __declspec(dllexport)
#else
#  define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace
{
// The name is a string literal set by the build and joins the colon at compile time: a build named
// "A" records "A:init".
void Record(const char* szWhat)
{
    TestRecorder_Add((std::string(OE_TEST_PLUGIN_NAME ":") + szWhat).c_str());
}

// Builds that are neither plug-in nor application call neither this nor Text, hence the attribute.
[[maybe_unused]] int Value(const char* szWhat)
{
    return TestRecorder_GetValue((std::string(OE_TEST_PLUGIN_NAME ".") + szWhat).c_str());
}

[[maybe_unused]] const char* Text(const char* szWhat)
{
    return TestRecorder_GetText((std::string(OE_TEST_PLUGIN_NAME ".") + szWhat).c_str());
}

// Shows when the library is really mapped and unmapped.
struct CLifetime
{
    CLifetime() { Record("loaded"); }
    // Runs while the library is being unmapped, so the recorder must still be loaded then.
    ~CLifetime() { Record("unloaded"); }
} g_Lifetime;
}

#if !defined(NO_BUILD_TYPE)
PLUGIN_EXPORT const char* OrielDLL_GetOrielBuildType()
{
    return "test";
}
#endif

#if !defined(NO_VERSION)
PLUGIN_EXPORT int OrielDLL_GetOrielVersion()
{
    return 1000;
}
#endif

#if defined(PLUGIN)
#  if !defined(NO_INIT)
PLUGIN_EXPORT oeResult OrielDLL_Init()
{
    // Recorded before the helper is loaded, so the helper's own "loaded" event comes after it.
    Record("init");
    // A helper library of its own, loaded through the core.
    if (const char* szHelper = Text("init.load"))
        TestRecorder_LoadDLL(szHelper);
    // A value never set is 0, so init succeeds unless a test asks for another result.
    return Value("init");
}
#  endif

PLUGIN_EXPORT void OrielDLL_Shutdown()
{
    Record("shutdown");
    // The two texts are independent; with both set, the unload comes before the load. Their
    // results are ignored.
    if (const char* szHelper = Text("shutdown.unload"))
        TestRecorder_UnloadDLL(szHelper);
    if (const char* szLate = Text("shutdown.load"))
        TestRecorder_LoadDLL(szLate);
}
#endif

#if defined(APPLICATION)
namespace
{
class CRuntimeApp final : public OE::IRuntimeApplication
{
public:
    oeResult init() override
    {
        Record("runtime.init");
        return Value("runtime.init");
    }
    void activate() override { Record("runtime.activate"); }
    void deactivate() override { Record("runtime.deactivate"); }
    // Records nothing, so the event string stays the same however often it is called.
    oeResult update() override { return Value("runtime.update"); }
    // Only recorded: the object is a global of this library and is not freed.
    void release() override { Record("runtime.release"); }
    oeUInt getNumThreads() override { return 0; }
    oeUInt getThreadID(oeUInt) override { return 0xFFFFFFFFu; }
} g_RuntimeApp;

class CStudioApp final : public OE::IStudioApplication
{
public:
    void activate() override { Record("studio.activate"); }
    void deactivate() override { Record("studio.deactivate"); }
} g_StudioApp;

class CNetworkApp final : public OE::INetworkApplication
{
public:
    // Read anew on each call, so a test can change the mode while the library stays loaded.
    oeUInt getNetworkMode() override { return static_cast<oeUInt>(Value("network.mode")); }
} g_NetworkApp;
}

#  if !defined(NO_APPLICATION_OBJECTS)
// A nonzero "runtime.null" gives an entry point that exists but returns null, a different case
// from a build that lacks it. The object lives in this library, so the pointer is good only while
// it is mapped.
PLUGIN_EXPORT OE::IRuntimeApplication* OrielDLL_GetRuntimeApplication()
{
    return Value("runtime.null") ? nullptr : &g_RuntimeApp;
}

PLUGIN_EXPORT OE::IStudioApplication* OrielDLL_GetStudioApplication()
{
    return Value("studio.null") ? nullptr : &g_StudioApp;
}
#  endif

#  if !defined(NO_NETWORK_APPLICATION)
PLUGIN_EXPORT OE::INetworkApplication* OrielDLL_GetNetworkApplication()
{
    return &g_NetworkApp;
}
#  endif
#endif
