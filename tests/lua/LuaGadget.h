// "Gadget", the entity component that the Lua tests, the Lua fuzz harness and
// the Lua benchmarks reach from scripts: a property of each kind the script
// library converts (INT, STRING, BOOL, FLOAT, ENTITY) and commands with and
// without arguments and results.
#pragma once

#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/Utils/CModule.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/Utils/ScriptableTable.h"

namespace OETest
{
// Property and Command take member pointers as template arguments, so each name in
// scriptingTable() is tied at compile time to a field or a handler. A handler finds its arguments
// by position and puts any value for the script in pResult; its own return value is the result
// code.
class CGadget final : public OE::CScriptableEntityComponentImpl<CGadget>
{
public:
    typedef OE::CPooledFactory<CGadget, 8> FACTORY;
    CGadget(FACTORY& factory, OE::IEntityComponent* pOwner) : CScriptableEntityComponentImpl(pOwner), m_Factory(factory)
    {
    }
    // The table is built on the first call and then shared by all gadgets; the argument lists are
    // static too, so they last as long as it does.
    static const OE::CScriptingTable<CGadget>& scriptingTable()
    {
        static const OE::COMMAND_ARG_INFO ADD[] = {{"amount", "INT"}};
        // aim() reads these by index, "on" as args[1] and "ratio" as args[2], so the order here
        // must match it.
        static const OE::COMMAND_ARG_INFO AIM[] = {{"target", "ENTITY"}, {"on", "BOOL"}, {"ratio", "FLOAT"}};
        static const OE::COMMAND_ARG_INFO ECHO[] = {{"text", "STRING"}, {"times", "UINT"}};
        static const OE::COMMAND_ARG_INFO RENAME[] = {{"name", "STRING"}};
        // The default texts agree with the field initialisers, for example "1" with the 1.0f of
        // m_Ratio, so change both together.
        static const OE::CScriptingTable<CGadget> s_Table(
            "OETest::CGadget",
            {OE::Property<&CGadget::m_Count>("count", "0", OE::PROPERTY_FLAGS_PERSISTENT, "How many."),
             OE::Property<&CGadget::m_Label>("label", "", OE::PROPERTY_FLAGS_PERSISTENT, "Its name."),
             OE::Property<&CGadget::m_bOn>("on", "0", OE::PROPERTY_FLAGS_PERSISTENT, "Whether it runs."),
             OE::Property<&CGadget::m_Ratio>("ratio", "1", OE::PROPERTY_FLAGS_PERSISTENT, "How much."),
             OE::Property<&CGadget::m_Speed>("speed", "0", OE::PROPERTY_FLAGS_PERSISTENT, "How fast."),
             OE::Property<&CGadget::m_Target>("target", "", OE::PROPERTY_FLAGS_PERSISTENT, "What it aims at.")},
            {OE::Command<&CGadget::add>("add", "Adds to the count, answers the new count.", ADD, "INT"),
             OE::Command<&CGadget::aim>("aim", "Aims at the target.", AIM),
             OE::Command<&CGadget::describe>("describe", "Answers the label.", "STRING"),
             OE::Command<&CGadget::echo>("echo", "Sets the label, answers it.", ECHO, "STRING"),
             OE::Command<&CGadget::rename>("rename", "Sets the label.", RENAME)});
        return s_Table;
    }
    // Goes back to the factory it was made with instead of being deleted, so that factory must
    // outlive the gadget.
    void release() override { m_Factory.releaseObject(this); }
    const OE::ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return m_Factory.getInfo(); }

    oeInt m_Count = 0;
    OE::CString m_Label;
    bool m_bOn = false;
    float m_Ratio = 1.0f;
    float m_Speed = 0.0f;
    OE::ENTITY_VALUE m_Target = {};

private:
    oeResult add(oeUInt, const OE::SCRIPT_VALUE* args, OE::SCRIPT_VALUE* pResult)
    {
        // With m_Count at 2, an amount of 3 stores 5 and answers 5.
        m_Count += args[0].data.intValue;
        return OE::Scripting::CValue<oeInt>::put(pResult, m_Count);
    }
    oeResult aim(oeUInt, const OE::SCRIPT_VALUE* args, OE::SCRIPT_VALUE*)
    {
        // Any value but 0 turns it on.
        m_bOn = args[1].data.boolValue != 0;
        m_Ratio = args[2].data.floatValue;
        return 0;
    }
    oeResult describe(oeUInt, const OE::SCRIPT_VALUE*, OE::SCRIPT_VALUE* pResult)
    {
        return OE::Scripting::PutText(pResult, m_Label.c_str());
    }
    oeResult echo(oeUInt, const OE::SCRIPT_VALUE* args, OE::SCRIPT_VALUE* pResult)
    {
        // rename() uses neither its count nor its result pointer, so null will do; it reads
        // args[0], which is the text in ECHO as well.
        rename(1, args, nullptr);
        return OE::Scripting::PutText(pResult, m_Label.c_str());
    }
    oeResult rename(oeUInt, const OE::SCRIPT_VALUE* args, OE::SCRIPT_VALUE*)
    {
        // A null text empties the label.
        m_Label = args[0].data.szText ? args[0].data.szText : "";
        return 0;
    }

    FACTORY& m_Factory;
};

// Registers "Gadget" under the id and name given: modules that live at once
// need their own.
class CGadgetModule final : public OE::CModule
{
public:
    // The factory is built before the body runs, and the body then passes its address to the base
    // module. It is a member, so gadgets must be released before their module goes.
    CGadgetModule(uint16_t id, oeConstStr szName)
        : m_Factory({"Gadget", "Does things.", __FILE__, CGadget::scriptingTable().getInfo(), 0, 0})
    {
        m_Info.id = id;
        m_Info.szName = szName;
        m_Info.szFilename = __FILE__;
        addEntityComponentImplFactory(&m_Factory);
    }

private:
    CGadget::FACTORY m_Factory;
};
}
