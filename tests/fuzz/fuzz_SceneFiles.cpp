// Scene files of both syntaxes as a package or a peer may hand them over:
// the first byte picks the load flags (clear, warm-up, references) and the
// scene mode, the rest is the file. Every name the load opens, references
// included, opens that same text, so a file that references anything
// references itself. The load must end with a result, close every stream,
// leave no loading marks and keep what the optional clear left. A file that
// loads without its references is saved, the save loaded into a scene of its
// own and saved again: the two saves are the same bytes.
// With 0x20 in the first byte the second picks a handler that turns on the
// load that calls it: at one of the events the load or a clear raises (once,
// or at each with 0x20) it destroys the scene, destroys the entity the event
// names (else "Keeper"), loads the same file into the scene again from inside
// the load, or clears the scene (0x40 makes a scene whose clears are
// announced); the file then begins at the third byte. A scene destroyed so is
// gone when the load returns, with every stream closed.
#include "oeCore/entities/CEntityTemplate.h"
#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeThread.h"
#include "oeCore/scenes/CScene.h"
#include "oeCore/system/ModuleRegistry.h"

#include "FuzzCheck.h"
#include "SceneSystem.h"
#include "scenes/SaveWorld.h"
#include "scenes/SceneFiles.h"

#include <cstdint>
#include <string>

namespace
{
const oeUInt EVENTS[] = {
    OE::EVENT_TYPE_SCENE_PRE_LOAD, OE::EVENT_TYPE_SCENE_LOADING, OE::EVENT_TYPE_ENTITY_LAYER_CREATED,
    OE::EVENT_TYPE_ENTITY_CREATED, OE::EVENT_TYPE_SCENE_LOADED,  OE::EVENT_TYPE_SCENE_UNLOADING,
    OE::EVENT_TYPE_SCENE_CLEARED,  OE::EVENT_TYPE_ENTITY_DESTROYED,
};

enum ACTION
{
    ACTION_DESTROY_SCENE,
    ACTION_DESTROY_ENTITY,
    ACTION_LOAD_AGAIN,
    ACTION_CLEAR,
};

class CHostileHandler final : public OE::IEventHandler
{
public:
    oeResult handleEvent(oeUInt eventTypeId, const void* pData, const OE::IEvent*) override
    {
        // A few times at most: a load from each of many entities would take long.
        if (eventTypeId != trigger || !pScene || (bDone && !bEvery) || bInside || acts == 4)
            return 0;
        bDone = true;
        ++acts;
        bInside = true;
        switch (action)
        {
        case ACTION_DESTROY_SCENE:
        {
            OE::IScene* const pDoomed = pScene;
            pScene = nullptr;
            DestroyScene(pDoomed);
            break;
        }
        case ACTION_DESTROY_ENTITY:
        {
            OE::IEntity* pEntity = eventTypeId == OE::EVENT_TYPE_ENTITY_CREATED
                                       ? static_cast<const OE::ENTITY_EVENT_DATA*>(pData)->pEntity
                                       : nullptr;
            if (!pEntity)
                pEntity = OE::CScene::fromInterface(pScene)->findLiveEntity("Keeper");
            if (pEntity && pEntity->getScene())
                pEntity->getScene()->destroyEntity(pEntity, false);
            break;
        }
        case ACTION_LOAD_AGAIN:
            pScene->load("levels\\fuzz", flags, "again");
            break;
        default:
            pScene->clear();
            break;
        }
        bInside = false;
        return 0;
    }

    OE::IScene* pScene = nullptr;
    oeUInt trigger = 0;
    int action = 0;
    oeUInt flags = 0;
    bool bEvery = false;
    bool bDone = false;
    bool bInside = false;
    int acts = 0;
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const oeUInt flags = data[0] & 0x07;
    const bool bEditing = (data[0] & 0x08) != 0;
    const bool bHostile = (data[0] & 0x20) != 0;
    if (bHostile && size < 2)
        return 0;
    const size_t start = bHostile ? 2 : 1;
    OETest::CSceneFiles files;
    files.setFallback(std::string(reinterpret_cast<const char*>(data + start), size - start));
    // Small reads now and then, so that every scan crosses blocks.
    files.chunk = (data[0] & 0x10) ? 3u : 0xFFFFFFFFu;

    OETest::CSceneFilesManager manager(files);
    OETest::CSaveWorldModule module;
    const bool bClearsAnnounced = bHostile && (data[1] & 0x40) != 0;
    OETest::StartSceneSystem(&module);
    if (bClearsAnnounced)
    {
        // Read when a scene is made: the active one is made again.
        SetSystemConfigVal("Core.ClearMemoryOnSceneChange", "true");
        OE::IScene* pAnnouncing = nullptr;
        CreateScene("announcing", &pAnnouncing);
        DestroyScene(GetActiveScene());
        SetActiveScene(pAnnouncing);
        SetSystemConfigVal("Core.ClearMemoryOnSceneChange", "false");
    }
    AddComponentInstance("ResourceManager", &files);
    AddComponentInstance("FileManager", &manager);
    OETest::MakeTemplate("Thing", {"body"}, "Tidy");
    OETest::MakeTemplate("Prop", {"mesh", "light"}, "Mesh");
    OE::CScene* const pScene = OE::CScene::fromInterface(GetActiveScene());
    if (bEditing)
        pScene->setSceneMode(OE::SCENE_MODE_EDIT_STUDIO);
    pScene->createEntity("Keeper", "Thing", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, nullptr);
    FUZZ_CHECK(pScene->getNumEntities() == 1);

    CHostileHandler hostile;
    if (bHostile)
    {
        hostile.pScene = pScene;
        hostile.trigger = EVENTS[data[1] & 0x07];
        hostile.action = (data[1] >> 3) & 0x03;
        hostile.bEvery = (data[1] & 0x20) != 0;
        hostile.flags = flags;
        RegisterForEvent(hostile.trigger, &hostile, 0);
    }

    SetAllowGraphicsThreadAssert(true);
    const oeResult result = pScene->load("levels\\fuzz", flags, "fuzzed");
    UnregisterForAllEvents(&hostile);
    FUZZ_CHECK(result == 0 || OE_FAILED(result));
    if (bHostile && !hostile.pScene)
    {
        // Gone once the load returned, and it left nothing open or marked.
        FUZZ_CHECK(GetNumScenes() == 0);
        FUZZ_CHECK(files.allClosed());
        FUZZ_CHECK(!OE::CEventManager::getInstance()->isSceneLoading());
        FUZZ_CHECK(GetAllowGraphicsThreadAssert());
        RemoveComponentInstance("FileManager");
        RemoveComponentInstance("ResourceManager");
        OETest::StopSceneSystem();
        return 0;
    }
    FUZZ_CHECK(std::string(pScene->getName()) == "levels\\fuzz.scene");
    FUZZ_CHECK(files.allClosed());
    FUZZ_CHECK(!pScene->isLoading());
    FUZZ_CHECK(!OE::CEventManager::getInstance()->isSceneLoading());
    FUZZ_CHECK(GetAllowGraphicsThreadAssert());
    // A load without the clear flag never takes anything away.
    FUZZ_CHECK((flags & OE::SCENE_LOAD_CLEAR) || bHostile || pScene->findLiveEntity("Keeper"));

    // References would load the fuzzed text again at another depth.
    if (result == 0 && !(flags & OE::SCENE_LOAD_REFERENCE_SCENES))
    {
        FUZZ_CHECK(pScene->save("trip/first", 0) == 0);
        OE::IScene* pCopy = nullptr;
        FUZZ_CHECK(CreateScene("Copy", &pCopy) == 0);
        if (bEditing)
            OE::CScene::fromInterface(pCopy)->setSceneMode(OE::SCENE_MODE_EDIT_STUDIO);
        FUZZ_CHECK(pCopy->load("trip/first.scene", flags, nullptr) == 0);
        FUZZ_CHECK(pCopy->save("trip/second", 0) == 0);
        const std::string* const pFirst = files.find("trip/first.scene");
        const std::string* const pSecond = files.find("trip/second.scene");
        FUZZ_CHECK(pFirst && pSecond && *pFirst == *pSecond);
        DestroyScene(pCopy);
    }

    RemoveComponentInstance("FileManager");
    RemoveComponentInstance("ResourceManager");
    OETest::StopSceneSystem();
    return 0;
}
