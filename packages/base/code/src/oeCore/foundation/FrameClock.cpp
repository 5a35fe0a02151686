/*
 * Turns the run-time clock into the times of each frame. NewFrame() reads the clock once, rounds
 * it down to the update rate, averages the delta over a ring of samples, applies a pause and then
 * settles the values that the getters return. All state sits in one object: a single thread is to
 * call NewFrame() and the setters, while other threads may use the getters. ResetFrameTime() only
 * sets a flag, which the next NewFrame() acts on.
 */
#include "oeCore/foundation/FrameClock.h"

#include "oeCore/foundation/Milliseconds.h"
#include "oeCore/oeTime.h"
#include "oeCore/system/Config.h"
#include "oeCore/system/SystemSeams.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <new>

namespace
{
constexpr oeInt MAX_SMOOTHING_POWER = 8;
constexpr oeInt MAX_SAMPLES = 1 << MAX_SMOOTHING_POWER;

// One thread advances the clock; others may read what a frame settled. Each
// value is whole on its own, so a reader never sees half a double, but values
// of one frame are not read as a set.
template<class T>
class CFrameValue
{
public:
    explicit CFrameValue(T value) : m_Value(value) {}
    T get() const { return m_Value.load(std::memory_order_relaxed); }
    void set(T value) { m_Value.store(value, std::memory_order_relaxed); }

private:
    std::atomic<T> m_Value;
};

struct FRAME_CLOCK
{
    CFrameValue<oeInt> updateRate{0};
    CFrameValue<oeInt> updateInterval{0};
    CFrameValue<double> updateIntervalSeconds{0.0};
    // Starts set, so that the first NewFrame() gives window a value above 0 before the ring index
    // is taken modulo it.
    bool bResetRequested = true;
    // Also the previous frame's time while the next frame is computed.
    CFrameValue<double> frameTimeSeconds{0.0};
    CFrameValue<double> renderTimeSeconds{0.0};
    CFrameValue<oeInt> renderTime{0};
    CFrameValue<double> frameDeltaSeconds{0.0};
    CFrameValue<oeInt> lastFrameDelta{0};
    CFrameValue<oeInt> frameTime{0};
    CFrameValue<oeInt> frameNumber{0};
    CFrameValue<float> averageFramesPerSecond{0.0f};
    // Milliseconds that must be exceeded before the average is renewed.
    oeInt averageInterval = 250;
    oeInt averageStartFrame = 0;
    oeInt averageStartTime = 0;
    bool bSmoothing = true;
    double samples[MAX_SAMPLES] = {};
    // The part of samples in use as a ring; sampleCount grows up to it, and sampleIndex is the
    // slot written next.
    oeInt window = 0;
    oeInt sampleCount = 0;
    oeInt sampleIndex = 0;
    oeInt skipFrames = 0;
    bool bPaused = false;
    double pausedDelta = 0.0;
    double pausedFrameTime = 0.0;
};

FRAME_CLOCK g_FrameClock;

// 1 to 256 samples for the kept power; only whole powers of two fill the ring evenly.
oeInt SmoothingWindow(oeInt power)
{
    // Power 6 gives 64 samples, -3 is raised to 0 and gives 1, and 12 is lowered to 8 and gives
    // 256.
    return 1 << std::clamp<oeInt>(power, 0, MAX_SMOOTHING_POWER);
}

// Holds or releases the frame time: the delta saved when a pause begins is
// given back by the first frame after it.
void ApplyPause(FRAME_CLOCK& clock, bool bPaused, double frameTime)
{
    if (bPaused)
    {
        // Saved on the first paused frame only: later ones measure from the held time, so their
        // raw delta grows with the pause.
        if (!clock.bPaused)
        {
            clock.pausedDelta = clock.frameDeltaSeconds.get();
            clock.pausedFrameTime = frameTime;
        }
        clock.frameDeltaSeconds.set(0.0);
        clock.frameTimeSeconds.set(clock.pausedFrameTime);
    }
    else if (clock.bPaused)
    {
        // The raw delta of this frame spans the whole pause, so the saved one takes its place. The
        // frame time itself moves on to the present.
        clock.frameDeltaSeconds.set(clock.pausedDelta);
    }
    clock.bPaused = bPaused;
}

void UpdateAverage(FRAME_CLOCK& clock)
{
    const oeInt elapsed = OE::WrappingSubtract(clock.renderTime.get(), clock.averageStartTime);
    if (elapsed <= clock.averageInterval)
        return;
    const oeInt frames = OE::WrappingSubtract(clock.frameNumber.get(), clock.averageStartFrame);
    // 16 frames in 256 ms give 16 / 0.256 = 62.5.
    clock.averageFramesPerSecond.set(static_cast<float>(frames) / (static_cast<float>(elapsed) * 0.001f));
    clock.averageStartFrame = clock.frameNumber.get();
    clock.averageStartTime = clock.renderTime.get();
}
}

namespace OE
{
void RestoreFrameClockDefaults()
{
    // The atomic members cannot be assigned, so the object is destroyed and built again in place.
    // No other thread may read the clock meanwhile.
    g_FrameClock.~FRAME_CLOCK();
    new (&g_FrameClock) FRAME_CLOCK();
}
}

using namespace OE;

OE_C_API void NewFrame(bool bPaused)
{
    FRAME_CLOCK& clock = g_FrameClock;
    const double runTime = GetRunTimeSeconds();
    const oeInt rate = clock.updateRate.get();
    // Rounds down to a whole step: at rate 60, 1.01 s is 60.6 steps and becomes 60 / 60 = 1.0 s.
    // Frames within the same step get a raw delta of 0.
    const double frameTime = rate > 0 ? std::floor(runTime * rate) / rate : runTime;

    if (clock.bResetRequested)
    {
        clock.bResetRequested = false;
        // With the previous time set to the current one, this frame's raw delta is 0 instead of
        // the time since the last frame.
        clock.frameTimeSeconds.set(frameTime);
        ResetTimeSmoothing();
    }

    clock.renderTimeSeconds.set(runTime);
    clock.renderTime.set(TruncateToInt32(runTime * 1000.0));

    const double rawDelta = frameTime - clock.frameTimeSeconds.get();
    clock.frameDeltaSeconds.set(rawDelta);
    clock.frameTimeSeconds.set(frameTime);

    // The ring stands still for the skip frames after a reset, so the first,
    // uneven frames do not linger in the average.
    clock.samples[clock.sampleIndex] = rawDelta;
    // Meanwhile each raw delta overwrites slot 0 and sampleCount stays 1, so the smoothed delta
    // equals the raw one.
    if (clock.skipFrames > 0)
    {
        --clock.skipFrames;
    }
    else
    {
        clock.sampleIndex = (clock.sampleIndex + 1) % clock.window;
        if (clock.sampleCount < clock.window)
            ++clock.sampleCount;
    }
    if (clock.bSmoothing)
    {
        double sum = 0.0;
        for (oeInt i = 0; i < clock.sampleCount; ++i)
            sum += clock.samples[i];
        // The reset leaves sampleCount at 1 and it only grows from there, so the division is
        // defined.
        clock.frameDeltaSeconds.set(sum / clock.sampleCount);
    }

    // Comes after smoothing, so that a pause has the last word on the delta, and before the
    // millisecond values are derived from it.
    ApplyPause(clock, bPaused, frameTime);

    clock.lastFrameDelta.set(TruncateToInt32(clock.frameDeltaSeconds.get() * 1000.0));
    clock.frameTime.set(TruncateToInt32(clock.frameTimeSeconds.get() * 1000.0));
    // Counted before UpdateAverage(), which includes this frame in its figure. Paused frames count
    // as well.
    clock.frameNumber.set(WrappingAdd(clock.frameNumber.get(), 1));
    UpdateAverage(clock);

    Seam_UpdateProfiles();
}

OE_C_API oeInt GetFrameTime()
{
    return g_FrameClock.frameTime.get();
}

OE_C_API double GetFrameTimeSeconds()
{
    return g_FrameClock.frameTimeSeconds.get();
}

OE_C_API oeInt GetRenderTime()
{
    return g_FrameClock.renderTime.get();
}

OE_C_API double GetRenderTimeSeconds()
{
    return g_FrameClock.renderTimeSeconds.get();
}

OE_C_API oeInt GetLastFrameDelta()
{
    return g_FrameClock.lastFrameDelta.get();
}

OE_C_API double GetLastFrameDeltaSeconds()
{
    return g_FrameClock.frameDeltaSeconds.get();
}

OE_C_API oeInt GetCurrentFrameNumber()
{
    return g_FrameClock.frameNumber.get();
}

OE_C_API float GetFramesPerSecond()
{
    const oeInt delta = g_FrameClock.lastFrameDelta.get();
    // Both steps are in whole numbers: 16 ms gives 62, while a delta above 1000 ms gives 0, as
    // does one that was cut to 0 ms.
    return delta != 0 ? static_cast<float>(1000 / delta) : 0.0f;
}

OE_C_API float GetAverageFramesPerSecond()
{
    return g_FrameClock.averageFramesPerSecond.get();
}

OE_C_API void SetAverageFramesPerSecondInterval(float seconds)
{
    g_FrameClock.averageInterval = TruncateToInt32(seconds * 1000.0f);
}

OE_C_API void SetUpdateRate(oeInt rate)
{
    FRAME_CLOCK& clock = g_FrameClock;
    // Both 0 and -1 switch the rounding off and are stored as 0, which also keeps the divisions
    // below from a zero rate.
    if (rate == 0 || rate == -1)
    {
        clock.updateRate.set(0);
        clock.updateInterval.set(0);
        clock.updateIntervalSeconds.set(0.0);
        return;
    }
    clock.updateRate.set(rate);
    // Whole milliseconds, so rate 60 gives 16. NewFrame() works from the rate itself and does not
    // pick up this loss.
    clock.updateInterval.set(1000 / rate);
    clock.updateIntervalSeconds.set(1.0 / rate);
}

OE_C_API oeInt GetUpdateRate()
{
    return g_FrameClock.updateRate.get();
}

OE_C_API oeInt GetUpdateInterval()
{
    return g_FrameClock.updateInterval.get();
}

OE_C_API double GetUpdateIntervalSeconds()
{
    return g_FrameClock.updateIntervalSeconds.get();
}

OE_C_API void ResetFrameTime()
{
    g_FrameClock.bResetRequested = true;
}

OE_C_API void ResetTimeSmoothing()
{
    FRAME_CLOCK& clock = g_FrameClock;
    // The configuration is read here only, so a changed value takes effect at the next reset.
    clock.window = SmoothingWindow(GetSystemConfigInt("Core.TimeSmoothing", 6));
    std::fill(std::begin(clock.samples), std::end(clock.samples), 0.0);
    clock.sampleIndex = 0;
    clock.sampleCount = 1;
    clock.skipFrames = GetSystemConfigInt("Core.TimeSmoothSkipFrames", 5);
}

OE_C_API void EnableTimeSmoothing(bool bEnable)
{
    g_FrameClock.bSmoothing = bEnable;
    // NewFrame() records samples even while smoothing is off; the restart makes the average begin
    // with fresh frames.
    ResetTimeSmoothing();
}
