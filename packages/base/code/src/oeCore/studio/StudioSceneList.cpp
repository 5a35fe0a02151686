/*
 * Keeps the global list of studio scenes and the active one among them, and implements the calls
 * that create, find, activate and destroy them. Creation makes the scene, wraps it and lists the
 * wrapper. Destruction takes the studio scene off the list first and then ends it, at once or,
 * when one of its own calls is running, once that call is done. Names are looked up through the
 * wrapped scene, so the list stores none of its own.
 */
#include "oeCore/studio/StudioSceneList.h"

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/TextCompare.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeStudio.h"
#include "oeCore/oeTrace.h"
#include "oeCore/studio/CStudioScene.h"

#include <new>

namespace OE
{
namespace
{
// In creation order; the list owns the studio scenes, the scene list their scenes.
CArray<CStudioScene*> g_StudioScenes;
// Not owned. It is cleared before studio scenes are ended, so it does not outlive the one it
// points to.
CStudioScene* g_pActiveStudioScene = nullptr;

// Compares addresses without reading through the pointer, so one that was already deleted can be
// passed and gives -1.
oeInt IndexOfStudioScene(const IStudioScene* pStudioScene)
{
    for (oeUInt i = 0; i < g_StudioScenes.size(); ++i)
        if (g_StudioScenes[static_cast<oeInt>(i)] == pStudioScene)
            return static_cast<oeInt>(i);
    return -1;
}

// By the wrapped scene's name, which a load changes.
CStudioScene* FindStudioSceneByName(oeConstStr szName)
{
    for (CStudioScene* pStudioScene : g_StudioScenes)
        if (StrICmp(pStudioScene->getName(), szName) == 0)
            return pStudioScene;
    return nullptr;
}

// Off the list already: it goes now, or after its own call that runs.
void EndStudioScene(CStudioScene* pStudioScene, bool bDestroyScene)
{
    // Deleting it during its own call would leave that call returning into a freed object.
    if (!pStudioScene->isRunning())
    {
        FinishDoomedStudioScene(pStudioScene, bDestroyScene);
        return;
    }
    if (bDestroyScene)
        pStudioScene->destroyWhenDone();
    else
        pStudioScene->deleteWhenDone();
}

void EndStudioScenes(bool bDestroyScenes)
{
    g_pActiveStudioScene = nullptr;
    while (!g_StudioScenes.empty())
    {
        // The size is read afresh on every pass, and each studio scene is off the list before it
        // ends, so a lookup made meanwhile does not find it.
        const oeInt last = static_cast<oeInt>(g_StudioScenes.size()) - 1;
        CStudioScene* const pStudioScene = g_StudioScenes[last];
        g_StudioScenes.eraseAt(last);
        EndStudioScene(pStudioScene, bDestroyScenes);
    }
}
}

void FinishDoomedStudioScene(CStudioScene* pStudioScene, bool bDestroyScene)
{
    // The history goes first: its commands give their entity lists back to the scene.
    IScene* const pScene = pStudioScene->getScene();
    // pScene was fetched beforehand because the studio scene cannot be asked for it any more.
    delete pStudioScene;
    if (bDestroyScene)
        DestroyScene(pScene);
}
}

using namespace OE;

oeResult CreateStudioScene(oeConstStr szName, IStudioScene** ppStudioScene)
{
    CTraceScope trace("OE::CreateStudioScene");
    IScene* pScene = nullptr;
    // A null name gets the same code as a taken one. A plain scene of that name blocks it too, not
    // just a studio scene.
    if (!szName || FindStudioSceneByName(szName) || OE_SUCCEEDED(GetScene(szName, &pScene)))
        return OE_F_SCENE_NAME_ALREADY_EXISTS;
    // Checked before anything is created, so there is nothing to take back.
    if (!ppStudioScene)
        return OE_F_FAIL;
    const oeResult created = CreateScene(szName, &pScene);
    if (OE_FAILED(created))
        return created;
    CStudioScene* const pStudioScene = new (std::nothrow) CStudioScene(szName);
    if (!pStudioScene)
    {
        DestroyScene(pScene);
        return OE_F_OUT_OF_MEMORY;
    }
    // A studio scene without its "Studio" or transmitter is handed out all the same.
    const oeResult result = pStudioScene->init(pScene);
    // Growing the list can fail. An unlisted studio scene would have no owner, so it is then
    // destroyed together with its scene.
    const oeResult listed = GuardedCall(OE_F_OUT_OF_MEMORY, [pStudioScene] {
        g_StudioScenes.pushBack(pStudioScene);
        return 0;
    });
    if (OE_FAILED(listed))
    {
        FinishDoomedStudioScene(pStudioScene, true);
        return listed;
    }
    *ppStudioScene = pStudioScene;
    // This is init's result, so a failure code can come with a valid, listed studio scene in
    // *ppStudioScene.
    return result;
}

void DestroyStudioScene(IStudioScene* pStudioScene)
{
    CTraceScope trace("OE::DestroyStudioScene");
    // Cleared whichever studio scene is given, even one that is not on the list.
    g_pActiveStudioScene = nullptr;
    const oeInt index = IndexOfStudioScene(pStudioScene);
    if (index < 0)
        return;
    CStudioScene* const pDoomed = g_StudioScenes[index];
    g_StudioScenes.eraseAt(index);
    EndStudioScene(pDoomed, true);
}

void DestroyStudioScenes()
{
    CTraceScope trace("OE::DestroyStudioScenes");
    EndStudioScenes(true);
}

oeResult GetStudioScene(oeConstStr szName, IStudioScene** ppStudioScene)
{
    CTraceScope trace("OE::GetStudioScene");
    // A null name asks for the active studio scene and succeeds even when there is none.
    if (!szName)
    {
        if (ppStudioScene)
            *ppStudioScene = g_pActiveStudioScene;
        return 0;
    }
    CStudioScene* const pStudioScene = FindStudioSceneByName(szName);
    // The out place is not written on this path, so callers set it beforehand.
    if (!pStudioScene)
        return OE_F_FAIL;
    if (ppStudioScene)
        *ppStudioScene = pStudioScene;
    return 0;
}

IStudioScene* FindStudioScene(IScene* pScene)
{
    if (!pScene)
        return nullptr;
    IStudioScene* pStudioScene = nullptr;
    // Matched by the scene's name, not by comparing scene pointers.
    return OE_SUCCEEDED(GetStudioScene(pScene->getName(), &pStudioScene)) ? pStudioScene : nullptr;
}

IStudioScene* GetActiveStudioScene()
{
    return g_pActiveStudioScene;
}

oeResult SetActiveStudioScene(IStudioScene* pStudioScene)
{
    CTraceScope trace("OE::SetActiveStudioScene");
    if (!pStudioScene)
    {
        g_pActiveStudioScene = nullptr;
        return 0;
    }
    // Its name is read, so pStudioScene must still be alive; the listed studio scene of that name
    // is the one activated.
    CStudioScene* const pChosen = FindStudioSceneByName(pStudioScene->getName());
    if (!pChosen)
        return OE_F_FAIL;
    // The scene is not activated a second time.
    if (pChosen == g_pActiveStudioScene)
        return 0;
    const oeResult result = SetActiveScene(pChosen->getScene());
    if (OE_FAILED(result))
        return result;
    // The scenes' activation handlers may have destroyed it.
    if (IndexOfStudioScene(pChosen) < 0)
        return OE_F_FAIL;
    // Set last, so a failed activation does not make pChosen the active one.
    g_pActiveStudioScene = pChosen;
    return 0;
}

oeUInt GetNumStudioScenes()
{
    return g_StudioScenes.size();
}

oeConstStr GetStudioSceneNameFromIndex(oeUInt index)
{
    // The index follows the creation order and shifts down when an earlier studio scene is
    // destroyed.
    return index < g_StudioScenes.size() ? g_StudioScenes[static_cast<oeInt>(index)]->getName() : nullptr;
}

oeResult ShutdownStudioScenes()
{
    CTraceScope trace("OE::ShutdownStudioScenes");
    // The wrapped scenes are left alone, as the scene list owns them.
    EndStudioScenes(false);
    g_StudioScenes.clear();
    return 0;
}
