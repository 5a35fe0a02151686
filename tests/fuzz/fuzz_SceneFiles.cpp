// Scene files of both syntaxes as a package or a peer may hand them over:
// the first byte picks the load flags (clear, warm-up, references) and the
// scene mode, the rest is the file. Every name the load opens, references
// included, opens that same text, so a file that references anything
// references itself. The load must end with a result, close every stream,
// leave no loading marks and keep what the optional clear left.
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

    OETest::StartSceneSystem();
    AddComponentInstance("ResourceManager", &files);
    OE::CEntityTemplate* pTemplate = nullptr;
    OE::g_pEntityTemplateManager->createTemplate("Thing", nullptr, 0, &pTemplate);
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

    RemoveComponentInstance("ResourceManager");
    OETest::StopSceneSystem();
    return 0;
}
