#include "oeCore/events/CEvent_SceneUnloading.h"

namespace OE
{
// The type's own description, word for word.
const EVENT_TYPE_INFO CEvent_SceneUnloading::TYPE_INFO = {18, "SceneUnloading", "Is raised when a scene is about to cleared.", __FILE__, 0};
}
