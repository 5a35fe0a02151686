// The exports of an application library whose one object is both its runtime
// and its network application.
#pragma once

#include "oeCore/oeApplication.h"
#include "oeCore/oeSystem.h"

#if defined(_WIN32)
#  define GAME_EXPORT extern "C" __declspec(dllexport)
#else
#  define GAME_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// At file scope, once per library: the two the core checks on every library
// and the two that hand it the object.
#define OE_GAME_ENTRY_POINTS(app)                                                             \
    GAME_EXPORT const char* OrielDLL_GetOrielBuildType() { return GetOrielBuildType(); }      \
    GAME_EXPORT int OrielDLL_GetOrielVersion() { return GetOrielVersion(); }                  \
    GAME_EXPORT OE::IRuntimeApplication* OrielDLL_GetRuntimeApplication() { return &(app); }  \
    GAME_EXPORT OE::INetworkApplication* OrielDLL_GetNetworkApplication() { return &(app); }
