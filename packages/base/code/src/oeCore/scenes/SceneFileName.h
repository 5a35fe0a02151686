// The name a scene file is loaded from or saved to: the given one, with
// ".scene" when it has none.
#pragma once

#include "oeCore/oeTypes.h"

namespace OE
{
constexpr oeUInt SCENE_FILE_NAME_SIZE = 256;

// False, the name left empty, when the name is missing or does not fit with
// its extension: a cut name would name another file.
bool MakeSceneFileName(char (&szName)[SCENE_FILE_NAME_SIZE], oeConstStr szFileName);
}
