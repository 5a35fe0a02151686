/*
 * Registers the game's component types, fills the active scene with movers and props, steps it
 * once a frame and takes the types back at the end. The order in InitScene matters: the module
 * supplies the "Mover" type that the templates name, and the updater has to exist before the
 * movers, which join it as they load. From then on UpdateScene updates the scene, whose updater
 * moves each mover that joined. The levels are loaded last, into a separate scene.
 */
#include "GameScene.h"
#include "GameDocuments.h"
#include "GameLevels.h"

#include "GameMovers.h"
#include "GameProps.h"

#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/Utils/CModule.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/Utils/ScriptableTable.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeScene.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Game
{
namespace
{
// InitScene names the updater's component with this and CMover looks it up by the same text; if
// the two differed, no mover would join.
constexpr const char* UPDATER_NAME = "GameMovers";

void LogLine(const char* szLine)
{
    LogString(OE::LOG_CHANNEL_INFO, szLine);
}

// An entity component that moves at its speed and tells where it is.
class CMover final : public OE::CScriptableEntityComponentImpl<CMover>
{
public:
    typedef OE::CPooledFactory<CMover, 8> FACTORY;

    CMover(FACTORY& factory, OE::IEntityComponent* pOwner) : CScriptableEntityComponentImpl(pOwner), m_Factory(factory)
    {
    }

    // Ties the property texts of a template to the fields: "game/Ship" sets "speed" to "2", which
    // arrives in m_Speed as 2.0.
    static const OE::CScriptingTable<CMover>& scriptingTable()
    {
        static const OE::CScriptingTable<CMover> s_Table(
            "Game::CMover",
            {OE::Property<&CMover::m_Label>("label", "", OE::PROPERTY_FLAGS_PERSISTENT, "What it is called in the log."),
             OE::Property<&CMover::m_Position>("position", "0", OE::PROPERTY_FLAGS_PERSISTENT, "Where it is."),
             OE::Property<&CMover::m_Speed>("speed", "1", OE::PROPERTY_FLAGS_PERSISTENT, "Units a second.")});
        return s_Table;
    }

    // Returns the object to the factory that made it; it is not deleted here.
    void release() override { m_Factory.releaseObject(this); }
    const OE::ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return m_Factory.getInfo(); }

    // Joins the scene's movers once its properties are loaded.
    oeResult postLoadEntityComponent() override
    {
        // Without an updater the component still loads successfully, it just does not move. The
        // owner is what gets registered, so shutdownEntityComponent has to remove that same
        // pointer.
        if (OE::ISceneUpdater* const pUpdater = updater())
            pUpdater->addComponent(getOwner(), nullptr);
        return 0;
    }
    void shutdownEntityComponent() override
    {
        // Logged first, while the owner can still supply the names; then the mover leaves the
        // updater, so that it is not updated after its shutdown.
        describe("stops");
        if (OE::ISceneUpdater* const pUpdater = updater())
            pUpdater->removeComponent(getOwner());
    }
    oeResult updateEntityComponent(const OE::UPDATE_INFO* pInfo) override
    {
        // The step is in milliseconds and the speed in units a second: speed 2 over a step of 500
        // gives 2 * 500 / 1000 = 1 unit. The position adds up from the value its property loaded.
        m_Position += m_Speed * static_cast<float>(pInfo->lastStep) / 1000.0f;
        char szWhere[64];
        std::snprintf(szWhere, sizeof szWhere, "at %.3f after %u ms", static_cast<double>(m_Position),
                      pInfo->totalTime);
        describe(szWhere);
        return 0;
    }

private:
    // Looked up at each use, not stored, so no pointer to a vanished updater is kept. A missing
    // owner, scene or updater gives null, which both callers test.
    OE::ISceneUpdater* updater() const
    {
        OE::IScene* const pScene = getOwner() ? getOwner()->getScene() : nullptr;
        return pScene ? pScene->getUpdater(UPDATER_NAME) : nullptr;
    }
    // "Game: Scout.engine (main drive) <what>".
    void describe(const char* szWhat) const
    {
        // A missing owner or entity is shown as "?". A line longer than the buffer is cut off, not
        // overrun.
        const OE::IEntityComponent* const pOwner = getOwner();
        const OE::IEntity* const pEntity = pOwner ? pOwner->getEntity() : nullptr;
        char szLine[512];
        std::snprintf(szLine, sizeof szLine, "Game: %s.%s (%s) %s", pEntity ? pEntity->getName() : "?",
                      pOwner ? pOwner->getName() : "?", m_Label.c_str(), szWhat);
        LogLine(szLine);
    }

    FACTORY& m_Factory;
    OE::CString m_Label;
    float m_Position = 0.0f;
    float m_Speed = 0.0f;
};

class CGameModule final : public OE::CModule
{
public:
    // Both factory members exist before this body runs, so their addresses can be handed over
    // here. The description and the six types, "Mover" and five prop parts, are complete before
    // InitScene registers the module.
    CGameModule()
        : m_MoverFactory(OE::ENTITY_COMPONENT_INFO{"Mover", "Moves along at its speed.", __FILE__,
                                                   CMover::scriptingTable().getInfo(), 0, 0})
    {
        m_Info.id = 0x4A0;
        m_Info.szName = "Game";
        m_Info.szDescription = "The sample game's own types.";
        m_Info.szFilename = __FILE__;
        m_Info.szPackage = "base";
        addEntityComponentImplFactory(&m_MoverFactory);
        m_Parts.addTo(*this);
    }

private:
    // The factories live inside the module and die with it, which is why ReleaseScene unregisters
    // the module before deleting it.
    CMover::FACTORY m_MoverFactory;
    CPropPartFactories m_Parts;
};

// Tells which entities come and go, from any scene.
class CEntityWatch final : public OE::IEventHandler
{
public:
    // The cast and the two-way text rely on the handler being registered for just the created and
    // destroyed events. Registering it for another one means testing eventTypeId first.
    oeResult handleEvent(oeUInt eventTypeId, const void* pData, const OE::IEvent*) override
    {
        const OE::IEntity* const pEntity = static_cast<const OE::ENTITY_EVENT_DATA*>(pData)->pEntity;
        char szLine[320];
        std::snprintf(szLine, sizeof szLine, "Game: %s %s", pEntity ? pEntity->getName() : "?",
                      eventTypeId == OE::EVENT_TYPE_ENTITY_CREATED ? "created" : "to be destroyed");
        LogLine(szLine);
        return 0;
    }
};

// Owned here: made in InitScene, deleted and set back to null in ReleaseScene.
CGameModule* g_pModule = nullptr;
CEntityWatch g_Watch;

// A template of one "Mover" component with the given property texts.
oeResult MakeTemplate(const char* szName, const char* szComponent,
                      std::initializer_list<std::pair<const char*, const char*>> properties)
{
    OE::IEntityTemplate* pTemplate = nullptr;
    oeResult result = CreateEntityTemplate(szName, &pTemplate);
    OE::IEntityTemplateComponent* pComponent = nullptr;
    if (OE_SUCCEEDED(result))
        result = pTemplate->createComponent(szComponent, &pComponent);
    if (OE_SUCCEEDED(result))
        result = pComponent->setType("Mover");
    // After a failure the remaining properties are passed over, so the code returned is that of
    // the first step that failed.
    for (const auto& property : properties)
        if (OE_SUCCEEDED(result))
            result = pComponent->setProperty(property.first, property.second);
    return result;
}

// "Game: prop Crate from Game/Crate, priority 10, layer Props, components mesh:Mesh body:RigidBody, tags ..."
void LogProp(OE::IScene& scene, const char* szTemplate)
{
    // The entity is named by what follows the first slash: "Game/Crate" gives "Crate". The
    // template name must contain one.
    const char* const szName = std::strchr(szTemplate, '/') + 1;
    OE::IEntity* pEntity = nullptr;
    // The entity is asked for here, unlike in InitScene's own calls, so the pointer is released
    // once the line is logged.
    const oeResult result =
        scene.createEntity(szName, szTemplate, OE::NULL_ENTITY_PRIORITY, 0, true, 0, false, &pEntity);
    if (OE_FAILED(result) || !pEntity)
    {
        char szLine[128];
        std::snprintf(szLine, sizeof szLine, "Game: no prop from %s (0x%08X)", szTemplate,
                      static_cast<unsigned>(result));
        LogLine(szLine);
        return;
    }
    const OE::ISceneLayer* const pLayer = pEntity->getLayer();
    std::string line = std::string("Game: prop ") + pEntity->getName() + " from " + pEntity->getTemplate() +
                       ", priority " + std::to_string(pEntity->getPriority()) + ", layer " +
                       (pLayer ? pLayer->getName() : "none") + ", components";
    // Adds a name:type pair for each component, in index order.
    for (uint16_t i = 0; i < pEntity->getNumEntityComponents(); ++i)
        line += std::string(" ") + pEntity->getEntityComponentName(i) + ":" + pEntity->getEntityComponentType(i);
    line += ", tags";
    for (const OE::ENTITY_TAG* pTag = pEntity->getTagList(); pTag; pTag = pTag->next)
        line += std::string(" ") + pTag->name;
    LogLine(line.c_str());
    pEntity->release();
}
}

oeResult InitScene()
{
    // Stored before anything can fail, so ReleaseScene can delete it after a failed start as well.
    g_pModule = new CGameModule();
    oeResult result = RegisterModule(g_pModule);
    if (OE_SUCCEEDED(result))
        result = MakeTemplate("game/Ship", "engine", {{"label", "main drive"}, {"speed", "2"}});
    if (OE_SUCCEEDED(result))
        result = MakeTemplate("game/Rock", "drift", {{"label", "slow drift"}, {"speed", "0.5"}});
    OE::IScene* const pScene = GetActiveScene();
    if (OE_FAILED(result) || !pScene)
    {
        LogLine("Game: no scene to play in");
        // A missing scene has no failure code of its own, so OE_F_FAIL stands for it; otherwise
        // the earlier failure is passed on.
        return OE_SUCCEEDED(result) ? OE_F_FAIL : result;
    }
    // Registered before the first entity is made, so the updater's entity and those after it are
    // logged too.
    RegisterForEvent(OE::EVENT_TYPE_ENTITY_CREATED, &g_Watch, 0);
    RegisterForEvent(OE::EVENT_TYPE_ENTITY_DESTROYED, &g_Watch, 0);
    // A failure is only logged: the entities are still made, but their movers find no updater and
    // stay where they are.
    if (OE_FAILED(CreateMoversUpdater(*pScene, UPDATER_NAME, 10)))
        LogLine("Game: no updater for the movers");
    // One named, one named after its template, one asked for later.
    pScene->createEntity("Scout", "game/Ship", OE::NULL_ENTITY_PRIORITY, 0, true, 0, false, nullptr);
    pScene->createEntity(nullptr, "game/Rock", OE::NULL_ENTITY_PRIORITY, 0, true, 0, false, nullptr);
    // The true near the end defers this one: it is made by threadSynchCreateEntities in
    // UpdateScene. It also asks for priority 5, where the others pass NULL_ENTITY_PRIORITY.
    pScene->createEntity("Comet", "game/Rock", 5, 0, true, 0, true, nullptr);
    // Props from the package's template files, where they were loaded.
    for (const char* szTemplate : {"Game/Crate", "Game/Lamp"})
        if (GetEntityTemplate(szTemplate))
            LogProp(*pScene, szTemplate);
    // Comet is not among them yet. In a scene that started empty, "Movers", "Scout", the rock and
    // both props make 5.
    oeUInt count = 0;
    for (OE::IEntity* pEntity = pScene->getNextEntity(nullptr); pEntity; pEntity = pScene->getNextEntity(pEntity))
        ++count;
    char szLine[128];
    std::snprintf(szLine, sizeof szLine, "Game: the scene holds %u entities, one more is on its way", count);
    LogLine(szLine);
    // Switches the active scene while it works and restores it, so UpdateScene finds the playing
    // scene again. Neither this call nor the next affects the result of InitScene.
    LoadLevels();
    ReadLevelDocument();
    return 0;
}

void UpdateScene(int frame)
{
    OE::IScene* const pScene = GetActiveScene();
    if (!pScene)
        return;
    // Comes before the update, so an entity that was waiting is in the scene for this frame's
    // step.
    pScene->threadSynchCreateEntities();
    // Gone at the second update from here; it stops moving at once.
    if (frame == 2)
        pScene->destroyEntity("Scout", true);
    pScene->update();
}

void ReleaseScene()
{
    // The watch goes first, so entities destroyed after this point are no longer logged.
    UnregisterForEvent(OE::EVENT_TYPE_ENTITY_CREATED, &g_Watch);
    UnregisterForEvent(OE::EVENT_TYPE_ENTITY_DESTROYED, &g_Watch);
    // The core must let go of the module before it is deleted, since the factories it was given
    // are members of it. The null check covers a call without a module.
    if (g_pModule)
        UnregisterModule(g_pModule);
    delete g_pModule;
    g_pModule = nullptr;
}
}
