// The entity components of the save and dump tests: "Tidy", with a number
// and a text whose defaults apply, and a stand-in for the sample game's prop
// parts ("Transform", "Mesh", "RigidBody", "PointLight", "Billboard"), with
// the properties its scene and template files set.
#pragma once

#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/Utils/CModule.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/Utils/ScriptableTable.h"

namespace OETest
{
// Each component keeps a reference to the factory that made it and uses it both to describe itself
// and to be released, so the factory has to outlive its components.
class CTidy final : public OE::CScriptableEntityComponentImpl<CTidy>
{
public:
    typedef OE::CPooledFactory<CTidy, 256> FACTORY;
    CTidy(FACTORY& factory, OE::IEntityComponent* pOwner) : CScriptableEntityComponentImpl(pOwner), m_Factory(factory)
    {
    }
    // The table is a function-local static, built on the first call and shared by every instance.
    // The pointer its getInfo returns goes into the factory's info, so the table has to stay at
    // one address while factories exist.
    static const OE::CScriptingTable<CTidy>& scriptingTable()
    {
        static const OE::CScriptingTable<CTidy> s_Table(
            "OETest::CTidy",
            {OE::Property<&CTidy::m_Speed>("speed", "2", OE::PROPERTY_FLAGS_PERSISTENT, "A number."),
             OE::Property<&CTidy::m_Label>("label", "none", OE::PROPERTY_FLAGS_PERSISTENT, "A text."),
             // Read, never saved.
             OE::Property<&CTidy::m_Seen>("seen", "1", OE::PROPERTY_FLAG_GET | 0x80, "Read only.")});
        return s_Table;
    }
    // Hands the object back to its factory instead of deleting it; the caller must not touch it
    // afterwards.
    void release() override { m_Factory.releaseObject(this); }
    const OE::ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return m_Factory.getInfo(); }

private:
    FACTORY& m_Factory;
    // Starts at 0 while the table's default is "2", so a reading of 0 on a fresh component means
    // the table's defaults were not applied.
    float m_Speed = 0.0f;
    OE::CString m_Label;
    oeInt m_Seen = 1;
};

// One class stands in for five component types. Nothing in an instance but its factory tells them
// apart, and all share one property table, so a "Mesh" also accepts "mass" and "range".
class CSamplePart final : public OE::CScriptableEntityComponentImpl<CSamplePart>
{
public:
    typedef OE::CPooledFactory<CSamplePart, 64> FACTORY;
    CSamplePart(FACTORY& factory, OE::IEntityComponent* pOwner)
        : CScriptableEntityComponentImpl(pOwner), m_Factory(factory)
    {
    }
    static const OE::CScriptingTable<CSamplePart>& scriptingTable()
    {
        static const OE::CScriptingTable<CSamplePart> s_Table(
            "OETest::CSamplePart",
            {OE::Property<&CSamplePart::m_Position>("position", "0 0 0", OE::PROPERTY_FLAGS_PERSISTENT, "Where."),
             OE::Property<&CSamplePart::m_File>("file", "", OE::PROPERTY_FLAGS_PERSISTENT, "A mesh file."),
             OE::Property<&CSamplePart::m_Mass>("mass", "1", OE::PROPERTY_FLAGS_PERSISTENT, "Mass."),
             OE::Property<&CSamplePart::m_Range>("range", "0", OE::PROPERTY_FLAGS_PERSISTENT, "Light range."),
             OE::Property<&CSamplePart::m_Shadows>("shadows", "0", OE::PROPERTY_FLAGS_PERSISTENT, "Shadows."),
             OE::Property<&CSamplePart::m_Icon>("icon", "", OE::PROPERTY_FLAGS_PERSISTENT, "A picture.")});
        return s_Table;
    }
    void release() override { m_Factory.releaseObject(this); }
    // The type name comes from the factory's info: a part made by the third factory of the module
    // reports "RigidBody".
    const OE::ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return m_Factory.getInfo(); }

private:
    FACTORY& m_Factory;
    // Kept as text and not parsed into three numbers, unlike the numeric mass and range.
    OE::CString m_Position;
    OE::CString m_File;
    float m_Mass = 1.0f;
    float m_Range = 0.0f;
    bool m_Shadows = false;
    OE::CString m_Icon;
};

class CSaveWorldModule final : public OE::CModule
{
public:
    // Members are constructed before this body runs, so the factories registered here by address
    // are complete. Those addresses belong to this module object, which must therefore stay where
    // it is.
    CSaveWorldModule()
    {
        m_Info.id = 66;
        m_Info.szName = "SaveWorld";
        addEntityComponentImplFactory(&m_Tidy);
        for (CSamplePart::FACTORY& factory : m_Parts)
            addEntityComponentImplFactory(&factory);
    }

private:
    // Static, because it runs in the initializer of m_Parts and needs nothing from the module
    // under construction. Only the type name varies between the infos.
    static OE::ENTITY_COMPONENT_INFO Part(oeConstStr szType)
    {
        return OE::ENTITY_COMPONENT_INFO{szType, "A sample prop's part.", __FILE__,
                                         CSamplePart::scriptingTable().getInfo(), 0, 0};
    }

    CTidy::FACTORY m_Tidy{{"Tidy", "A number and a text.", __FILE__, CTidy::scriptingTable().getInfo(), 0, 0}};
    // The array size has to match the initializers, as a factory has no type name without one.
    CSamplePart::FACTORY m_Parts[5] = {CSamplePart::FACTORY(Part("Transform")), CSamplePart::FACTORY(Part("Mesh")),
                                       CSamplePart::FACTORY(Part("RigidBody")),
                                       CSamplePart::FACTORY(Part("PointLight")),
                                       CSamplePart::FACTORY(Part("Billboard"))};
};
}
