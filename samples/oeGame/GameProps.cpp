/*
 * Serves five component types with one class: each factory makes the same kind of part, and only
 * the type name and description it carries differ. The scripting table ties property texts to the
 * part's fields, which are just stored. CPropPartFactories owns the factories and lends their
 * addresses to a module, so it has to live at least as long as that module uses them.
 */
#include "GameProps.h"

#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/Utils/CModule.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/Utils/ScriptableTable.h"

namespace Game
{
namespace
{
// A part of a prop from the package's template files (its transform, mesh,
// body, light or picker icon).
class CPropPart final : public OE::CScriptableEntityComponentImpl<CPropPart>
{
public:
    typedef OE::CPooledFactory<CPropPart, 8> FACTORY;

    // The part keeps a reference to the factory that made it, so the factory must outlive its
    // parts.
    CPropPart(FACTORY& factory, OE::IEntityComponent* pOwner)
        : CScriptableEntityComponentImpl(pOwner), m_Factory(factory)
    {
    }

    // One table for all five types: a "Mesh" has a mass and a range too, and a property added here
    // appears on each type.
    static const OE::CScriptingTable<CPropPart>& scriptingTable()
    {
        static const OE::CScriptingTable<CPropPart> s_Table(
            "Game::CPropPart",
            {OE::Property<&CPropPart::m_Position>("position", "0 0 0", OE::PROPERTY_FLAGS_PERSISTENT, "Where it is."),
             OE::Property<&CPropPart::m_File>("file", "", OE::PROPERTY_FLAGS_PERSISTENT, "Its mesh file."),
             OE::Property<&CPropPart::m_Mass>("mass", "1", OE::PROPERTY_FLAGS_PERSISTENT, "Its mass in kg."),
             OE::Property<&CPropPart::m_Range>("range", "0", OE::PROPERTY_FLAGS_PERSISTENT, "How far it lights."),
             OE::Property<&CPropPart::m_Shadows>("shadows", "0", OE::PROPERTY_FLAGS_PERSISTENT,
                                                 "Whether its light casts shadows."),
             OE::Property<&CPropPart::m_Icon>("icon", "", OE::PROPERTY_FLAGS_PERSISTENT, "Its picture in a picker.")});
        return s_Table;
    }

    // Goes back to the factory it came from instead of being deleted.
    void release() override { m_Factory.releaseObject(this); }
    // The factory's info is what tells the types apart: a part from the second factory reports
    // "Mesh", though its class is the same.
    const OE::ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return m_Factory.getInfo(); }

private:
    FACTORY& m_Factory;
    OE::CString m_Position;
    OE::CString m_File;
    // These starting values agree with the default texts in the table: "1" for the mass, "0" for
    // the range and the shadows.
    float m_Mass = 1.0f;
    float m_Range = 0.0f;
    bool m_Shadows = false;
    OE::CString m_Icon;
};

OE::ENTITY_COMPONENT_INFO PartInfo(const char* szType, const char* szDescription)
{
    return OE::ENTITY_COMPONENT_INFO{szType, szDescription, __FILE__, CPropPart::scriptingTable().getInfo(), 0, 0};
}

}

struct CPropPartFactories::FACTORIES
{
    // A further type needs an entry here and a larger array bound; addTo then picks it up by
    // itself.
    CPropPart::FACTORY parts[5] = {CPropPart::FACTORY(PartInfo("Transform", "Where a prop stands.")),
                                   CPropPart::FACTORY(PartInfo("Mesh", "What a prop looks like.")),
                                   CPropPart::FACTORY(PartInfo("RigidBody", "How a prop falls.")),
                                   CPropPart::FACTORY(PartInfo("PointLight", "The light a prop gives.")),
                                   CPropPart::FACTORY(PartInfo("Billboard", "A prop's picture in a picker."))};
};

CPropPartFactories::CPropPartFactories() : m_pFactories(new FACTORIES) {}

// Defined here, where FACTORIES is complete, because the unique_ptr needs the full type to delete
// it.
CPropPartFactories::~CPropPartFactories() = default;

void CPropPartFactories::addTo(OE::CModule& module)
{
    // The loop variable must be a reference: the module gets the address of the array's element,
    // and that of a copy would dangle after each round.
    for (CPropPart::FACTORY& factory : m_pFactories->parts)
        module.addEntityComponentImplFactory(&factory);
}
}
