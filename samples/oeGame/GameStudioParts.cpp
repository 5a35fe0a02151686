/*
 * Supplies a component that stores three texts and logs changes made after its load, along with
 * the templates that use it. A property set by name goes through the scripting table to its
 * setter, and all three setters share one function that stores and logs. The module owns the
 * component factory and must be registered before the templates are built, because they refer to
 * the type by the name "Tracked". g_pModule records that this has been done and is what the
 * unregister call takes down.
 */
#include "GameStudioParts.h"

#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/Utils/CModule.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/Utils/ScriptableTable.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeModule.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace Game
{
namespace
{
// Texts that say when they change: "Game: PriCamera.Transform LocalPosition = 1 2 3".
class CTracked final : public OE::CScriptableEntityComponentImpl<CTracked>
{
public:
    typedef OE::CPooledFactory<CTracked, 8> FACTORY;

    CTracked(FACTORY& factory, OE::IEntityComponent* pOwner)
        : CScriptableEntityComponentImpl(pOwner), m_Factory(factory)
    {
    }

    static const OE::CScriptingTable<CTracked>& scriptingTable()
    {
        static const OE::CScriptingTable<CTracked> s_Table(
            "Game::CTracked",
            {OE::Property<&CTracked::getPosition, &CTracked::setPosition>(
                 "LocalPosition", "0 0 0", OE::PROPERTY_FLAGS_PERSISTENT, "Where it is."),
             OE::Property<&CTracked::getLook, &CTracked::setLook>("OffsetLookDirection", "0 0 1",
                                                                   OE::PROPERTY_FLAGS_PERSISTENT, "Where it looks."),
             OE::Property<&CTracked::getPicture, &CTracked::setPicture>("picture", "", OE::PROPERTY_FLAGS_PERSISTENT,
                                                                         "The file it shows.")});
        return s_Table;
    }

    // Goes back to the factory that made it rather than being deleted, so the factory must outlive
    // its components.
    void release() override { m_Factory.releaseObject(this); }
    const OE::ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return m_Factory.getInfo(); }
    // Values set before this call are stored silently; from here on each set is logged.
    oeResult postLoadEntityComponent() override
    {
        m_bLoaded = true;
        return 0;
    }

private:
    const OE::CString& getPosition() const { return m_Position; }
    const OE::CString& getLook() const { return m_Look; }
    const OE::CString& getPicture() const { return m_Picture; }
    oeResult setPosition(oeConstStr szValue) { return set(m_Position, "LocalPosition", szValue); }
    oeResult setLook(oeConstStr szValue) { return set(m_Look, "OffsetLookDirection", szValue); }
    oeResult setPicture(oeConstStr szValue) { return set(m_Picture, "picture", szValue); }

    // Stores first and logs second, so the line shows what the member now holds. Setting the same
    // value again logs again, and a null value is kept as an empty text.
    oeResult set(OE::CString& member, oeConstStr szProperty, oeConstStr szValue)
    {
        member = szValue ? szValue : "";
        const OE::IEntityComponent* const pOwner = getOwner();
        const OE::IEntity* const pEntity = pOwner ? pOwner->getEntity() : nullptr;
        // A component without an owner or entity still stores its value but has no name to log.
        // pEntity is non-null only if pOwner is, so the line below can use both.
        if (m_bLoaded && pEntity)
        {
            const std::string line = std::string("Game: ") + pEntity->getName() + "." + pOwner->getName() + " " +
                                     szProperty + " = " + member.c_str();
            LogString(OE::LOG_CHANNEL_INFO, line.c_str());
        }
        return 0;
    }

    FACTORY& m_Factory;
    OE::CString m_Position;
    OE::CString m_Look;
    OE::CString m_Picture;
    bool m_bLoaded = false;
};

class CStudioPartsModule final : public OE::CModule
{
public:
    // The factory is built in the initializer list, so it is complete when the body passes its
    // address on. The scripting table is a function's static and outlives the module.
    CStudioPartsModule()
        : m_Tracked(OE::ENTITY_COMPONENT_INFO{"Tracked", "Logs what is set on it.", __FILE__,
                                              CTracked::scriptingTable().getInfo(), 0, 0})
    {
        m_Info.id = 0x4A1;
        m_Info.szName = "GameStudioParts";
        m_Info.szDescription = "What the game and its studio both edit.";
        m_Info.szFilename = __FILE__;
        m_Info.szPackage = "base";
        addEntityComponentImplFactory(&m_Tracked);
    }

private:
    CTracked::FACTORY m_Tracked;
};

CStudioPartsModule* g_pModule = nullptr;

oeResult MakeTemplate(oeConstStr szName, std::initializer_list<oeConstStr> components)
{
    OE::IEntityTemplate* pTemplate = nullptr;
    oeResult result = CreateEntityTemplate(szName, &pTemplate);
    // The first failure sticks: if createComponent fails for "GodCameraTransform", the round for
    // "GodCameraInputController" does nothing and that error is returned. The same checks keep a
    // null template or component from being used.
    for (oeConstStr szComponent : components)
    {
        OE::IEntityTemplateComponent* pComponent = nullptr;
        if (OE_SUCCEEDED(result))
            result = pTemplate->createComponent(szComponent, &pComponent);
        if (OE_SUCCEEDED(result))
            result = pComponent->setType("Tracked");
    }
    return result;
}
}

oeResult RegisterStudioParts()
{
    // A repeated call changes nothing and reports success, so the templates are not created twice.
    if (g_pModule)
        return 0;
    g_pModule = new CStudioPartsModule();
    oeResult result = RegisterModule(g_pModule);
    // Each step runs only if the one before succeeded, and the caller gets the first error. The
    // component names given here appear in the log, as in PriCamera.Transform.
    if (OE_SUCCEEDED(result))
        result = MakeTemplate("Game/Camera", {"Transform"});
    if (OE_SUCCEEDED(result))
        result = MakeTemplate("Game/CameraInput", {"GodCameraTransform", "GodCameraInputController"});
    if (OE_SUCCEEDED(result))
        result = MakeTemplate("Game/Sign", {"board"});
    return result;
}

void UnregisterStudioParts()
{
    // Unregistered before it is deleted, while the pointer given to RegisterModule is still valid.
    // Without a module the function does nothing, and clearing the pointer lets a later
    // RegisterStudioParts start afresh.
    if (g_pModule)
        UnregisterModule(g_pModule);
    delete g_pModule;
    g_pModule = nullptr;
}
}
