// The crash filter of the "+minidump" way.
#pragma once

namespace OE
{
// Takes a fault (code and the system's description; 0 and null for an
// exception that left the body). It reports nothing yet: the crash report,
// dump and dialog belong with the fatal-error handling.
void LauncherCrashFilter(unsigned code, void* pInfo);
}
