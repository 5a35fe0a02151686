// The game saves its levels scene as a scene file, loads the file into a
// scene of its own and logs both, and dumps the levels scene beside the log.
#pragma once

#include "oeCore/oeScene.h"

#include <string>

namespace Game
{
// After the field is loaded into the levels scene; logged: what LogLevel
// logged of it.
void SaveLevels(OE::IScene& levels, const std::string& logged);
}
