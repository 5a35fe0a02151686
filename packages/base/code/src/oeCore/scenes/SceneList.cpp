#include "oeCore/scenes/SceneList.h"

#include "oeCore/Utils/CArray.h"
#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/EntityPools.h"
#include "oeCore/entities/CEntityState.h"
#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/entities/CSceneState.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeTrace.h"
#include "oeCore/scenes/CScene.h"
#include "oeCore/system/SystemSeams.h"

#include <new>

namespace OE
{
namespace
{
// In creation order; the list owns the scenes. Its storage goes at exit if
// still held.
CArray<CScene*> g_Scenes;
CScene* g_pActiveScene = nullptr;
// Scenes out of the list that wait for their own call to return, and whether
// ShutdownScenes left the pools to the last of them.
oeUInt g_NumDeferredScenes = 0;
bool g_bShutdownWaits = false;

CScene* NewScene(oeConstStr szName)
{
    return GuardedCall(static_cast<CScene*>(nullptr), [szName] { return new CScene(szName); });
}

CScene* FindScene(oeConstStr szName)
{
    for (CScene* pScene : g_Scenes)
        if (StrICmp(pScene->getName(), szName) == 0)
            return pScene;
    return nullptr;
}

// Not from inside one of its own calls: the caller's frame still uses it.
void DeleteOrDefer(CScene* pScene)
{
    if (pScene->isRunning())
    {
        pScene->deleteWhenDone();
        ++g_NumDeferredScenes;
        return;
    }
    delete pScene;
}

// The pools and singletons, once no scene is left to use them.
void EndScenePools()
{
    Seam_DeleteSceneLoaderPools();
    // Records still referenced past their scene go with their pools.
    EndEntityPools();
    CEntityTemplateManager::destroy();
    delete g_pEntityNameManager;
    g_pEntityNameManager = nullptr;
}

oeInt IndexOfScene(const IScene* pScene)
{
    for (oeUInt i = 0; i < g_Scenes.size(); ++i)
        if (g_Scenes[static_cast<oeInt>(i)] == pScene)
            return static_cast<oeInt>(i);
    return -1;
}
}

oeResult InitializeScenes()
{
    CTraceScope trace("OE::InitializeScenes");
    // A shut-down still waiting for a scene leaves the pools to this start.
    g_bShutdownWaits = false;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [] {
        if (!g_pEntityNameManager)
            g_pEntityNameManager = new CEntityNameManager();
        const oeResult pools = StartEntityPools();
        if (OE_FAILED(pools))
            return pools;
        const oeResult templates = CEntityTemplateManager::create();
        if (OE_FAILED(templates))
            return templates;
        Seam_CreateSceneLoaderPools();
        if (CScene* const pScene = NewScene(nullptr))
        {
            g_Scenes.pushBack(pScene);
            g_pActiveScene = pScene;
        }
        return 0;
    });
}

void DeleteDeferredScene(CScene* pScene)
{
    delete pScene;
    if (--g_NumDeferredScenes == 0 && g_bShutdownWaits)
    {
        g_bShutdownWaits = false;
        EndScenePools();
    }
}
}

using namespace OE;

oeResult CreateScene(oeConstStr szName, IScene** ppScene)
{
    CTraceScope trace("OE::CreateScene");
    if (!szName || FindScene(szName))
        return OE_F_SCENE_NAME_ALREADY_EXISTS;
    if (!ppScene)
        return OE_F_FAIL;
    CScene* const pScene = NewScene(szName);
    if (!pScene)
        return OE_F_FAIL;
    const oeResult result = GuardedCall(OE_F_FAIL, [pScene] {
        g_Scenes.pushBack(pScene);
        return 0;
    });
    if (OE_FAILED(result))
    {
        delete pScene;
        return result;
    }
    *ppScene = pScene;
    return 0;
}

oeResult GetScene(oeConstStr szName, IScene** ppScene)
{
    CTraceScope trace("OE::GetScene");
    if (!szName)
    {
        if (ppScene)
            *ppScene = g_pActiveScene;
        return 0;
    }
    CScene* const pScene = FindScene(szName);
    if (!pScene)
        return OE_F_FAIL;
    if (ppScene)
        *ppScene = pScene;
    return 0;
}

IScene* GetActiveScene()
{
    return g_pActiveScene;
}

oeUInt GetNumScenes()
{
    CTraceScope trace("OE::GetNumScenes");
    return g_Scenes.size();
}

oeConstStr GetSceneNameFromIndex(oeUInt index)
{
    CTraceScope trace("OE::GetSceneNameFromIndex");
    return index < g_Scenes.size() ? g_Scenes[static_cast<oeInt>(index)]->getName() : nullptr;
}

oeResult SetActiveScene(IScene* pScene)
{
    if (!pScene)
    {
        if (g_pActiveScene)
            g_pActiveScene->deactivate();
        g_pActiveScene = nullptr;
        return 0;
    }
    CScene* const pChosen = FindScene(pScene->getName());
    if (!pChosen)
        return OE_F_FAIL;
    if (pChosen == g_pActiveScene)
        return 0;
    CScene* const pPrevious = g_pActiveScene;
    if (pPrevious)
        pPrevious->deactivate();
    // A handler of that deactivation that destroyed the scene it ran in made
    // the first of the others active meanwhile: that one is let go again.
    if (g_pActiveScene && g_pActiveScene != pPrevious && g_pActiveScene != pChosen)
        g_pActiveScene->deactivate();
    // A handler may have destroyed the chosen scene: the active one stays,
    // marked active again.
    if (IndexOfScene(pChosen) < 0)
    {
        if (g_pActiveScene)
            g_pActiveScene->activate();
        return OE_F_FAIL;
    }
    g_pActiveScene = pChosen;
    pChosen->activate();
    return 0;
}

void DestroyScene(IScene* pScene)
{
    CTraceScope trace("OE::DestroyScene");
    const oeInt index = IndexOfScene(pScene);
    if (index < 0)
        return;
    CScene* const pDoomed = g_Scenes[index];
    g_Scenes.eraseAt(index);
    const bool bWasActive = pDoomed == g_pActiveScene;
    if (bWasActive)
        g_pActiveScene = nullptr;
    DeleteOrDefer(pDoomed);
    if (bWasActive && !g_Scenes.empty())
    {
        g_pActiveScene = g_Scenes[0];
        g_pActiveScene->activate();
    }
}

void DestroyScenes()
{
    CTraceScope trace("OE::DestroyScenes");
    g_pActiveScene = nullptr;
    while (!g_Scenes.empty())
    {
        const oeInt last = static_cast<oeInt>(g_Scenes.size()) - 1;
        CScene* const pScene = g_Scenes[last];
        g_Scenes.eraseAt(last);
        DeleteOrDefer(pScene);
    }
}

oeResult ShutdownScenes()
{
    CTraceScope trace("OE::ShutdownScenes");
    // Scenes left over (a start-up that failed before the pre-destroy) go
    // first, while the pools they use are still there.
    if (!g_Scenes.empty())
        DestroyScenes();
    g_Scenes.clear();
    g_pActiveScene = nullptr;
    // A scene whose own call still runs needs its pools until it goes.
    if (g_NumDeferredScenes)
        g_bShutdownWaits = true;
    else
        EndScenePools();
    return 0;
}

// Each pool asserts its presence ("g_pSceneStatePool", "g_pEntityStatePool").
ISceneState* CreateSceneState()
{
    return CSceneState::createInstance();
}

IEntityState* CreateEntityState()
{
    return CEntityState::createInstance();
}

ICompiledEntityTemplate* GetCompiledEntityTemplate(oeConstStr szTemplate, oeInt sceneMode, oeInt networkMode)
{
    if (!g_pEntityTemplateManager || !szTemplate)
        return nullptr;
    return GuardedCall(static_cast<ICompiledEntityTemplate*>(nullptr), [&]() -> ICompiledEntityTemplate* {
        return g_pEntityTemplateManager->getCompiledEntityTemplate(szTemplate, sceneMode, networkMode);
    });
}
