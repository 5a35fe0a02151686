// The one way an owner declares its properties and commands: one row each, in
// any order, inside the owner's static scriptingTable(); the table sorts them,
// deduces each property's value type from the member or getter, checks
// indexes and argument counts, and traces every access.
//
//   class CThing final : public OE::CScriptable<CThing>
//   {
//   public:
//       static const OE::CScriptingTable<CThing>& scriptingTable();
//   private:
//       oeInt m_Count = 0;
//       oeConstStr getName() const;
//       oeResult setName(oeConstStr szName);
//       oeResult reset(oeUInt numArgs, const OE::SCRIPT_VALUE* args, OE::SCRIPT_VALUE* pResult);
//   };
//
//   const OE::CScriptingTable<CThing>& CThing::scriptingTable()
//   {
//       static const OE::CScriptingTable<CThing> s_Table("OE::CThing",
//           {OE::Property<&CThing::m_Count>("count", "0", OE::PROPERTY_FLAGS_PERSISTENT, "How many."),
//            OE::Property<&CThing::getName, &CThing::setName>("name", "", OE::PROPERTY_FLAGS_PERSISTENT, "Its name.")},
//           {OE::Command<&CThing::reset>("reset", "Starts again.")});
//       return s_Table;
//   }
#pragma once

#include "oeCore/Utils/CString.h"
#include "oeCore/oeEntityNames.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeTrace.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace OE
{
// The value types that generated entries produce and accept.
enum PROPERTY_KIND
{
    PROPERTY_KIND_BOOL,
    PROPERTY_KIND_INT,
    PROPERTY_KIND_UINT,
    PROPERTY_KIND_FLOAT,
    PROPERTY_KIND_STRING,
    PROPERTY_KIND_ENTITY,
    PROPERTY_KIND_ENTITY_COMPONENT,
};
inline constexpr oeConstStr PROPERTY_KIND_NAMES[] = {"BOOL",   "INT",    "UINT",           "FLOAT",
                                                     "STRING", "ENTITY", "ENTITYCOMPONENT"};

namespace Scripting
{
// The core's cached type object; null until the core module is registered.
IScriptValueType* GetKindType(PROPERTY_KIND kind);
// The value's type is the kind's type (compared by name when the objects differ).
bool IsOfKind(const SCRIPT_VALUE* pValue, PROPERTY_KIND kind);
oeResult PutScalarType(SCRIPT_VALUE* pOut, PROPERTY_KIND kind);
// A heap copy, or a null text for an empty or null one.
oeResult PutText(SCRIPT_VALUE* pOut, oeConstStr szText);
// Through the type's fromRawData, which keeps the record in its pool.
oeResult PutRecord(SCRIPT_VALUE* pOut, PROPERTY_KIND kind, const void* pRecord, oeUInt size);
// The order of the names, case-insensitively; reports duplicates.
std::vector<uint16_t> SortByName(const std::vector<oeConstStr>& names);
void WarnLoadFailed(oeConstStr szOwner, oeConstStr szProperty);
void WarnSaveFailed(oeConstStr szProperty);
bool CheckSaveCapacity(uint16_t capacity, uint16_t numProperties);

// How each C++ type travels in a value: put fills a cleared value, read gives
// what a setter takes, store writes that into a member.
template <class T> struct CValue; // no specialisation: not a property type

template <> struct CValue<bool>
{
    static constexpr PROPERTY_KIND KIND = PROPERTY_KIND_BOOL;
    static oeResult put(SCRIPT_VALUE* p, bool v)
    {
        p->data.boolValue = v ? 1 : 0;
        return PutScalarType(p, KIND);
    }
    static bool read(const SCRIPT_VALUE* p) { return p->data.boolValue != 0; }
    static void store(bool& m, bool v) { m = v; }
};

template <> struct CValue<oeInt>
{
    static constexpr PROPERTY_KIND KIND = PROPERTY_KIND_INT;
    static oeResult put(SCRIPT_VALUE* p, oeInt v)
    {
        p->data.intValue = v;
        return PutScalarType(p, KIND);
    }
    static oeInt read(const SCRIPT_VALUE* p) { return p->data.intValue; }
    static void store(oeInt& m, oeInt v) { m = v; }
};

template <> struct CValue<oeUInt>
{
    static constexpr PROPERTY_KIND KIND = PROPERTY_KIND_UINT;
    static oeResult put(SCRIPT_VALUE* p, oeUInt v)
    {
        p->data.uintValue = v;
        return PutScalarType(p, KIND);
    }
    static oeUInt read(const SCRIPT_VALUE* p) { return p->data.uintValue; }
    static void store(oeUInt& m, oeUInt v) { m = v; }
};

template <> struct CValue<float>
{
    static constexpr PROPERTY_KIND KIND = PROPERTY_KIND_FLOAT;
    static oeResult put(SCRIPT_VALUE* p, float v)
    {
        p->data.floatValue = v;
        return PutScalarType(p, KIND);
    }
    static float read(const SCRIPT_VALUE* p) { return p->data.floatValue; }
    static void store(float& m, float v) { m = v; }
};

// A getter's text; the setter receives the value's text, null for none.
template <> struct CValue<oeConstStr>
{
    static constexpr PROPERTY_KIND KIND = PROPERTY_KIND_STRING;
    static oeResult put(SCRIPT_VALUE* p, oeConstStr v) { return PutText(p, v); }
    static oeConstStr read(const SCRIPT_VALUE* p) { return p->data.szText; }
};

template <> struct CValue<CString>
{
    static constexpr PROPERTY_KIND KIND = PROPERTY_KIND_STRING;
    static oeResult put(SCRIPT_VALUE* p, const CString& v) { return PutText(p, v.c_str()); }
    static oeConstStr read(const SCRIPT_VALUE* p) { return p->data.szText; }
    static void store(CString& m, oeConstStr v) { m = v ? v : ""; }
};

template <> struct CValue<ENTITY_VALUE>
{
    static constexpr PROPERTY_KIND KIND = PROPERTY_KIND_ENTITY;
    static oeResult put(SCRIPT_VALUE* p, const ENTITY_VALUE& v) { return PutRecord(p, KIND, &v, sizeof v); }
    static const ENTITY_VALUE& read(const SCRIPT_VALUE* p)
    {
        static const ENTITY_VALUE s_None = {};
        return p->data.pEntity ? *p->data.pEntity : s_None;
    }
    static void store(ENTITY_VALUE& m, const ENTITY_VALUE& v)
    {
        std::memcpy(m.name, v.name, sizeof m.name);
        m.name[sizeof m.name - 1] = 0;
    }
};

// The name points into the value: a setter copies what it keeps. Accessors
// only, since a member would keep that pointer.
template <> struct CValue<ENTITY_COMPONENT_NAME>
{
    static constexpr PROPERTY_KIND KIND = PROPERTY_KIND_ENTITY_COMPONENT;
    static oeResult put(SCRIPT_VALUE* p, const ENTITY_COMPONENT_NAME& v) { return PutRecord(p, KIND, &v, sizeof v); }
    static const ENTITY_COMPONENT_NAME& read(const SCRIPT_VALUE* p)
    {
        static const ENTITY_COMPONENT_NAME s_None = {};
        return p->data.pEntityComponent ? p->data.pEntityComponent->name : s_None;
    }
};

template <class O, class T> O OwnerOf(T O::*); // unevaluated: the class of a member or member function pointer

template <auto P> using OWNER_OF = decltype(OwnerOf(P));

// The member's value or the getter's result.
template <auto GET> decltype(auto) Read(const OWNER_OF<GET>& owner)
{
    if constexpr (std::is_member_object_pointer_v<decltype(GET)>)
        return (owner.*GET);
    else
        return (owner.*GET)();
}

template <auto GET>
using TYPE_OF = std::remove_cv_t<std::remove_reference_t<decltype(Read<GET>(std::declval<const OWNER_OF<GET>&>()))>>;

template <auto GET> oeResult GetThunk(OWNER_OF<GET>& owner, SCRIPT_VALUE* pOut)
{
    std::memset(&pOut->data, 0, sizeof pOut->data);
    pOut->pType = nullptr;
    pOut->pStorage = nullptr;
    return CValue<TYPE_OF<GET>>::put(pOut, Read<GET>(owner));
}

template <auto SET, class TYPE> oeResult SetThunk(OWNER_OF<SET>& owner, const SCRIPT_VALUE* pValue)
{
    typedef CValue<TYPE> VALUE;
    if (!IsOfKind(pValue, VALUE::KIND))
        return OE_F_INVALID_PROPERTY_TYPE;
    if constexpr (std::is_member_object_pointer_v<decltype(SET)>)
    {
        VALUE::store(owner.*SET, VALUE::read(pValue));
        return 0;
    }
    else
    {
        return (owner.*SET)(VALUE::read(pValue));
    }
}

// The one setProperty of every read-only property.
template <class OWNER> oeResult RefuseSet(OWNER&, const SCRIPT_VALUE*)
{
    return OE_F_PROPERTY_SET_NOT_SUPPORTED;
}

template <auto EXECUTE>
oeResult ExecuteThunk(OWNER_OF<EXECUTE>& owner, oeUInt numArgs, const SCRIPT_VALUE* args, SCRIPT_VALUE* pResult)
{
    return (owner.*EXECUTE)(numArgs, args, pResult);
}

// Owns the composed trace labels: the trace stack borrows them for good.
class CLabels
{
public:
    oeConstStr add(oeConstStr a, oeConstStr b, oeConstStr c = "", oeConstStr d = "")
    {
        const std::string text = std::string(a) + b + c + d;
        m_Texts.emplace_back(new char[text.size() + 1]);
        std::memcpy(m_Texts.back().get(), text.c_str(), text.size() + 1);
        return m_Texts.back().get();
    }

private:
    std::vector<std::unique_ptr<char[]>> m_Texts;
};
}

// One declared property: its record and how to read and write it.
template <class OWNER> struct PROPERTY_ROW
{
    PROPERTY_INFO info;
    oeResult (*get)(OWNER&, SCRIPT_VALUE*);
    oeResult (*set)(OWNER&, const SCRIPT_VALUE*);
};

template <class OWNER> struct COMMAND_ROW
{
    COMMAND_INFO info;
    oeResult (*execute)(OWNER&, oeUInt, const SCRIPT_VALUE*, SCRIPT_VALUE*);
};

// A property read from a member or getter and written to a member or a setter
// (oeResult setter(value)); both must carry the same type.
template <auto GET, auto SET = GET>
PROPERTY_ROW<Scripting::OWNER_OF<GET>> Property(oeConstStr szName, oeConstStr szDefault, uint8_t flags,
                                                oeConstStr szDescription)
{
    typedef Scripting::TYPE_OF<GET> TYPE;
    static_assert(std::is_same_v<Scripting::OWNER_OF<GET>, Scripting::OWNER_OF<SET>>, "getter and setter of one class");
    return {{szName, szDescription, PROPERTY_KIND_NAMES[Scripting::CValue<TYPE>::KIND], szDefault, nullptr, flags},
            &Scripting::GetThunk<GET>,
            &Scripting::SetThunk<SET, TYPE>};
}

// Readable only, not saved or loaded, no default.
template <auto GET> PROPERTY_ROW<Scripting::OWNER_OF<GET>> ReadOnlyProperty(oeConstStr szName, oeConstStr szDescription)
{
    typedef Scripting::TYPE_OF<GET> TYPE;
    return {{szName, szDescription, PROPERTY_KIND_NAMES[Scripting::CValue<TYPE>::KIND], nullptr, nullptr,
             PROPERTY_FLAGS_READ_ONLY},
            &Scripting::GetThunk<GET>,
            &Scripting::RefuseSet<Scripting::OWNER_OF<GET>>};
}

// EXECUTE: oeResult OWNER::f(oeUInt numArgs, const SCRIPT_VALUE* args, SCRIPT_VALUE* pResult).
// The argument records must outlive the table (a static array).
template <auto EXECUTE, size_t N>
COMMAND_ROW<Scripting::OWNER_OF<EXECUTE>> Command(oeConstStr szName, oeConstStr szDescription,
                                                  const COMMAND_ARG_INFO (&args)[N], oeConstStr szReturnType = nullptr)
{
    static_assert(N <= 255, "at most 255 arguments");
    return {{szName, szDescription, static_cast<uint8_t>(N), args, 0, szReturnType}, &Scripting::ExecuteThunk<EXECUTE>};
}

template <auto EXECUTE>
COMMAND_ROW<Scripting::OWNER_OF<EXECUTE>> Command(oeConstStr szName, oeConstStr szDescription,
                                                  oeConstStr szReturnType = nullptr)
{
    return {{szName, szDescription, 0, nullptr, 0, szReturnType}, &Scripting::ExecuteThunk<EXECUTE>};
}

// The entry of one property: its two accessors, each traced as
// "<class>_PropertyMap_<name>::getProperty" / "::setProperty".
template <class OWNER> class CPropertyMap
{
public:
    CPropertyMap(const PROPERTY_ROW<OWNER>& row, Scripting::CLabels& labels, oeConstStr szClass)
        : m_pGet(row.get), m_pSet(row.set),
          m_szGetLabel(labels.add(szClass, "_PropertyMap_", row.info.szName, "::getProperty")),
          m_szSetLabel(labels.add(szClass, "_PropertyMap_", row.info.szName, "::setProperty"))
    {
    }

    oeResult getProperty(OWNER& owner, SCRIPT_VALUE* pOut) const
    {
        CTraceScope trace(m_szGetLabel);
        return m_pGet(owner, pOut);
    }
    oeResult setProperty(OWNER& owner, const SCRIPT_VALUE* pValue) const
    {
        CTraceScope trace(m_szSetLabel);
        return m_pSet(owner, pValue);
    }

private:
    oeResult (*m_pGet)(OWNER&, SCRIPT_VALUE*);
    oeResult (*m_pSet)(OWNER&, const SCRIPT_VALUE*);
    oeConstStr m_szGetLabel;
    oeConstStr m_szSetLabel;
};

// The entry of one command.
template <class OWNER> class CCommandMap
{
public:
    explicit CCommandMap(const COMMAND_ROW<OWNER>& row) : m_pExecute(row.execute) {}

    oeResult execute(OWNER& owner, oeUInt numArgs, const SCRIPT_VALUE* args, SCRIPT_VALUE* pResult) const
    {
        return m_pExecute(owner, numArgs, args, pResult);
    }

private:
    oeResult (*m_pExecute)(OWNER&, oeUInt, const SCRIPT_VALUE*, SCRIPT_VALUE*);
};

// The sorted tables of one class and its generated operations. Built once, on
// first use; read-only afterwards.
template <class OWNER> class CScriptingTable
{
public:
    // szClass: the qualified class name of the trace labels ("OE::CDiagnostics").
    CScriptingTable(oeConstStr szClass, std::initializer_list<PROPERTY_ROW<OWNER>> properties,
                    std::initializer_list<COMMAND_ROW<OWNER>> commands = {})
    {
        std::vector<oeConstStr> names;
        for (const PROPERTY_ROW<OWNER>& row : properties)
            names.push_back(row.info.szName);
        for (uint16_t i : Scripting::SortByName(names))
        {
            const PROPERTY_ROW<OWNER>& row = properties.begin()[i];
            m_PropertyInfo.push_back(row.info);
            m_Properties.emplace_back(row, m_Labels, szClass);
        }
        names.clear();
        for (const COMMAND_ROW<OWNER>& row : commands)
            names.push_back(row.info.szName);
        for (uint16_t i : Scripting::SortByName(names))
        {
            m_CommandInfo.push_back(commands.begin()[i].info);
            m_Commands.emplace_back(commands.begin()[i]);
        }
        m_Info.numProperties = static_cast<uint16_t>(m_PropertyInfo.size());
        m_Info.properties = m_PropertyInfo.empty() ? nullptr : m_PropertyInfo.data();
        m_Info.numCommands = static_cast<uint16_t>(m_CommandInfo.size());
        m_Info.commands = m_CommandInfo.empty() ? nullptr : m_CommandInfo.data();
        m_szSetLabel = m_Labels.add(szClass, "::setProperty");
        m_szGetLabel = m_Labels.add(szClass, "::getProperty");
        m_szLoadLabel = m_Labels.add(szClass, "::loadProperty_NoSet");
        m_szSaveLabel = m_Labels.add(szClass, "::saveProperty_NoGet");
        m_szExecuteLabel = m_Labels.add(szClass, "::executeCommand");
    }

    CScriptingTable(const CScriptingTable&) = delete;
    CScriptingTable& operator=(const CScriptingTable&) = delete;

    const SCRIPTING_INFO* getInfo() const { return &m_Info; }

    oeResult setProperty(OWNER& owner, PROPERTY_VALUE* pValue) const { return set(m_szSetLabel, owner, pValue); }
    oeResult getProperty(OWNER& owner, PROPERTY_VALUE* pValue) const { return get(m_szGetLabel, owner, pValue); }
    oeResult loadPropertyNoSet(OWNER& owner, PROPERTY_VALUE* pValue) const { return set(m_szLoadLabel, owner, pValue); }
    oeResult savePropertyNoGet(OWNER& owner, PROPERTY_VALUE* pValue) const { return get(m_szSaveLabel, owner, pValue); }

    // The count must be the command's: commands read their arguments unchecked.
    oeResult executeCommand(OWNER& owner, uint16_t index, oeUInt numArgs, const SCRIPT_VALUE* args,
                            SCRIPT_VALUE* pResult) const
    {
        CTraceScope trace(m_szExecuteLabel);
        if (index >= m_Commands.size())
            return OE_F_INVALID_COMMAND;
        if (numArgs != m_CommandInfo[index].numArgs)
            return OE_F_INCORRECT_NUMBER_OF_COMMAND_ARGS;
        return m_Commands[index].execute(owner, numArgs, args, pResult);
    }

    // Values whose property lacks the load flag are passed over; a failed set
    // of a property without the set flag is retried with loadProperty_NoSet.
    // szWarnOwner names the owner in the warning of a failure; null logs
    // nothing. The result is the last attempted value's.
    oeResult loadProperties(OWNER& owner, uint16_t count, PROPERTY_VALUE* values, oeConstStr szWarnOwner) const
    {
        oeResult result = 0;
        for (uint16_t i = 0; i < count; ++i)
        {
            PROPERTY_VALUE& value = values[i];
            // A foreign index has no record to read the flags from.
            if (value.index >= m_PropertyInfo.size())
            {
                result = OE_F_INVALID_PROPERTY;
                continue;
            }
            const PROPERTY_INFO& info = m_PropertyInfo[value.index];
            if (!(info.flags & PROPERTY_FLAG_LOAD))
                continue;
            result = owner.setProperty(&value);
            if (OE_FAILED(result) && !(info.flags & PROPERTY_FLAG_SET))
                result = owner.loadProperty_NoSet(&value);
            if (OE_FAILED(result) && szWarnOwner)
                Scripting::WarnLoadFailed(szWarnOwner, info.szName);
        }
        return result;
    }

    // Every value set, whatever its property's flags; a failed set of a
    // property without the set flag is retried with loadProperty_NoSet. The
    // result is the last value's.
    oeResult setProperties(OWNER& owner, uint16_t count, PROPERTY_VALUE* values) const
    {
        oeResult result = 0;
        for (uint16_t i = 0; i < count; ++i)
        {
            PROPERTY_VALUE& value = values[i];
            result = owner.setProperty(&value);
            if (OE_FAILED(result) && value.index < m_PropertyInfo.size() &&
                !(m_PropertyInfo[value.index].flags & PROPERTY_FLAG_SET))
                result = owner.loadProperty_NoSet(&value);
        }
        return result;
    }

    // Fills values with the saved properties, at most *pNumProperties of them.
    oeResult saveProperties(OWNER& owner, uint16_t* pNumProperties, PROPERTY_VALUE* values) const
    {
        const uint16_t capacity = *pNumProperties;
        Scripting::CheckSaveCapacity(capacity, m_Info.numProperties);
        uint16_t count = 0;
        oeResult result = 0;
        for (uint16_t index = 0; index < m_Info.numProperties && count < capacity; ++index)
        {
            const PROPERTY_INFO& info = m_PropertyInfo[index];
            if (!(info.flags & PROPERTY_FLAG_SAVE))
                continue;
            values[count].index = index;
            result = owner.getProperty(&values[count]);
            if (OE_FAILED(result) && !(info.flags & PROPERTY_FLAG_GET))
                result = owner.saveProperty_NoGet(&values[count]);
            if (OE_SUCCEEDED(result))
                ++count;
            else
                Scripting::WarnSaveFailed(info.szName);
        }
        *pNumProperties = count;
        return result;
    }

private:
    oeResult set(oeConstStr szLabel, OWNER& owner, PROPERTY_VALUE* pValue) const
    {
        CTraceScope trace(szLabel);
        if (pValue->index >= m_Properties.size())
            return OE_F_INVALID_PROPERTY;
        return m_Properties[pValue->index].setProperty(owner, &pValue->value);
    }
    oeResult get(oeConstStr szLabel, OWNER& owner, PROPERTY_VALUE* pValue) const
    {
        CTraceScope trace(szLabel);
        if (pValue->index >= m_Properties.size())
            return OE_F_INVALID_PROPERTY;
        return m_Properties[pValue->index].getProperty(owner, &pValue->value);
    }

    SCRIPTING_INFO m_Info = {};
    std::vector<PROPERTY_INFO> m_PropertyInfo;
    std::vector<CPropertyMap<OWNER>> m_Properties;
    std::vector<COMMAND_INFO> m_CommandInfo;
    std::vector<CCommandMap<OWNER>> m_Commands;
    Scripting::CLabels m_Labels;
    oeConstStr m_szSetLabel = nullptr;
    oeConstStr m_szGetLabel = nullptr;
    oeConstStr m_szLoadLabel = nullptr;
    oeConstStr m_szSaveLabel = nullptr;
    oeConstStr m_szExecuteLabel = nullptr;
};

// The generated operations of an owner that defines
// static const CScriptingTable<OWNER>& scriptingTable(). BASE is the interface
// that begins with the six IScriptable operations (IScriptable itself, or an
// interface derived from it such as the events'). An owner replaces any of
// them by overriding it, loadProperties above all.
template <class OWNER, class BASE = IScriptable> class CScriptable : public BASE
{
public:
    const SCRIPTING_INFO* getScriptingInfo() override { return OWNER::scriptingTable().getInfo(); }
    oeResult setProperty(PROPERTY_VALUE* pValue) override
    {
        return OWNER::scriptingTable().setProperty(self(), pValue);
    }
    oeResult getProperty(PROPERTY_VALUE* pValue) override
    {
        return OWNER::scriptingTable().getProperty(self(), pValue);
    }
    oeResult executeCommand(uint16_t commandIndex, oeUInt numArgs, const SCRIPT_VALUE* args,
                            SCRIPT_VALUE* pResult) override
    {
        return OWNER::scriptingTable().executeCommand(self(), commandIndex, numArgs, args, pResult);
    }
    // Logs nothing; owners with a warning flag override it.
    oeResult loadProperties(uint16_t count, PROPERTY_VALUE* values) override
    {
        return OWNER::scriptingTable().loadProperties(self(), count, values, nullptr);
    }
    oeResult saveProperties(uint16_t* pNumProperties, PROPERTY_VALUE* values) override
    {
        return OWNER::scriptingTable().saveProperties(self(), pNumProperties, values);
    }
    // Over an entity component base these two override its own; over other
    // bases they are new, so no "override" can be written for both.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
    virtual oeResult loadProperty_NoSet(PROPERTY_VALUE* pValue)
    {
        return OWNER::scriptingTable().loadPropertyNoSet(self(), pValue);
    }
    virtual oeResult saveProperty_NoGet(PROPERTY_VALUE* pValue)
    {
        return OWNER::scriptingTable().savePropertyNoGet(self(), pValue);
    }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

protected:
    CScriptable() = default;
    // Hands its arguments to BASE's constructor.
    template<class FIRST, class... REST>
    explicit CScriptable(FIRST&& first, REST&&... rest)
        : BASE(static_cast<FIRST&&>(first), static_cast<REST&&>(rest)...)
    {
    }
    ~CScriptable() = default;

private:
    OWNER& self() { return static_cast<OWNER&>(*this); }
};
}
