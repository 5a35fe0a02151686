// The stand-ins of the command language's tests and fuzzing: a "Core"
// instance with "commandPrefix", a few properties and commands (one runs a
// command itself), the entity component type "Engine" (thrust, label, gear,
// a read-only mass, commands with and without arguments) in the module
// "CommandWorld".
#pragma once

#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/Utils/CModule.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/Utils/ScriptableTable.h"
#include "oeCore/oeCommands.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeScene.h"

#include <string>
#include <vector>

namespace OETest
{
// What the stand-ins were asked to do, in order.
inline std::vector<std::string> g_CommandCalls;

// A null text reads as "", so callers can add the result to a std::string, which must not be built
// from null.
inline oeConstStr TextArg(const OE::SCRIPT_VALUE& value)
{
    return value.data.szText ? value.data.szText : "";
}

// The scriptable implementation of an entity's component in the scene, seen
// as T; null when there is none.
template <class T> T* ImplOf(OE::IScene& scene, oeConstStr szEntity, oeConstStr szComponent)
{
    OE::IEntity* pEntity = nullptr;
    if (OE_FAILED(scene.acquireEntity(szEntity, &pEntity, false)) || !pEntity)
        return nullptr;
    OE::IEntityComponent* pComponent = nullptr;
    // The result code is not looked at: pComponent starts as null and stays the only sign of a
    // missing component, tested below.
    pEntity->acquireEntityComponent(szComponent, &pComponent, false);
    // Given back before the test of pComponent, so the early return holds no reference to the
    // entity.
    pEntity->release();
    if (!pComponent)
        return nullptr;
    OE::IScriptable* pScriptable = nullptr;
    pComponent->getInterface(OE_IID_SCRIPTABLE, reinterpret_cast<void**>(&pScriptable));
    // After this the function holds no reference, so the pointer it returns is borrowed: callers
    // must not release it and may use it only while the entity keeps its component.
    pComponent->release();
    // Unchecked downcast: T has to be the class that really implements the component. A null
    // pScriptable stays null through the cast.
    return static_cast<T*>(pScriptable);
}

// Notes some of its calls in g_CommandCalls and keeps its properties in public members, so a test
// can compare what a command text did with either. CommandWorld holds it as a plain member and
// registers it as "Core".
class CFakeCore final : public OE::CScriptable<CFakeCore>, public OE::IObject
{
public:
    // Built on the first call and shared by all instances. The argument arrays are static like the
    // table, so pointers to them stay valid after the call returns.
    static const OE::CScriptingTable<CFakeCore>& scriptingTable()
    {
        static const OE::COMMAND_ARG_INFO ONE_TEXT[] = {{"text", "STRING"}};
        static const OE::COMMAND_ARG_INFO TWO_INTS[] = {{"a", "INT"}, {"b", "INT"}};
        static const OE::COMMAND_ARG_INFO ONE_NAME[] = {{"name", "STRING"}};
        // A type nobody registered: no argument parses.
        static const OE::COMMAND_ARG_INFO ONE_VECTOR[] = {{"where", "VECTOR3"}};
        // "count" and "fixed" are bound to the same member: after "Core.count 3", "fixed" reads 3
        // as well, though it cannot be written by name.
        static const OE::CScriptingTable<CFakeCore> s_Table(
            "OETest::CFakeCore",
            {OE::Property<&CFakeCore::m_Prefix>("commandPrefix", "", OE::PROPERTY_FLAGS_PERSISTENT, "Prefix."),
             OE::Property<&CFakeCore::m_Count>("count", "0", OE::PROPERTY_FLAGS_PERSISTENT, "A number."),
             OE::ReadOnlyProperty<&CFakeCore::m_Count>("fixed", "Read only.")},
            {OE::Command<&CFakeCore::echo>("echo", "Gives its text back.", ONE_TEXT, "STRING"),
             OE::Command<&CFakeCore::add>("add", "Sums two numbers.", TWO_INTS, "INT"),
             OE::Command<&CFakeCore::load>("load", "Notes a load.", ONE_TEXT),
             OE::Command<&CFakeCore::destroyEntity>("destroyEntity", "Notes a direct destruction.", ONE_NAME),
             OE::Command<&CFakeCore::run>("run", "Runs its text as a command.", ONE_TEXT, "STRING"),
             OE::Command<&CFakeCore::refuse>("refuse", "Fails."),
             OE::Command<&CFakeCore::aim>("aim", "Takes what cannot be parsed.", ONE_VECTOR)});
        return s_Table;
    }

    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        // With two base classes the interfaces may lie at different addresses in the object. Each
        // branch must cast to the interface asked for, since the caller turns the void pointer
        // straight back into it.
        if (id == OE_IID_SCRIPTABLE)
        {
            *ppInterface = static_cast<OE::IScriptable*>(this);
            return 0;
        }
        if (id == OE_IID_OBJECT)
        {
            *ppInterface = static_cast<OE::IObject*>(this);
            return 0;
        }
        return OE_F_NO_INTERFACE;
    }
    // Does nothing because the object belongs to whoever declared it; references to it are not
    // counted.
    void release() override {}

    OE::CString m_Prefix;
    oeInt m_Count = 0;

private:
    oeResult echo(oeUInt, const OE::SCRIPT_VALUE* args, OE::SCRIPT_VALUE* pResult)
    {
        // Noted before the result is put: "Core.echo hi" leaves "Core.echo hi" in the calls and
        // "hi" in the result.
        g_CommandCalls.push_back(std::string("Core.echo ") + TextArg(args[0]));
        return OE::Scripting::PutText(pResult, TextArg(args[0]));
    }
    oeResult add(oeUInt, const OE::SCRIPT_VALUE* args, OE::SCRIPT_VALUE* pResult)
    {
        // Wraps as the 32-bit sum does.
        const oeUInt sum = static_cast<oeUInt>(args[0].data.intValue) + static_cast<oeUInt>(args[1].data.intValue);
        // Added unsigned because signed overflow is undefined: 2147483647 and 1 make 2147483648,
        // which the cast turns into -2147483648.
        return OE::Scripting::CValue<oeInt>::put(pResult, static_cast<oeInt>(sum));
    }
    oeResult load(oeUInt, const OE::SCRIPT_VALUE* args, OE::SCRIPT_VALUE*)
    {
        g_CommandCalls.push_back(std::string("Core.load ") + TextArg(args[0]));
        return 0;
    }
    oeResult destroyEntity(oeUInt, const OE::SCRIPT_VALUE* args, OE::SCRIPT_VALUE*)
    {
        // Takes note of the name and leaves the scene alone, so an entity of that name is still
        // there afterwards.
        g_CommandCalls.push_back(std::string("Core.destroyEntity ") + TextArg(args[0]));
        return 0;
    }
    // A command that runs a command: the nested call takes a parser of its own.
    oeResult run(oeUInt, const OE::SCRIPT_VALUE* args, OE::SCRIPT_VALUE* pResult)
    {
        char szResult[64];
        // Passes 63 for the 64 bytes, keeping one spare for the terminator. The nested command
        // adds its own notes to g_CommandCalls.
        const oeResult result = ExecuteCommand(TextArg(args[0]), sizeof szResult - 1, nullptr, szResult);
        // A nested failure becomes this command's result, and szResult, which starts
        // uninitialised, is not read.
        if (OE_FAILED(result))
            return result;
        return OE::Scripting::PutText(pResult, szResult);
    }
    oeResult refuse(oeUInt, const OE::SCRIPT_VALUE*, OE::SCRIPT_VALUE*) { return OE_F_FAIL; }
    oeResult aim(oeUInt, const OE::SCRIPT_VALUE*, OE::SCRIPT_VALUE*)
    {
        // Seeing this note in the calls would mean that the command ran in spite of its VECTOR3
        // argument.
        g_CommandCalls.push_back("Core.aim");
        return 0;
    }
};

// An entity component with its state in public members, which tests reach through ImplOf. Objects
// come from a pooled factory and go back to it in release().
class CEngine final : public OE::CScriptableEntityComponentImpl<CEngine>
{
public:
    typedef OE::CPooledFactory<CEngine, 16> FACTORY;

    CEngine(FACTORY& factory, OE::IEntityComponent* pOwner) : CScriptableEntityComponentImpl(pOwner), m_Factory(factory)
    {
    }

    static const OE::CScriptingTable<CEngine>& scriptingTable()
    {
        static const OE::COMMAND_ARG_INFO ONE_FLOAT[] = {{"amount", "FLOAT"}};
        // The defaults are given as text and are not the C++ initialisers: "thrust" has "1" here
        // while m_Thrust starts at 0. "mass" has no default and shows what m_Mass holds.
        static const OE::CScriptingTable<CEngine> s_Table(
            "OETest::CEngine",
            {OE::Property<&CEngine::m_Thrust>("thrust", "1", OE::PROPERTY_FLAGS_PERSISTENT, "Push."),
             OE::Property<&CEngine::m_Label>("label", "main", OE::PROPERTY_FLAGS_PERSISTENT, "A name."),
             OE::Property<&CEngine::m_Gear>("gear", "1", OE::PROPERTY_FLAGS_PERSISTENT, "A whole number."),
             OE::ReadOnlyProperty<&CEngine::m_Mass>("mass", "Fixed.")},
            {OE::Command<&CEngine::boost>("boost", "Adds to the thrust; gives the new thrust.", ONE_FLOAT, "FLOAT"),
             OE::Command<&CEngine::stop>("stop", "No thrust.")});
        return s_Table;
    }

    // Hands the object back to the factory that made it, so nothing may touch the engine after
    // this call.
    void release() override { m_Factory.releaseObject(this); }
    const OE::ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return m_Factory.getInfo(); }

    float m_Thrust = 0.0f;
    OE::CString m_Label;
    oeInt m_Gear = 0;
    float m_Mass = 12.5f;

private:
    oeResult boost(oeUInt, const OE::SCRIPT_VALUE* args, OE::SCRIPT_VALUE* pResult)
    {
        // Changes the member first and answers with the new value: a boost of 1.5 on a thrust of 8
        // stores and returns 9.5.
        m_Thrust += args[0].data.floatValue;
        return OE::Scripting::CValue<float>::put(pResult, m_Thrust);
    }
    oeResult stop(oeUInt, const OE::SCRIPT_VALUE*, OE::SCRIPT_VALUE*)
    {
        m_Thrust = 0.0f;
        return 0;
    }

    // A reference, so the factory has to outlive its engines; here it is a member of the module.
    FACTORY& m_Factory;
};

class CCommandWorldModule final : public OE::CModule
{
public:
    CCommandWorldModule()
    {
        m_Info.id = 62;
        m_Info.szName = "CommandWorld";
        // The member is already constructed when the constructor's body runs. Its address is
        // handed out, so the module must stay where it is while it is registered.
        addEntityComponentImplFactory(&engine);
    }

    CEngine::FACTORY engine{{"Engine", "Pushes.", __FILE__, CEngine::scriptingTable().getInfo(), 0, 0}};
};
}
