// The launcher's command-line switches and the texts it builds for the core.
#pragma once

#include <cstddef>

namespace OE
{
// The text of a switch: it starts one character after the first occurrence
// of szSwitch (case-sensitive, anywhere in the line) and runs to the end of
// the line. Null when the switch is absent or nothing follows that character.
const char* FindSwitchValue(const char* szCommandLine, const char* szSwitch);

// "a.b.c.d" read as four decimal numbers and packed as a*2^24 + b*2^16 +
// c*2^8 + d in 32-bit arithmetic, written as a signed decimal. False, with
// nothing written, unless all four numbers are read.
bool FormatNetworkInterface(const char* szAddress, char* szBuffer, size_t size);

// The graphics plug-in's registry key for the player, cut to 254 characters.
void FormatGraphicsRegistryKey(const char* szPersonaName, char* szBuffer, size_t size);
}
