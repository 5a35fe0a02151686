/*
 * Defines the one type record shared by every event of this class.
 */
#include "oeCore/events/CEvent_SceneThreadSynch.h"

namespace OE
{
const EVENT_TYPE_INFO CEvent_SceneThreadSynch::TYPE_INFO = {10, "SceneThreadSynch", "Raised when the main thread and the graphics are synching.", __FILE__, 0};
}
