/*
 * Defines the scene-loaded event's type record, with no flags set.
 */
#include "oeCore/events/CEvent_SceneLoaded.h"

namespace OE
{
const EVENT_TYPE_INFO CEvent_SceneLoaded::TYPE_INFO = {19, "SceneLoaded", "Is raised when a scene is finished loading.", __FILE__, 0};
}
