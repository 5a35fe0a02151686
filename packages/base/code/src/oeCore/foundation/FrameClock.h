// The frame clock's state outside its exports.
#pragma once

namespace OE
{
// Every value as at load: no frame counted, no average taken, rate off,
// smoothing on and a reset requested. The frame clock otherwise keeps its
// history for the life of the process; tests start from here.
void RestoreFrameClockDefaults();
}
