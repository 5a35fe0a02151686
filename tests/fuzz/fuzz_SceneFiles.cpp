// Scene files of both syntaxes as a package or a peer may hand them over:
// the first byte picks the load flags (clear, warm-up, references) and the
// scene mode, the rest is the file. Every name the load opens, references
// included, opens that same text, so a file that references anything
// references itself. The load must end with a result, close every stream,
// leave no loading marks and keep what the optional clear left. A file that
// loads without its references is saved, the save loaded into a scene of its
// own and saved again: the two saves are the same bytes.
#include "oeCore/entities/CEntityTemplate.h"
#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/oeComponents.h"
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const oeUInt flags = data[0] & 0x07;
    const bool bEditing = (data[0] & 0x08) != 0;
    OETest::CSceneFiles files;
    files.setFallback(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    // Small reads now and then, so that every scan crosses blocks.
    files.chunk = (data[0] & 0x10) ? 3u : 0xFFFFFFFFu;

    OETest::CSceneFilesManager manager(files);
    OETest::CSaveWorldModule module;
    OETest::StartSceneSystem(&module);
    AddComponentInstance("ResourceManager", &files);
    AddComponentInstance("FileManager", &manager);
    OETest::MakeTemplate("Thing", {"body"}, "Tidy");
    OETest::MakeTemplate("Prop", {"mesh", "light"}, "Mesh");
    OE::CScene* const pScene = OE::CScene::fromInterface(GetActiveScene());
    if (bEditing)
        pScene->setSceneMode(OE::SCENE_MODE_EDIT_STUDIO);
    pScene->createEntity("Keeper", "Thing", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, nullptr);
    FUZZ_CHECK(pScene->getNumEntities() == 1);

    SetAllowGraphicsThreadAssert(true);
    const oeResult result = pScene->load("levels\\fuzz", flags, "fuzzed");
    FUZZ_CHECK(result == 0 || OE_FAILED(result));
    FUZZ_CHECK(std::string(pScene->getName()) == "levels\\fuzz.scene");
    FUZZ_CHECK(files.allClosed());
    FUZZ_CHECK(!pScene->isLoading());
    FUZZ_CHECK(!OE::CEventManager::getInstance()->isSceneLoading());
    FUZZ_CHECK(GetAllowGraphicsThreadAssert());
    // A load without the clear flag never takes anything away.
    FUZZ_CHECK((flags & OE::SCENE_LOAD_CLEAR) || pScene->findLiveEntity("Keeper"));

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
