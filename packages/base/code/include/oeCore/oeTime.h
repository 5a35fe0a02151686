// The run-time clock and the frame clock. The run-time clock counts from the
// start of the system; the frame clock moves only when the application calls
// NewFrame once a frame, and the getters read what that frame settled.
#pragma once

#include "oeCore/oeTypes.h"

// Milliseconds since the clock started; wraps after about 49.7 days. Before
// the clock starts or after it stops, an assertion report and 0.
OE_C_API oeUInt GetRunTime();
OE_C_API double GetRunTimeSeconds();

// Advances the frame clock by one frame. While paused the frame time stands
// still and the delta is 0; the frame number counts on.
OE_C_API void NewFrame(bool bPaused);

// The frame's time, quantised to the update rate when one is set.
OE_C_API oeInt GetFrameTime();
OE_C_API double GetFrameTimeSeconds();
// The run time read at the frame, never quantised.
OE_C_API oeInt GetRenderTime();
OE_C_API double GetRenderTimeSeconds();
// The time since the previous frame, smoothed when smoothing is on.
OE_C_API oeInt GetLastFrameDelta();
OE_C_API double GetLastFrameDeltaSeconds();
OE_C_API oeInt GetCurrentFrameNumber();

// 1000 over the last delta in whole milliseconds; 0 for a delta of 0.
OE_C_API float GetFramesPerSecond();
// Frames over time, measured afresh once more than the interval has passed.
OE_C_API float GetAverageFramesPerSecond();
// 250 ms until set.
OE_C_API void SetAverageFramesPerSecondInterval(float seconds);

// Fixed updates a second: frame times fall on multiples of 1 / rate. 0 or -1
// turn quantising off.
OE_C_API void SetUpdateRate(oeInt rate);
OE_C_API oeInt GetUpdateRate();
OE_C_API oeInt GetUpdateInterval();
OE_C_API double GetUpdateIntervalSeconds();

// The next frame starts the clock's history again: its delta is 0.
OE_C_API void ResetFrameTime();
// Reads "Core.TimeSmoothing" (the window is 2 to that power, 0 to 8) and
// "Core.TimeSmoothSkipFrames" (frames before the window starts to fill), and
// empties the window.
OE_C_API void ResetTimeSmoothing();
OE_C_API void EnableTimeSmoothing(bool bEnable);
