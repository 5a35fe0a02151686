/*
 * Defines the scene-cleared event's type record, without the networked flag.
 */
#include "oeCore/events/CEvent_SceneCleared.h"

namespace OE
{
const EVENT_TYPE_INFO CEvent_SceneCleared::TYPE_INFO = {5, "SceneCleared", "Raised when a scene is cleared.", __FILE__, 0};
}
