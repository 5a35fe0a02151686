/*
 * Forwards both lookups to the studio scene calls and hands the results on as IScene pointers.
 */
#include "oeCore/studio/StudioSceneSeam.h"

#include "oeCore/oeStudio.h"

namespace OE
{
oeResult Seam_GetStudioScene(oeConstStr szName, IScene** ppScene)
{
    // Null beforehand, because a failed lookup does not write it.
    IStudioScene* pStudioScene = nullptr;
    const oeResult result = GetStudioScene(szName, &pStudioScene);
    if (ppScene)
        *ppScene = pStudioScene;
    return result;
}

IScene* Seam_GetActiveStudioScene()
{
    return GetActiveStudioScene();
}
}
