// What a handler, a component or an updater may do to what called it: destroy
// the scene it runs in, or the entity it runs for, from every event the scene
// raises and every call the scene makes into a component or an updater. The
// call that handed control out runs on over what is left; a scene destroyed
// meanwhile goes when the outermost of its calls returns.
#include "SceneFiles.h"
#include "SceneWorld.h"

#include "oeCore/Utils/CSimpleEvent.h"
#include "oeCore/events/CEvent_EntityComponentAdded.h"
#include "oeCore/events/CEvent_EntityCreated.h"
#include "oeCore/events/CEvent_SceneLoading.h"
#include "oeCore/oeConfig.h"

using namespace OETest;

namespace
{
// What the handler, the component or the updater of a row destroys.
enum class WHAT
{
    Scene,
    Entity,
};

// Destroys once, from the event or the call a row names, and counts the
// scene's SceneDestroyed: whether it came before the destroying call returned.
class CDestroyer final : public OE::IEventHandler
{
public:
    // Registered for events of the whole system, so it filters twice: by the event's type and,
    // through ours, by the scene. SceneDestroyed is counted first, ahead of the trigger test,
    // because it must be counted for rows with another trigger too. With trigger 0, in the rows
    // that go by a component's call or an updater, nothing but that count happens here.
    oeResult handleEvent(oeUInt eventTypeId, const void* pData, const OE::IEvent*) override
    {
        if (eventTypeId == OE::EVENT_TYPE_SCENE_DESTROYED &&
            static_cast<const OE::SCENE_EVENT_DATA*>(pData)->pScene == pScene)
            ++destroyed;
        if (eventTypeId != trigger || !ours(eventTypeId, pData))
            return 0;
        act(entityOf(eventTypeId, pData));
        return 0;
    }

    // From the entity or component given, else from the scene's "Ship".
    void act(OE::IEntity* pEntity)
    {
        // Set before anything is destroyed: a destruction raises events of its own, which can come
        // back here while this call is still running.
        if (bDone)
            return;
        bDone = true;
        if (what == WHAT::Scene)
        {
            DestroyScene(pScene);
            // A snapshot taken as DestroyScene returns. It is 0 when the scene put off its end
            // until its running call is over, and 1 when SceneDestroyed was raised inside
            // DestroyScene.
            destroyedWhileRunning = destroyed;
            return;
        }
        OE::IEntity* pTarget = pEntity;
        // Layer and scene events carry no entity, and neither does an updater's call, so these
        // rows fall back on the entity the test made under this name.
        if (!pTarget)
            pTarget = OE::CScene::fromInterface(pScene)->findLiveEntity("Ship");
        if (!pTarget)
            return;
        // The destruction is asked of the entity's own scene, so an entity that has none is left
        // alone.
        if (!pTarget->getScene())
            return;
        // Taken before the destruction, so that the record can still be asked about its state once
        // the row is over. heldExists gives the reference back.
        pTarget->acquire();
        pTarget->getScene()->destroyEntity(pTarget, false);
        pHeld = pTarget;
    }

    // Whether the entity destroyed still exists; the reference goes back.
    bool heldExists()
    {
        // Also the answer on a second call, since the first one clears the pointer.
        if (!pHeld)
            return false;
        // Read before the release, which may be the last one and free the record.
        const bool bExists = pHeld->exists();
        pHeld->release();
        pHeld = nullptr;
        return bExists;
    }

    OE::IScene* pScene = nullptr;
    // The event to act on; it stays 0 for rows that name a call instead.
    oeUInt trigger = 0;
    WHAT what = WHAT::Scene;
    bool bDone = false;
    int destroyed = 0;
    // Starts at -1 so that a row in which DestroyScene was never called matches neither of the
    // expected values, 0 and 1.
    int destroyedWhileRunning = -1;
    // An owned reference, set only when an entity was destroyed.
    OE::IEntity* pHeld = nullptr;

private:
    // Tells the row's scene from the fixture's, which lives beside it and raises the same types of
    // event. An event with an entity is judged by that entity's scene, the others by the scene in
    // their data.
    bool ours(oeUInt eventTypeId, const void* pData) const
    {
        switch (eventTypeId)
        {
        case OE::EVENT_TYPE_ENTITY_LAYER_CREATED:
        case OE::EVENT_TYPE_ENTITY_LAYER_DESTROYED:
            // A layer's events name no scene; the rows raise them on theirs only.
            return true;
        default:
            break;
        }
        OE::IEntity* const pEntity = entityOf(eventTypeId, pData);
        if (pEntity)
            return pEntity->getScene() == pScene;
        return static_cast<const OE::SCENE_EVENT_DATA*>(pData)->pScene == pScene;
    }
    // The type decides how the untyped data may be read: entity events hold the entity, component
    // events lead to it through the component. Null means that the event names no entity, and the
    // caller then reads scene data or looks for "Ship".
    static OE::IEntity* entityOf(oeUInt eventTypeId, const void* pData)
    {
        switch (eventTypeId)
        {
        case OE::EVENT_TYPE_ENTITY_CREATED:
        case OE::EVENT_TYPE_ENTITY_DESTROYED:
            return static_cast<const OE::ENTITY_EVENT_DATA*>(pData)->pEntity;
        case OE::EVENT_TYPE_ENTITY_COMPONENT_ADDED:
        case OE::EVENT_TYPE_ENTITY_COMPONENT_REMOVED:
            return static_cast<const OE::ENTITY_COMPONENT_EVENT_DATA*>(pData)->pComponent->getEntity();
        default:
            return nullptr;
        }
    }
};

class SceneHandlers : public SceneWorld
{
protected:
    void TearDown() override
    {
        // An assertion that fails in mid-row leaves the test with the hook still set, and the hook
        // refers to locals of that row. It has to go before the base tear-down, which can still
        // call into components.
        g_OnCall = nullptr;
        SceneWorld::TearDown();
    }
};

// A row sets either event or szCall. When event is 0 the test builds a string from szCall, so it
// must not be null there. The three flags are given by position at the end of a row: "false, true"
// sets bActive, "false, false, true" sets bSceneGoesAtOnce.
struct ROW
{
    const char* szWhat;
    // An event the scene raises, or 0 for the call below.
    oeUInt event;
    // The beginning of a component's noted call, or "update" for the scene's updater.
    const char* szCall;
    std::function<void(OE::IScene*)> run;
    // The entity's destruction is refused there.
    bool bEntityStays = false;
    // The scene is the active one when the row runs.
    bool bActive = false;
    // An entity's or a component's own raise or send is no scene call: the
    // scene goes at once, and the call runs on over the entity it holds.
    bool bSceneGoesAtOnce = false;
};

// Whether the scene is still listed (a file load renames it): a row's later
// step runs only then.
bool Listed(OE::IScene* pScene)
{
    // Compares addresses only and never reads through pScene, so it can be asked about a scene
    // that is already destroyed.
    for (oeUInt i = 0; i < GetNumScenes(); ++i)
    {
        OE::IScene* pListed = nullptr;
        if (GetScene(GetSceneNameFromIndex(i), &pListed) == 0 && pListed == pScene)
            return true;
    }
    return false;
}

// Only the state is touched after the load, because a handler may have ended the scene during it.
void LoadState(OE::IScene* pScene)
{
    OE::ISceneState* const pState = CreateSceneState();
    ASSERT_EQ(pState->createEntityState("Crate", "Thing", 5, nullptr), 0);
    pScene->load(pState, 0, nullptr);
    pState->release();
}

// Looks the entity up afresh on each call and gives null once it is gone.
OE::IEntity* Ship(OE::IScene* pScene)
{
    return OE::CScene::fromInterface(pScene)->findLiveEntity("Ship");
}

// For use before the row's event is raised: the entity found is used without a test, so it must
// still be alive.
OE::IEntityComponent* ShipsBody(OE::IScene* pScene)
{
    return OE::CScene::fromInterface(pScene)->findLiveEntity("Ship")->findEntityComponent("body");
}

// The first listed scene but this one.
OE::IScene* Other(OE::IScene* pScene)
{
    // The rows stand outside the fixture and cannot reach its scene. With two scenes listed, this
    // finds the one that is not the row's.
    for (oeUInt i = 0; i < GetNumScenes(); ++i)
    {
        OE::IScene* pListed = nullptr;
        if (GetScene(GetSceneNameFromIndex(i), &pListed) == 0 && pListed != pScene)
            return pListed;
    }
    return nullptr;
}

// Used by two rows. The state only describes the entity to make and is released here, whether or
// not the scene survived the creation.
void MakeReferenceScene(OE::IScene* pScene)
{
    OE::IEntityState* const pState = CreateEntityState();
    ASSERT_EQ(pState->init("Yard", "Thing", OE::NULL_ENTITY_PRIORITY, 0), 0);
    pScene->createReferenceScene("yard", "levels\\yard.scene", 0, pState, true, nullptr);
    pState->release();
}

// Several rows make the same call and differ only in the event or component call at which the
// destroyer steps in, so that one operation is interrupted at each of its stages.
const ROW ROWS[] = {
    {"a layer made", OE::EVENT_TYPE_ENTITY_LAYER_CREATED, nullptr,
     [](OE::IScene* p) { p->createLayer("New", 0, nullptr); }},
    {"a layer destroyed", OE::EVENT_TYPE_ENTITY_LAYER_DESTROYED, nullptr,
     [](OE::IScene* p) { p->destroyLayer("Props"); }},
    {"an entity made and warmed up", OE::EVENT_TYPE_ENTITY_CREATED, nullptr,
     [](OE::IScene* p) { p->createEntity("Raft", "Thing", OE::NULL_ENTITY_PRIORITY, 0, true, 0, false, nullptr); }},
    {"a clone", OE::EVENT_TYPE_ENTITY_CREATED, nullptr,
     [](OE::IScene* p) { p->cloneEntity(OE::CScene::fromInterface(p)->findLiveEntity("Ship"), "Copy", true, nullptr); }},
    {"a rename's copy", OE::EVENT_TYPE_ENTITY_CREATED, nullptr,
     [](OE::IScene* p) { p->renameEntity(OE::CScene::fromInterface(p)->findLiveEntity("Ship"), "Renamed", nullptr); }},
    {"a rename's old entity", OE::EVENT_TYPE_ENTITY_DESTROYED, nullptr,
     [](OE::IScene* p) { p->renameEntity(OE::CScene::fromInterface(p)->findLiveEntity("Ship"), "Renamed", nullptr); }},
    {"a reference scene made", OE::EVENT_TYPE_ENTITY_CREATED, nullptr, MakeReferenceScene},
    {"a reference scene destroyed", OE::EVENT_TYPE_ENTITY_DESTROYED, nullptr,
     [](OE::IScene* p) {
         MakeReferenceScene(p);
         if (Listed(p))
             p->destroyReferenceScene("Yard", false);
     }},
    {"an entity destroyed", OE::EVENT_TYPE_ENTITY_DESTROYED, nullptr, [](OE::IScene* p) { p->destroyEntity("Ship", false); }},
    {"an entity destroyed later", OE::EVENT_TYPE_ENTITY_DESTROYED, nullptr,
     [](OE::IScene* p) {
         // The deferred call already announces the destruction, so the destroyer may act before
         // the first update. Asked for between updates, a deferred destruction is carried out by
         // the second one, hence two turns, each run only if the scene still stands.
         p->destroyEntity("Ship", true);
         for (int i = 0; i < 2 && Listed(p); ++i)
             p->update();
     }},
    {"a tag's entities destroyed", OE::EVENT_TYPE_ENTITY_DESTROYED, nullptr,
     [](OE::IScene* p) { p->destroyEntitiesWithTag("crew", false); }},
    {"a tag's entities destroyed later", OE::EVENT_TYPE_ENTITY_DESTROYED, nullptr,
     [](OE::IScene* p) {
         p->destroyEntitiesWithTag("crew", true);
         if (Listed(p))
             p->update();
     }},
    {"a component added", OE::EVENT_TYPE_ENTITY_COMPONENT_ADDED, nullptr,
     [](OE::IScene* p) { p->addEntityComponent("Ship", "extra", "Probe", 0, 0, nullptr); }},
    {"a component removed", OE::EVENT_TYPE_ENTITY_COMPONENT_REMOVED, nullptr,
     [](OE::IScene* p) { p->removeEntityComponent("Ship", "body", false); }},
    {"a component removed later", OE::EVENT_TYPE_ENTITY_COMPONENT_REMOVED, nullptr,
     [](OE::IScene* p) {
         // Two updates, because a component removed with deferral is shut down at the second.
         p->removeEntityComponent("Ship", "body", true);
         for (int i = 0; i < 2 && Listed(p); ++i)
             p->update();
     }},
    {"an activation", OE::EVENT_TYPE_SCENE_ACTIVATION, nullptr, [](OE::IScene* p) { SetActiveScene(p); }},
    {"a deactivation", OE::EVENT_TYPE_SCENE_ACTIVATION, nullptr, [](OE::IScene* p) { SetActiveScene(Other(p)); },
     false, true},
    {"a raise on the scene", OE::EVENT_TYPE_SCENE_LOADING, nullptr,
     [](OE::IScene* p) {
         // The event is built by hand and no load takes place: what is tried here is raiseEvent
         // itself.
         OE::CEvent_SceneLoading event(p, 50);
         p->raiseEvent(&event, OE::EVENT_RAISE_LOCAL, nullptr);
     }},
    {"a raise on an entity", OE::EVENT_TYPE_ENTITY_CREATED, nullptr,
     [](OE::IScene* p) {
         // The event names the very entity it is raised on, so the destroyer ends the entity whose
         // raise is still running.
         OE::CEvent_EntityCreated event(Ship(p));
         Ship(p)->raiseEvent(&event, OE::EVENT_RAISE_LOCAL, nullptr);
     },
     false, false, true},
    {"a raise on a component", OE::EVENT_TYPE_ENTITY_COMPONENT_ADDED, nullptr,
     [](OE::IScene* p) {
         OE::CEvent_EntityComponentAdded event(ShipsBody(p));
         ShipsBody(p)->raiseEvent(&event, OE::EVENT_RAISE_LOCAL, nullptr);
     },
     false, false, true},
    {"an entity's send", 0, "event900",
     [](OE::IScene* p) {
         // Components note an event as "event" followed by its number, so 900 arrives as the
         // "event900" this row waits for.
         OE::CSimpleEvent event(900);
         Ship(p)->sendEvent(&event, OE::EVENT_RAISE_LOCAL, nullptr);
     },
     false, false, true},
    {"a component's send", 0, "event900",
     [](OE::IScene* p) {
         OE::CSimpleEvent event(900);
         ShipsBody(p)->sendEvent(&event, OE::EVENT_RAISE_LOCAL, nullptr);
     },
     false, false, true},
    {"a drain of the queue", OE::EVENT_TYPE_SCENE_THREAD_SYNCH, nullptr,
     [](OE::IScene* p) {
         // The flag before the last argument queues the creation, and the next call drains the
         // queue. The scene is used again without a Listed test, so the queuing itself must not
         // set off the row's event.
         p->createEntity("Late", "Thing", OE::NULL_ENTITY_PRIORITY, 0, false, 0, true, nullptr);
         p->threadSynchCreateEntities();
     }},
    {"an entity made by a drain", OE::EVENT_TYPE_ENTITY_CREATED, nullptr,
     [](OE::IScene* p) {
         p->createEntity("Late", "Thing", OE::NULL_ENTITY_PRIORITY, 0, false, 0, true, nullptr);
         p->threadSynchCreateEntities();
     }},
    {"a file load's pre-load", OE::EVENT_TYPE_SCENE_PRE_LOAD, nullptr,
     [](OE::IScene* p) { p->load("levels/yard", OE::SCENE_LOAD_WARM_UP, nullptr); }},
    {"a file load's progress", OE::EVENT_TYPE_SCENE_LOADING, nullptr,
     [](OE::IScene* p) { p->load("levels/yard", OE::SCENE_LOAD_WARM_UP, nullptr); }},
    {"a file load's layer", OE::EVENT_TYPE_ENTITY_LAYER_CREATED, nullptr,
     [](OE::IScene* p) { p->load("levels/yard", 0, nullptr); }},
    {"a file load's entity", OE::EVENT_TYPE_ENTITY_CREATED, nullptr,
     [](OE::IScene* p) { p->load("levels/yard", 0, "loaded"); }},
    {"a file load's end", OE::EVENT_TYPE_SCENE_LOADED, nullptr,
     [](OE::IScene* p) { p->load("levels/yard", OE::SCENE_LOAD_CLEAR, nullptr); }},
    {"a state load's progress", OE::EVENT_TYPE_SCENE_LOADING, nullptr, LoadState},
    {"a save's progress", OE::EVENT_TYPE_SCENE_SAVING, nullptr, [](OE::IScene* p) { p->save("levels/out", 0); },
     true},
    {"a clear's start", OE::EVENT_TYPE_SCENE_UNLOADING, nullptr, [](OE::IScene* p) { p->clear(); }},
    {"a clear's end", OE::EVENT_TYPE_SCENE_CLEARED, nullptr, [](OE::IScene* p) { p->clear(); }},
    {"a clear's default layer", OE::EVENT_TYPE_ENTITY_LAYER_CREATED, nullptr, [](OE::IScene* p) { p->clear(); }},
    {"the scene's destruction", OE::EVENT_TYPE_SCENE_DESTROYED, nullptr, [](OE::IScene* p) { DestroyScene(p); }},
    {"a warm-up", 0, "warmUp", [](OE::IScene* p) { p->warmUpEntities(); }},
    {"a creation's warm-up", 0, "warmUp",
     [](OE::IScene* p) { p->createEntity("Raft", "Thing", OE::NULL_ENTITY_PRIORITY, 0, true, 0, false, nullptr); }},
    {"a component's own event", 0, "event11",
     [](OE::IScene* p) { p->createEntity("Raft", "Thing", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, nullptr); }},
    {"a creation's component load", 0, "load",
     [](OE::IScene* p) { p->createEntity("Raft", "Thing", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, nullptr); }},
    {"a creation's component post-load", 0, "postLoad",
     [](OE::IScene* p) { p->createEntity("Raft", "Thing", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, nullptr); }},
    {"a component's load", 0, "load",
     [](OE::IScene* p) { p->addEntityComponent("Ship", "extra", "Probe", 0, 0, nullptr); }},
    {"the entities' scene activation", 0, "activate", [](OE::IScene* p) { p->activateScene(); }},
    {"the entities' scene deactivation", 0, "deactivate", [](OE::IScene* p) { p->deactivateScene(); }},
    {"a pre-destroy", 0, "preDestroy", [](OE::IScene* p) { p->destroyEntity("Ship", false); }},
    {"a tag's pre-destroy", 0, "preDestroy", [](OE::IScene* p) { p->destroyEntitiesWithTag("crew", false); }},
    {"a component's pre-destroy", 0, "preDestroy", [](OE::IScene* p) { p->removeEntityComponent("Ship", "body", false); }},
    {"a pre-cache", 0, "precache", [](OE::IScene* p) { p->preCacheTemplate("Stock", 0, 1.0f); }},
    {"a command", 0, "rewind", [](OE::IScene* p) {
         // The command reaches the component as a noted call that begins with its name, which is
         // what szCall is matched against.
         OE::SCRIPT_VALUE result = {};
         p->executeEntityCommand("Ship", "body", "rewind", 0, nullptr, &result);
     }},
    {"an updater", 0, "update", [](OE::IScene* p) { p->update(); }},
};
}

// Goes through the whole table twice, first destroying the scene, then the entity. Each turn
// builds a new scene "level", hooks up one destroyer, runs the row, checks what is left and
// removes everything, so that no row depends on the one before.
TEST_F(SceneHandlers, DestroyingTheSceneOrTheEntityFromAnyEventOrCallIsSurvived)
{
    // The rows that remove, command or send from a component look for it under the name "body".
    makeTemplate("Thing", {{"body", "Probe"}});
    makeTemplate("Stock", {{"crate", "Cached"}});
    CSceneFiles files;
    files.add("levels/yard.scene",
              "<Scene><Layers><Layer _name=\"Crates\"/></Layers><Entities><Crate _template=\"Thing\"/></Entities></Scene>");
    CSceneFilesManager manager(files);
    ASSERT_EQ(AddComponentInstance("ResourceManager", &files), 0);
    ASSERT_EQ(AddComponentInstance("FileManager", &manager), 0);
    for (const WHAT what : {WHAT::Scene, WHAT::Entity})
        for (const ROW& row : ROWS)
        {
            SCOPED_TRACE(std::string(row.szWhat) + (what == WHAT::Scene ? ": the scene" : ": the entity"));
            // The setting is on only while CreateScene runs, and only for the two rows that wait
            // for a clear's start or end. It is switched off again right after, so the other
            // scenes are made without it.
            SetSystemConfigVal("Core.ClearMemoryOnSceneChange",
                               row.event == OE::EVENT_TYPE_SCENE_UNLOADING || row.event == OE::EVENT_TYPE_SCENE_CLEARED
                                   ? "true"
                                   : "false");
            OE::IScene* pLevel = nullptr;
            ASSERT_EQ(CreateScene("level", &pLevel), 0);
            SetSystemConfigVal("Core.ClearMemoryOnSceneChange", "false");
            ASSERT_EQ(pLevel->createLayer("Props", 0, nullptr), 0);
            ASSERT_NE(create("Ship", "Thing", nullptr, pLevel), nullptr);
            ASSERT_NE(create("Boat", "Thing", nullptr, pLevel), nullptr);
            // Gives the row that destroys the layer "Props" an entity inside it.
            ASSERT_EQ(pLevel->setEntityLayer("Ship", "Props"), 0);
            ASSERT_EQ(pLevel->addEntityTag("Ship", "crew"), 0);
            // A second entity with the tag, so that a walk over the tag's entities still has one
            // to reach after the destroyer has ended the first.
            ASSERT_EQ(pLevel->addEntityTag("Boat", "crew"), 0);
            // Marked inactive, so that becoming the active scene tells it.
            SetActiveScene(pLevel);
            if (!row.bActive)
                SetActiveScene(m_pScene);

            // Registered only after the set-up above, whose own layers, entities and activations
            // would otherwise use up its single action.
            CDestroyer destroyer;
            destroyer.pScene = pLevel;
            destroyer.trigger = row.event;
            destroyer.what = what;
            CRecordingUpdater updater("u", m_Journal);
            // Three ways to hand control to the destroyer: as a handler of the row's event, as the
            // scene's updater, or through the hook that hears the components' calls.
            if (row.event)
            {
                ASSERT_EQ(RegisterForEvent(row.event, &destroyer, 0), 0);
            }
            else if (std::string(row.szCall) == "update")
            {
                // The updater is never removed from the scene. It may stay because the scene is
                // gone by the end of the turn, before this local is.
                updater.action = [&destroyer](OE::IScene*) { destroyer.act(nullptr); };
                pLevel->addUpdater(&updater, 0);
            }
            else
                g_OnCall = [&destroyer, &row, pLevel](OE::IEntityComponent* pOwner, const std::string& call) {
                    OE::IEntity* const pEntity = pOwner ? pOwner->getEntity() : nullptr;
                    // Matches at the start of the call only: "load" takes "load" but not
                    // "postLoad", and "activate" does not take "deactivate". Components of the
                    // fixture's own scene are passed over.
                    if (call.rfind(row.szCall, 0) == 0 && pEntity && pEntity->getScene() == pLevel)
                        destroyer.act(pEntity);
                };
            if (row.event != OE::EVENT_TYPE_SCENE_DESTROYED)
            {
                // Left out when SceneDestroyed is itself the trigger, as the destroyer was
                // registered for it above.
                ASSERT_EQ(RegisterForEvent(OE::EVENT_TYPE_SCENE_DESTROYED, &destroyer, 0), 0);
            }

            row.run(pLevel);
            g_OnCall = nullptr;
            // Without this, a row whose event or call never came would pass the entity check
            // below, since heldExists is false when nothing was held.
            EXPECT_TRUE(destroyer.bDone);
            if (what == WHAT::Scene)
            {
                // In the row that waits for SceneDestroyed, the count is already 1 when act
                // starts, so the snapshot could not tell an immediate end from a deferred one.
                if (row.event != OE::EVENT_TYPE_SCENE_DESTROYED)
                {
                    // For a scene call the snapshot is 0 and the count reaches 1 by the time run
                    // returns; for an entity's or component's own raise or send both are 1.
                    EXPECT_EQ(destroyer.destroyedWhileRunning, row.bSceneGoesAtOnce ? 1 : 0);
                    EXPECT_EQ(destroyer.destroyed, 1);
                }
                EXPECT_FALSE(Listed(pLevel));
            }
            else
            {
                EXPECT_EQ(destroyer.heldExists(), row.bEntityStays);
                // The scene is whole: it updates, saves and goes.
                if (Listed(pLevel))
                {
                    // Not reached after the row that destroys the scene itself, where nothing is
                    // left to update.
                    EXPECT_EQ(pLevel->update(), 0);
                    EXPECT_EQ(pLevel->save("levels/after", 0), 0);
                    DestroyScene(pLevel);
                }
            }
            destroyer.heldExists();
            if (Listed(pLevel))
                DestroyScene(pLevel);
            // Holds also for the row that made the level active: once that scene is destroyed, the
            // fixture's scene must be the active one again.
            EXPECT_EQ(GetActiveScene(), m_pScene);
            // The destroyer ends with this turn, and the events of later rows must not reach it.
            UnregisterForAllEvents(&destroyer);
        }
    // Both instances are locals of this test, so they are withdrawn before they go out of scope.
    RemoveComponentInstance("FileManager");
    RemoveComponentInstance("ResourceManager");
}
