// System components: made by type name through factories and type aliases,
// and published under instance names for others to find.
#pragma once

#include "oeCore/oeObject.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeTypes.h"

#include <cstddef>
#include <cstdint>

constexpr oeResult OE_F_COMPONENT_TYPE_ALIAS_ALREADY_EXISTS = static_cast<oeResult>(0x80000047u);
constexpr oeResult OE_F_UNKNOWN_COMPONENT_TYPE = static_cast<oeResult>(0x80000050u);
constexpr oeResult OE_F_COMPONENT_INSTANCE_ALREADY_EXISTS = static_cast<oeResult>(0x80000051u);
constexpr oeResult OE_F_UNKNOWN_COMPONENT_INSTANCE = static_cast<oeResult>(0x80000052u);

namespace OE
{
struct SCRIPTING_INFO;

constexpr size_t MAX_COMPONENT_NAME_LEN = 63;
constexpr size_t MAX_COMPONENT_TYPE_LEN = 255;

struct COMPONENT_FACTORY_INFO
{
    oeConstStr szType;
    oeConstStr szDescription;
    // The declaring source path.
    oeConstStr szFilename;
    // Null for a type without properties or commands.
    const SCRIPTING_INFO* pScriptingInfo;
};

class IComponentFactory
{
public:
    virtual const COMPONENT_FACTORY_INFO* getInfo() = 0;
    // A new reference, given back with the object's release.
    virtual oeResult createInstance(IObject** ppObject) = 0;

protected:
    // Owned by the module that lists it, never deleted through this face.
    virtual ~IComponentFactory() = default;
};

// The registry borrows the instance: adding takes no reference, removing
// releases nothing.
struct COMPONENT_INSTANCE
{
    char szName[MAX_COMPONENT_NAME_LEN + 1]; // first: callers read the entry as its name
    IObject* pInstance;
};

struct COMPONENT_TYPE_MAP
{
    char szAlias[MAX_COMPONENT_TYPE_LEN + 1];
    char szType[MAX_COMPONENT_TYPE_LEN + 1];
};
}

// The factory is the one of the configuration value "Alias.<type>" (scoped),
// else of the type map of the type, else of the type itself, else of the
// system's own alias for it ("FileManager" names "FileManager_Win32"). The
// interface carries the new reference.
OE_C_API oeResult CreateComponent(oeConstStr szType, oeUInt interfaceId, void** ppInterface);
// Loads the instance's properties from "<name>.<property>" configuration
// values, then publishes it. Names are cut to 63 characters first.
OE_C_API oeResult AddComponentInstance(oeConstStr szName, OE::IObject* pInstance);
// The instance's getInterface result, or OE_F_UNKNOWN_COMPONENT_INSTANCE. The
// interface is borrowed.
OE_C_API oeResult GetComponentInstance(oeConstStr szName, oeUInt interfaceId, void** ppInterface);
OE_C_API oeResult RemoveComponentInstance(oeConstStr szName);
// 0 before the registry exists.
OE_C_API oeUInt GetNumComponentInstances();
// The entry at the index in name order; null past the end.
OE_C_API const OE::COMPONENT_INSTANCE* GetComponentInstanceName(uint16_t index);
// Both texts are cut to 255 characters first.
OE_C_API oeResult AddComponentTypeMap(oeConstStr szAlias, oeConstStr szType);
// 0, also for an unknown alias.
OE_C_API oeResult RemoveComponentTypeMap(oeConstStr szAlias);
