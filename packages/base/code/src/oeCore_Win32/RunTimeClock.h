// The run-time clock's life: selected by CreateSystem, dropped by DestroySystem.
#pragma once

#include "oeCore/oeTypes.h"

namespace OE
{
// Takes the performance counter, else the millisecond timer at 1 ms
// resolution, and gives the log file its time stamps. Always 0.
oeResult InitRunTime();
// Removes the log's stamps, runs the selected source's shut-down and forgets
// the clock: GetRunTime reports again until the next InitRunTime.
void ShutdownRunTime();
}
