// The updater that moves the game's movers: the core's "SceneUpdater" entity
// component, carried by an entity of its own that the game makes first.
#pragma once

#include "oeCore/oeResult.h"

namespace OE
{
class IScene;
}

namespace Game
{
// Makes the entity "Movers" whose "SceneUpdater" component, named szUpdater,
// registers with the scene at the given priority.
oeResult CreateMoversUpdater(OE::IScene& scene, const char* szUpdater, int priority);
}
