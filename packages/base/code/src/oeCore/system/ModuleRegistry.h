// The module registry inside the core: the life-cycle steps that create, fill,
// register and free the registries and the two core modules, and what other
// parts of the core reach in the registries.
#pragma once

#include "oeCore/Utils/CModule.h"
#include "oeCore/oeModule.h"

namespace OE
{
// What the registries need of the listed objects. Value types and component
// factories answer their names through their infos by default; event
// factories and implementation factories are asked directly. A null member
// answers null (a name then counts as "").
struct MODULE_ITEM_ACCESS
{
    oeConstStr (*pScriptValueTypeName)(IScriptValueType* pType);
    oeConstStr (*pComponentFactoryType)(IComponentFactory* pFactory);
};
// Returns the previous accessors.
MODULE_ITEM_ACCESS SetModuleItemAccess(const MODULE_ITEM_ACCESS& access);

// One registered event factory with its network traffic words.
struct EVENT_FACTORY_ENTRY
{
    IEventFactory* pFactory;
    oeUInt stats[4];
    // The factory's type record and its id, asked once at registration: the
    // lookups by id then walk plain records instead of calling every factory.
    const EVENT_TYPE_INFO* pTypeInfo;
    oeUInt eventTypeId;
};
// The words of EVENT_FACTORY_ENTRY::stats.
enum EVENT_FACTORY_STAT : oeUInt
{
    // The smallest message counted; 0xFFFFFFFF until one is.
    EVENT_STAT_MIN_SIZE = 0,
    EVENT_STAT_MAX_SIZE = 1,
    EVENT_STAT_NUM_SENT = 2,
    EVENT_STAT_NUM_RECEIVED = 3,
};
// The entry of the first factory with the type id, in name order; null when none.
EVENT_FACTORY_ENTRY* FindEventFactoryEntry(oeUInt eventTypeId);
// The registered event factories in name order, *pCount of them; null (and 0)
// before the registry exists. Valid until a module comes or goes.
EVENT_FACTORY_ENTRY* GetEventFactoryEntries(oeUInt* pCount);
// The registered implementation factories in type order, *pCount of them;
// null (and 0) before the registry exists. Valid until a module comes or goes.
IEntityComponentImplFactory* const* GetEntityComponentImplFactories(oeUInt* pCount);
// Moves whenever the implementation factories change (a module comes or goes,
// the registries are made or freed): a factory found earlier holds while it
// has not moved.
oeUInt GetEntityComponentImplFactoriesGeneration();
// The registered component factory of a type (ignoring case), or null.
IComponentFactory* FindComponentFactory(oeConstStr szType);

// A module of the core: besides its lists it owns what filling it created,
// and deletes that, the last adopted first, when it is deleted.
class COwningModule : public CModule
{
public:
    typedef void (*DELETER)(void* pObject);

    COwningModule(uint16_t id, oeConstStr szName, oeConstStr szDescription);
    ~COwningModule() override;

    // The deleter also clears every cache that still holds the object.
    void adopt(void* pObject, DELETER pDelete);

private:
    struct OWNED
    {
        void* pObject;
        DELETER pDelete;
    };
    CArray<OWNED> m_Owned;
};

// The file name the core's modules give: this header, which declares them.
constexpr oeConstStr CORE_MODULES_HEADER = __FILE__;

// "oeCore" (id 0) and "oeCore_Win32" (id 1).
class CCoreModule : public COwningModule
{
public:
    CCoreModule();
};

class CWin32Module : public COwningModule
{
public:
    CWin32Module();
};

// Null before ConstructCoreModule and after FreeCoreModule.
CCoreModule* GetCoreModule();
CWin32Module* GetWin32Module();

// Start-up step 6: the module and item registries, each when absent, with the
// component instance and type-map registries; from here GetResultInfo
// answers from the registered modules.
void CreateRegistries();
// Step 7: construct oeCore, then fill it (value types, event factories,
// component and implementation factories, result names).
void ConstructCoreModule();
void FillCoreModule();
// Step 7: construct oeCore_Win32.
void ConstructWin32Module();
// Steps 14 and 18; the results are for the log only.
oeResult RegisterCoreModule();
oeResult RegisterWin32Module();

// Shut-down step 11, in this order. A module still registered is taken out
// of the registries before it is deleted, so nothing points at it meanwhile.
void FreeCoreModule();
void FreeWin32Module();
// Component instances and type maps, implementation factories, component
// factories, event factories, value types, modules by id, modules by name; each pointer is cleared as it goes,
// and GetResultInfo answers null from the first.
void FreeRegistries();
// All three of the above.
void DestroyRegistriesAndModules();

// The filling steps of oeCore for the lists whose objects come later: each
// adds its objects to the module and lets it adopt them. Empty for now.
void FillCoreScriptValueTypes(CCoreModule& module);
void FillCoreEventFactories(CCoreModule& module);
void FillCoreComponentFactories(CCoreModule& module);
void FillCoreEntityComponentImplFactories(CCoreModule& module);
// "FileManager_Win32".
void FillWin32ComponentFactories(CWin32Module& module);
// Adds the core's result names, in code order.
void FillCoreResultNames(CModule& module);
}
