// The dump of a crashed process, for a support team to read.
#pragma once

#include "oePlatform/CrashGuard.h"

namespace OE
{
namespace Platform
{
// Takes, at the fault, what the dump records where the system cannot make it
// from the record later: Windows takes its mini-dump now, into a temporary
// file that the system deletes when the process ends, for WriteCrashDump to
// write out. Elsewhere the record holds it all already.
void TakeCrashDump(const FAULT_RECORD& fault);

// Replaces szPath with a dump of the process at the fault. Windows writes a
// mini-dump with the data segments, the one TakeCrashDump took if it did;
// elsewhere a small text of our own, all of it from the record, as taken at
// the fault: the signal and its code, the fault address (for a fault that has
// one), the registers, the frames and the loaded modules with their load
// addresses. False when it could not be written; nothing is reported.
bool WriteCrashDump(const char* szPath, const FAULT_RECORD& fault);
}
}
