#include "oeCore/system/ModuleRegistry.h"

#include "oeCore/Utils/CModule.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntityComponentFactory.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeScriptValue.h"

#include "../AssertCapture.h"
#include "../LogCapture.h"

#include "../InertValueType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
// One stand-in for an item of every list. Event factories are asked directly,
// implementation factories through their infos (below); value types and
// component factories through the access record, which here reads these stand-ins.
struct FAKE_ITEM final : OE::IEventFactory
{
    // The same name goes into the item and into its event info, so it reads alike through the
    // access record and through getEventTypeInfo. The id matters only when the item is used as an
    // event factory.
    FAKE_ITEM(const char* szItemName, oeUInt id, bool bItemHasNoInfo)
        : szName(szItemName), eventTypeId(id), bNoInfo(bItemHasNoInfo), info{id, szItemName, "", "", 0}
    {
    }
    virtual ~FAKE_ITEM() = default;

    // With bNoInfo set the item is an event factory that cannot say what it creates, the case
    // lookups have to pass over.
    const OE::EVENT_TYPE_INFO* getEventTypeInfo() override { return bNoInfo ? nullptr : &info; }
    // Hands itself out as the event, and says so with a telling result.
    oeResult createEvent(OE::IEvent** ppEvent) override
    {
        *ppEvent = reinterpret_cast<OE::IEvent*>(this);
        // A value other than 0, so the test can see that CreateSystemEvent passes on the factory's
        // own result instead of a plain success.
        return 71;
    }

    const char* szName;
    oeUInt eventTypeId;
    bool bNoInfo;
    // Lookups are expected to return the address of this very record, not a copy.
    OE::EVENT_TYPE_INFO info;
};

// The way back from As: it recovers the item from an interface pointer that was only a cast. It
// must not be given a real value type or component factory, whose memory is no FAKE_ITEM.
FAKE_ITEM* Fake(const void* p) { return static_cast<FAKE_ITEM*>(const_cast<void*>(p)); }
template<class T>
T* As(FAKE_ITEM& item)
{
    // FAKE_ITEM really is an event factory, so that conversion is an ordinary one. The other
    // interfaces are a mere change of pointer type: the result may be stored, compared or given to
    // Fake, but a virtual call through it is undefined.
    if constexpr (std::is_same_v<T, OE::IEventFactory>)
        return &item;
    else
        return reinterpret_cast<T*>(&item);
}

// The core module's value types are real objects and answer for themselves.
bool IsCoreValueType(OE::IScriptValueType* p)
{
    OE::CCoreModule* const pCore = OE::GetCoreModule();
    for (oeUInt i = 0; pCore && i < pCore->getInfo()->numScriptValueTypes; ++i)
        if (pCore->getScriptValueType(i) == p)
            return true;
    return false;
}

// So are the component factories of the core's two modules. Those seen are
// remembered: a module being freed is no longer given by GetCoreModule while
// its factories leave the registries.
std::vector<const OE::IComponentFactory*> g_CoreFactories;

bool IsCoreComponentFactory(OE::IComponentFactory* p)
{
    // The remembered factories are tried first, since the search below finds nothing once
    // GetCoreModule or GetWin32Module has stopped giving its module.
    if (std::find(g_CoreFactories.begin(), g_CoreFactories.end(), p) != g_CoreFactories.end())
        return true;
    // The casts give both pointers the common base type that the braced list needs. Either may be
    // null, and the inner loop's condition then skips it.
    for (OE::CModule* pModule : {static_cast<OE::CModule*>(OE::GetCoreModule()),
                                 static_cast<OE::CModule*>(OE::GetWin32Module())})
        for (oeUInt i = 0; pModule && i < pModule->getInfo()->numComponentFactories; ++i)
            if (pModule->getComponentFactory(i) == p)
            {
                g_CoreFactories.push_back(p);
                return true;
            }
    return false;
}

const OE::MODULE_ITEM_ACCESS FAKE_ACCESS = {
    [](OE::IScriptValueType* p) -> oeConstStr {
        return IsCoreValueType(p) ? p->getTypeInfo()->szName : Fake(p)->szName;
    },
    [](OE::IComponentFactory* p) -> oeConstStr {
        return IsCoreComponentFactory(p) ? p->getInfo()->szType : Fake(p)->szName;
    },
};

// Implementation factories answer their type through their own info: each
// item gets a factory of its name for the length of the test.
class CFakeImplFactory final : public OE::IEntityComponentImplFactory
{
public:
    // The type name is the item's own string pointer, so a lookup by the item's name finds this
    // factory.
    explicit CFakeImplFactory(FAKE_ITEM& item) : m_pItem(&item) { m_Info.szType = item.szName; }
    const OE::ENTITY_COMPONENT_INFO* getInfo() override { return &m_Info; }
    oeResult createImpl(OE::IEntityComponent*, OE::IEntityComponentImpl**) override { return OE_F_NOT_IMPLEMENTED; }
    void freeAll() override {}
    oeUInt getMemoryUsed() override { return 0; }

    // Links the factory back to its item, so that tests can compare items for this list as they do
    // for the others.
    FAKE_ITEM* const m_pItem;

private:
    OE::ENTITY_COMPONENT_INFO m_Info = {};
};

// Held through unique_ptr so that a factory keeps its address when the vector grows, as the
// modules and registries store plain pointers. Emptied in TearDown once the registries are gone.
std::vector<std::unique_ptr<CFakeImplFactory>> g_ImplFactories;

// Gives the same factory each time for the same item, so a test can call it again to learn which
// pointer to expect. Items are matched by address, since several may share a name.
OE::IEntityComponentImplFactory* ImplFactoryOf(FAKE_ITEM& item)
{
    for (const auto& pFactory : g_ImplFactories)
        if (pFactory->m_pItem == &item)
            return pFactory.get();
    g_ImplFactories.push_back(std::make_unique<CFakeImplFactory>(item));
    return g_ImplFactories.back().get();
}

// Valid only for factories made by ImplFactoryOf, because the static_cast checks nothing. Null
// passes through, so a failed lookup stays null.
const void* ItemOf(OE::IEntityComponentImplFactory* pFactory)
{
    return pFactory ? static_cast<CFakeImplFactory*>(pFactory)->m_pItem : nullptr;
}

// Exposes the id and name in the protected info, and leaves the remaining fields as CModule sets
// them. The name pointer is stored as given, so the string has to outlive the module.
class CTestModule : public OE::CModule
{
public:
    CTestModule(uint16_t id, oeConstStr szName)
    {
        m_Info.id = id;
        m_Info.szName = szName;
    }
};

// The values also serve as array indexes, in held, fresh and szLists. They have to start at 0
// without gaps and keep the order those arrays use.
enum LIST
{
    VALUE_TYPES,
    EVENT_FACTORIES,
    COMPONENT_FACTORIES,
    IMPL_FACTORIES,
};

// Puts the item into one list in the form that list expects. Implementation factories go in as
// real objects from ImplFactoryOf, the other kinds through As.
void Add(CTestModule& module, LIST list, FAKE_ITEM& item)
{
    switch (list)
    {
    case VALUE_TYPES: module.addScriptValueType(As<OE::IScriptValueType>(item)); break;
    case EVENT_FACTORIES: module.addEventFactory(As<OE::IEventFactory>(item)); break;
    case COMPONENT_FACTORIES: module.addComponentFactory(As<OE::IComponentFactory>(item)); break;
    case IMPL_FACTORIES: module.addEntityComponentImplFactory(ImplFactoryOf(item)); break;
    }
}

// The registered object of a list under a name, whoever registered it.
const void* Registered(LIST list, const char* szName)
{
    switch (list)
    {
    case VALUE_TYPES: return GetScriptValueType(szName);
    // Event factories are found by id, so the name is turned into one first. An unknown name gives
    // 0, and for the items used here that finds no factory.
    case EVENT_FACTORIES: return FindEventFactory(GetEventTypeID(szName));
    case COMPONENT_FACTORIES: return OE::FindComponentFactory(szName);
    case IMPL_FACTORIES: return ItemOf(GetEntityComponentImplFactory(szName));
    }
    return nullptr;
}

class Modules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registries are shared by the whole process, so anything an earlier test left is
        // cleared first. The access record is changed while no registry exists, so no item is read
        // through the wrong one.
        OE::DestroyRegistriesAndModules();
        m_PreviousAccess = OE::SetModuleItemAccess(FAKE_ACCESS);
        OE::CreateRegistries();
    }
    void TearDown() override
    {
        OE::DestroyRegistriesAndModules();
        OE::SetModuleItemAccess(m_PreviousAccess);
        g_ImplFactories.clear();
        g_CoreFactories.clear();
    }

    // The record that was in force before the test. AValueTypeWithoutInfoRefusesItsModule also
    // puts it back early in order to work with real value types.
    OE::MODULE_ITEM_ACCESS m_PreviousAccess;
};

TEST_F(Modules, ModuleStartsEmptyAndAnswersOnlyItsOwnInterface)
{
    CTestModule module(OE::DEFAULT_MODULE_ID, nullptr);
    const OE::MODULE_INFO* pInfo = module.getInfo();
    EXPECT_EQ(pInfo->id, 0x7FEF);
    EXPECT_STREQ(pInfo->szFilename, "");
    // The counts are unsigned, so the one sum of 0 covers the four lists together.
    EXPECT_EQ(pInfo->numScriptValueTypes + pInfo->numEventFactories + pInfo->numComponentFactories +
                  pInfo->numEntityComponentImplFactories,
              0u);
    EXPECT_EQ(module.getScriptValueType(0), nullptr);
    EXPECT_EQ(module.getResultInfoFromIndex(0), nullptr);

    void* p = nullptr;
    EXPECT_EQ(module.getInterface(OE_IID_MODULE, &p), 0);
    EXPECT_EQ(p, &module);
    // Reset so that the next check shows the refused call leaving a null out pointer, not the
    // module from the call before.
    p = nullptr;
    EXPECT_EQ(module.getInterface(OE_IID_OBJECT, &p), OE_F_NO_INTERFACE);
    EXPECT_EQ(p, nullptr);

    FAKE_ITEM a{"A", 0, false}, b{"B", 0, false};
    Add(module, COMPONENT_FACTORIES, a);
    Add(module, COMPONENT_FACTORIES, b);
    // The info pointer was taken before the items were added, so this also shows that the module
    // updates one record in place.
    EXPECT_EQ(pInfo->numComponentFactories, 2u);
    EXPECT_EQ(module.getComponentFactory(1), As<OE::IComponentFactory>(b));
    EXPECT_EQ(module.getComponentFactory(2), nullptr);
}

TEST_F(Modules, ResultRecordsAreBisectedByUnsignedCode)
{
    // The codes carry the module's id, here 5, in the bits from 16 up. GetResultInfo uses that to
    // choose the module once it is registered.
    CTestModule module(5, "Five");
    // Failures sort after successes only when the code is compared unsigned.
    module.addResultInfo(static_cast<oeResult>(0x80050002u), "F2");
    module.addResultInfo(0x00050001, "S1");
    module.addResultInfo(static_cast<oeResult>(0x80050001u), "F1");
    module.addResultInfo(0x00050009, "S9");

    // The records were added out of order and must come back sorted. Compared as signed numbers,
    // the two 0x8005 codes would be negative and come first.
    const char* const order[] = {"S1", "S9", "F1", "F2"};
    for (oeUInt i = 0; i < 4; ++i)
        EXPECT_STREQ(module.getResultInfoFromIndex(i)->szName, order[i]) << i;
    EXPECT_EQ(module.getResultInfoFromIndex(4), nullptr);
    EXPECT_STREQ(module.getResultInfo(static_cast<oeResult>(0x80050001u))->szName, "F1");
    // This code falls between S1 and S9, so the search has to test for equality and not return the
    // nearest record.
    EXPECT_EQ(module.getResultInfo(0x00050002), nullptr);

    // A record in a module is not visible to the global lookup until the module is registered.
    EXPECT_EQ(GetResultInfo(static_cast<oeResult>(0x80050002u)), nullptr);
    ASSERT_EQ(RegisterModule(&module), 0);
    EXPECT_STREQ(GetResultInfo(static_cast<oeResult>(0x80050002u))->szName, "F2");
    EXPECT_STREQ(GetResultInfo(0x00050009)->szName, "S9");
    // The low half is that of S9, but the upper half names module 6, which is not registered.
    EXPECT_EQ(GetResultInfo(0x00060009), nullptr);
}

TEST_F(Modules, LookupsByNameAndId)
{
    // One item for each list. Only the event has an id other than 0, as the other three kinds are
    // found by name alone.
    FAKE_ITEM type{"INT", 0, false}, event{"SceneLoaded", 9, false}, factory{"Lua", 0, false},
        impl{"SceneUpdater", 0, false};
    CTestModule beta(7, "beta");
    CTestModule alpha(3, "Alpha");
    Add(beta, VALUE_TYPES, type);
    Add(beta, EVENT_FACTORIES, event);
    Add(beta, COMPONENT_FACTORIES, factory);
    Add(beta, IMPL_FACTORIES, impl);
    ASSERT_EQ(RegisterModule(&beta), 0);
    // Registered second, yet expected at index 0 below: the index follows the name order, not the
    // order of registration.
    ASSERT_EQ(RegisterModule(&alpha), 0);

    EXPECT_EQ(GetNumModules(), 2);
    EXPECT_STREQ(GetModuleNameFromIndex(0), "Alpha");
    EXPECT_STREQ(GetModuleNameFromIndex(1), "beta");
    EXPECT_EQ(GetModuleNameFromIndex(2), nullptr);
    EXPECT_EQ(GetModule("BETA"), &beta);
    EXPECT_EQ(GetModule("gamma"), nullptr);
    EXPECT_EQ(GetModuleFromId(3), &alpha);
    EXPECT_EQ(GetModuleFromId(4), nullptr);

    // Names are compared without regard to case but as a whole, so "UINT" on the next line does
    // not find "INT".
    EXPECT_EQ(GetScriptValueType("int"), As<OE::IScriptValueType>(type));
    EXPECT_EQ(GetScriptValueType("UINT"), nullptr);
    EXPECT_EQ(GetEventTypeID("sceneloaded"), 9u);
    // 0 is the answer for an unknown event name, so it cannot serve as a usable event type id.
    EXPECT_EQ(GetEventTypeID("SceneSaving"), 0u);
    EXPECT_EQ(FindEventFactory(9), As<OE::IEventFactory>(event));
    EXPECT_EQ(FindEventFactory(10), nullptr);
    EXPECT_EQ(GetEventTypeInfo(9), &event.info);
    EXPECT_EQ(OE::FindComponentFactory("LUA"), As<OE::IComponentFactory>(factory));
    EXPECT_EQ(GetEntityComponentImplFactory("sceneupdater"), ImplFactoryOf(impl));
    EXPECT_EQ(GetEntityComponentImplFactory("LuaSceneState"), nullptr);

    // The network statistics start at "never sent".
    const OE::EVENT_FACTORY_ENTRY* pEntry = OE::FindEventFactoryEntry(9);
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->stats[0], 0xFFFFFFFFu);
    EXPECT_EQ(pEntry->stats[1] + pEntry->stats[2] + pEntry->stats[3], 0u);

    OE::IEvent* pEvent = nullptr;
    // Both the result 71 and the event pointer come from FAKE_ITEM::createEvent, which proves that
    // this factory was called and its answer passed through.
    EXPECT_EQ(CreateSystemEvent(9, &pEvent), 71);
    EXPECT_EQ(pEvent, reinterpret_cast<OE::IEvent*>(&event));
    EXPECT_EQ(CreateSystemEvent(10, &pEvent), OE_F_UNKNOWN_EVENT_TYPE);
}

TEST_F(Modules, EventFactoryWithoutInfoIsReportedAndPassedOver)
{
    // Both items carry id 4, but only the second can report it. The lookup has to get past the
    // first without giving up.
    FAKE_ITEM broken{"Broken", 4, true}, event{"Fine", 4, false};
    CTestModule module(1, "M");
    Add(module, EVENT_FACTORIES, broken);
    Add(module, EVENT_FACTORIES, event);
    ASSERT_EQ(RegisterModule(&module), 0);

    // Created after registration, so the single report counted below comes from the lookup.
    OETest::CAssertCapture asserts;
    EXPECT_EQ(GetEventTypeInfo(4), &event.info);
    ASSERT_EQ(asserts.count(), 1u);
    EXPECT_EQ(asserts.reports()[0].expression, "p_info");
}

TEST_F(Modules, DuplicateModuleNameOrIdChangesNothing)
{
    FAKE_ITEM type{"BOOL", 0, false};
    CTestModule first(2, "Game");
    // Registers "Game" with id 2, which the three attempts below run into: the same object again,
    // its name in capitals, and its id under another name.
    ASSERT_EQ(RegisterModule(&first), 0);

    CTestModule sameName(8, "GAME");
    CTestModule sameId(2, "Other");
    Add(sameName, VALUE_TYPES, type);
    Add(sameId, VALUE_TYPES, type);
    // The same object clashes by both name and id, and it is the name that gets reported.
    EXPECT_EQ(RegisterModule(&first), OE_F_MODULE_NAME_ALREADY_REGISTERED);
    EXPECT_EQ(RegisterModule(&sameName), OE_F_MODULE_NAME_ALREADY_REGISTERED);
    EXPECT_EQ(RegisterModule(&sameId), OE_F_MODULE_ID_ALREADY_REGISTERED);

    EXPECT_EQ(GetNumModules(), 1);
    EXPECT_EQ(GetModuleFromId(2), &first);
    EXPECT_EQ(GetModuleFromId(8), nullptr);
    EXPECT_EQ(GetModule("Other"), nullptr);
    // Both refused modules carried this type, so finding it would mean that a refusal came after
    // items had already been entered for good.
    EXPECT_EQ(GetScriptValueType("BOOL"), nullptr);
    // Id 2 is registered, but for a different object. Unregistering must go by the module itself,
    // or this call would remove the first one.
    EXPECT_EQ(UnregisterModule(&sameId), OE_F_FAIL);
}

// One clash to provoke: the list it happens in, the result RegisterModule must give, and the start
// of the log line, which the test completes with the item and module names.
struct CLASH_CASE
{
    LIST list;
    oeResult expected;
    const char* szLine;
};

class ModulesClash : public Modules, public ::testing::WithParamInterface<CLASH_CASE>
{
};

// The late module brings one new item to every list and, in the list under
// test, a second item whose name the early module holds.
TEST_P(ModulesClash, RefusedModuleLeavesNoTrace)
{
    const CLASH_CASE& c = GetParam();
    // One item for each list, picked by the LIST value. The ids are 1 for "Taken", 2 for "Fresh"
    // and 3 for the clash, so for events only the name collides and not the id.
    FAKE_ITEM held[] = {{"Taken", 1, false}, {"Taken", 1, false}, {"Taken", 1, false}, {"Taken", 1, false}};
    FAKE_ITEM fresh[] = {{"Fresh", 2, false}, {"Fresh", 2, false}, {"Fresh", 2, false}, {"Fresh", 2, false}};
    // In capitals, so the clash also depends on names being compared without regard to case.
    FAKE_ITEM clash{"TAKEN", 3, false};

    CTestModule early(10, "Early");
    Add(early, c.list, held[c.list]);
    ASSERT_EQ(RegisterModule(&early), 0);

    CTestModule late(11, "Late");
    for (LIST list : {VALUE_TYPES, EVENT_FACTORIES, COMPONENT_FACTORIES, IMPL_FACTORIES})
    {
        // The new item goes in ahead of the clashing one, so by the time of the refusal there may
        // be entries that have to be taken out again.
        Add(late, list, fresh[list]);
        if (list == c.list)
            Add(late, list, clash);
    }

    OETest::CLogCapture log;
    EXPECT_EQ(RegisterModule(&late), c.expected);
    // For event factories, for example, the full line is "Failed to register event factory: TAKEN
    // in module : Late".
    EXPECT_TRUE(log.contains(OE::LOG_CHANNEL_ERROR, std::string(c.szLine) + "TAKEN in module : Late")) << c.szLine;
    // This kind must log a second line of its own, without the module name.
    if (c.list == IMPL_FACTORIES)
    {
        EXPECT_TRUE(
            log.contains(OE::LOG_CHANNEL_ERROR, "Unable to register entity component implementation factory: TAKEN"));
    }

    EXPECT_EQ(GetModule("Late"), nullptr);
    EXPECT_EQ(GetModuleFromId(11), nullptr);
    EXPECT_EQ(GetNumModules(), 1);
    for (LIST list : {VALUE_TYPES, EVENT_FACTORIES, COMPONENT_FACTORIES, IMPL_FACTORIES})
        EXPECT_EQ(Registered(list, "Fresh"), nullptr) << list;
    // The clash was the other module's item: it stays.
    EXPECT_EQ(Registered(c.list, "Taken"), &held[c.list]);
    EXPECT_EQ(UnregisterModule(&late), OE_F_FAIL);

    // With the early module gone the late one registers whole.
    EXPECT_EQ(UnregisterModule(&early), 0);
    EXPECT_EQ(Registered(c.list, "Taken"), nullptr);
    ASSERT_EQ(RegisterModule(&late), 0);
    EXPECT_EQ(Registered(c.list, "taken"), &clash);
    // Checks one more item besides the clashing one, to show that the whole module went in.
    EXPECT_EQ(Registered(IMPL_FACTORIES, "Fresh"), &fresh[IMPL_FACTORIES]);
}

// Names each case after its list. The array follows the order of LIST, and the names use letters
// only, as googletest allows no punctuation in them.
std::string ClashName(const ::testing::TestParamInfo<CLASH_CASE>& param)
{
    const char* const szLists[] = {"ValueTypes", "EventFactories", "ComponentFactories", "ImplFactories"};
    return szLists[param.param.list];
}

// One case for each value of LIST. The texts are matched exactly, including the blank before the
// colon that only the value type line has. A new list needs a case here and a name in ClashName.
INSTANTIATE_TEST_SUITE_P(
    EachList, ModulesClash,
    ::testing::Values(
        CLASH_CASE{VALUE_TYPES, OE_F_SCRIPT_VALUE_TYPE_ALREADY_REGISTERED, "Failed to register script value type : "},
        CLASH_CASE{EVENT_FACTORIES, OE_F_EVENT_FACTORY_ALREADY_REGISTERED, "Failed to register event factory: "},
        CLASH_CASE{COMPONENT_FACTORIES, OE_F_COMPONENT_FACTORY_ALREADY_REGISTERED,
                   "Failed to register component factory: "},
        CLASH_CASE{IMPL_FACTORIES, OE_F_ENTITY_COMPONENT_FACTORY_ALREADY_REGISTERED,
                   "Failed to register entity component factory: "}),
    ClashName);

namespace
{
// A plug-in's value type that answers its info, or none.
typedef OETest::CInertValueType CPluginValueType;
}

// The registries read a value type's name from its own info: a type without
// one refuses its whole module.
TEST_F(Modules, AValueTypeWithoutInfoRefusesItsModule)
{
    OE::SetModuleItemAccess(m_PreviousAccess);
    const OE::SCRIPT_VALUE_TYPE_INFO info = {"VEC3", "", "", "String"};
    CPluginValueType named(&info), anonymous(nullptr);
    CTestModule module(12, "Plugin");
    // The valid type is added first, so the checks at the end show that it does not stay behind
    // when the second one is refused.
    module.addScriptValueType(&named);
    module.addScriptValueType(&anonymous);

    OETest::CAssertCapture asserts;
    OETest::CLogCapture log;
    EXPECT_EQ(RegisterModule(&module), OE_F_INVALID_ARG);
    ASSERT_EQ(asserts.count(), 1u);
    EXPECT_EQ(asserts.reports()[0].expression, "pType->getTypeInfo()");
    // The missing name is printed as empty text, which leaves the two blanks after the colon.
    EXPECT_TRUE(log.contains(OE::LOG_CHANNEL_ERROR, "Failed to register script value type :  in module : Plugin"));
    EXPECT_EQ(GetModule("Plugin"), nullptr);
    EXPECT_EQ(GetModuleFromId(12), nullptr);
    EXPECT_EQ(GetScriptValueType("VEC3"), nullptr);
    EXPECT_EQ(UnregisterModule(&module), OE_F_FAIL);
}

TEST_F(Modules, NullArgumentsAreReportedAndRefused)
{
    OETest::CAssertCapture asserts;
    EXPECT_EQ(RegisterModule(nullptr), OE_F_INVALID_ARG);
    EXPECT_EQ(UnregisterModule(nullptr), OE_F_INVALID_ARG);
    EXPECT_EQ(CreateSystemEvent(1, nullptr), OE_F_INVALID_ARG);
    // These lookups return pointers and have no result code to give, so a null name shows only as
    // a null answer and an assertion report.
    EXPECT_EQ(GetScriptValueType(nullptr), nullptr);
    EXPECT_EQ(GetEntityComponentImplFactory(nullptr), nullptr);
    CTestModule module(1, "M");
    EXPECT_EQ(module.getInterface(OE_IID_MODULE, nullptr), OE_F_INVALID_ARG);

    // The reports are gathered in call order, one for each of the six calls above. Inserting a
    // call means inserting its expression at the same place in the expected list.
    std::vector<std::string> expressions;
    for (const auto& report : asserts.reports())
        expressions.push_back(report.expression);
    EXPECT_EQ(expressions,
              (std::vector<std::string>{"pModule", "pModule", "ppEvent", "szType", "szType", "ppInterface"}));

    // Name lookups of null find nothing, quietly.
    EXPECT_EQ(GetModule(nullptr), nullptr);
    EXPECT_EQ(GetEventTypeID(nullptr), 0u);
}

TEST_F(Modules, WithoutRegistriesEverythingAnswersEmpty)
{
    // Takes away the registries that SetUp made. TearDown still runs its full clean-up afterwards,
    // so that has to cope with registries already freed.
    OE::FreeRegistries();
    CTestModule module(1, "M");
    module.addResultInfo(0x00010001, "S");
    // A valid module gets OE_F_FAIL here, not the OE_F_INVALID_ARG of a null one, so callers can
    // tell the two apart.
    EXPECT_EQ(RegisterModule(&module), OE_F_FAIL);
    EXPECT_EQ(UnregisterModule(&module), OE_F_FAIL);
    EXPECT_EQ(GetNumModules(), 0);
    EXPECT_EQ(GetModuleNameFromIndex(0), nullptr);
    EXPECT_EQ(GetModule("M"), nullptr);
    EXPECT_EQ(GetModuleFromId(1), nullptr);
    EXPECT_EQ(GetResultInfo(0x00010001), nullptr);
    EXPECT_EQ(GetScriptValueType("INT"), nullptr);
    EXPECT_EQ(FindEventFactory(1), nullptr);
    EXPECT_EQ(GetEventTypeInfo(1), nullptr);
    EXPECT_EQ(GetEventTypeID("SceneLoaded"), 0u);
}

// The core's two modules through the life-cycle steps.
TEST_F(Modules, CoreModulesRegisterAndNameTheCoreResults)
{
    OE::ConstructCoreModule();
    OE::FillCoreModule();
    OE::ConstructWin32Module();
    // The module is filled but not registered, so its results have no names yet. Code 70 has 0 in
    // its upper bits and so belongs to module 0, the core.
    EXPECT_EQ(GetResultInfo(70), nullptr);
    ASSERT_EQ(OE::RegisterCoreModule(), 0);
    ASSERT_EQ(OE::RegisterWin32Module(), 0);

    EXPECT_EQ(GetModuleFromId(0), OE::GetCoreModule());
    EXPECT_EQ(GetModule("OECORE"), OE::GetCoreModule());
    EXPECT_EQ(GetModule("oecore_win32"), OE::GetWin32Module());
    const OE::MODULE_INFO* pCore = OE::GetCoreModule()->getInfo();
    EXPECT_STREQ(pCore->szDescription,
                 "This module provides functionality for low level operations and the entity framework.");
    EXPECT_STREQ(pCore->szPackage, "Base");
    const OE::MODULE_INFO* pWin32 = OE::GetWin32Module()->getInfo();
    EXPECT_EQ(pWin32->id, 1);
    EXPECT_STREQ(pWin32->szDescription, "Core Win32 module.");
    EXPECT_STREQ(pWin32->szPackage, "Base");

    // A null name means that no record may be found. The number 0x46, which is 70, shows the parts
    // of a code: alone it is OE_S_EXIT_SYSTEM, with bit 31 set it is another result of the same
    // module, and as 0x00050046 it belongs to module 5, which is not registered.
    const struct
    {
        oeUInt code;
        const char* szName;
    } cases[] = {
        {0x80000068u, "OE_F_INVALID_PROPERTY"},
        {70, "OE_S_EXIT_SYSTEM"},
        {40, "OE_S_EOS"},
        {201, "OE_S_NETWORK_MESSAGE_CONSUMED"},
        {0x80000014u, "OE_F_INVALID_MEM_STILL_ALLOCATED"},
        {0x80000058u, "OE_F_MODULE_ID_ALREADY_REGISTERED"},
        {0x800001F4u, "OE_F_UNKNOWN_UPDATE_SET"},
        // Bit 31 picks no other module: a failure number without a name.
        {0x80000046u, "OE_F_UNKNOWN_SYSTEM_CONFIG_VAL"},
        {0x80000001u, nullptr},
        {0x8000000Au, nullptr},
        {0x80000053u, nullptr},
        {0x80050068u, nullptr},
        {0x00050046u, nullptr},
    };
    for (const auto& c : cases)
    {
        const OE::RESULT_INFO* pInfo = GetResultInfo(static_cast<oeResult>(c.code));
        if (!c.szName)
        {
            EXPECT_EQ(pInfo, nullptr) << std::hex << c.code;
            continue;
        }
        {
            ASSERT_NE(pInfo, nullptr) << std::hex << c.code;
            EXPECT_STREQ(pInfo->szName, c.szName);
        }
    }

    // The whole table is in unsigned code order, so every row is found.
    OE::CModule* pModule = OE::GetCoreModule();
    oeUInt count = 0;
    const OE::RESULT_INFO* pPrevious = nullptr;
    // Walks the table by index until the null that marks its end, so the count below is the true
    // number of rows.
    while (const OE::RESULT_INFO* pInfo = pModule->getResultInfoFromIndex(count))
    {
        if (pPrevious)
        {
            // Strictly less, so two rows with the same code fail as well as rows out of order.
            // Either would upset a search by halves.
            EXPECT_LT(static_cast<oeUInt>(pPrevious->code), static_cast<oeUInt>(pInfo->code)) << pInfo->szName;
        }
        EXPECT_EQ(pModule->getResultInfo(pInfo->code), pInfo) << pInfo->szName;
        // A negative code has bit 31 set and means failure, so the prefix of the name has to agree
        // with the sign.
        EXPECT_EQ(std::strncmp(pInfo->szName, pInfo->code < 0 ? "OE_F_" : "OE_S_", 5), 0) << pInfo->szName;
        pPrevious = pInfo;
        ++count;
    }
    // Fixed on purpose: adding a result to the core's table or removing one means changing this
    // number.
    EXPECT_EQ(count, 134u);
}

TEST_F(Modules, FreeingLeavesNothingPointingAtTheModules)
{
    OE::ConstructCoreModule();
    OE::FillCoreModule();
    OE::ConstructWin32Module();
    OE::RegisterCoreModule();
    OE::RegisterWin32Module();

    // Shut-down frees the modules before the registries.
    OE::FreeCoreModule();
    EXPECT_EQ(OE::GetCoreModule(), nullptr);
    EXPECT_EQ(GetModuleFromId(0), nullptr);
    EXPECT_EQ(GetResultInfo(70), nullptr);
    // Freeing the core module also takes it out of the registries, so only the Win32 module is
    // left to count.
    EXPECT_EQ(GetNumModules(), 1);
    OE::FreeWin32Module();
    EXPECT_EQ(GetNumModules(), 0);
    OE::FreeRegistries();
    EXPECT_EQ(GetResultInfo(70), nullptr);

    // And the system can be brought up again in the same process.
    OE::CreateRegistries();
    // The core module is built anew and registered without the Win32 module, so it does not depend
    // on the other being there.
    OE::ConstructCoreModule();
    OE::FillCoreModule();
    EXPECT_EQ(OE::RegisterCoreModule(), 0);
    EXPECT_STREQ(GetResultInfo(70)->szName, "OE_S_EXIT_SYSTEM");
    OE::DestroyRegistriesAndModules();
    EXPECT_EQ(GetResultInfo(70), nullptr);
    // The module and the registries are both gone, so the call must report failure instead of
    // using either.
    EXPECT_EQ(OE::RegisterCoreModule(), OE_F_FAIL);
}

TEST_F(Modules, CoreModuleDeletesWhatItAdoptedLastFirst)
{
    // Static so that the deleters can reach it without a capture. It keeps its contents between
    // runs in one process, hence the clear below.
    static std::vector<int> s_Deleted;
    s_Deleted.clear();
    int first = 1, second = 2;
    OE::ConstructCoreModule();
    // Each deleter records the number its pointer refers to, so the vector shows which objects
    // were released and in what order.
    OE::GetCoreModule()->adopt(&first, [](void* p) { s_Deleted.push_back(*static_cast<int*>(p)); });
    OE::GetCoreModule()->adopt(&second, [](void* p) { s_Deleted.push_back(*static_cast<int*>(p)); });
    // Adopting must not release anything: the deleters wait until the module is freed.
    EXPECT_TRUE(s_Deleted.empty());
    OE::FreeCoreModule();
    EXPECT_EQ(s_Deleted, (std::vector<int>{2, 1}));
}
}

// The core's component factories join in the module's list order.
TEST_F(Modules, TheCoreModuleListsItsComponentFactoriesInOrder)
{
    OE::ConstructCoreModule();
    OE::FillCoreModule();
    OE::CCoreModule* const pCore = OE::GetCoreModule();
    const char* const order[] = {"ResourceManager", "XMLDocument", "SimpleXMLParser", "SimplePropTreeParser",
                                 "UndoManager", "SimpleCSVParser", "Diagnostics", "Lua", "CoreScripting"};
    constexpr oeUInt COUNT = sizeof order / sizeof order[0];
    // An ASSERT, because the loop below dereferences each factory and a shorter list would give it
    // a null one. A factory added to the core needs its name in the array at the matching
    // position.
    ASSERT_EQ(pCore->getInfo()->numComponentFactories, COUNT);
    for (oeUInt i = 0; i < COUNT; ++i)
        EXPECT_STREQ(pCore->getComponentFactory(i)->getInfo()->szType, order[i]) << i;
    OE::FreeCoreModule();
}
