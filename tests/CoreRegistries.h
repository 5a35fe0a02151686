// The core's registries as the system has them between start-up and
// shut-down: the script-value text pools, and the core module made, filled
// and registered with its value types.
#pragma once

#include "oeCore/system/ModuleRegistry.h"
#include "oeCore/values/ScriptTextPools.h"

namespace OETest
{
// RegisterCoreModule's answer.
inline oeResult StartCoreRegistries()
{
    OE::CreateScriptValueTextPools();
    OE::CreateRegistries();
    OE::ConstructCoreModule();
    OE::FillCoreModule();
    return OE::RegisterCoreModule();
}

// Every module unregistered and freed, then the pools.
inline void StopCoreRegistries()
{
    OE::DestroyRegistriesAndModules();
    OE::FreeScriptValueTextPools();
}
}
