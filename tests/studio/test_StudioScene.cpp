/*
 * Tests the studio scene, a wrapper that passes reads on to an ordinary scene and turns edits into
 * undoable commands. An edit changes the wrapped scene, enters the undo history, updates the
 * modified flag, is told to "Studio" and is mirrored as a message to "RemoteControlTransmitter";
 * the tests follow it along each of these ways and back through undo and redo. Setup that must
 * leave no history goes straight to the wrapped scene, while edits under test go through
 * m_pStudio. Since the message and notice logs grow through a test, they are cleared just before
 * the part that is compared. Later tests cover lifetime: scenes destroyed during their own calls,
 * shutdown, and histories that outlive their entities.
 */
#include "studio/StudioWorld.h"

#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeTimer.h"
#include "oeCore/oeUndo.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
using OETest::CDial;
using OETest::CEngine;
using OETest::CRecordingStudio;
using OETest::StudioWorld;

// Adds two readers that ask the wrapped scene, so a check sees what an edit really did and not
// what the studio scene reports about it.
class StudioScene : public StudioWorld
{
protected:
    // Collects the entity's linked tag list into a set, so the order of the tags does not matter.
    // An entity that cannot be found gives an empty set too, so emptiness alone does not show that
    // the entity is there.
    std::set<std::string> tagsOf(oeConstStr szEntity)
    {
        std::set<std::string> tags;
        OE::IEntity* pEntity = nullptr;
        if (OE_FAILED(wrapped().acquireEntity(szEntity, &pEntity, false)) || !pEntity)
            return tags;
        for (const OE::ENTITY_TAG* pTag = pEntity->getTagList(); pTag; pTag = pTag->next)
            tags.insert(pTag->name);
        pEntity->release();
        return tags;
    }
    // Gives "?" when the entity cannot be found and "none" when it has no layer, so a failed
    // comparison tells the two apart.
    std::string layerOf(oeConstStr szEntity)
    {
        OE::IEntity* pEntity = nullptr;
        if (OE_FAILED(wrapped().acquireEntity(szEntity, &pEntity, false)) || !pEntity)
            return "?";
        // The pointer is made const to call the const form of getLayer.
        const OE::ISceneLayer* const pLayer = static_cast<const OE::IEntity*>(pEntity)->getLayer();
        // Copied before the release, because the layer is reached through the entity.
        const std::string name = pLayer ? pLayer->getName() : "none";
        pEntity->release();
        return name;
    }
};

TEST_F(StudioScene, ReadsAndDrivingPassToTheWrappedScene)
{
    OE::IScene& scene = wrapped();
    // Changes made on the wrapped scene, so that the reads below can find them only if they are
    // passed through.
    ASSERT_EQ(scene.createLayer("Props", OE::LAYER_FLAG_HIDDEN, nullptr), 0);
    ASSERT_EQ(scene.addEntityTag("Ship", "red"), 0);
    scene.setRunUpdaters(false);
    EXPECT_STREQ(m_pStudio->getName(), "Studio");
    EXPECT_EQ(m_pStudio->getState(), scene.getState());
    EXPECT_EQ(m_pStudio->getTimer(), scene.getTimer());
    // The layer every scene starts with, at index 0, and "Props" at index 1.
    EXPECT_EQ(m_pStudio->getNumLayers(), 2u);
    EXPECT_STREQ(m_pStudio->getLayerNameFromIndex(1), "Props");
    // Layer names are matched without regard to case.
    EXPECT_EQ(m_pStudio->getLayer("props"), scene.getLayer("Props"));
    EXPECT_EQ(m_pStudio->getNumEntityTags(), 1u);
    EXPECT_FALSE(m_pStudio->getRunUpdaters());
    EXPECT_EQ(m_pStudio->getNextEntity(nullptr), scene.getNextEntity(nullptr));
    EXPECT_EQ(m_pStudio->getSceneMode(), scene.getSceneMode());
    EXPECT_EQ(m_pStudio->getScene(), &scene);

    // Both faces: the scene's answers the wrapped scene's ids, the undo
    // manager's its own.
    void* pFace = nullptr;
    EXPECT_EQ(m_pStudio->getInterface(OE_IID_SCENE_IMPL, &pFace), 0);
    EXPECT_EQ(pFace, &scene);
    // The studio scene's face hands ids to the wrapped scene, which knows no undo manager. The
    // manager has to be fetched with getUndoManager.
    EXPECT_EQ(m_pStudio->getInterface(OE_IID_UNDO_MANAGER, &pFace), OE_F_NO_INTERFACE);
    OE::IUndoManager& manager = undo();
    // The ids that the undo manager's face answers, with the address expected for each. For
    // OE_IID_OBJECT it gives itself, not the scene.
    const struct
    {
        oeUInt id;
        void* pExpected;
    } faces[] = {{OE_IID_UNDO_MANAGER, &manager},
                 {OE_IID_OBJECT, &manager},
                 {OE_IID_STUDIO_SCENE, m_pStudio},
                 {OE_IID_SCENE, &scene}};
    for (const auto& face : faces)
    {
        pFace = nullptr;
        EXPECT_EQ(manager.getInterface(face.id, &pFace), 0) << face.id;
        EXPECT_EQ(pFace, face.pExpected) << face.id;
    }
    EXPECT_EQ(manager.getInterface(OE_IID_SCENE_IMPL, &pFace), OE_F_NO_INTERFACE);
    // Calling destroy here leaves the manager usable: it still answers with its history size of 64
    // afterwards.
    manager.destroy();
    EXPECT_EQ(manager.getHistorySize(), 64u);

    // An updater joins with priority 0, whatever it was given.
    std::vector<std::string> journal;
    OETest::CRecordingUpdater updater("Mover", journal);
    ASSERT_EQ(m_pStudio->addUpdater(&updater, 9), 0);
    OE::ISceneUpdater* pUpdater = nullptr;
    // Starts at -1, so a 0 read below must have been written by the call.
    oeInt priority = -1;
    ASSERT_EQ(scene.getUpdaterFromIndex(0, &pUpdater, &priority), 0);
    EXPECT_EQ(priority, 0);
    // Updaters were switched off near the start of the test, and the update below would not reach
    // "Mover" without this.
    scene.setRunUpdaters(true);
    EXPECT_EQ(m_pStudio->update(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"Mover"}));
    EXPECT_EQ(m_pStudio->removeUpdater(&updater), 0);
}

TEST_F(StudioScene, RefusesReferenceScenesAndLoadCancelling)
{
    // A valid state, so that the refusal below cannot be put down to a bad argument.
    OE::IEntityState* const pState = CreateEntityState();
    ASSERT_EQ(pState->init("Annex", "Ship", OE::NULL_ENTITY_PRIORITY, 0), 0);
    EXPECT_EQ(m_pStudio->createReferenceScene("annex", "annex.scene", 0, pState, false, nullptr),
              OE_F_NOT_IMPLEMENTED);
    pState->release();
    // "Ship" is an ordinary entity that exists. The checks below make sure that the refused bind
    // and destroy left it alone.
    EXPECT_EQ(m_pStudio->bindReferenceScene("Ship"), OE_F_NOT_IMPLEMENTED);
    EXPECT_EQ(m_pStudio->destroyReferenceScene("Ship", false), OE_F_NOT_IMPLEMENTED);
    EXPECT_EQ(wrapped().getNumReferenceScenes(), 0u);
    EXPECT_TRUE(liveInStudio("Ship"));
    EXPECT_FALSE(liveInStudio("Annex"));
    // The call reports success, yet the flag stays down on both the studio scene and the one it
    // wraps.
    EXPECT_EQ(m_pStudio->setCancelLoad(true), 0);
    EXPECT_FALSE(m_pStudio->getCancelLoad());
    EXPECT_FALSE(wrapped().getCancelLoad());
    EXPECT_TRUE(m_Studio.heard.empty());
}

// The flag follows the history: 0 exactly when the newest undo entry is the
// one that was newest at the last save (none for a scene never saved).
TEST_F(StudioScene, ModifiedThroughEditUndoAndRedo)
{
    // A new studio scene counts as modified even with an empty history, so the flag is cleared by
    // hand before the sequence starts.
    EXPECT_TRUE(m_pStudio->isModified());
    ASSERT_EQ(m_pStudio->setModified(false), 0);
    EXPECT_FALSE(m_pStudio->isModified());
    // Nothing to redo changes nothing.
    EXPECT_EQ(undo().redo(), 0);
    EXPECT_FALSE(m_pStudio->isModified());

    // Entries in the history after each step: 1, 0, 1, 2, 1, 0. The flag was cleared at 0 entries,
    // so the scene is unmodified at the second and the last step, and the undo from 2 to 1 leaves
    // it modified.
    const struct
    {
        const char* szStep;
        bool bModified;
    } steps[] = {{"set", true}, {"undo", false}, {"redo", true}, {"set", true}, {"undo", true}, {"undo", false}};
    for (const auto& step : steps)
    {
        if (std::string(step.szStep) == "set")
            EXPECT_EQ(m_pStudio->setEntityProperty("Ship", "Engine", "thrust", "7"), 0);
        else if (std::string(step.szStep) == "undo")
            EXPECT_EQ(undo().undo(), 0);
        else
            EXPECT_EQ(undo().redo(), 0);
        EXPECT_EQ(m_pStudio->isModified(), step.bModified) << step.szStep;
    }
    // A failed edit is no change.
    ASSERT_EQ(m_pStudio->setModified(false), 0);
    // The edit fails in the wrapped scene, so no entry is made and the flag stays down.
    EXPECT_EQ(m_pStudio->setEntityProperty("Ship", "Engine", "nope", "1"), OE_F_UNKNOWN_ENTITY_PROPERTY_NAME);
    EXPECT_FALSE(m_pStudio->isModified());
    // A cancelled group reverts to what the history says.
    undo().beginUndoGroup("Burst");
    EXPECT_EQ(m_pStudio->setEntityProperty("Ship", "Engine", "thrust", "9"), 0);
    EXPECT_TRUE(m_pStudio->isModified());
    // Cancelling undoes the set made inside the group, which brings thrust from 9 back to its
    // first value of 1 and leaves the history as empty as it was when the flag was cleared.
    EXPECT_EQ(undo().cancelUndoGroup(), 0);
    EXPECT_FALSE(m_pStudio->isModified());
    EXPECT_EQ(engineOf("Ship")->m_Thrust, 1.0f);
}

// Saved, the flag follows the history from the entry that was newest then,
// even once the history has dropped that entry.
TEST_F(StudioScene, ModifiedThroughSaveEditUndoAndRedo)
{
    // The first save happens with no entries and the second with one. From there a set makes two,
    // an undo returns to the saved entry and clears the flag, a further undo goes below it and
    // sets the flag, and the two redos pass the saved entry and leave it again.
    const struct
    {
        const char* szStep;
        bool bModified;
    } steps[] = {{"save", false}, {"set", true},  {"undo", false}, {"redo", true},  {"save", false},
                 {"set", true},   {"undo", false}, {"undo", true},  {"redo", false}, {"redo", true}};
    for (const auto& step : steps)
    {
        const std::string what = step.szStep;
        if (what == "save")
            EXPECT_EQ(m_pStudio->save("dock", 0), 0);
        else if (what == "set")
            EXPECT_EQ(m_pStudio->setEntityProperty("Ship", "Engine", "gear", std::to_string(undo().getUndoSize() + 2).c_str()),
                      0);
        else if (what == "undo")
            EXPECT_EQ(undo().undo(), 0);
        else
            EXPECT_EQ(undo().redo(), 0);
        EXPECT_EQ(m_pStudio->isModified(), step.bModified) << what;
    }
    EXPECT_NE(m_Files.find("dock.scene"), nullptr);

    // The saved entry dropped by a short history: nothing newer is it.
    undo().setHistorySize(2);
    EXPECT_EQ(m_pStudio->save("dock", 0), 0);
    for (const char* szGear : {"7", "8"})
        EXPECT_EQ(m_pStudio->setEntityProperty("Ship", "Engine", "gear", szGear), 0);
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_TRUE(m_pStudio->isModified());
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_TRUE(m_pStudio->isModified());

    // A save that fails changes nothing; the built-in saves too.
    m_Files.failOpens = true;
    EXPECT_LT(m_pStudio->save("dock", 0), 0);
    EXPECT_TRUE(m_pStudio->isModified());
    m_Files.failOpens = false;
    // The built-in command saves the active studio scene, adds the ".scene" ending like the direct
    // call and clears the flag as well.
    EXPECT_EQ(run("/Core.save harbour"), 0);
    EXPECT_FALSE(m_pStudio->isModified());
    EXPECT_NE(m_Files.find("harbour.scene"), nullptr);
}

// A file load names the scene after its file, sends the file to the running
// games and leaves the scene unmodified.
TEST_F(StudioScene, AFileLoadSendsTheFile)
{
    ASSERT_EQ(m_pStudio->save("levels/dock", 0), 0);
    // Destroyed after the save, so that finding "Tug" again below proves that the file's contents
    // were loaded.
    ASSERT_EQ(m_pStudio->destroyEntity("Tug", false), 0);
    // The destruction was mirrored too, and its message would come before the file's.
    m_Transmitter.messages.clear();
    EXPECT_EQ(m_pStudio->load("levels/dock", OE::SCENE_LOAD_CLEAR, nullptr), 0);
    EXPECT_FALSE(m_pStudio->isModified());
    EXPECT_TRUE(liveInStudio("Tug"));
    EXPECT_STREQ(m_pStudio->getName(), "levels/dock.scene");
    EXPECT_EQ(m_Transmitter.lines(), (std::vector<std::string>{"file levels/dock.scene"}));
    EXPECT_EQ(uint32_t{m_Transmitter.message(0).header.size}, sizeof(OE::RC_FILE_HEADER_MESSAGE));
    OE::IStudioScene* pFound = nullptr;
    // The scene is listed under its new name, whatever the case of the letters, and the old name
    // no longer finds it.
    EXPECT_EQ(GetStudioScene("LEVELS/DOCK.SCENE", &pFound), 0);
    EXPECT_EQ(pFound, m_pStudio);
    EXPECT_EQ(GetStudioScene("Studio", &pFound), OE_F_FAIL);
    // A load that fails sends nothing and keeps the flag.
    ASSERT_EQ(m_pStudio->setEntityProperty("Ship", "Engine", "gear", "3"), 0);
    m_Transmitter.messages.clear();
    EXPECT_LT(m_pStudio->load("levels/none", OE::SCENE_LOAD_CLEAR, nullptr), 0);
    EXPECT_TRUE(m_pStudio->isModified());
    EXPECT_TRUE(m_Transmitter.messages.empty());
}

TEST_F(StudioScene, TellsTheStudioOfEditsUndosAndRedos)
{
    EXPECT_EQ(m_pStudio->setEntityProperty("Ship", "Engine", "thrust", "3"), 0);
    // The second edit, and so the first to be undone below.
    EXPECT_EQ(m_pStudio->setEntityProperty("Tug", "Engine", "label", "aft"), 0);
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_EQ(undo().redo(), 0);
    // Inside a group nothing is told, not even when it closes.
    undo().beginUndoGroup("Both");
    // The group's single edit still enters the history when the group closes, although "Studio"
    // hears nothing of it.
    EXPECT_EQ(m_pStudio->destroyEntity("Tug", false), 0);
    EXPECT_EQ(undo().endUndoGroup(), 0u);
    // An edit is told by its own description, but an undo or redo by that of the entry that is
    // newest afterwards. So undoing the label tells the thrust, undoing the thrust leaves no entry
    // and tells null, and the redo tells the thrust again.
    EXPECT_EQ(m_Studio.heard, (std::vector<std::string>{
                                  "82:thrust of Ship.Engine set to 3",
                                  "82:label of Tug.Engine set to aft",
                                  "82:thrust of Ship.Engine set to 3",
                                  "82:(null)",
                                  "82:thrust of Ship.Engine set to 3",
                              }));
    // The thrust that was redone, and the group.
    EXPECT_EQ(undo().getUndoSize(), 2u);
    EXPECT_STREQ(undo().getUndoDesc(0), "Both");
    // The scene's face and the undo manager's give the same current entry.
    EXPECT_EQ(m_pStudio->getCurrentUndo(), studio().getCurrentUndo());
    ASSERT_NE(m_pStudio->getCurrentUndo(), nullptr);
    EXPECT_STREQ(m_pStudio->getCurrentUndo()->getDescription(), "Both");
}

TEST_F(StudioScene, WithoutStudioOrTransmitterItIsHandedOutAndStaysQuiet)
{
    RemoveComponentInstance("Studio");
    OE::IStudioScene* pQuiet = nullptr;
    // An error code, but the scene was still created, handed out and listed. A caller that treats
    // the code as "nothing made" would lose track of it.
    EXPECT_EQ(CreateStudioScene("Quiet", &pQuiet), OE_F_UNKNOWN_COMPONENT_INSTANCE);
    ASSERT_NE(pQuiet, nullptr);
    OE::IStudioScene* pFound = nullptr;
    EXPECT_EQ(GetStudioScene("quiet", &pFound), 0);
    EXPECT_EQ(pFound, pQuiet);
    ASSERT_NE(create("Ship", "Ship", nullptr, pQuiet->getScene()), nullptr);
    m_Transmitter.messages.clear();
    // With neither instance to talk to, the edit and the undo after it still have to succeed.
    EXPECT_EQ(pQuiet->destroyEntity("Ship", false), 0);
    EXPECT_EQ(OE::CStudioScene::fromInterface(pQuiet)->undo(), 0);
    // Without "Studio" no transmitter was looked up either.
    EXPECT_TRUE(m_Transmitter.messages.empty());
    EXPECT_TRUE(m_Studio.heard.empty());
    // Put back because TearDown removes "Studio" and expects the world as SetUp left it.
    AddComponentInstance("Studio", &m_Studio);
}

TEST_F(StudioScene, DefaultNamesAndTheirMirrors)
{
    m_Transmitter.messages.clear();
    OE::IEntity* pEntity = nullptr;
    // An empty name asks for a default one, made of the template's name and a counter: "_Ship_0"
    // for the first.
    ASSERT_EQ(m_pStudio->createEntity("", "Ship", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, &pEntity), 0);
    ASSERT_NE(pEntity, nullptr);
    EXPECT_STREQ(pEntity->getName(), "_Ship_0");
    pEntity->release();
    EXPECT_STREQ(undo().getUndoDesc(0), "_Ship_0 created");
    // Undone: destroyed, and so told with the deferred flag; redone at once,
    // with no update between, under the same name.
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_FALSE(liveInStudio("_Ship_0"));
    EXPECT_EQ(undo().redo(), 0);
    EXPECT_TRUE(liveInStudio("_Ship_0"));
    // The update carries out whatever destruction is still pending. The one left by the undo must
    // not take the entity that the redo has just created under the same name.
    EXPECT_EQ(wrapped().update(), 0);
    EXPECT_TRUE(liveInStudio("_Ship_0"));

    // A clone without a name takes the next default name.
    ASSERT_EQ(wrapped().acquireEntity("Ship", &pEntity, false), 0);
    // "_Ship_0" is in use, so the counter moves on to "_Ship_1". The redo below has to reuse that
    // name and not draw a third.
    EXPECT_EQ(m_pStudio->cloneEntity(pEntity, "", true, nullptr), 0);
    pEntity->release();
    EXPECT_TRUE(liveInStudio("_Ship_1"));
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_EQ(undo().redo(), 0);
    EXPECT_TRUE(liveInStudio("_Ship_1"));
    // Undoing a creation or a clone sends a destroy, and redoing it sends the first message again
    // with the same name, so the running game and the studio keep the same names.
    EXPECT_EQ(m_Transmitter.lines(), (std::vector<std::string>{
                                      "create _Ship_0 Ship 32768 0",
                                      "destroy _Ship_0 1",
                                      "create _Ship_0 Ship 32768 0",
                                      "clone Ship _Ship_1 1",
                                      "destroy _Ship_1 1",
                                      "clone Ship _Ship_1 1",
                                  }));
    // Each message is whole and has an id of its own.
    ASSERT_EQ(m_Transmitter.messages.size(), 6u);
    // Packed fields, read by value.
    const auto size = [this](size_t i) { return uint32_t{m_Transmitter.message(i).header.size}; };
    const auto id = [this](size_t i) { return uint32_t{m_Transmitter.message(i).header.id}; };
    EXPECT_EQ(size(0), sizeof(OE::RC_CREATE_ENTITY_MESSAGE));
    EXPECT_EQ(size(1), sizeof(OE::RC_DESTROY_ENTITY_MESSAGE));
    EXPECT_EQ(size(3), sizeof(OE::RC_CLONE_ENTITY_MESSAGE));
    // Message ids go up by one, so neighbouring messages differ by exactly 1.
    EXPECT_EQ(id(1), id(0) + 1);
}

TEST_F(StudioScene, EntityEditsUndoneAndRedone)
{
    // Gives the entity a value that differs from its template, to show later that the rename and
    // the destruction keep it.
    ASSERT_EQ(m_pStudio->setEntityProperty("Ship", "Engine", "label", "fore"), 0);
    OE::IEntity* pShip = nullptr;
    ASSERT_EQ(wrapped().acquireEntity("Ship", &pShip, false), 0);
    OE::IEntity* pRenamed = nullptr;
    // The renamed entity comes back through a pointer of its own, with a reference that has to be
    // released apart from the one on the old entity.
    EXPECT_EQ(m_pStudio->renameEntity(pShip, "Boat", &pRenamed), 0);
    pShip->release();
    ASSERT_NE(pRenamed, nullptr);
    EXPECT_STREQ(pRenamed->getName(), "Boat");
    pRenamed->release();
    EXPECT_STREQ(undo().getUndoDesc(0), "Ship renamed");
    EXPECT_EQ(engineOf("Boat")->m_Label, "fore");
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_TRUE(liveInStudio("Ship"));
    EXPECT_FALSE(liveInStudio("Boat"));
    EXPECT_EQ(undo().redo(), 0);
    EXPECT_TRUE(liveInStudio("Boat"));

    OE::IEntityComponent* pAdded = nullptr;
    // The handed-out component carries a reference for the caller, released below before the undo
    // takes the component away.
    EXPECT_EQ(m_pStudio->addEntityComponent("Tug", "Spare", "Engine", OE::NULL_ENTITY_COMPONENT_PRIORITY, 0, &pAdded),
              0);
    ASSERT_NE(pAdded, nullptr);
    EXPECT_STREQ(pAdded->getName(), "Spare");
    pAdded->release();
    EXPECT_STREQ(undo().getUndoDesc(0), "Added Spare component to Tug");
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_EQ(implOf<CEngine>("Tug", "Spare"), nullptr);
    EXPECT_EQ(undo().redo(), 0);
    ASSERT_NE(implOf<CEngine>("Tug", "Spare"), nullptr);

    // A removed component comes back with its values.
    ASSERT_EQ(m_pStudio->setEntityProperty("Tug", "Engine", "gear", "4"), 0);
    EXPECT_EQ(m_pStudio->removeEntityComponent("Tug", "Engine", false), 0);
    EXPECT_STREQ(undo().getUndoDesc(0), "Removed Engine component from Tug");
    EXPECT_EQ(engineOf("Tug"), nullptr);
    // The second removal finds no component and must leave no entry: the single undo that follows
    // has to reverse the first removal.
    EXPECT_EQ(m_pStudio->removeEntityComponent("Tug", "Engine", false), OE_F_UNKNOWN_ENTITY_COMPONENT_NAME);
    EXPECT_EQ(undo().undo(), 0);
    ASSERT_NE(engineOf("Tug"), nullptr);
    EXPECT_EQ(engineOf("Tug")->m_Gear, 4);

    // The other forms come to the same edits.
    OE::SCRIPT_VALUE gear = {};
    ASSERT_EQ(OE::SetScriptValueFromString(&gear, "INT", "6"), 0);
    // The form that takes a script value is recorded with the same description as the text form.
    // The value can be freed right after the call.
    EXPECT_EQ(m_pStudio->setEntityProperty("Tug", "Engine", "gear", &gear), 0);
    OE::FreeScriptValue(&gear);
    EXPECT_STREQ(undo().getUndoDesc(0), "gear of Tug.Engine set to 6");
    // A bare nullptr would fit both the text form and the value form, so the cast picks the one
    // meant.
    EXPECT_EQ(m_pStudio->setEntityProperty("Tug", "Engine", "gear", static_cast<const OE::SCRIPT_VALUE*>(nullptr)),
              OE_F_INVALID_ARG);
    OE::IEntity* pTug = nullptr;
    ASSERT_EQ(wrapped().acquireEntity("Tug", &pTug, false), 0);
    OE::IEntityComponent* pSpare = nullptr;
    ASSERT_EQ(pTug->acquireEntityComponent("Spare", &pSpare, false), 0);
    // Removal by pointer instead of by name, and deferred. The description is the same as for the
    // other form.
    EXPECT_EQ(m_pStudio->removeEntityComponent("Tug", pSpare, true), 0);
    pSpare->release();
    EXPECT_STREQ(undo().getUndoDesc(0), "Removed Spare component from Tug");
    EXPECT_EQ(m_pStudio->destroyEntity(pTug, false), 0);
    pTug->release();
    EXPECT_STREQ(undo().getUndoDesc(0), "Tug destroyed");
    // The first undo brings back "Tug" without its spare engine, the second the spare. The gear of
    // 6 was set earlier and is not undone, so it has to survive the destruction.
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_EQ(undo().undo(), 0);
    ASSERT_NE(implOf<CEngine>("Tug", "Spare"), nullptr);
    EXPECT_EQ(engineOf("Tug")->m_Gear, 6);

    // Reset to the template's value, and back.
    engineOf("Tug")->m_Thrust = 8.0f;
    ASSERT_EQ(m_pStudio->resetEntityProperty("Tug", "Engine", "thrust"), 0);
    EXPECT_STREQ(undo().getUndoDesc(0), "thrust reset of Tug.Engine to 8");

    // A destroyed entity comes back as it was.
    EXPECT_EQ(m_pStudio->destroyEntity("Boat", false), 0);
    EXPECT_FALSE(liveInStudio("Boat"));
    EXPECT_EQ(undo().undo(), 0);
    ASSERT_TRUE(liveInStudio("Boat"));
    EXPECT_EQ(engineOf("Boat")->m_Label, "fore");
    // Deferred, and undone before the next update.
    EXPECT_EQ(m_pStudio->destroyEntity("Boat", true), 0);
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_EQ(wrapped().update(), 0);
    EXPECT_EQ(wrapped().update(), 0);
    EXPECT_TRUE(liveInStudio("Boat"));
}

TEST_F(StudioScene, TagsAndLayersRestored)
{
    OE::IScene& scene = wrapped();
    // Layers and tags are prepared on the wrapped scene and stay out of the history, so every undo
    // below belongs to an edit of this test.
    ASSERT_EQ(scene.createLayer("Props", OE::LAYER_FLAG_FROZEN, nullptr), 0);
    ASSERT_EQ(scene.setEntityLayer("Ship", "Props"), 0);
    ASSERT_EQ(scene.setEntityLayer("Tug", "Props"), 0);
    ASSERT_EQ(scene.addEntityTag("Ship", "red"), 0);
    ASSERT_EQ(scene.addEntityTag("Ship", "old"), 0);
    ASSERT_EQ(scene.addEntityTag("Tug", "red"), 0);

    // An undone destruction keeps the entity's layer and tags.
    EXPECT_EQ(m_pStudio->destroyEntity("Ship", false), 0);
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_EQ(layerOf("Ship"), "Props");
    EXPECT_EQ(tagsOf("Ship"), (std::set<std::string>{"old", "red"}));

    // A tag the entity had stays; one it did not have is not given to it.
    EXPECT_EQ(m_pStudio->addEntityTag("Ship", "red"), 0);
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_EQ(tagsOf("Ship"), (std::set<std::string>{"old", "red"}));
    // "Tug" does not have "old". The removal succeeds without a change, and its undo must not add
    // the tag.
    EXPECT_EQ(m_pStudio->removeEntityTag("Tug", "old"), 0);
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_EQ(m_pStudio->addEntityTag("Tug", "new"), 0);
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_EQ(tagsOf("Tug"), (std::set<std::string>{"red"}));
    EXPECT_EQ(m_pStudio->removeEntityTag("Ship", "old"), 0);
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_EQ(tagsOf("Ship"), (std::set<std::string>{"old", "red"}));

    // A destroyed tag comes back on every entity that had it.
    EXPECT_EQ(m_pStudio->destroyEntityTag("red"), 0);
    EXPECT_EQ(tagsOf("Ship"), (std::set<std::string>{"old"}));
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_EQ(tagsOf("Ship"), (std::set<std::string>{"old", "red"}));
    EXPECT_EQ(tagsOf("Tug"), (std::set<std::string>{"red"}));
    EXPECT_EQ(undo().redo(), 0);
    EXPECT_TRUE(tagsOf("Tug").empty());

    // A destroyed layer comes back with its flags and its entities.
    EXPECT_EQ(m_pStudio->destroyLayer("props"), 0);
    EXPECT_EQ(scene.getLayer("Props"), nullptr);
    EXPECT_EQ(layerOf("Ship"), "none");
    EXPECT_EQ(undo().undo(), 0);
    ASSERT_NE(scene.getLayer("Props"), nullptr);
    EXPECT_EQ(scene.getLayer("Props")->getFlags(), OE::LAYER_FLAG_FROZEN);
    EXPECT_EQ(layerOf("Ship"), "Props");
    EXPECT_EQ(layerOf("Tug"), "Props");

    // The other layer edits, each undone.
    const OE::ISceneLayer* const pActiveBefore = static_cast<const OE::IScene&>(scene).getActiveLayer();
    // Six edits that build on each other: the flags and the rename need the layer to exist, and
    // the last layer edits use its new name.
    EXPECT_EQ(m_pStudio->createLayer("Street", OE::LAYER_FLAG_HIDDEN, nullptr), 0);
    EXPECT_EQ(m_pStudio->setLayerFlags("Street", OE::LAYER_FLAG_EXPORT), 0);
    EXPECT_EQ(m_pStudio->renameLayer("Street", "Road"), 0);
    EXPECT_EQ(m_pStudio->setActiveLayer("Road"), 0);
    EXPECT_EQ(m_pStudio->setEntityLayer("Tug", "Road"), 0);
    EXPECT_EQ(m_pStudio->setReferenceID("dock"), 0);
    EXPECT_EQ(layerOf("Tug"), "Road");
    EXPECT_STREQ(scene.getActiveLayer()->getName(), "Road");
    EXPECT_EQ(scene.getLayer("Road")->getFlags(), OE::LAYER_FLAG_EXPORT);
    EXPECT_STREQ(scene.getReferenceID(), "dock");
    // Takes back the reference id, the entity's layer, the active layer, the rename and the flags,
    // newest first. What remains is the layer as created, named "Street" and hidden, and the sixth
    // undo removes it.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(undo().undo(), 0) << i;
    // No reference id had been set before, and the undo restores null, not an empty text.
    EXPECT_EQ(scene.getReferenceID(), nullptr);
    EXPECT_EQ(layerOf("Tug"), "Props");
    EXPECT_EQ(static_cast<const OE::IScene&>(scene).getActiveLayer(), pActiveBefore);
    ASSERT_NE(scene.getLayer("Street"), nullptr);
    EXPECT_EQ(scene.getLayer("Street")->getFlags(), OE::LAYER_FLAG_HIDDEN);
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_EQ(scene.getLayer("Street"), nullptr);
}

TEST_F(StudioScene, RefusalsAndTheirCodes)
{
    // The calls run while the table is filled, in the order written. The loop below does no more
    // than compare their results, so all the refusals have happened before the first check.
    const struct
    {
        const char* szWhat;
        oeResult result;
        oeResult expected;
    } cases[] = {
        {"destroy no layer", m_pStudio->destroyLayer(nullptr), OE_F_UNABLE_TO_DESTROY_DEFAULT_LAYER},
        {"destroy Default", m_pStudio->destroyLayer("default"), OE_F_UNABLE_TO_DESTROY_DEFAULT_LAYER},
        {"destroy unknown", m_pStudio->destroyLayer("Nope"), OE_F_UNKNOWN_LAYER_NAME},
        {"flags of unknown", m_pStudio->setLayerFlags("Nope", 1), OE_F_UNKNOWN_LAYER_NAME},
        {"rename no layer", m_pStudio->renameLayer(nullptr, "New"), OE_F_UNABLE_TO_RENAME_DEFAULT_LAYER},
        {"rename to no name", m_pStudio->renameLayer("Default", nullptr), OE_F_UNABLE_TO_RENAME_DEFAULT_LAYER},
        {"rename Default", m_pStudio->renameLayer("Default", "Base"), OE_F_UNABLE_TO_RENAME_DEFAULT_LAYER},
        {"create twice", m_pStudio->createEntity("Ship", "Ship", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false,
                                                 nullptr),
         OE_F_ENTITY_NAME_ALREADY_EXISTS},
        {"destroy nobody", m_pStudio->destroyEntity("Nobody", false), OE_F_UNKNOWN_ENTITY_NAME},
        {"a name too long", m_pStudio->addEntityTag(std::string(300, 'a').c_str(), "red"), OE_F_INVALID_ENTITY_NAME},
        {"clone nothing", m_pStudio->cloneEntity(nullptr, "Copy", false, nullptr), OE_F_INVALID_ENTITY},
        {"remove from nobody", m_pStudio->removeEntityComponent("Nobody", "Engine", false), OE_F_UNKNOWN_ENTITY_NAME},
        {"unknown tag", m_pStudio->destroyEntityTag("none"), OE_F_UNKNOWN_ENTITY_TAG},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.szWhat;
    // Nothing was kept, nothing was told.
    EXPECT_EQ(undo().getUndoSize(), 0u);
    EXPECT_TRUE(m_Studio.heard.empty());

    // The name is taken in another case by the fixture's studio scene, and "PLAIN" further down by
    // an ordinary scene. Both kinds share one set of names.
    OE::IStudioScene* pOther = nullptr;
    EXPECT_EQ(CreateStudioScene("studio", &pOther), OE_F_SCENE_NAME_ALREADY_EXISTS);
    OE::IScene* pPlain = nullptr;
    ASSERT_EQ(CreateScene("Plain", &pPlain), 0);
    EXPECT_EQ(CreateStudioScene("PLAIN", &pOther), OE_F_SCENE_NAME_ALREADY_EXISTS);
    // A null name is refused with the same code as a name already in use.
    EXPECT_EQ(CreateStudioScene(nullptr, &pOther), OE_F_SCENE_NAME_ALREADY_EXISTS);
    // None of the three refusals handed out a scene, and the count below shows that none was
    // listed.
    EXPECT_EQ(pOther, nullptr);
    EXPECT_EQ(GetNumStudioScenes(), 1u);
}

TEST_F(StudioScene, ADescriptionFromALongNameKeeps94Characters)
{
    // 4 + 200 = 204 characters, which the entity name can still hold. The description would be the
    // name followed by " created", but it is cut at 94 and so ends inside the name, after "Ship"
    // and 90 times "x".
    const std::string name = "Ship" + std::string(200, 'x');
    ASSERT_EQ(m_pStudio->createEntity(name.c_str(), "Ship", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, nullptr),
              0);
    EXPECT_EQ(std::string(undo().getUndoDesc(0)), name.substr(0, 94));
}

TEST_F(StudioScene, NoMirrorWhileLoading)
{
    // Edits made while the scene loads its state reach no running game.
    OETest::CRecordingHandler handler;
    // Runs inside the load, at the moment "Barge" is created, and makes an ordinary edit through
    // the studio scene. Other events and other entities are passed over.
    handler.action = [this](oeUInt eventTypeId, const void* pData, const OE::IEvent*) {
        if (eventTypeId != OE::EVENT_TYPE_ENTITY_CREATED)
            return;
        OE::IEntity* const pEntity = static_cast<const OE::ENTITY_EVENT_DATA*>(pData)->pEntity;
        if (std::string(pEntity->getName()) == "Barge")
            m_pStudio->setEntityProperty("Barge", "Engine", "thrust", "6");
    };
    ASSERT_EQ(wrapped().registerForEvent(&handler, OE::EVENT_TYPE_ENTITY_CREATED, 0), 0);
    OE::ISceneState* const pState = CreateSceneState();
    ASSERT_EQ(pState->createEntityState("Barge", "Ship", OE::NULL_ENTITY_PRIORITY, nullptr), 0);
    // Cleared last, so that anything found after the load was sent by the load or by the handler's
    // edit.
    m_Transmitter.messages.clear();
    EXPECT_EQ(m_pStudio->load(pState, OE::SCENE_LOAD_CLEAR, nullptr), 0);
    pState->release();
    // Made during the load, and so no change since it.
    EXPECT_EQ(undo().getUndoSize(), 1u);
    EXPECT_FALSE(m_pStudio->isModified());
    ASSERT_NE(engineOf("Barge"), nullptr);
    EXPECT_EQ(engineOf("Barge")->m_Thrust, 6.0f);
    EXPECT_TRUE(m_Transmitter.messages.empty());
    // Loaded: the same edit now goes out.
    EXPECT_EQ(m_pStudio->setEntityProperty("Barge", "Engine", "thrust", "7"), 0);
    EXPECT_EQ(m_Transmitter.lines(), (std::vector<std::string>{"set Barge.Engine.thrust 7"}));
    // The handler is a local object and has to be off the scene's list before the test returns.
    EXPECT_EQ(wrapped().unregisterForEvent(&handler, OE::EVENT_TYPE_ENTITY_CREATED), 0);
}

TEST_F(StudioScene, MergingGroupUndoesToBeforeTheFirstSetAndRedoesTheLast)
{
    m_Transmitter.messages.clear();
    // In a merging group, repeated sets of one property become a single command that keeps the
    // first old value and the last new one.
    ASSERT_EQ(m_pStudio->beginMergingUndoGroup("Drag"), 0);
    // Three sets of the same property: the merged command has to go back to 1, the value before
    // the "2", and forward to 4 without passing 2 or 3.
    for (const char* szValue : {"2", "3", "4"})
        EXPECT_EQ(m_pStudio->setEntityProperty("Tug", "Engine", "thrust", szValue), 0);
    EXPECT_EQ(m_pStudio->setEntityProperty("Ship", "Engine", "label", "b"), 0);
    EXPECT_EQ(m_pStudio->setEntityProperty("Ship", "Engine", "gear", "5"), 0);
    EXPECT_EQ(undo().endUndoGroup(), 0u);
    EXPECT_EQ(undo().getUndoSize(), 1u);
    EXPECT_STREQ(undo().getUndoDesc(0), "Drag");
    // Drops the messages of the five sets themselves, leaving those of the undo and the redo to
    // compare.
    m_Transmitter.messages.clear();

    EXPECT_EQ(undo().undo(), 0);
    EXPECT_EQ(engineOf("Tug")->m_Thrust, 1.0f);
    EXPECT_EQ(engineOf("Ship")->m_Gear, 1);
    EXPECT_EQ(undo().redo(), 0);
    EXPECT_EQ(engineOf("Tug")->m_Thrust, 4.0f);
    // By path, not in the order made: undone backwards, redone forwards.
    EXPECT_EQ(m_Transmitter.lines(), (std::vector<std::string>{
                                      "set Tug.Engine.thrust 1",
                                      "set Ship.Engine.label main",
                                      "set Ship.Engine.gear 1",
                                      "set Ship.Engine.gear 5",
                                      "set Ship.Engine.label b",
                                      "set Tug.Engine.thrust 4",
                                  }));
}

TEST_F(StudioScene, MergingGroupKeepsOtherCommandsWhereTheyWereMade)
{
    ASSERT_EQ(m_pStudio->beginMergingUndoGroup("New barge"), 0);
    EXPECT_EQ(m_pStudio->setEntityProperty("Ship", "Engine", "gear", "2"), 0);
    // The creation splits the sets into those before it and those after it. Were they merged
    // across it, a redo could set the gear of a "Barge" that does not exist yet.
    EXPECT_EQ(m_pStudio->createEntity("Barge", "Ship", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, nullptr), 0);
    EXPECT_EQ(m_pStudio->setEntityProperty("Barge", "Engine", "gear", "3"), 0);
    EXPECT_EQ(m_pStudio->setEntityProperty("Barge", "Engine", "gear", "4"), 0);
    // A set after the creation is not merged into the one before it.
    EXPECT_EQ(m_pStudio->setEntityProperty("Ship", "Engine", "gear", "6"), 0);
    EXPECT_EQ(undo().endUndoGroup(), 0u);
    // Undone from the end: the ship's gear goes from 6 to 2, the barge's gears are taken back, the
    // barge is removed, and the ship's gear goes from 2 to 1.
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_FALSE(liveInStudio("Barge"));
    EXPECT_EQ(engineOf("Ship")->m_Gear, 1);
    EXPECT_EQ(undo().redo(), 0);
    ASSERT_TRUE(liveInStudio("Barge"));
    EXPECT_EQ(engineOf("Barge")->m_Gear, 4);
    EXPECT_EQ(engineOf("Ship")->m_Gear, 6);
}

TEST_F(StudioScene, ComponentsEditThroughTheirOwnEditObjects)
{
    m_Transmitter.messages.clear();
    // The dial answers the edit handler interface, so this set goes through a CDialEdit and not
    // through the scene's own property change.
    EXPECT_EQ(m_pStudio->setEntityProperty("Ship", "Dial", "angle", "30"), 0);
    EXPECT_EQ(dialOf("Ship")->m_Angle, 30);
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_EQ(dialOf("Ship")->m_Angle, 0);
    // A property it does not have gets no edit object, and the scene refuses it.
    EXPECT_EQ(m_pStudio->setEntityProperty("Ship", "Dial", "nope", "1"), OE_F_UNKNOWN_ENTITY_PROPERTY_NAME);
    // The edit above was undone and the refused one was not kept, so no entry is left to undo.
    EXPECT_EQ(undo().getUndoSize(), 0u);
    // Its mirror had gone before the scene refused it.
    EXPECT_EQ(m_Transmitter.lines(), (std::vector<std::string>{"set Ship.Dial.nope 1"}));
    m_Transmitter.messages.clear();

    // A merged set applies through the newest edit object, reverts through the first.
    ASSERT_EQ(m_pStudio->beginMergingUndoGroup("Spin"), 0);
    EXPECT_EQ(m_pStudio->setEntityProperty("Ship", "Dial", "angle", "10"), 0);
    EXPECT_EQ(m_pStudio->setEntityProperty("Ship", "Dial", "angle", "20"), 0);
    EXPECT_EQ(undo().endUndoGroup(), 0u);
    // Forgets the two applies of the sets themselves, so that the journal shows just the undo and
    // the redo.
    OETest::g_DialCalls.clear();
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_EQ(dialOf("Ship")->m_Angle, 0);
    EXPECT_EQ(undo().redo(), 0);
    EXPECT_EQ(dialOf("Ship")->m_Angle, 20);
    // The first edit found angle 0 and the second found 10. Undoing through the first goes back to
    // 0 in one step, and redoing through the second sets 20 without stopping at 10.
    EXPECT_EQ(OETest::g_DialCalls, (std::vector<std::string>{"revert 0", "apply 20"}));

    // A command with an edit object is undone by it, and its result handed back.
    OE::SCRIPT_VALUE steps = {};
    ASSERT_EQ(OE::SetScriptValueFromString(&steps, "INT", "5"), 0);
    OE::SCRIPT_VALUE result = {};
    EXPECT_EQ(m_pStudio->executeEntityCommand("Ship", "Dial", "turn", 1, &steps, &result), 0);
    // The dial stood at 20 and turns by 5. The result is the one that CDialEdit::apply writes.
    EXPECT_EQ(result.data.intValue, 25);
    OE::FreeScriptValue(&result);
    EXPECT_STREQ(undo().getUndoDesc(0), "Command turn");
    // Puts back the angle the edit object had noted before the turn, 20.
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_EQ(dialOf("Ship")->m_Angle, 20);

    // Without one the command runs and its undo changes nothing.
    OE::SCRIPT_VALUE amount = {};
    ASSERT_EQ(OE::SetScriptValueFromString(&amount, "FLOAT", "2"), 0);
    // The engine offers no edit object. Its thrust goes from 1 to 1 + 2 = 3.
    EXPECT_EQ(m_pStudio->executeEntityCommand("Ship", "Engine", "boost", 1, &amount, &result), 0);
    EXPECT_EQ(result.data.floatValue, 3.0f);
    OE::FreeScriptValue(&result);
    EXPECT_EQ(undo().undo(), 0);
    EXPECT_EQ(engineOf("Ship")->m_Thrust, 3.0f);
    // Redo runs the command again. Since the undo had left the thrust at 3, it now becomes 3 + 2 =
    // 5, so an undo and a redo of such a command do not cancel out.
    EXPECT_EQ(undo().redo(), 0);
    EXPECT_EQ(engineOf("Ship")->m_Thrust, 5.0f);
    // Freed after the redo, not because it reads them, but because they serve until the end of the
    // test.
    OE::FreeScriptValue(&amount);
    OE::FreeScriptValue(&steps);
    // Edit objects mirror nothing.
    EXPECT_TRUE(m_Transmitter.messages.empty());
}

TEST_F(StudioScene, PropertyOverriddenAgainstTemplateAndDefault)
{
    OE::CEntityTemplate* const pTemplate = makeTemplate("Skiff", {{"Engine", "Engine"}});
    // Sets the thrust in the template but not the gear, so the thrust is compared with the
    // template's 4 and the gear with the property's default.
    ASSERT_EQ(pTemplate->getComponent("Engine")->setProperty("thrust", "4"), 0);
    ASSERT_NE(create("Skiff", "Skiff", nullptr, &wrapped()), nullptr);
    EXPECT_FALSE(m_pStudio->isEntityPropertyOverridden("Skiff", "Engine", "thrust"));
    EXPECT_FALSE(m_pStudio->isEntityPropertyOverridden("Skiff", "Engine", "gear"));
    // 1 is the thrust an engine has without a template value, but this template says 4, so going
    // back to it counts as overridden.
    engineOf("Skiff")->m_Thrust = 1.0f;
    // The template says nothing about the gear, so 3 is compared with the default of 1.
    engineOf("Skiff")->m_Gear = 3;
    EXPECT_TRUE(m_pStudio->isEntityPropertyOverridden("Skiff", "Engine", "thrust"));
    EXPECT_TRUE(m_pStudio->isEntityPropertyOverridden("Skiff", "Engine", "gear"));
    // When the entity, the component or the property is unknown, the answer is true.
    for (const char* szWhat : {"Nobody.Engine.thrust", "Skiff.Nothing.thrust", "Skiff.Engine.nope"})
    {
        const std::string path = szWhat;
        // Cuts the path at its two dots. For "Skiff.Engine.nope" a is 5 and b is 12, which gives
        // "Skiff", the 6 characters "Engine", and "nope".
        const size_t a = path.find('.');
        const size_t b = path.find('.', a + 1);
        EXPECT_TRUE(m_pStudio->isEntityPropertyOverridden(path.substr(0, a).c_str(),
                                                          path.substr(a + 1, b - a - 1).c_str(),
                                                          path.substr(b + 1).c_str()))
            << szWhat;
    }
}

TEST_F(StudioScene, StudioEditActivationIsRaisedOnChangeOnly)
{
    // Local to the test, so it is unregistered from the scene before the end.
    OETest::CRecordingHandler handler;
    ASSERT_EQ(wrapped().registerForEvent(&handler, OE::EVENT_TYPE_SCENE_STUDIO_EDIT_ACTIVATION, 0), 0);
    EXPECT_FALSE(m_pStudio->isStudioEditActive());
    EXPECT_EQ(m_pStudio->setStudioEditActive(true), 0);
    EXPECT_EQ(m_pStudio->setStudioEditActive(true), 0);
    EXPECT_TRUE(m_pStudio->isStudioEditActive());
    EXPECT_EQ(m_pStudio->setStudioEditActive(false), 0);
    // Three calls but two changes, off to on and on to off. The repeated activation raises
    // nothing.
    EXPECT_EQ(handler.heard.size(), 2u);
    EXPECT_EQ(wrapped().unregisterForEvent(&handler, OE::EVENT_TYPE_SCENE_STUDIO_EDIT_ACTIVATION), 0);
    EXPECT_EQ(m_pStudio->getUserData(), 0u);
    // The studio scene stores the number and hands it back as it is; the test uses an address as
    // an easily recognised value.
    EXPECT_EQ(m_pStudio->setUserData(reinterpret_cast<uintptr_t>(this)), 0);
    EXPECT_EQ(m_pStudio->getUserData(), reinterpret_cast<uintptr_t>(this));
}

TEST_F(StudioScene, TheNameFormCreatesAtOnceInTheReservedLayer)
{
    ASSERT_EQ(wrapped().createLayer("Props", 0, nullptr), 0);
    // The layer's name travels as an address in the integer argument of createEntity, so the text
    // has to be alive during the call.
    static const char LAYER[] = "Props";
    EXPECT_EQ(m_pStudio->createEntity("Barge", "Ship", OE::NULL_ENTITY_PRIORITY, 0, false,
                                      reinterpret_cast<uintptr_t>(LAYER), true, nullptr),
              0);
    // Checked without an update in between, to show that the entity exists as soon as the call
    // returns.
    EXPECT_TRUE(liveInStudio("Barge"));
    EXPECT_EQ(layerOf("Barge"), "Props");
}

TEST_F(StudioScene, ActiveStudioSceneBookkeeping)
{
    listenToApplication(OE::EVENT_TYPE_SCENE_ACTIVATION);
    // Activating the studio scene in SetUp made the scene it wraps the active one too.
    EXPECT_EQ(GetActiveScene(), &wrapped());
    OE::IStudioScene* pFound = nullptr;
    // A null name asks for the active studio scene.
    EXPECT_EQ(GetStudioScene(nullptr, &pFound), 0);
    EXPECT_EQ(pFound, m_pStudio);
    // The lookup accepts the wrapped scene as well as the studio scene itself, so a caller holding
    // either gets the same answer.
    EXPECT_EQ(FindStudioScene(&wrapped()), m_pStudio);
    EXPECT_EQ(FindStudioScene(m_pStudio), m_pStudio);
    EXPECT_EQ(FindStudioScene(nullptr), nullptr);

    OE::IStudioScene* pSecond = nullptr;
    ASSERT_EQ(CreateStudioScene("Second", &pSecond), 0);
    // Creating a studio scene lists it but does not make it active.
    EXPECT_EQ(GetActiveStudioScene(), m_pStudio);
    EXPECT_EQ(GetNumStudioScenes(), 2u);
    EXPECT_STREQ(GetStudioSceneNameFromIndex(1), "Second");
    // With two scenes the valid indexes are 0 and 1, and one past the end gives null.
    EXPECT_EQ(GetStudioSceneNameFromIndex(2), nullptr);
    EXPECT_EQ(GetStudioScene("Nobody", &pFound), OE_F_FAIL);

    m_Handler.heard.clear();
    EXPECT_EQ(SetActiveStudioScene(pSecond), 0);
    EXPECT_EQ(GetActiveScene(), pSecond->getScene());
    // A copy of the events heard so far. The journal must be equal to it after the repeated
    // activation, which shows that no further event was raised.
    const std::vector<std::string> heard = m_Handler.heard;
    EXPECT_FALSE(heard.empty());
    // Already active: the scenes are not asked again.
    EXPECT_EQ(SetActiveStudioScene(pSecond), 0);
    EXPECT_EQ(m_Handler.heard, heard);
    // Null leaves the active scene.
    EXPECT_EQ(SetActiveStudioScene(nullptr), 0);
    // With none active the lookup still succeeds and hands out null, so a caller has to check the
    // pointer and not just the code.
    EXPECT_EQ(GetStudioScene(nullptr, &pFound), 0);
    EXPECT_EQ(pFound, nullptr);
    EXPECT_EQ(GetActiveScene(), pSecond->getScene());

    // Destroying one that is not active still leaves none active.
    EXPECT_EQ(SetActiveStudioScene(m_pStudio), 0);
    DestroyStudioScene(pSecond);
    // A caller that destroys any studio scene has to activate another one again, even if the
    // active one was not touched.
    EXPECT_EQ(GetActiveStudioScene(), nullptr);
    EXPECT_EQ(GetNumStudioScenes(), 1u);
    OE::IScene* pScene = nullptr;
    // The wrapped scene was destroyed together with its studio scene.
    EXPECT_EQ(GetScene("Second", &pScene), OE_F_FAIL);
    // Unlisted, it cannot be made active.
    DestroyStudioScene(pSecond);

    OE::IStudioScene* pThird = nullptr;
    ASSERT_EQ(CreateStudioScene("Third", &pThird), 0);
    DestroyStudioScenes();
    EXPECT_EQ(GetNumStudioScenes(), 0u);
    EXPECT_EQ(GetActiveStudioScene(), nullptr);
    for (const char* szName : {"Studio", "Third"})
        EXPECT_EQ(GetScene(szName, &pScene), OE_F_FAIL) << szName;
    // The scene is gone, and TearDown must not be left with a dangling pointer.
    m_pStudio = nullptr;
}

TEST_F(StudioScene, BuiltInsAndCoresUndoCommandsWorkOnTheActiveStudioScene)
{
    // The leading '/' addresses the built-in commands, which edit through the active studio scene,
    // so these edits can be undone by the undo commands of "Core".
    EXPECT_EQ(run("/Core.createEntity Barge Ship"), 0);
    EXPECT_TRUE(liveInStudio("Barge"));
    EXPECT_EQ(run("/Barge.Engine.thrust 5"), 0);
    EXPECT_EQ(engineOf("Barge")->m_Thrust, 5.0f);
    // Takes back the newest entry, the thrust, and leaves the creation in place.
    EXPECT_EQ(run("Core.undoEdit"), 0);
    EXPECT_EQ(engineOf("Barge")->m_Thrust, 1.0f);
    EXPECT_EQ(run("Core.redoEdit"), 0);
    EXPECT_EQ(engineOf("Barge")->m_Thrust, 5.0f);
    // A failing edit ends the statement with the scene's failure.
    EXPECT_EQ(run("/Core.destroyEntity Nobody"), OE_F_UNKNOWN_ENTITY_NAME);

    EXPECT_EQ(run("Core.beginUndoEditGroup Pair"), 0);
    EXPECT_EQ(run("/Core.destroyEntity Barge"), 0);
    EXPECT_EQ(run("/Core.addEntityTag Tug red"), 0);
    EXPECT_EQ(run("Core.endUndoEditGroup"), 0);
    // The creation, the thrust and the group. The refused destroyEntity left no entry.
    EXPECT_EQ(undo().getUndoSize(), 3u);
    EXPECT_STREQ(undo().getUndoDesc(0), "Pair");
    // One undo reverses both commands of the group: the barge returns with its thrust of 5, and
    // the tag is taken from "Tug".
    EXPECT_EQ(run("Core.undoEdit"), 0);
    EXPECT_TRUE(liveInStudio("Barge"));
    EXPECT_EQ(engineOf("Barge")->m_Thrust, 5.0f);
    EXPECT_TRUE(tagsOf("Tug").empty());
    EXPECT_EQ(run("Core.beginUndoEditGroup Gone"), 0);
    EXPECT_EQ(run("/Core.destroyEntity Tug"), 0);
    // Unlike ending the group, cancelling it undoes what was done inside and keeps no entry.
    EXPECT_EQ(run("Core.cancelUndoEditGroup"), 0);
    EXPECT_TRUE(liveInStudio("Tug"));
    // Two edits, then the undo telling the creation and the redo telling the thrust. The groups
    // tell nothing while they are made or cancelled, so the fifth line comes from undoing "Pair",
    // after which the thrust is the newest entry again.
    EXPECT_EQ(m_Studio.heard, (std::vector<std::string>{
                                  "82:Barge created",
                                  "82:thrust of Barge.Engine set to 5",
                                  "82:Barge created",
                                  "82:thrust of Barge.Engine set to 5",
                                  "82:thrust of Barge.Engine set to 5",
                              }));
    EXPECT_EQ(run("Core.clearUndoRedo"), 0);
    EXPECT_EQ(undo().getUndoSize() + undo().getRedoSize(), 0u);

    // destroyScene takes the studio scene with the scene it wraps.
    EXPECT_EQ(run("Core.destroyScene studio"), 0);
    EXPECT_EQ(GetNumStudioScenes(), 0u);
    OE::IScene* pScene = nullptr;
    EXPECT_EQ(GetScene("Studio", &pScene), OE_F_FAIL);
    // Set to null before TearDown, as the command destroyed the scene it pointed to.
    m_pStudio = nullptr;
    // Without a studio scene the built-ins fall through to "Core".
    EXPECT_EQ(run("/Core.createEntity Raft Ship"), 0);
    // With no studio scene there is nothing to undo, and the command still reports success.
    EXPECT_EQ(run("Core.undoEdit"), 0);
}

// A studio scene destroyed from inside one of its own calls goes, with its
// scene, when that call returns; what the call still does runs on the scene.
TEST_F(StudioScene, DestroyedFromInsideItsOwnCalls)
{
    // One way of destroying the scene during a call: setUp arms the destruction and call makes the
    // call that sets it off. Both are stored as functions, so nothing runs until the loop has a
    // living scene for the case.
    struct CASE
    {
        const char* szWhat;
        std::function<void()> setUp;
        std::function<void()> call;
    };
    // Arms the handler to run the destroy command when the named entity raises the given event.
    // The cases copy this function and keep it until the loop runs them.
    const auto destroyOnEntityEvent = [this](oeUInt eventTypeId, oeConstStr szEntity) {
        m_Handler.action = [this, eventTypeId, szEntity](oeUInt id, const void* pData, const OE::IEvent*) {
            OE::IEntity* const pEntity =
                id == eventTypeId ? static_cast<const OE::ENTITY_EVENT_DATA*>(pData)->pEntity : nullptr;
            // The count is checked because the event can come again for the same name once the
            // studio scene is off the list, and the command would then have no scene to destroy.
            if (pEntity && std::string(pEntity->getName()) == szEntity && GetNumStudioScenes())
            {
                EXPECT_EQ(run("Core.destroyScene Studio"), 0);
            }
        };
        listenToApplication(eventTypeId);
    };
    const CASE cases[] = {
        {"the studio told of an edit", [this] { m_Studio.action = [] { DestroyStudioScenes(); }; },
         [this] { EXPECT_EQ(m_pStudio->setEntityProperty("Ship", "Engine", "gear", "2"), 0); }},
        {"the studio told of an undo",
         [this] {
             EXPECT_EQ(m_pStudio->setEntityProperty("Ship", "Engine", "gear", "2"), 0);
             // Armed after the edit, so that the notice of the undo sets it off and not that of
             // the set.
             m_Studio.action = [this] { DestroyStudioScene(m_pStudio); };
         },
         [this] { EXPECT_EQ(undo().undo(), 0); }},
        {"the first of a group's commands as it is redone",
         [this, destroyOnEntityEvent] {
             undo().beginUndoGroup("Both");
             EXPECT_EQ(m_pStudio->destroyEntity("Ship", false), 0);
             EXPECT_EQ(m_pStudio->destroyEntity("Tug", false), 0);
             undo().endUndoGroup();
             // Brings both entities back, so the redo has two commands to run. The destruction
             // comes with the first, and the second still has to run on the wrapped scene.
             EXPECT_EQ(undo().undo(), 0);
             // Armed last, because the destructions in this setup raise the same event.
             destroyOnEntityEvent(OE::EVENT_TYPE_ENTITY_DESTROYED, "Ship");
         },
         [this] { EXPECT_EQ(undo().redo(), 0); }},
        {"an entity made by its load", [destroyOnEntityEvent] { destroyOnEntityEvent(OE::EVENT_TYPE_ENTITY_CREATED, "Barge"); },
         [this] {
             // The load creates "Barge" and the scene is destroyed from that event, with the rest
             // of the load still to come.
             OE::ISceneState* const pState = CreateSceneState();
             EXPECT_EQ(pState->createEntityState("Barge", "Ship", OE::NULL_ENTITY_PRIORITY, nullptr), 0);
             EXPECT_EQ(m_pStudio->load(pState, OE::SCENE_LOAD_CLEAR, nullptr), 0);
             pState->release();
         }},
        {"its edit activation",
         [this] {
             m_Handler.action = [](oeUInt, const void*, const OE::IEvent*) { DestroyStudioScenes(); };
             // Listens on the wrapped scene, since that is where the activation event is raised.
             listen(OE::EVENT_TYPE_SCENE_STUDIO_EDIT_ACTIVATION, &wrapped());
         },
         [this] { EXPECT_EQ(m_pStudio->setStudioEditActive(true), 0); }},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.szWhat);
        // The first case uses the scene from SetUp. Each later one finds it destroyed and builds a
        // new one under the same name, which works only if the name was freed.
        if (!m_pStudio)
        {
            ASSERT_EQ(CreateStudioScene("Studio", &m_pStudio), 0);
            ASSERT_EQ(SetActiveStudioScene(m_pStudio), 0);
            ASSERT_NE(create("Ship", "Ship", nullptr, &wrapped()), nullptr);
            ASSERT_NE(create("Tug", "Ship", nullptr, &wrapped()), nullptr);
        }
        c.setUp();
        c.call();
        // By the time the call has returned, the studio scene is off the list and the wrapped
        // scene can no longer be found by name.
        EXPECT_EQ(GetNumStudioScenes(), 0u);
        OE::IScene* pScene = nullptr;
        EXPECT_EQ(GetScene("Studio", &pScene), OE_F_FAIL);
        m_pStudio = nullptr;
        // Both actions are disarmed before the next round, or they would go off while that round
        // creates its scene and entities.
        m_Studio.action = nullptr;
        m_Handler.action = nullptr;
        UnregisterForEvent(OE::EVENT_TYPE_ENTITY_DESTROYED, &m_Handler);
        UnregisterForEvent(OE::EVENT_TYPE_ENTITY_CREATED, &m_Handler);
    }
}

TEST_F(StudioScene, ShutdownDeletesStudioScenesAndLeavesTheirScenes)
{
    // Leaves an entry in the history, so that the shutdown also has to dispose of a history in
    // use.
    EXPECT_EQ(m_pStudio->setEntityProperty("Ship", "Engine", "gear", "2"), 0);
    OE::IScene* const pWrapped = &wrapped();
    // Deletes the studio scenes but, unlike DestroyStudioScenes, leaves the scenes they wrapped.
    // The address remembered above has to be found again under the same name.
    EXPECT_EQ(ShutdownStudioScenes(), 0);
    m_pStudio = nullptr;
    EXPECT_EQ(GetNumStudioScenes(), 0u);
    EXPECT_EQ(GetActiveStudioScene(), nullptr);
    OE::IScene* pScene = nullptr;
    EXPECT_EQ(GetScene("Studio", &pScene), 0);
    EXPECT_EQ(pScene, pWrapped);
    OE::IEntity* pShip = nullptr;
    // The entity is still in the scene, so the shutdown did not empty it either.
    EXPECT_EQ(pScene->acquireEntity("Ship", &pShip, false), 0);
    ASSERT_NE(pShip, nullptr);
    pShip->release();
}

// The history holds what its commands keep (an added component, a clone's
// source, entity lists) past the entities' own end.
TEST_F(StudioScene, TheHistoryOutlivesWhatItsCommandsKept)
{
    ASSERT_EQ(m_pStudio->addEntityComponent("Tug", "Spare", "Engine", OE::NULL_ENTITY_COMPONENT_PRIORITY, 0, nullptr),
              0);
    OE::IEntity* pShip = nullptr;
    ASSERT_EQ(wrapped().acquireEntity("Ship", &pShip, false), 0);
    // The entry keeps the source entity for a redo, so the test's own reference can be released at
    // once.
    ASSERT_EQ(m_pStudio->cloneEntity(pShip, "Copy", false, nullptr), 0);
    pShip->release();
    ASSERT_EQ(wrapped().addEntityTag("Tug", "red"), 0);
    // This entry has to remember which entities had the tag, and "Tug" is destroyed below without
    // the history being told.
    ASSERT_EQ(m_pStudio->destroyEntityTag("red"), 0);
    // Gone behind the studio's back, and the scene updated.
    for (oeConstStr szName : {"Tug", "Ship", "Copy"})
        ASSERT_EQ(wrapped().destroyEntity(szName, false), 0) << szName;
    // Two updates give the scene the chance to finish with the destroyed entities while the
    // history still refers to them.
    EXPECT_EQ(wrapped().update(), 0);
    EXPECT_EQ(wrapped().update(), 0);
    // Undone, each fails and is dropped; what is left goes with the history.
    while (undo().canUndo())
        undo().undo();
    EXPECT_EQ(undo().getUndoSize(), 0u);
    undo().clearHistory();
}

// An edit that a handler makes while another edit runs is done but not kept:
// the running edit's own entry stands for both.
TEST_F(StudioScene, AnEditMadeWhileAnotherRunsIsDoneNotKept)
{
    // Clones "Barge" from inside its own creation. The clone raises the same event under the name
    // "Skiff", and the test of the name keeps the handler from cloning again without end.
    m_Handler.action = [this](oeUInt id, const void* pData, const OE::IEvent*) {
        OE::IEntity* const pEntity =
            id == OE::EVENT_TYPE_ENTITY_CREATED ? static_cast<const OE::ENTITY_EVENT_DATA*>(pData)->pEntity : nullptr;
        if (pEntity && std::string(pEntity->getName()) == "Barge")
        {
            OE::IEntity* pOut = nullptr;
            EXPECT_EQ(m_pStudio->cloneEntity(pEntity, "Skiff", false, &pOut), 0);
            // The clone is handed out although it gets no entry of its own, and the reference has
            // to be released here.
            ASSERT_NE(pOut, nullptr);
            pOut->release();
        }
    };
    listenToApplication(OE::EVENT_TYPE_ENTITY_CREATED);
    EXPECT_EQ(m_pStudio->createEntity("Barge", "Ship", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, nullptr), 0);
    EXPECT_TRUE(liveInStudio("Skiff"));
    // One entry for two new entities, and it carries the description of the outer edit.
    EXPECT_EQ(undo().getUndoSize(), 1u);
    EXPECT_STREQ(undo().getUndoDesc(0), "Barge created");
    UnregisterForEvent(OE::EVENT_TYPE_ENTITY_CREATED, &m_Handler);
}
}
