// The application objects that the application library hands to the core,
// and the entry points every library loaded by the core exports.
#pragma once

#include "oeCore/oeTypes.h"

namespace OE
{
// The objects belong to the application library: the core borrows them and
// never deletes one. The slots the core does not call keep their places so
// that every library built against this header agrees on the layout.
class IRuntimeApplication
{
public:
    virtual void reserved0() {}
    // Once, when the application is loaded at run time; a failure stops start-up.
    virtual oeResult init() = 0;
    virtual void activate() = 0;
    virtual void deactivate() = 0;
    // Once a frame; its result is UpdateSystem's.
    virtual oeResult update() = 0;
    // Once, from DestroySystem or from the launcher's fatal-error path.
    virtual void release() = 0;
    virtual void reserved1() {}
    virtual void reserved2() {}
    virtual oeUInt getNumThreads() = 0;
    // The id of a thread of the application, or 0xFFFFFFFF (-1) for none.
    virtual oeUInt getThreadID(oeUInt index) = 0;

protected:
    ~IRuntimeApplication() = default;
};

class IStudioApplication
{
public:
    virtual void reserved0() {}
    virtual void activate() = 0;
    virtual void deactivate() = 0;

protected:
    ~IStudioApplication() = default;
};

enum NETWORK_MODE : oeUInt
{
    NETWORK_MODE_NONE = 0,
    NETWORK_MODE_CLIENT = 1,
    NETWORK_MODE_LISTEN_SERVER = 2,
    NETWORK_MODE_DEDICATED_SERVER = 3,
    NETWORK_MODE_PEER_TO_PEER = 4,
};

class INetworkApplication
{
public:
    virtual void reserved0() {}
    // One of NETWORK_MODE.
    virtual oeUInt getNetworkMode() = 0;

protected:
    ~INetworkApplication() = default;
};
}

// Marks a library's entry points: C names, exported.
#if defined(_WIN32)
#  define OE_PLUGIN_EXPORT extern "C" __declspec(dllexport)
#else
#  define OE_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Entry points, exported with C names and no arguments. Every library the core
// loads has the first two; the core only checks that they exist, so their
// signatures are the library's own.
//   OrielDLL_GetOrielBuildType, OrielDLL_GetOrielVersion
// Plug-in libraries: OrielDLL_Init once after loading (a negative result
// refuses the library) and OrielDLL_Shutdown once before it is freed.
typedef oeResult (*ORIELDLL_INIT)();
typedef void (*ORIELDLL_SHUTDOWN)();
// The application library: the runtime object at run time, the studio object
// in studio mode, and the network object in both.
typedef OE::IRuntimeApplication* (*ORIELDLL_GET_RUNTIME_APPLICATION)();
typedef OE::IStudioApplication* (*ORIELDLL_GET_STUDIO_APPLICATION)();
typedef OE::INetworkApplication* (*ORIELDLL_GET_NETWORK_APPLICATION)();
