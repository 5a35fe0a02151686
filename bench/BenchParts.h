// The pooled entity components the scene benchmarks make by the thousand, and
// the module that registers a benchmark's component type. COnePropertyPart
// holds one float property as TRAITS gives it: its class label CLASS, the
// property's PROPERTY, DEFAULT and HELP texts, and the pool's block POOL.
#pragma once

#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/Utils/CModule.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/Utils/ScriptableTable.h"

// Marks a peer's loop over interface pointers whose calls must stay real
// virtual calls, as calls into plug-ins are: g++ may otherwise guess the one
// class a benchmark file defines and inline it.
#if defined(__GNUC__) && !defined(__clang__)
#define OE_BENCH_REAL_VIRTUAL_CALLS __attribute__((optimize("no-devirtualize-speculatively")))
#else
#define OE_BENCH_REAL_VIRTUAL_CALLS
#endif

namespace OEBench
{
template<class TRAITS>
class COnePropertyPart final : public OE::CScriptableEntityComponentImpl<COnePropertyPart<TRAITS>>
{
public:
    typedef OE::CPooledFactory<COnePropertyPart, TRAITS::POOL> FACTORY;
    COnePropertyPart(FACTORY& factory, OE::IEntityComponent* pOwner)
        : OE::CScriptableEntityComponentImpl<COnePropertyPart>(pOwner), m_Factory(factory)
    {
    }
    static const OE::CScriptingTable<COnePropertyPart>& scriptingTable()
    {
        static const OE::CScriptingTable<COnePropertyPart> s_Table(
            TRAITS::CLASS, {OE::Property<&COnePropertyPart::m_Value>(TRAITS::PROPERTY, TRAITS::DEFAULT,
                                                                      OE::PROPERTY_FLAGS_PERSISTENT, TRAITS::HELP)});
        return s_Table;
    }
    void release() override { m_Factory.releaseObject(this); }
    const OE::ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return m_Factory.getInfo(); }

private:
    FACTORY& m_Factory;
    float m_Value = 0.0f;
};

// "mass", 2 unless the file says otherwise.
struct MASS_TRAITS
{
    static constexpr oeConstStr CLASS = "CPart";
    static constexpr oeConstStr PROPERTY = "mass";
    static constexpr oeConstStr DEFAULT = "2";
    static constexpr oeConstStr HELP = "How heavy.";
    static constexpr oeUInt POOL = 1024;
};
typedef COnePropertyPart<MASS_TRAITS> CMassPart;

// "thrust", the one property the command benchmarks set and read.
struct THRUST_TRAITS
{
    static constexpr oeConstStr CLASS = "CEngine";
    static constexpr oeConstStr PROPERTY = "thrust";
    static constexpr oeConstStr DEFAULT = "1";
    static constexpr oeConstStr HELP = "Push.";
    static constexpr oeUInt POOL = 16;
};
typedef COnePropertyPart<THRUST_TRAITS> CThrustPart;

// Registers one factory of PART (PART::FACTORY) under the id and name given;
// two modules that live at once need ids and names of their own.
template<class PART>
class CPartModule final : public OE::CModule
{
public:
    CPartModule(uint16_t id, oeConstStr szName, const OE::ENTITY_COMPONENT_INFO& info) : m_Parts(info)
    {
        m_Info.id = id;
        m_Info.szName = szName;
        addEntityComponentImplFactory(&m_Parts);
    }

private:
    typename PART::FACTORY m_Parts;
};
}
