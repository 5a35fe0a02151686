// What a studio scene asks of the studio scene list; the list's exports are
// in oeStudio.h.
#pragma once

namespace OE
{
class CStudioScene;

// A studio scene taken off the list goes: the studio scene is deleted, then,
// with bDestroyScene, its wrapped scene is destroyed. Run by the outermost of
// its own calls when one ran as it was taken off.
void FinishDoomedStudioScene(CStudioScene* pStudioScene, bool bDestroyScene);
}
