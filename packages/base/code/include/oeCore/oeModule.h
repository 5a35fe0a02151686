// Modules and the registries they fill: everything the system can make by name
// comes from a registered module.
#pragma once

#include "oeCore/oeObject.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeTypes.h"

#include <cstdint>

// Failures of the module registry (core module).
constexpr oeResult OE_F_MODULE_NAME_ALREADY_REGISTERED = static_cast<oeResult>(0x8000004Au);
constexpr oeResult OE_F_SCRIPT_VALUE_TYPE_ALREADY_REGISTERED = static_cast<oeResult>(0x8000004Bu);
constexpr oeResult OE_F_EVENT_FACTORY_ALREADY_REGISTERED = static_cast<oeResult>(0x8000004Cu);
constexpr oeResult OE_F_UNKNOWN_EVENT_TYPE = static_cast<oeResult>(0x8000004Eu);
constexpr oeResult OE_F_COMPONENT_FACTORY_ALREADY_REGISTERED = static_cast<oeResult>(0x8000004Fu);
constexpr oeResult OE_F_ENTITY_COMPONENT_FACTORY_ALREADY_REGISTERED = static_cast<oeResult>(0x80000054u);
constexpr oeResult OE_F_MODULE_ID_ALREADY_REGISTERED = static_cast<oeResult>(0x80000058u);

namespace OE
{
class CModule;
class IScriptValueType;
class IEventFactory;
class IEvent;
class IComponentFactory;
class IEntityComponentImplFactory;
struct EVENT_TYPE_INFO;

// The id a module gets until it sets its own.
constexpr uint16_t DEFAULT_MODULE_ID = 0x7FEF;

// The record at the head of every module.
struct MODULE_INFO
{
    uint16_t id;
    oeConstStr szName;
    void* pUnused;
    oeConstStr szDescription;
    // The path of the module's declaring header.
    oeConstStr szFilename;
    oeConstStr szPackage;
    oeUInt unusedCount;
    // Always the lengths of the module's four lists.
    oeUInt numScriptValueTypes;
    oeUInt numEventFactories;
    oeUInt numComponentFactories;
    oeUInt numEntityComponentImplFactories;
};
}

// Copies the module and its lists into the registries. A duplicate name or id
// changes nothing; a clash in a list takes out again all this call put in.
OE_C_API oeResult RegisterModule(OE::CModule* pModule);
// 0, or OE_F_FAIL for a module that is not registered. Items of other modules
// registered under the same names stay.
OE_C_API oeResult UnregisterModule(OE::CModule* pModule);
// Lookups answer null (0 for GetEventTypeID) for what is not registered; names
// are compared ignoring case.
OE_C_API OE::CModule* GetModule(oeConstStr szName);
OE_C_API OE::CModule* GetModuleFromId(uint16_t id);
OE_C_API uint16_t GetNumModules();
// The name at an index of the by-name order.
OE_C_API oeConstStr GetModuleNameFromIndex(uint16_t index);
OE_C_API OE::IScriptValueType* GetScriptValueType(oeConstStr szType);
OE_C_API OE::IEventFactory* FindEventFactory(oeUInt eventTypeId);
OE_C_API const OE::EVENT_TYPE_INFO* GetEventTypeInfo(oeUInt eventTypeId);
OE_C_API oeUInt GetEventTypeID(oeConstStr szEventTypeName);
// The factory's createEvent result, or OE_F_UNKNOWN_EVENT_TYPE.
OE_C_API oeResult CreateSystemEvent(oeUInt eventTypeId, OE::IEvent** ppEvent);
OE_C_API OE::IEntityComponentImplFactory* GetEntityComponentImplFactory(oeConstStr szType);
