/*
 * Keeps the registered modules and the value types, event factories, component factories and
 * implementation factories they bring, in sorted arrays that the look-ups search. CreateRegistries
 * has to run before RegisterModule can succeed; RegisterModule lists the module, then its items,
 * and calls UnregisterModule to undo everything when an item clashes. The arrays hold plain
 * pointers to objects of the modules, so a module must be unregistered before it is deleted. A
 * generation number tells holders of implementation factories when to look again. While the
 * registries are absent the look-ups answer null or 0.
 */
#include "oeCore/system/ModuleRegistry.h"

#include "oeCore/foundation/LogTexts.h"
#include "oeCore/foundation/ResultInfo.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeEntityComponentFactory.h"
#include "oeCore/system/Components.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeScriptValue.h"
#include "oeCore/oeTrace.h"

namespace OE
{
namespace
{
// Value types and component factories answer their own names; the
// implementation factories' interfaces come later.
oeConstStr ValueTypeInfoName(IScriptValueType* pType)
{
    const SCRIPT_VALUE_TYPE_INFO* const pInfo = pType->getTypeInfo();
    return pInfo ? pInfo->szName : nullptr;
}
oeConstStr ComponentFactoryInfoType(IComponentFactory* pFactory)
{
    const COMPONENT_FACTORY_INFO* const pInfo = pFactory->getInfo();
    return pInfo ? pInfo->szType : nullptr;
}
MODULE_ITEM_ACCESS g_Access = {&ValueTypeInfoName, &ComponentFactoryInfoType};

// The info is asked again at every comparison, so a module must go on answering one, with the same
// name, for as long as it is listed.
oeConstStr ModuleName(CModule* const& p) { return p->getInfo()->szName; }
oeConstStr ScriptValueTypeName(IScriptValueType* const& p)
{
    return g_Access.pScriptValueTypeName ? g_Access.pScriptValueTypeName(p) : nullptr;
}
// Null goes in and comes out, so the callers can chain this without testing the factory first.
const EVENT_TYPE_INFO* EventTypeInfo(IEventFactory* p) { return p ? p->getEventTypeInfo() : nullptr; }
oeConstStr EventFactoryName(IEventFactory* p)
{
    const EVENT_TYPE_INFO* const pInfo = EventTypeInfo(p);
    return pInfo ? pInfo->szName : nullptr;
}
oeConstStr EventEntryName(const EVENT_FACTORY_ENTRY& e) { return EventFactoryName(e.pFactory); }
oeConstStr ComponentFactoryType(IComponentFactory* const& p)
{
    return g_Access.pComponentFactoryType ? g_Access.pComponentFactoryType(p) : nullptr;
}
oeConstStr ImplFactoryType(IEntityComponentImplFactory* const& p)
{
    const ENTITY_COMPONENT_INFO* const pInfo = p->getInfo();
    return pInfo ? pInfo->szType : nullptr;
}

// The overload with an id serves the search, the one with two modules serves the insertion; both
// must give the same order or the search misses entries. An id of 3 against 7 gives -1, and equal
// ids give 0.
struct OrderModuleById
{
    static int compare(uint16_t key, CModule* const& e) { return sign(key, e->getInfo()->id); }
    static int compare(CModule* const& a, CModule* const& b) { return sign(a->getInfo()->id, b->getInfo()->id); }

private:
    static int sign(uint16_t a, uint16_t b) { return a < b ? -1 : (b < a ? 1 : 0); }
};

// Case does not count in the arrays ordered by name: once "Door" is listed, "door" is a clash.
typedef CSortedArray<CModule*, OrderByNameICase<CModule*, &ModuleName>> MODULES_BY_NAME;
typedef CSortedArray<CModule*, OrderModuleById> MODULES_BY_ID;
typedef CSortedArray<IScriptValueType*, OrderByNameICase<IScriptValueType*, &ScriptValueTypeName>> VALUE_TYPES;
typedef CSortedArray<EVENT_FACTORY_ENTRY, OrderByNameICase<EVENT_FACTORY_ENTRY, &EventEntryName>> EVENT_FACTORIES;
typedef CSortedArray<IComponentFactory*, OrderByNameICase<IComponentFactory*, &ComponentFactoryType>> COMPONENT_FACTORIES;
typedef CSortedArray<IEntityComponentImplFactory*, OrderByNameICase<IEntityComponentImplFactory*, &ImplFactoryType>>
    IMPL_FACTORIES;

// No lock: modules come and go on the main thread at start-up, plug-in set-up
// and shut-down only.
MODULES_BY_NAME* g_pModulesByName = nullptr;
MODULES_BY_ID* g_pModulesById = nullptr;
VALUE_TYPES* g_pScriptValueTypes = nullptr;
EVENT_FACTORIES* g_pEventFactories = nullptr;
COMPONENT_FACTORIES* g_pComponentFactories = nullptr;
IMPL_FACTORIES* g_pImplFactories = nullptr;
// Starts at 1, so a holder that has kept 0 sees a difference at its first comparison and looks up.
oeUInt g_ImplFactoriesGeneration = 1;

// Stepping on from the largest value gives 0, which is passed over, so the next generation is 1.
void NoteImplFactoriesChanged()
{
    // 0 stays the generation of nothing found.
    if (++g_ImplFactoriesGeneration == 0)
        ++g_ImplFactoriesGeneration;
}

// Moves the generation once the change is made, on every way out: the
// registering and unregistering loops call plug-in code, and a look-up from
// there must not keep what it found under the new generation.
struct CImplFactoriesChange
{
    // Declaring the copy constructor, even as deleted, takes away the implicit default
    // constructor, so it is asked for here. A copy would move the generation a second time.
    CImplFactoriesChange() = default;
    CImplFactoriesChange(const CImplFactoriesChange&) = delete;
    CImplFactoriesChange& operator=(const CImplFactoriesChange&) = delete;
    ~CImplFactoriesChange() { NoteImplFactoriesChanged(); }
};

// Installed by CreateRegistries as the look-up behind GetResultInfo. Ids are searched as 16 bits,
// so moduleId has to fit in them.
const RESULT_INFO* LookUpResultInfo(oeUInt moduleId, oeResult code)
{
    CModule* const pModule = GetModuleFromId(static_cast<uint16_t>(moduleId));
    return pModule ? pModule->getResultInfo(code) : nullptr;
}

// Takes the entry with the item's name out only when it is that very item:
// an item of another module that clashed stays.
template<class ARRAY, class T, class SAME>
void RemoveItem(ARRAY* pArray, oeConstStr szName, const T& item, SAME isSame)
{
    if (!pArray)
        return;
    const oeInt index = pArray->search(szName ? szName : "");
    // When module B fails because A already has "Door", taking out B's items finds A's entry under
    // that name; the pointers differ, so A keeps it.
    if (index >= 0 && isSame((*pArray)[index], item))
        pArray->eraseAt(index);
}

template<class ARRAY>
void RemovePointer(ARRAY* pArray, CModule* pModule)
{
    if (!pArray)
        return;
    // Walks by pointer, so it serves both the name and the id order. One match is enough, since
    // RegisterModule refuses a module that is already listed.
    for (oeUInt i = 0; i < pArray->size(); ++i)
        if ((*pArray)[static_cast<oeInt>(i)] == pModule)
        {
            pArray->eraseAt(static_cast<oeInt>(i));
            return;
        }
}

// Hands the result back so that a caller can log and return in one statement. szItem is null for
// an item that has no name.
oeResult LogRegisterFailure(oeResult result, oeConstStr szWhat, oeConstStr szItem, oeConstStr szModule)
{
    LogTexts(result, 1, __FILE__, __LINE__, {szWhat, szItem, " in module : ", szModule});
    return result;
}

// Steps 4 to 7 of RegisterModule: the first clash is returned, logged.
oeResult RegisterItems(CModule* pModule)
{
    // The item arrays are used without a test: RegisterModule has checked the two module arrays,
    // and CreateRegistries makes all six together. On a clash the items already listed stay in;
    // RegisterModule takes them out.
    const MODULE_INFO* const pInfo = pModule->getInfo();
    for (oeUInt i = 0; i < pInfo->numScriptValueTypes; ++i)
    {
        // The info gives the number of slots, and a module may leave a slot null; such a slot is
        // skipped here and in UnregisterModule.
        IScriptValueType* const pType = pModule->getScriptValueType(i);
        if (!pType)
            continue;
        // A plug-in's type without info has no name to be found by.
        if (!OE_VERIFY_TEXT(ScriptValueTypeName(pType), "pType->getTypeInfo()"))
            return LogRegisterFailure(OE_F_INVALID_ARG, "Failed to register script value type : ", nullptr,
                                      pInfo->szName);
        bool bExisted = false;
        g_pScriptValueTypes->insertUnique(pType, bExisted);
        if (bExisted)
            return LogRegisterFailure(OE_F_SCRIPT_VALUE_TYPE_ALREADY_REGISTERED, "Failed to register script value type : ",
                                      ScriptValueTypeName(pType), pInfo->szName);
    }
    for (oeUInt i = 0; i < pInfo->numEventFactories; ++i)
    {
        IEventFactory* const pFactory = pModule->getEventFactory(i);
        if (!pFactory)
            continue;
        bool bExisted = false;
        const EVENT_TYPE_INFO* const pTypeInfo = EventTypeInfo(pFactory);
        // The smallest size starts at the highest value so that a first message of 40 can lower it
        // to 40; from 0 it would never move. A factory without a type record is listed with id 0,
        // and FindEventFactoryEntry passes it over.
        g_pEventFactories->insertUnique(
            EVENT_FACTORY_ENTRY{pFactory, {0xFFFFFFFFu, 0, 0, 0}, pTypeInfo, pTypeInfo ? pTypeInfo->id : 0}, bExisted);
        if (bExisted)
            return LogRegisterFailure(OE_F_EVENT_FACTORY_ALREADY_REGISTERED, "Failed to register event factory: ",
                                      EventFactoryName(pFactory), pInfo->szName);
    }
    for (oeUInt i = 0; i < pInfo->numComponentFactories; ++i)
    {
        IComponentFactory* const pFactory = pModule->getComponentFactory(i);
        if (!pFactory)
            continue;
        bool bExisted = false;
        g_pComponentFactories->insertUnique(pFactory, bExisted);
        if (bExisted)
            return LogRegisterFailure(OE_F_COMPONENT_FACTORY_ALREADY_REGISTERED, "Failed to register component factory: ",
                                      ComponentFactoryType(pFactory), pInfo->szName);
    }
    // Made only here because the loops above leave the implementation factories alone. A module
    // without such factories still moves the generation once.
    const CImplFactoriesChange change;
    for (oeUInt i = 0; i < pInfo->numEntityComponentImplFactories; ++i)
    {
        IEntityComponentImplFactory* const pFactory = pModule->getEntityComponentImplFactory(i);
        if (!pFactory)
            continue;
        bool bExisted = false;
        g_pImplFactories->insertUnique(pFactory, bExisted);
        if (bExisted)
        {
            // This clash is told twice: here as a plain line on the error channel, then by
            // LogRegisterFailure together with the module's name. A missing type is replaced by an
            // empty text for the log argument.
            const oeConstStr szType = ImplFactoryType(pFactory);
            LOG_ARG args[2];
            args[0].type = LOG_ARG_TEXT;
            args[0].value.sz = "Unable to register entity component implementation factory: ";
            args[1].type = LOG_ARG_TEXT;
            args[1].value.sz = szType ? szType : "";
            Log(LOG_CHANNEL_ERROR, 2, args);
            return LogRegisterFailure(OE_F_ENTITY_COMPONENT_FACTORY_ALREADY_REGISTERED,
                                      "Failed to register entity component factory: ", szType, pInfo->szName);
        }
    }
    return 0;
}

// Clears the global pointer before the delete, so code that runs during the delete finds no
// registry instead of a half-destroyed one. A null pointer is accepted, so freeing twice does
// nothing more.
template<class ARRAY>
void FreeRegistry(ARRAY*& pArray)
{
    ARRAY* const p = pArray;
    pArray = nullptr;
    delete p;
}
}

// The value type and component factory arrays are sorted by the names these accessors answer.
// Change them only while those arrays are empty, or the order no longer matches the names and
// searches miss. The returned set lets the caller put the earlier accessors back.
MODULE_ITEM_ACCESS SetModuleItemAccess(const MODULE_ITEM_ACCESS& access)
{
    const MODULE_ITEM_ACCESS previous = g_Access;
    g_Access = access;
    return previous;
}

// Walks the whole array because it is ordered by name, not by id. The answer points into the
// array, so it must not be kept past a module's coming or going.
EVENT_FACTORY_ENTRY* FindEventFactoryEntry(oeUInt eventTypeId)
{
    if (!g_pEventFactories)
        return nullptr;
    for (EVENT_FACTORY_ENTRY& entry : *g_pEventFactories)
        if (entry.pTypeInfo && entry.eventTypeId == eventTypeId)
            return &entry;
    return nullptr;
}

// pCount is written without a test and must not be null. The entries can be changed so that the
// traffic words can be counted in place; the factory pointer decides the sort order and must stay.
EVENT_FACTORY_ENTRY* GetEventFactoryEntries(oeUInt* pCount)
{
    *pCount = g_pEventFactories ? g_pEventFactories->size() : 0;
    return g_pEventFactories ? g_pEventFactories->begin() : nullptr;
}

IEntityComponentImplFactory* const* GetEntityComponentImplFactories(oeUInt* pCount)
{
    *pCount = g_pImplFactories ? g_pImplFactories->size() : 0;
    return g_pImplFactories ? g_pImplFactories->begin() : nullptr;
}

// A holder keeps this number beside the factory it found: found under 5 and now 6 means look up
// again, even if the factory turns out to be the same.
oeUInt GetEntityComponentImplFactoriesGeneration()
{
    return g_ImplFactoriesGeneration;
}

IComponentFactory* FindComponentFactory(oeConstStr szType)
{
    if (!g_pComponentFactories || !szType)
        return nullptr;
    const oeInt index = g_pComponentFactories->search(szType);
    return index >= 0 ? (*g_pComponentFactories)[index] : nullptr;
}

// Each array is made only when absent, so a second call keeps what is registered, though it still
// moves the generation.
void CreateRegistries()
{
    if (!g_pModulesByName)
        g_pModulesByName = new MODULES_BY_NAME();
    if (!g_pModulesById)
        g_pModulesById = new MODULES_BY_ID();
    if (!g_pScriptValueTypes)
        g_pScriptValueTypes = new VALUE_TYPES();
    if (!g_pEventFactories)
        g_pEventFactories = new EVENT_FACTORIES();
    if (!g_pComponentFactories)
        g_pComponentFactories = new COMPONENT_FACTORIES();
    if (!g_pImplFactories)
        g_pImplFactories = new IMPL_FACTORIES();
    NoteImplFactoriesChanged();
    CreateComponentRegistries();
    // Installed last, when the module array it searches exists.
    SetResultInfoLookup(&LookUpResultInfo);
}

void FreeRegistries()
{
    // A lookup arriving from here on finds nothing rather than freed memory.
    SetResultInfoLookup(nullptr);
    FreeComponentRegistries();
    FreeRegistry(g_pImplFactories);
    // Moved as soon as the array is gone, so that a factory kept from before no longer counts as
    // current.
    NoteImplFactoriesChanged();
    FreeRegistry(g_pComponentFactories);
    FreeRegistry(g_pEventFactories);
    FreeRegistry(g_pScriptValueTypes);
    FreeRegistry(g_pModulesById);
    FreeRegistry(g_pModulesByName);
}

// The modules go first, while the registries still exist: a module that is still listed has to be
// unregistered, and UnregisterModule fails without the array by name.
void DestroyRegistriesAndModules()
{
    FreeCoreModule();
    FreeWin32Module();
    FreeRegistries();
}
}

oeResult RegisterModule(OE::CModule* pModule)
{
    OE::CTraceScope trace("OE::RegisterModule");
    if (!OE_VERIFY_TEXT(pModule, "pModule"))
        return OE_F_INVALID_ARG;
    // Before start-up has made the registries there is nowhere to register.
    if (!OE::g_pModulesByName || !OE::g_pModulesById)
        return OE_F_FAIL;
    // Both clashes are tested before anything is inserted, so a refused module leaves no trace.
    // Registering the same module twice ends at the name test.
    const OE::MODULE_INFO* const pInfo = pModule->getInfo();
    if (OE::g_pModulesByName->search(pInfo->szName ? pInfo->szName : "") >= 0)
        return OE_F_MODULE_NAME_ALREADY_REGISTERED;
    if (OE::g_pModulesById->search(pInfo->id) >= 0)
        return OE_F_MODULE_ID_ALREADY_REGISTERED;

    // The module is listed before its items because UnregisterModule refuses one that is not; the
    // undo below would otherwise leave the items behind.
    OE::g_pModulesByName->insert(pModule);
    OE::g_pModulesById->insert(pModule);
    const oeResult result = OE::RegisterItems(pModule);
    // The undo walks the module's full lists. If the second of three value types clashes, the
    // first is taken out, the second finds another module's entry and leaves it, and the third is
    // not found. The caller gets the clash, not the result of the undo.
    if (OE_FAILED(result))
        UnregisterModule(pModule);
    return result;
}

oeResult UnregisterModule(OE::CModule* pModule)
{
    using namespace OE;
    CTraceScope trace("OE::UnregisterModule");
    if (!OE_VERIFY_TEXT(pModule, "pModule"))
        return OE_F_INVALID_ARG;
    // Once the module has been taken out, a further call ends here with OE_F_FAIL.
    if (!g_pModulesByName || !g_pModulesByName->contains(pModule))
        return OE_F_FAIL;

    // The items and their names are asked of the module again, so it must still be alive and
    // answer the same as when it was registered; an item under a changed name would stay listed.
    const MODULE_INFO* const pInfo = pModule->getInfo();
    for (oeUInt i = 0; i < pInfo->numScriptValueTypes; ++i)
    {
        IScriptValueType* const pType = pModule->getScriptValueType(i);
        if (pType)
            RemoveItem(g_pScriptValueTypes, ScriptValueTypeName(pType), pType,
                       [](IScriptValueType* a, IScriptValueType* b) { return a == b; });
    }
    for (oeUInt i = 0; i < pInfo->numEventFactories; ++i)
    {
        IEventFactory* const pFactory = pModule->getEventFactory(i);
        // The array holds entries, not bare factories, so the comparison looks at the entry's
        // pFactory.
        if (pFactory)
            RemoveItem(g_pEventFactories, EventFactoryName(pFactory), pFactory,
                       [](const EVENT_FACTORY_ENTRY& e, IEventFactory* p) { return e.pFactory == p; });
    }
    for (oeUInt i = 0; i < pInfo->numComponentFactories; ++i)
    {
        IComponentFactory* const pFactory = pModule->getComponentFactory(i);
        if (pFactory)
            RemoveItem(g_pComponentFactories, ComponentFactoryType(pFactory), pFactory,
                       [](IComponentFactory* a, IComponentFactory* b) { return a == b; });
    }
    // Its destructor runs at the return below, when the factories and the module itself are
    // already out.
    const CImplFactoriesChange change;
    for (oeUInt i = 0; i < pInfo->numEntityComponentImplFactories; ++i)
    {
        IEntityComponentImplFactory* const pFactory = pModule->getEntityComponentImplFactory(i);
        if (pFactory)
            RemoveItem(g_pImplFactories, ImplFactoryType(pFactory), pFactory,
                       [](IEntityComponentImplFactory* a, IEntityComponentImplFactory* b) { return a == b; });
    }
    // The module leaves after its items, so code called during the loops above can still find it
    // by name or id.
    RemovePointer(g_pModulesByName, pModule);
    RemovePointer(g_pModulesById, pModule);
    return 0;
}

OE::CModule* GetModule(oeConstStr szName)
{
    OE::CTraceScope trace("OE::GetModule");
    if (!OE::g_pModulesByName || !szName)
        return nullptr;
    const oeInt index = OE::g_pModulesByName->search(szName);
    return index >= 0 ? (*OE::g_pModulesByName)[index] : nullptr;
}

// At most one module can match, because RegisterModule refuses an id that is already in use.
OE::CModule* GetModuleFromId(uint16_t id)
{
    if (!OE::g_pModulesById)
        return nullptr;
    const oeInt index = OE::g_pModulesById->search(id);
    return index >= 0 ? (*OE::g_pModulesById)[index] : nullptr;
}

uint16_t GetNumModules()
{
    return OE::g_pModulesByName ? static_cast<uint16_t>(OE::g_pModulesByName->size()) : 0;
}

// The index is a place in name order, not a module id: with "oeCore" (id 0) and "Audio" (id 5)
// registered, index 0 gives "Audio". Places shift when a module comes or goes, so do not keep an
// index across that.
oeConstStr GetModuleNameFromIndex(uint16_t index)
{
    if (!OE::g_pModulesByName || index >= OE::g_pModulesByName->size())
        return nullptr;
    return (*OE::g_pModulesByName)[index]->getInfo()->szName;
}

OE::IScriptValueType* GetScriptValueType(oeConstStr szType)
{
    if (!OE_VERIFY_TEXT(szType, "szType") || !OE::g_pScriptValueTypes)
        return nullptr;
    const oeInt index = OE::g_pScriptValueTypes->search(szType);
    return index >= 0 ? (*OE::g_pScriptValueTypes)[index] : nullptr;
}

OE::IEventFactory* FindEventFactory(oeUInt eventTypeId)
{
    OE::CTraceScope trace("OE::FindEventFactory");
    const OE::EVENT_FACTORY_ENTRY* const pEntry = OE::FindEventFactoryEntry(eventTypeId);
    return pEntry ? pEntry->pFactory : nullptr;
}

// Asks every factory for its record anew instead of using the one kept in the entry. A factory
// without a record is reported by the check and passed over, so it does not hide the ones after
// it.
const OE::EVENT_TYPE_INFO* GetEventTypeInfo(oeUInt eventTypeId)
{
    using namespace OE;
    if (!g_pEventFactories)
        return nullptr;
    for (const EVENT_FACTORY_ENTRY& entry : *g_pEventFactories)
    {
        const EVENT_TYPE_INFO* const pInfo = EventTypeInfo(entry.pFactory);
        if (!OE_VERIFY_TEXT(pInfo, "p_info"))
            continue;
        if (pInfo->id == eventTypeId)
            return pInfo;
    }
    return nullptr;
}

// 0 means that no such type is registered, whether the name is null, unknown or listed before the
// registry exists.
oeUInt GetEventTypeID(oeConstStr szEventTypeName)
{
    using namespace OE;
    if (!g_pEventFactories || !szEventTypeName)
        return 0;
    const oeInt index = g_pEventFactories->search(szEventTypeName);
    if (index < 0)
        return 0;
    const EVENT_TYPE_INFO* const pInfo = EventTypeInfo((*g_pEventFactories)[index].pFactory);
    return pInfo ? pInfo->id : 0;
}

// For an unknown type *ppEvent is left as it was, so the caller has to go by the result and not by
// the pointer.
oeResult CreateSystemEvent(oeUInt eventTypeId, OE::IEvent** ppEvent)
{
    OE::CTraceScope trace("OE::CreateSystemEvent");
    if (!OE_VERIFY_TEXT(ppEvent, "ppEvent"))
        return OE_F_INVALID_ARG;
    OE::IEventFactory* const pFactory = FindEventFactory(eventTypeId);
    if (!pFactory)
        return OE_F_UNKNOWN_EVENT_TYPE;
    return pFactory->createEvent(ppEvent);
}

// The factory found may be kept only while GetEntityComponentImplFactoriesGeneration stays the
// same.
OE::IEntityComponentImplFactory* GetEntityComponentImplFactory(oeConstStr szType)
{
    if (!OE_VERIFY_TEXT(szType, "szType") || !OE::g_pImplFactories)
        return nullptr;
    const oeInt index = OE::g_pImplFactories->search(szType);
    return index >= 0 ? (*OE::g_pImplFactories)[index] : nullptr;
}
