// What the core scripting component asks of the studio scenes.
#pragma once

#include "oeCore/oeTypes.h"

namespace OE
{
class IUndoManager;

// The active studio scene's undo manager face, or null.
IUndoManager* CoreLink_GetActiveStudioUndoManager();
// Destroys the studio scene of that name; false when there is none.
bool CoreLink_DestroyStudioScene(oeConstStr szName);
}
