// The crash filter of the "+minidump" way.
#pragma once

#include "oePlatform/CrashGuard.h"

#include <cstdint>

namespace OE
{
// Takes the first fault (null for an exception that left the body): the
// fatal text, the system's shut-down, a dump under <root>env/dump/, the crash
// dialog and, on OK, the crash-report program. 1 when it took the fault; 0
// when it lets it pass (no fault, or it has run before).
int LauncherCrashFilter(unsigned code, const Platform::FAULT_RECORD* pFault);

// The crash dialog's answer: 1 for OK, -2 for Cancel or closing, 0 for the
// third button; -1 when the program has no dialog template.
intptr_t ShowCrashDialog(void* hInstance, const char* szFatalText);
}
