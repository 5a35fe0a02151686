// A plug-in library: the module "KitModule" with one component type,
// "KitCounter", whose instance the plug-in publishes as "Kit". Its properties
// cover five value types; its command "bump" adds a positive step to the count
// and refuses any other with an assertion report. The module also lists the
// entity component type "KitMover", whose implementation init loads once.
#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/Utils/CModule.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/Utils/ScriptableTable.h"
#include "oeCore/oeApplication.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeSystem.h"

namespace
{
// Declared ahead because the factory type names the class, while the class in turn keeps a
// reference to that factory.
class CKitCounter;
typedef OE::CPooledComponentFactory<CKitCounter, 4> KIT_COUNTER_FACTORY;

// A counter that lives in its factory's pool and is reached through two interfaces, the plain
// object and the scriptable one. Its scripting table binds properties and the command to the
// private members, so a script or a configuration key gets at them without a public accessor.
class CKitCounter final : public OE::IObject, public OE::CScriptable<CKitCounter>
{
public:
    explicit CKitCounter(KIT_COUNTER_FACTORY& factory) : m_Factory(factory) {}

    static const OE::CScriptingTable<CKitCounter>& scriptingTable();

    // The two bases lie at different addresses inside the object, so each id needs its own cast:
    // the caller turns the void pointer straight back into the interface it asked for. An unknown
    // id leaves *ppInterface as it was.
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (!OE_VERIFY(ppInterface))
            return OE_F_INVALID_ARG;
        if (id == OE_IID_OBJECT)
            *ppInterface = static_cast<OE::IObject*>(this);
        else if (id == OE_IID_SCRIPTABLE)
            *ppInterface = static_cast<OE::IScriptable*>(this);
        else
            return OE_F_NO_INTERFACE;
        return 0;
    }
    // The memory belongs to the factory, so the object is handed back there and must not be
    // deleted.
    void release() override { m_Factory.releaseObject(this); }

private:
    oeConstStr getName() const { return m_Name.c_str(); }
    oeResult setName(oeConstStr szName)
    {
        // A null name is stored as an empty one.
        m_Name = szName ? szName : "";
        return 0;
    }

    // Reads args[0] as an integer without looking at its type or at the argument count, so it
    // relies on callers following BUMP_ARGS. A refused step changes neither the count nor pResult:
    // from a count of 0, a step of 5 gives 5, and a step of -1 then fails and leaves 5.
    oeResult bump(oeUInt, const OE::SCRIPT_VALUE* args, OE::SCRIPT_VALUE* pResult)
    {
        const oeInt step = args[0].data.intValue;
        if (!OE_VERIFY(step > 0))
            return OE_F_INVALID_ARG;
        m_Count += step;
        return OE::Scripting::CValue<oeInt>::put(pResult, m_Count);
    }

    KIT_COUNTER_FACTORY& m_Factory;
    oeInt m_Count = 0;
    oeUInt m_Mask = 0;
    float m_Ratio = 0.0f;
    bool m_bEnabled = false;
    OE::CString m_Name;
};

// The type named here must stay in step with the field bump reads, intValue; callers such as the
// kit's game build their argument from this text.
const OE::COMMAND_ARG_INFO BUMP_ARGS[] = {{"step", "INT"}};

// Built on the first call, which comes from the module's constructor, and shared by all counters
// afterwards. Four properties are bound straight to their fields; "name" goes through getName and
// setName, so that a null text is dealt with on the way in.
const OE::CScriptingTable<CKitCounter>& CKitCounter::scriptingTable()
{
    static const OE::CScriptingTable<CKitCounter> s_Table(
        "CKitCounter",
        {OE::Property<&CKitCounter::m_Count>("count", "0", OE::PROPERTY_FLAGS_PERSISTENT, "How far it counted."),
         OE::Property<&CKitCounter::m_Mask>("mask", "0", OE::PROPERTY_FLAGS_PERSISTENT, "Its bits."),
         OE::Property<&CKitCounter::m_Ratio>("ratio", "0", OE::PROPERTY_FLAGS_PERSISTENT, "Its share."),
         OE::Property<&CKitCounter::m_bEnabled>("enabled", "false", OE::PROPERTY_FLAGS_PERSISTENT, "Whether it counts."),
         OE::Property<&CKitCounter::getName, &CKitCounter::setName>("name", "", OE::PROPERTY_FLAGS_PERSISTENT, "Its name.")},
        {OE::Command<&CKitCounter::bump>("bump", "Adds a positive step; gives the new count.", BUMP_ARGS, "INT")});
    return s_Table;
}

// An entity component implementation with a property table.
class CKitMover final : public OE::CScriptableEntityComponentImpl<CKitMover>
{
public:
    typedef OE::CPooledFactory<CKitMover, 8> FACTORY;
    // The owner is only passed on to the base class; TryKitMover creates a mover with a null one.
    CKitMover(FACTORY& factory, OE::IEntityComponent* pOwner) : CScriptableEntityComponentImpl(pOwner), m_Factory(factory)
    {
    }

    static const OE::CScriptingTable<CKitMover>& scriptingTable()
    {
        static const OE::CScriptingTable<CKitMover> s_Table(
            "CKitMover", {OE::Property<&CKitMover::m_Speed>("speed", "1", OE::PROPERTY_FLAGS_PERSISTENT, "How fast."),
                          OE::Property<&CKitMover::m_Label>("label", "", OE::PROPERTY_FLAGS_PERSISTENT, "Its label.")});
        return s_Table;
    }
    void release() override { m_Factory.releaseObject(this); }
    const OE::ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return m_Factory.getInfo(); }

private:
    FACTORY& m_Factory;
    float m_Speed = 0.0f;
    OE::CString m_Label;
};

// A load of a good speed and of a label given as a number: the label's failure
// is warned about, and the speed reads back.
void TryKitMover()
{
    // The factory is found by its type name, which works only once the module that lists it is
    // registered; init therefore calls this last.
    OE::IEntityComponentImplFactory* const pFactory = GetEntityComponentImplFactory("KitMover");
    OE::IEntityComponentImpl* pImpl = nullptr;
    if (!pFactory || OE_FAILED(pFactory->createImpl(nullptr, &pImpl)))
        return;
    void* pFace = nullptr;
    pImpl->getInterface(OE_IID_SCRIPTABLE, &pFace);
    OE::IScriptable* const pScriptable = static_cast<OE::IScriptable*>(pFace);
    const OE::SCRIPTING_INFO* const pInfo = pScriptable->getScriptingInfo();
    OE::PROPERTY_VALUE values[2] = {};
    values[0].index = static_cast<uint16_t>(OE::FindPropertyIndex("speed", pInfo));
    OE::SetScriptValueFromString(&values[0].value, "FLOAT", "3");
    values[1].index = static_cast<uint16_t>(OE::FindPropertyIndex("label", pInfo));
    // An INT on purpose, where the label is a text: this is the value whose load is meant to fail.
    OE::SetScriptValueFromString(&values[1].value, "INT", "5");
    // The result is not looked at, since a failure is expected here. What counts is that the
    // speed, loaded in the same call, still arrives.
    pScriptable->loadProperties(2, values);
    OE::PROPERTY_VALUE speed = {};
    speed.index = values[0].index;
    // An exact comparison is fine here, as 3 has an exact float value. The log line appears only
    // if the speed was read back as loaded.
    if (OE_SUCCEEDED(pScriptable->getProperty(&speed)) && speed.value.data.floatValue == 3.0f)
        LogString(OE::LOG_CHANNEL_INFO, "KitPlugin: KitMover speed 3");
    for (OE::PROPERTY_VALUE& value : values)
        OE::ResetPropertyValue(&value);
    OE::ResetPropertyValue(&speed);
    pImpl->release();
}

// The module holds both factories as members and registers their addresses with its base. It must
// therefore outlive each object made from them, and must stay at one address while it is
// registered.
class CKitModule final : public OE::CModule
{
public:
    CKitModule()
        : m_Factory(OE::COMPONENT_FACTORY_INFO{"KitCounter", "Counts in steps.", __FILE__,
                                               CKitCounter::scriptingTable().getInfo()}),
          m_MoverFactory(OE::ENTITY_COMPONENT_INFO{"KitMover", "Moves.", __FILE__, CKitMover::scriptingTable().getInfo(),
                                                   0, 0})
    {
        // The upper half of the module's event type ids: 0x4B1 shifted left by 16 bits, plus 1, is
        // the 0x4B10001 that the kit's game raises.
        m_Info.id = 0x4B1;
        m_Info.szName = "KitModule";
        m_Info.szDescription = "A plug-in built on the installed kit.";
        m_Info.szFilename = __FILE__;
        m_Info.szPackage = "kit";
        addComponentFactory(&m_Factory);
        addEntityComponentImplFactory(&m_MoverFactory);
    }

private:
    KIT_COUNTER_FACTORY m_Factory;
    CKitMover::FACTORY m_MoverFactory;
};

// Set by init and cleared by shutdown. Null means not made, which is how shutdown knows what there
// is to give back after an init that stopped halfway.
CKitModule* g_pModule = nullptr;
OE::IObject* g_pCounter = nullptr;
}

OE_PLUGIN_EXPORT const char* OrielDLL_GetOrielBuildType()
{
    return GetOrielBuildType();
}

OE_PLUGIN_EXPORT int OrielDLL_GetOrielVersion()
{
    return GetOrielVersion();
}

// Each step needs the one before: the component can be created by name only after its module is
// registered, and published only once it exists. After a failure the later steps are skipped and
// the first error is returned; cleaning up is left to shutdown. TryKitMover has no influence on
// the result.
OE_PLUGIN_EXPORT oeResult OrielDLL_Init()
{
    g_pModule = new CKitModule();
    oeResult result = RegisterModule(g_pModule);
    if (OE_SUCCEEDED(result))
        result = CreateComponent("KitCounter", OE_IID_OBJECT, reinterpret_cast<void**>(&g_pCounter));
    if (OE_SUCCEEDED(result))
        result = AddComponentInstance("Kit", g_pCounter);
    LogString(OE::LOG_CHANNEL_INFO, OE_SUCCEEDED(result) ? "KitPlugin: init" : "KitPlugin: init failed");
    if (OE_SUCCEEDED(result))
        TryKitMover();
    return result;
}

// Also after a failed init: gives back whatever init made.
OE_PLUGIN_EXPORT void OrielDLL_Shutdown()
{
    // Undone in the reverse order of init. The published name goes first, so that nobody can look
    // up a counter about to be released. The counter must be released before the module is
    // deleted, because its release calls the factory inside the module.
    RemoveComponentInstance("Kit");
    if (g_pCounter)
        g_pCounter->release();
    g_pCounter = nullptr;
    if (g_pModule)
        UnregisterModule(g_pModule);
    delete g_pModule;
    g_pModule = nullptr;
    LogString(OE::LOG_CHANNEL_INFO, "KitPlugin: shutdown");
}
