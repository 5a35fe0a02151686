/*
 * Defines the type record of the system-destroy event, without the networked flag.
 */
#include "oeCore/events/CEvent_DestroySystem.h"

namespace OE
{
const EVENT_TYPE_INFO CEvent_DestroySystem::TYPE_INFO = {20, "DestroySystem", "Is raised when the system is about to destroy.", __FILE__, 0};
}
