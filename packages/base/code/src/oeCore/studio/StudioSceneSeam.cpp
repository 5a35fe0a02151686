#include "oeCore/studio/StudioSceneSeam.h"

namespace OE
{
namespace
{
const STUDIO_SCENE_SOURCE* g_pStudioSceneSource = nullptr;
}

oeResult Seam_GetStudioScene(oeConstStr szName, IScene** ppScene)
{
    if (g_pStudioSceneSource)
        return g_pStudioSceneSource->getStudioScene(szName, ppScene);
    if (ppScene)
        *ppScene = nullptr;
    return szName ? OE_F_FAIL : 0;
}

IScene* Seam_GetActiveStudioScene()
{
    return g_pStudioSceneSource ? g_pStudioSceneSource->getActiveStudioScene() : nullptr;
}

void SetStudioSceneSource(const STUDIO_SCENE_SOURCE* pSource)
{
    g_pStudioSceneSource = pSource;
}
}
