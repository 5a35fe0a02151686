// What the core scripting component asks of the studio scenes, which join the
// core later: each answers as "not there" until they fill it in.
#pragma once

#include "oeCore/oeTypes.h"

namespace OE
{
class IUndoManager;

// The studio scenes: the active studio scene's undo manager, or null.
IUndoManager* CoreLink_GetActiveStudioUndoManager();
// Destroys the studio scene of that name; false when there is none.
bool CoreLink_DestroyStudioScene(oeConstStr szName);
}
