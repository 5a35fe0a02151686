/*
 * Keeps scripting code apart from the studio scene class: both functions find a scene first,
 * through the active one or by name, and touch it only when found.
 */
#include "oeCore/scripting/CoreScriptingLinks.h"

#include "oeCore/oeStudio.h"
#include "oeCore/studio/CStudioScene.h"

namespace OE
{
IUndoManager* CoreLink_GetActiveStudioUndoManager()
{
    IStudioScene* const pStudioScene = GetActiveStudioScene();
    return pStudioScene ? CStudioScene::fromInterface(pStudioScene)->getUndoManager() : nullptr;
}

bool CoreLink_DestroyStudioScene(oeConstStr szName)
{
    IStudioScene* pStudioScene = nullptr;
    if (OE_FAILED(GetStudioScene(szName, &pStudioScene)) || !pStudioScene)
        return false;
    DestroyStudioScene(pStudioScene);
    return true;
}
}
