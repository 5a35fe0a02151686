/*
 * Defines the scene-pre-load event's type record, with no flags set.
 */
#include "oeCore/events/CEvent_ScenePreLoad.h"

namespace OE
{
const EVENT_TYPE_INFO CEvent_ScenePreLoad::TYPE_INFO = {6, "ScenePreLoad", "Raised before a scene is loaded.", __FILE__, 0};
}
