// The scene system as the core starts it, for the benchmarks and fuzz
// harnesses that take its start on trust: the script-value text pools, the
// registries with the core module (and one module of the caller's, when
// given), the event manager, the timers and InitializeScenes with its one
// active scene. Tests that check each step keep their own start.
#pragma once

#include "oeCore/Utils/CModule.h"
#include "oeCore/entities/CEntityTemplate.h"
#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/foundation/Timers.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeScene.h"
#include "oeCore/scenes/SceneList.h"

#include "CoreRegistries.h"

#include <initializer_list>

namespace OETest
{
inline void StartSceneSystem(OE::CModule* pModule = nullptr)
{
    OETest::StartCoreRegistries();
    if (pModule)
        RegisterModule(pModule);
    OE::CEventManager::create();
    OE::InitTimers();
    OE::InitializeScenes();
}

inline void StopSceneSystem()
{
    DestroyScenes();
    ShutdownScenes();
    OE::DestroyTimers();
    OE::CEventManager::destroy();
    OETest::StopCoreRegistries();
}

// The scene system for the life of the object. A module given must outlive
// it: declare the module first.
class CSceneSystem
{
public:
    explicit CSceneSystem(OE::CModule* pModule = nullptr) { StartSceneSystem(pModule); }
    ~CSceneSystem() { StopSceneSystem(); }
    CSceneSystem(const CSceneSystem&) = delete;
    CSceneSystem& operator=(const CSceneSystem&) = delete;
};

// A template whose components, one for each name, are all of one type.
inline OE::CEntityTemplate* MakeTemplate(oeConstStr szName, std::initializer_list<oeConstStr> components,
                                         oeConstStr szType)
{
    OE::CEntityTemplate* pTemplate = nullptr;
    OE::g_pEntityTemplateManager->createTemplate(szName, nullptr, 0, &pTemplate);
    for (oeConstStr szComponent : components)
    {
        OE::IEntityTemplateComponent* pComponent = nullptr;
        pTemplate->createComponent(szComponent, &pComponent);
        pComponent->setType(szType);
    }
    return pTemplate;
}
}
