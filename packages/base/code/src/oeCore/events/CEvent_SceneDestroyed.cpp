/*
 * Defines the scene-destroyed event's type record, with no flags set.
 */
#include "oeCore/events/CEvent_SceneDestroyed.h"

namespace OE
{
const EVENT_TYPE_INFO CEvent_SceneDestroyed::TYPE_INFO = {4, "SceneDestroyed", "Raised when a scene is destroyed.", __FILE__, 0};
}
