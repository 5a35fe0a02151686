#include "oeCore/oeRemoteControl.h"

namespace
{
// Used from the thread that drives the link.
uint32_t g_NextRCMessageID = 0;
}

uint32_t GetNextRCMessageID() { return g_NextRCMessageID++; }
