// A small owner declared with the scripting table, as every later owner is.
#pragma once

#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/ScriptableTable.h"
#include "oeCore/oeTrace.h"
#include "oeCore/values/CScriptValueTypeCache.h"

#include <cstdio>
#include <string>

namespace OETest
{
// Gives the reflection tests two owners whose properties and commands are reached through a static
// scripting table. CTestOwner's rows bind either a plain member or a pair of accessors, and its
// CScriptable base serves the calls by index from that table. The name's accessors and the add
// command copy the current trace stack into m_Trace, and both commands raise m_NumCommandCalls, so
// a test can tell afterwards whether the owner was reached and by which path. CEmptyOwner has an
// empty table for the boundary cases.
class CTestOwner final : public OE::CScriptable<CTestOwner>
{
public:
    static const OE::CScriptingTable<CTestOwner>& scriptingTable();

    // Replaces the bulk load: warns under its own name when asked to.
    oeResult loadProperties(uint16_t count, OE::PROPERTY_VALUE* values) override
    {
        // A null name keeps a failed load silent. With a name, the warning shows it followed by
        // "::" and the property's own name.
        return scriptingTable().loadProperties(*this, count, values, m_bWarnOnLoad ? "OETest::CTestOwner" : nullptr);
    }

    // These starting values match the default texts in the table, and the round-trip test reads
    // them before it writes, so change them together.
    oeInt m_Count = 3;
    bool m_bEnabled = true;
    float m_Ratio = 0.5f;
    oeUInt m_Mask = 0;
    OE::CString m_Label;
    OE::ENTITY_VALUE m_Target = {};
    std::string m_Name = "first";
    std::string m_HolderEntity;
    std::string m_HolderComponent;
    bool m_bWarnOnLoad = false;
    // The trace stack as the name's accessors and the commands saw it.
    std::string m_Trace;
    int m_NumCommandCalls = 0;

private:
    oeConstStr getName() const
    {
        // The cast is defined only while the owner itself is not a const object.
        const_cast<CTestOwner*>(this)->m_Trace = GetStackTrace();
        return m_Name.c_str();
    }
    // Refuses "bad", as a typed setter may.
    oeResult setName(oeConstStr szName)
    {
        m_Trace = GetStackTrace();
        // The trace is taken before the refusal, so a failed write can be checked too. The null
        // test comes first because a std::string must not be built from null.
        if (szName && std::string(szName) == "bad")
            return OE_F_INVALID_ARG;
        // An empty text arrives as a null pointer, which cannot be assigned to a std::string.
        m_Name = szName ? szName : "";
        return 0;
    }
    oeUInt getBuildId() const { return 42; }
    // The name record points at the owner's own text while the getter's caller copies it.
    OE::ENTITY_COMPONENT_NAME getHolder() const
    {
        OE::ENTITY_COMPONENT_NAME name = {};
        // An entity name too long for the record's array is cut and still terminated.
        std::snprintf(name.entityName, sizeof name.entityName, "%s", m_HolderEntity.c_str());
        name.componentName = m_HolderComponent.c_str();
        return name;
    }
    oeResult setHolder(const OE::ENTITY_COMPONENT_NAME& name)
    {
        m_HolderEntity = name.entityName;
        m_HolderComponent = name.componentName ? name.componentName : "";
        return 0;
    }

    oeResult add(oeUInt, const OE::SCRIPT_VALUE* args, OE::SCRIPT_VALUE* pResult);
    oeResult reset(oeUInt, const OE::SCRIPT_VALUE*, OE::SCRIPT_VALUE*);
};

// A class with neither properties nor commands.
class CEmptyOwner final : public OE::CScriptable<CEmptyOwner>
{
public:
    static const OE::CScriptingTable<CEmptyOwner>& scriptingTable()
    {
        static const OE::CScriptingTable<CEmptyOwner> s_Table("OETest::CEmptyOwner", {});
        return s_Table;
    }
};

// Two entries make executeCommand insist on exactly two arguments, and add relies on that when it
// reads args[0] and args[1].
inline const OE::COMMAND_ARG_INFO ADD_ARGS[] = {{"a", "INT"}, {"b", "INT"}};

// Rows in no particular order: the table sorts them.
inline const OE::CScriptingTable<CTestOwner>& CTestOwner::scriptingTable()
{
    // Built once, on the first call, and shared by all instances. Indexes follow the sorted order:
    // reset is listed first, yet add has command index 0.
    static const OE::CScriptingTable<CTestOwner> s_Table(
        "OETest::CTestOwner",
        {
            OE::Property<&CTestOwner::m_Count>("count", "3", OE::PROPERTY_FLAGS_PERSISTENT, "How many."),
            OE::Property<&CTestOwner::m_bEnabled>("Enabled", "true", OE::PROPERTY_FLAGS_PERSISTENT, "On or off."),
            OE::Property<&CTestOwner::m_Ratio>("ratio", "0.5", OE::PROPERTY_FLAGS_PERSISTENT, "A share."),
            OE::Property<&CTestOwner::m_Mask>("mask", "0", OE::PROPERTY_FLAGS_PERSISTENT, "Some bits."),
            OE::Property<&CTestOwner::m_Label>("label", "", OE::PROPERTY_FLAGS_GET_SET, "Shown, not saved."),
            OE::Property<&CTestOwner::m_Target>("target", "", OE::PROPERTY_FLAGS_PERSISTENT, "An entity."),
            OE::Property<&CTestOwner::getName, &CTestOwner::setName>("name", "first", OE::PROPERTY_FLAGS_PERSISTENT,
                                                                     "Its name."),
            OE::ReadOnlyProperty<&CTestOwner::getBuildId>("buildId", "The build."),
            OE::Property<&CTestOwner::getHolder, &CTestOwner::setHolder>("holder", nullptr, OE::PROPERTY_FLAGS_GET_SET,
                                                                         "The component that holds it."),
        },
        {
            OE::Command<&CTestOwner::reset>("reset", "Counts from zero."),
            OE::Command<&CTestOwner::add>("add", "Adds two numbers.", ADD_ARGS, "INT"),
        });
    return s_Table;
}

inline oeResult CTestOwner::add(oeUInt, const OE::SCRIPT_VALUE* args, OE::SCRIPT_VALUE* pResult)
{
    ++m_NumCommandCalls;
    m_Trace = GetStackTrace();
    pResult->pType = OE::CScriptValueTypeCache::getIntType();
    pResult->data.intValue = args[0].data.intValue + args[1].data.intValue;
    return 0;
}

// Leaves pResult untouched, as its row names no return type.
inline oeResult CTestOwner::reset(oeUInt, const OE::SCRIPT_VALUE*, OE::SCRIPT_VALUE*)
{
    ++m_NumCommandCalls;
    m_Count = 0;
    return 0;
}
}
