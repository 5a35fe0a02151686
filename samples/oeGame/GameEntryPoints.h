// The exports of an application library whose one object is both its runtime
// and its network application.
#pragma once

#include "oeCore/oeApplication.h"
#include "oeCore/oeSystem.h"

// At file scope, once per library: the two the core checks on every library
// and the two that hand it the object.
#define OE_GAME_ENTRY_POINTS(app)                                                                   \
    OE_PLUGIN_EXPORT const char* OrielDLL_GetOrielBuildType() { return GetOrielBuildType(); }       \
    OE_PLUGIN_EXPORT int OrielDLL_GetOrielVersion() { return GetOrielVersion(); }                   \
    OE_PLUGIN_EXPORT OE::IRuntimeApplication* OrielDLL_GetRuntimeApplication() { return &(app); }   \
    OE_PLUGIN_EXPORT OE::INetworkApplication* OrielDLL_GetNetworkApplication() { return &(app); }
