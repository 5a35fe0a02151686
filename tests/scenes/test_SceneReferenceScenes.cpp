// Layers renamed and destroyed, and reference scenes: made from a state,
// addressed by their reference entity's name, joined by entities, bound into
// the scene, destroyed at once and deferred, and followed by a rename.
#include "SceneWorld.h"

using namespace OETest;

class SceneReferenceScenes : public SceneWorld
{
protected:
    void SetUp() override
    {
        SceneWorld::SetUp();
        makeTemplate("Thing", {{"body", "Probe"}});
    }

    // An entity of the reference scene (null: none) made from a state.
    OE::IEntity* createIn(oeConstStr szName, oeConstStr szReferenceScene)
    {
        OE::IEntityState* const pState = CreateEntityState();
        EXPECT_EQ(pState->init(szName, "Thing", OE::NULL_ENTITY_PRIORITY, 0), 0);
        pState->setReferenceScene(szReferenceScene);
        OE::IEntity* pEntity = nullptr;
        EXPECT_EQ(m_pScene->createEntity(pState, false, &pEntity), 0) << szName;
        pState->release();
        // The reference is given back before the return, so the caller gets a borrowed pointer
        // that holds only as long as something else keeps the entity. A test that needs it beyond
        // a destruction acquires its own.
        if (pEntity)
            pEntity->release();
        return pEntity;
    }

    // Makes a reference scene together with its entity. szEntity is the name the scene finds it
    // by, szID only what its getName() returns. szParent puts the new entity into another
    // reference scene, which nests the two. With pResult the caller judges the result, so refusals
    // can be tested; without it, anything but 0 fails the test. The pointer returned is null on a
    // refusal and is not released by the callers.
    OE::IReferenceScene* createReference(oeConstStr szEntity, oeConstStr szID = "level",
                                         oeConstStr szParent = nullptr, oeResult* pResult = nullptr)
    {
        OE::IEntityState* const pState = CreateEntityState();
        EXPECT_EQ(pState->init(szEntity, "Thing", OE::NULL_ENTITY_PRIORITY, 0), 0);
        pState->setReferenceScene(szParent);
        OE::IReferenceScene* pReferenceScene = nullptr;
        const oeResult result = m_pScene->createReferenceScene(szID, "levels\\room.scene",
                                                               OE::REFERENCE_SCENE_FLAG_PREFIX_ENTITIES, pState,
                                                               false, &pReferenceScene);
        pState->release();
        if (pResult)
            *pResult = result;
        else
            EXPECT_EQ(result, 0) << szEntity;
        return pReferenceScene;
    }

    // The names of the members as a set, so that tests do not depend on the list's order. With
    // bRecursive the members of nested reference scenes are added; without it a nested one shows
    // up only as its reference entity.
    std::set<std::string> membersOf(OE::IReferenceScene* pReferenceScene, bool bRecursive)
    {
        OE::ENTITY_LIST list = {};
        EXPECT_EQ(pReferenceScene->getEntities(bRecursive, &list, OE::ENTITY_FILTER_ALL), &list);
        return takeNames(list);
    }
};

TEST_F(SceneReferenceScenes, RenamesLayersButDefault)
{
    OE::ISceneLayer* pProps = nullptr;
    ASSERT_EQ(m_pScene->createLayer("Props", 0, &pProps), 0);
    ASSERT_EQ(m_pScene->createLayer("Walls", 0, nullptr), 0);
    OE::IEntity* const pShip = create("Ship");
    ASSERT_EQ(m_pScene->setEntityLayer("Ship", "Props"), 0);

    // Each row has to be refused with its own code and leave "Props" as it was. The layers at this
    // point are Default, Props and Walls, and "WALLS" clashes because names are compared without
    // regard to case.
    const struct
    {
        oeConstStr szName;
        oeConstStr szNewName;
        oeResult expected;
    } refusals[] = {
        {nullptr, "Any", OE_F_INVALID_LAYER_NAME},
        {"default", "Any", OE_F_UNABLE_TO_RENAME_DEFAULT_LAYER},
        {"Nowhere", "Any", OE_F_UNKNOWN_LAYER_NAME},
        {"Props", "WALLS", OE_F_LAYER_NAME_ALREADY_EXISTS},
        {"Props", "Default", OE_F_LAYER_NAME_ALREADY_EXISTS},
        {"Props", "two words", OE_F_INVALID_LAYER_NAME},
        {"Props", nullptr, OE_F_INVALID_LAYER_NAME},
    };
    for (const auto& refusal : refusals)
    {
        EXPECT_EQ(m_pScene->renameLayer(refusal.szName, refusal.szNewName), refusal.expected)
            << (refusal.szNewName ? refusal.szNewName : "(null)");
        EXPECT_STREQ(pProps->getName(), "Props");
    }
    // The same 128 characters give two results: as the old name they are merely not found, as the
    // new name they are invalid.
    EXPECT_EQ(m_pScene->renameLayer(std::string(128, 'l').c_str(), "Any"), OE_F_UNKNOWN_LAYER_NAME);
    EXPECT_EQ(m_pScene->renameLayer("Props", std::string(128, 'l').c_str()), OE_F_INVALID_LAYER_NAME);

    ASSERT_EQ(m_pScene->renameLayer("props", "Aisle"), 0);
    // The layer is renamed in place: the same object answers to the new name, so pointers to it,
    // the ship's included, stay good.
    EXPECT_EQ(m_pScene->getLayer("Aisle"), pProps);
    EXPECT_EQ(m_pScene->getLayer("Props"), nullptr);
    // The name order follows.
    EXPECT_STREQ(m_pScene->getLayerNameFromIndex(0), "Aisle");
    // The order was Default, Props, Walls and is now Aisle, Default, Walls, so an index taken
    // before a rename may mean another layer after it.
    EXPECT_STREQ(m_pScene->getLayerNameFromIndex(1), "Default");
    EXPECT_EQ(pShip->getLayer(), pProps);
    // Another case of its own name is no clash.
    EXPECT_EQ(m_pScene->renameLayer("Aisle", "AISLE"), 0);
    EXPECT_EQ(m_pScene->getLayer("aisle"), pProps);
    EXPECT_EQ(m_pScene->getNumLayers(), 3u);
}

TEST_F(SceneReferenceScenes, DestroysLayersButDefault)
{
    ASSERT_EQ(m_pScene->createLayer("Props", 0, nullptr), 0);
    OE::IEntity* const pShip = create("Ship");
    ASSERT_EQ(m_pScene->setEntityLayer("Ship", "Props"), 0);
    // Props is made the active layer so that its destruction also has to move the active layer,
    // back to Default.
    ASSERT_EQ(m_pScene->setActiveLayer("Props"), 0);
    listen(OE::EVENT_TYPE_ENTITY_LAYER_DESTROYED);
    EXPECT_EQ(m_pScene->destroyLayer(nullptr), OE_F_INVALID_LAYER_NAME);
    EXPECT_EQ(m_pScene->destroyLayer("DEFAULT"), OE_F_UNABLE_TO_DESTROY_DEFAULT_LAYER);
    EXPECT_EQ(m_pScene->destroyLayer("Nowhere"), OE_F_UNKNOWN_LAYER_NAME);
    // The three refusals sent no event, so the one heard below belongs to the real destruction.
    EXPECT_TRUE(m_Handler.heard.empty());
    EXPECT_EQ(m_pScene->getNumLayers(), 2u);

    ASSERT_EQ(m_pScene->destroyLayer("props"), 0);
    EXPECT_EQ(m_Handler.heard, (std::vector<std::string>{std::to_string(OE::EVENT_TYPE_ENTITY_LAYER_DESTROYED)}));
    EXPECT_EQ(m_pScene->getNumLayers(), 1u);
    EXPECT_EQ(m_pScene->getActiveLayer(), m_pScene->getLayer("Default"));
    EXPECT_TRUE(live("Ship"));
    // The entity outlives its layer and is left with none; it is not moved to Default.
    EXPECT_EQ(pShip->getLayer(), nullptr);
    // The layer's reference went with it.
    ASSERT_EQ(m_pScene->destroyEntity("Ship", false), 0);
    // The entity's record is counted after an update. A reference still held on behalf of the
    // layer would keep the count above 0.
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_EQ(usedEntityRecords(), 0u);
}

TEST_F(SceneReferenceScenes, AddressesAReferenceSceneByItsEntity)
{
    OE::IReferenceScene* const pRoom = createReference("Room");
    ASSERT_NE(pRoom, nullptr);
    EXPECT_EQ(pRoom->getScene(), m_pScene);
    EXPECT_STREQ(pRoom->getEntity()->getName(), "Room");
    EXPECT_STREQ(pRoom->getName(), "level");
    EXPECT_STREQ(pRoom->getLocation(), "levels\\room.scene");
    EXPECT_EQ(pRoom->getFlags(), OE::REFERENCE_SCENE_FLAG_PREFIX_ENTITIES);
    // The scene marks its reference entity.
    EXPECT_NE(pRoom->getEntity()->getFlags() & OE::ENTITY_FLAG_REFERENCE, 0);
    EXPECT_EQ(m_pScene->getNumReferenceScenes(), 1u);
    EXPECT_STREQ(m_pScene->getReferenceSceneNameFromIndex(0), "Room");
    EXPECT_EQ(m_pScene->getReferenceSceneNameFromIndex(1), nullptr);
    EXPECT_EQ(m_pScene->getReferenceScene("ROOM"), pRoom);
    // "level" is the ID, not the name of the reference entity. Several reference scenes may be
    // told apart only by their entities, so the ID finds nothing.
    EXPECT_EQ(m_pScene->getReferenceScene("level"), nullptr);
    EXPECT_EQ(m_pScene->getReferenceScene(nullptr), nullptr);

    OE::IEntity* const pChair = createIn("Chair", "Room");
    // Joins the same reference scene as "Chair", since its name is matched without regard to case.
    createIn("Table", "room");
    createIn("Outside", nullptr);
    EXPECT_EQ(pChair->getReferenceScene(), pRoom);
    EXPECT_EQ(membersOf(pRoom, false), (std::set<std::string>{"Chair", "Table"}));
    OE::ENTITY_LIST list = {};
    // Both members were made with flags 0, so this filter matches neither. The list is still
    // handed back, empty, and is released like a filled one.
    EXPECT_EQ(pRoom->getEntitiesConst(false, &list, OE::ENTITY_FLAG_NOT_SAVED), &list);
    EXPECT_EQ(list.count, 0u);
    m_pScene->releaseEntityList(&list);
    // Without a list to fill there is nothing to return but null.
    EXPECT_EQ(pRoom->getEntities(false, nullptr, 0), nullptr);
    // A member that goes leaves it.
    ASSERT_EQ(m_pScene->destroyEntity("Table", false), 0);
    EXPECT_EQ(membersOf(pRoom, false), (std::set<std::string>{"Chair"}));
}

TEST_F(SceneReferenceScenes, RefusalsMakeNoReferenceScene)
{
    create("Taken");
    // The count with "Taken" alone. An entity half made for one of the refusals below would raise
    // it.
    const oeUInt records = usedEntityRecords();
    oeResult result = 0;
    // The entity's name is free here and only the ID is bad, so "Room" must not be left behind as
    // a plain entity.
    EXPECT_EQ(createReference("Room", "two words", nullptr, &result), nullptr);
    EXPECT_EQ(result, OE_F_INVALID_REFERENCE_SCENE_ID);
    EXPECT_FALSE(live("Room"));
    {
        CLogCapture log;
        EXPECT_EQ(createReference("Taken", "level", nullptr, &result), nullptr);
        // The reason the entity could not be made is passed on as the result, while the log names
        // the entity.
        EXPECT_EQ(result, OE_F_ENTITY_NAME_ALREADY_EXISTS);
        EXPECT_TRUE(log.contains("_error", "Unable to create entity for reference scene: Taken"));
    }
    OE::IReferenceScene* pNone = nullptr;
    // A reference scene cannot do without an entity, so a null state is refused outright.
    EXPECT_EQ(m_pScene->createReferenceScene("level", "x.scene", 0, nullptr, false, &pNone), OE_F_INVALID_ARG);
    EXPECT_EQ(m_pScene->getNumReferenceScenes(), 0u);
    EXPECT_EQ(usedEntityRecords(), records);
    EXPECT_EQ(m_pScene->bindReferenceScene("Room"), OE_F_UNKNOWN_REFERENCE_SCENE_NAME);
    EXPECT_EQ(m_pScene->bindReferenceScene(nullptr), OE_F_UNKNOWN_REFERENCE_SCENE_NAME);
    // "Taken" is live but is no reference entity. The call must not fall back to destroying the
    // plain entity of that name.
    EXPECT_EQ(m_pScene->destroyReferenceScene("Taken", false), OE_F_UNKNOWN_REFERENCE_SCENE_NAME);
    EXPECT_EQ(m_pScene->destroyReferenceScene(nullptr, true), OE_F_UNKNOWN_REFERENCE_SCENE_NAME);
    EXPECT_TRUE(live("Taken"));
}

TEST_F(SceneReferenceScenes, BindingDissolvesNestedReferenceScenes)
{
    OE::IReferenceScene* const pRoom = createReference("Room");
    createIn("Chair", "Room");
    // Shelf's entity is itself a member of Room, which gives Room { Chair, Shelf { Book } }. The
    // direct members of Room are then Chair and Shelf, and the recursive ones Chair, Shelf and
    // Book.
    OE::IReferenceScene* const pShelf = createReference("Shelf", "shelf", "Room");
    createIn("Book", "Shelf");
    EXPECT_EQ(membersOf(pRoom, false), (std::set<std::string>{"Chair", "Shelf"}));
    EXPECT_EQ(membersOf(pRoom, true), (std::set<std::string>{"Chair", "Shelf", "Book"}));
    EXPECT_EQ(membersOf(pShelf, true), (std::set<std::string>{"Book"}));

    // Binding the outer one dissolves the inner one too. The two reference entities go, and their
    // members stay in the scene as entities of no reference scene.
    ASSERT_EQ(m_pScene->bindReferenceScene("room"), 0);
    EXPECT_EQ(m_pScene->getNumReferenceScenes(), 0u);
    EXPECT_FALSE(live("Room"));
    EXPECT_FALSE(live("Shelf"));
    for (oeConstStr szName : {"Chair", "Book"})
    {
        ASSERT_TRUE(live(szName));
        EXPECT_EQ(m_pScene->findLiveEntity(szName)->getReferenceScene(), nullptr) << szName;
    }
    // Saved as any other entity.
    OE::ISceneState* const pState = CreateSceneState();
    ASSERT_EQ(m_pScene->saveState(0, pState), 0);
    EXPECT_EQ(pState->getNumReferenceScenes(), 0u);
    // Chair and Book only: neither Room nor Shelf leaves an entity state behind.
    EXPECT_EQ(pState->getNumEntityStates(), 2u);
    ASSERT_NE(pState->getEntityState("Book"), nullptr);
    EXPECT_EQ(pState->getEntityState("Book")->getReferenceScene(), nullptr);
    pState->release();
    ASSERT_EQ(m_pScene->update(), 0);
    // Four records were in use, and after the update those of the two reference entities are free
    // again.
    EXPECT_EQ(usedEntityRecords(), 2u);
}

TEST_F(SceneReferenceScenes, ADeferredDestructionIsGoneAtTheSecondUpdate)
{
    OE::IReferenceScene* const pRoom = createReference("Room");
    OE::IEntity* const pChair = createIn("Chair", "Room");
    ASSERT_EQ(m_pScene->destroyReferenceScene("Room", true), 0);
    // A deferred destruction changes nothing yet: until the second update the entity is live and
    // the reference scene can still be looked up by its name.
    EXPECT_TRUE(live("Room"));
    EXPECT_EQ(m_pScene->getReferenceScene("Room"), pRoom);
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_TRUE(live("Room"));
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_FALSE(live("Room"));
    EXPECT_EQ(m_pScene->getNumReferenceScenes(), 0u);
    // Its entities were let go before it went, then follow it.
    EXPECT_EQ(pChair->getReferenceScene(), nullptr);
    // The member is only marked when its reference scene goes, which is why pChair can still be
    // read after the second update.
    EXPECT_TRUE(pChair->isToBeDestroyed());
    // Three updates are an upper bound for the member and for the release of both records; the
    // test does not fix which of them ends it.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_FALSE(live("Chair"));
    EXPECT_EQ(usedEntityRecords(), 0u);
}

TEST_F(SceneReferenceScenes, DestroyingTheReferenceEntityRemovesItsScene)
{
    createReference("Room");
    OE::IEntity* pChair = nullptr;
    // The test takes a reference of its own, because the chair is read after the destruction of
    // its reference scene. The pointer from createIn is borrowed and used only for the name.
    ASSERT_EQ(m_pScene->acquireEntity(createIn("Chair", "Room")->getName(), &pChair, false), 0);
    // The entity is destroyed directly, without destroyReferenceScene, and the reference scene has
    // to go with it: unregistered at once, its member detached and marked.
    ASSERT_EQ(m_pScene->destroyEntity("Room", false), 0);
    EXPECT_EQ(m_pScene->getNumReferenceScenes(), 0u);
    EXPECT_EQ(pChair->getReferenceScene(), nullptr);
    EXPECT_TRUE(pChair->isToBeDestroyed());
    pChair->release();
    // The scene clears with reference scenes and members in it.
    createReference("Hall");
    createIn("Bench", "Hall");
    ASSERT_EQ(m_pScene->clear(), 0);
    EXPECT_EQ(m_pScene->getNumReferenceScenes(), 0u);
    EXPECT_EQ(m_pScene->getNumEntities(), 0u);
    // A cleared scene takes new reference scenes again. These two are left standing when the test
    // ends.
    createReference("Yard");
    createIn("Tree", "Yard");
}

// Its entity destroyed while it is made, by a handler of its creation or by
// its warm-up: no reference scene is left standing for it and none is
// handed out.
TEST_F(SceneReferenceScenes, AReferenceEntityDestroyedWhileMadeTakesItsSceneAlong)
{
    // Two passes, one for each moment at which the entity can be lost: without warm-up inside the
    // handler of its creation, with warm-up inside the component's warmUp call. In both, the
    // destruction runs while createReferenceScene is still at work.
    for (const bool bWarmUp : {false, true})
    {
        SCOPED_TRACE(bWarmUp ? "warm-up" : "created");
        const auto destroy = [this] { EXPECT_EQ(m_pScene->destroyEntity("Room", false), 0); };
        if (bWarmUp)
            g_OnCall = [&](OE::IEntityComponent* pOwner, const std::string& call) {
                if (call == "warmUp" && std::string(pOwner->getEntity()->getName()) == "Room")
                    destroy();
            };
        else
        {
            m_Handler.action = [&](oeUInt eventTypeId, const void*, const OE::IEvent*) {
                if (eventTypeId == OE::EVENT_TYPE_ENTITY_CREATED)
                    destroy();
            };
            listen(OE::EVENT_TYPE_ENTITY_CREATED);
        }
        OE::IEntityState* const pState = CreateEntityState();
        ASSERT_EQ(pState->init("Room", "Thing", OE::NULL_ENTITY_PRIORITY, 0), 0);
        OE::IReferenceScene* pReferenceScene = nullptr;
        // The result is not looked at. The pass is judged by what is left: no pointer handed out,
        // no live entity and no registered reference scene.
        m_pScene->createReferenceScene("level", "levels\\room.scene", 0, pState, bWarmUp, &pReferenceScene);
        pState->release();
        // Both hooks are cleared before "Room" is made again, or they would destroy the second one
        // as well. They also hold references to locals of this pass and must not outlive it.
        g_OnCall = nullptr;
        m_Handler.action = nullptr;
        // The warm-up pass never registered for this event; the call is made in both passes alike.
        m_pScene->unregisterForEvent(&m_Handler, OE::EVENT_TYPE_ENTITY_CREATED);
        EXPECT_EQ(pReferenceScene, nullptr);
        EXPECT_FALSE(live("Room"));
        EXPECT_EQ(m_pScene->getNumReferenceScenes(), 0u);
        EXPECT_EQ(m_pScene->getReferenceScene("Room"), nullptr);
        // A second of the name is made as the first would have been.
        ASSERT_NE(createReference("Room"), nullptr);
        EXPECT_EQ(m_pScene->getNumReferenceScenes(), 1u);
        ASSERT_EQ(m_pScene->destroyEntity("Room", false), 0);
        EXPECT_EQ(m_pScene->getNumReferenceScenes(), 0u);
    }
}

TEST_F(SceneReferenceScenes, ARenameKeepsItsReferenceScene)
{
    OE::IReferenceScene* const pRoom = createReference("Room");
    OE::IEntity* const pChair = createIn("Chair", "Room");
    // Set before the rename and read back under the new name, to show that the entity's properties
    // come along.
    ASSERT_EQ(m_pScene->setEntityProperty("Chair", "body", "label", "mine"), 0);
    OE::IEntity* pSeat = nullptr;
    // The renamed entity is handed out with a reference of its own. From here on the test works
    // with pSeat and no longer with pChair.
    ASSERT_EQ(m_pScene->renameEntity(pChair, "Seat", &pSeat), 0);
    EXPECT_EQ(pSeat->getReferenceScene(), pRoom);
    EXPECT_EQ(membersOf(pRoom, false), (std::set<std::string>{"Seat"}));
    OE::SCRIPT_VALUE value = {};
    ASSERT_EQ(m_pScene->getEntityProperty("Seat", "body", "label", &value), 0);
    EXPECT_STREQ(value.data.szText, "mine");
    // The value owns its text, so it is freed only after the comparison.
    OE::FreeScriptValue(&value);
    pSeat->release();

    // Renaming the reference entity moves the reference scene to the new name.
    OE::IEntity* pLobby = nullptr;
    ASSERT_EQ(m_pScene->renameEntity(pRoom->getEntity(), "Lobby", &pLobby), 0);
    EXPECT_EQ(m_pScene->getReferenceScene("Lobby"), pRoom);
    EXPECT_EQ(m_pScene->getReferenceScene("Room"), nullptr);
    // The reference scene object is the same as before and now points to the entity handed out by
    // the rename. That entity has to carry the reference flag too, and the members stay without
    // being joined again.
    EXPECT_EQ(pRoom->getEntity(), pLobby);
    EXPECT_NE(pLobby->getFlags() & OE::ENTITY_FLAG_REFERENCE, 0);
    EXPECT_EQ(membersOf(pRoom, false), (std::set<std::string>{"Seat"}));
    pLobby->release();
    // Destroying it by the new name shows that the lookup moved completely: "Room" would be
    // unknown by now.
    ASSERT_EQ(m_pScene->destroyReferenceScene("Lobby", false), 0);
    EXPECT_EQ(m_pScene->getNumReferenceScenes(), 0u);
}

TEST_F(SceneReferenceScenes, SavesReferenceScenesWithTheirEntity)
{
    createReference("Room");
    createIn("Chair", "Room");
    OE::ISceneState* const pState = CreateSceneState();
    ASSERT_EQ(m_pScene->saveState(0, pState), 0);
    ASSERT_EQ(pState->getNumReferenceScenes(), 1u);
    oeConstStr szID = nullptr;
    oeConstStr szLocation = nullptr;
    OE::IEntityState* pEntityState = nullptr;
    // The return value is the reference entity's name, and the rest comes through the out places.
    // A place that is not wanted may be null, as the third one is here.
    EXPECT_STREQ(pState->getReferenceSceneFromIndex(0, &szID, &szLocation, nullptr, &pEntityState), "Room");
    EXPECT_STREQ(szID, "level");
    EXPECT_STREQ(szLocation, "levels\\room.scene");
    ASSERT_NE(pEntityState, nullptr);
    EXPECT_STREQ(pEntityState->getTemplate(), "Thing");
    // The reference entity's state is the state's entity of that name, saved once.
    EXPECT_EQ(pState->getEntityState("Room"), pEntityState);
    // Room and Chair. Were the reference entity saved once with its reference scene and again as
    // an ordinary entity, there would be three.
    EXPECT_EQ(pState->getNumEntityStates(), 2u);
    ASSERT_NE(pState->getEntityState("Chair"), nullptr);
    // A member's state names its reference scene by the reference entity, "Room", and not by the
    // ID "level".
    EXPECT_STREQ(pState->getEntityState("Chair")->getReferenceScene(), "Room");
    // The strings and pEntityState were read from the scene state without taking references, so it
    // is released only after the last check.
    pState->release();
}
