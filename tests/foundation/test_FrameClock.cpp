#include "oeCore/foundation/FrameClock.h"
#include "oeCore/foundation/Profiles.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeProfile.h"
#include "oeCore/oeStringHandles.h"
#include "oeCore/oeThread.h"
#include "oeCore/oeTime.h"
#include "oeCore/system/Config.h"
#include "oeCore/system/SystemSeams.h"
#include "oeCore_Win32/RunTimeClock.h"

#include "InjectedClock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A clock in microseconds that the test moves, a frame clock as at load and
// an empty configuration.
class FrameClock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OE::FreeSystemConfig();
        OE::RestoreFrameClockDefaults();
        ASSERT_EQ(OE::InitRunTime(), 0);
    }
    void TearDown() override
    {
        OE::ShutdownRunTime();
        OE::RestoreFrameClockDefaults();
        OE::FreeSystemConfig();
    }

    void frameAt(double seconds, bool bPaused = false)
    {
        m_Clock.setSeconds(seconds);
        NewFrame(bPaused);
    }

    OETest::CInjectedClock m_Clock;
};
}

TEST_F(FrameClock, QuantisesToTheUpdateRate)
{
    SetUpdateRate(30);
    frameAt(1.05);
    EXPECT_EQ(GetFrameTime(), 1033);
    EXPECT_DOUBLE_EQ(GetFrameTimeSeconds(), 31.0 / 30.0);
    EXPECT_EQ(GetRenderTime(), 1050);
    EXPECT_DOUBLE_EQ(GetRenderTimeSeconds(), 1.05);

    SetUpdateRate(0);
    frameAt(1.0625);
    EXPECT_EQ(GetFrameTime(), 1062);
    EXPECT_DOUBLE_EQ(GetFrameTimeSeconds(), 1.0625);
}

TEST_F(FrameClock, UpdateRateSetsTheIntervals)
{
    struct CASE
    {
        oeInt rate;
        oeInt expectedRate;
        oeInt interval;
        double intervalSeconds;
    };
    const CASE cases[] = {
        {3, 3, 333, 1.0 / 3.0}, {30, 30, 33, 1.0 / 30.0}, {0, 0, 0, 0.0}, {-1, 0, 0, 0.0},
        // Kept, though only positive rates quantise.
        {-5, -5, -200, -0.2},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.rate);
        SetUpdateRate(c.rate);
        EXPECT_EQ(GetUpdateRate(), c.expectedRate);
        EXPECT_EQ(GetUpdateInterval(), c.interval);
        EXPECT_DOUBLE_EQ(GetUpdateIntervalSeconds(), c.intervalSeconds);
    }
    frameAt(1.05);
    EXPECT_EQ(GetFrameTime(), 1050);
}

TEST_F(FrameClock, FramesPerSecondDividesWholeMilliseconds)
{
    EnableTimeSmoothing(false);
    frameAt(1.0);
    EXPECT_EQ(GetLastFrameDelta(), 0);  // the first frame after a reset
    EXPECT_EQ(GetFramesPerSecond(), 0.0f);
    frameAt(1.016);
    EXPECT_EQ(GetLastFrameDelta(), 16);
    EXPECT_EQ(GetFramesPerSecond(), 62.0f);
    frameAt(1.016);
    EXPECT_EQ(GetFramesPerSecond(), 0.0f);
}

// After a reset the ring holds one unwritten slot for a while, so with a
// steady delta d the average is (W - 1) d / W at frame W and d one frame later:
// that pair tells the window W apart from every other.
TEST_F(FrameClock, TheSmoothingWindowComesFromTheConfiguration)
{
    struct CASE
    {
        const char* smoothing;  // null: the default
        oeInt window;
    };
    const CASE cases[] = {{nullptr, 64}, {"12", 256}, {"8", 256}, {"3", 8}, {"1", 2},
                          {"0", 1},      {"-3", 1},   {"many", 1}};
    const double d = 0.016;
    double start = 1.0;  // the clock never goes back, so each case starts later
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.smoothing ? c.smoothing : "(default)");
        OE::RestoreFrameClockDefaults();
        OE::FreeSystemConfig();
        SetSystemConfigVal("Core.TimeSmoothSkipFrames", "0");
        if (c.smoothing)
            SetSystemConfigVal("Core.TimeSmoothing", c.smoothing);
        for (oeInt frame = 1; frame <= c.window + 1; ++frame)
        {
            frameAt(start + (frame - 1) * d);
            if (frame == c.window)
            {
                EXPECT_NEAR(GetLastFrameDeltaSeconds(), (c.window - 1) * d / c.window, 1e-9);
            }
        }
        EXPECT_NEAR(GetLastFrameDeltaSeconds(), d, 1e-9);
        start += 10.0;
    }
}

// During the skip frames the ring stands still and the smoothed delta is the
// raw one; the count is not clamped to the window.
TEST_F(FrameClock, SkipFramesHoldTheRing)
{
    double time = 1.0;
    for (const char* skip : {"5", "20"})
    {
        SCOPED_TRACE(skip);
        OE::RestoreFrameClockDefaults();
        SetSystemConfigVal("Core.TimeSmoothing", "2");
        SetSystemConfigVal("Core.TimeSmoothSkipFrames", skip);
        const int skipFrames = std::stoi(skip);
        time += 1.0;
        frameAt(time);
        EXPECT_EQ(GetLastFrameDeltaSeconds(), 0.0);
        for (int frame = 2; frame <= skipFrames; ++frame)
        {
            const double raw = 0.001 * frame;
            time += raw;
            frameAt(time);
            EXPECT_NEAR(GetLastFrameDeltaSeconds(), raw, 1e-9) << frame;
        }
        // The first frame after them enters the ring beside a slot still empty.
        time += 0.05;
        frameAt(time);
        EXPECT_NEAR(GetLastFrameDeltaSeconds(), 0.025, 1e-9);
    }
}

TEST_F(FrameClock, PauseFreezesTheFrameTimeAndGivesTheSavedDeltaBack)
{
    EnableTimeSmoothing(false);
    struct FRAME
    {
        double at;
        bool bPaused;
        oeInt number;
        double delta;
        double frameTime;
    };
    const FRAME frames[] = {
        {1.000, false, 1, 0.0, 1.0},   {1.020, false, 2, 0.02, 1.02}, {1.050, true, 3, 0.0, 1.05},
        {1.080, true, 4, 0.0, 1.05},   {1.110, true, 5, 0.0, 1.05},
        // The delta saved when the pause began, not the 0.09 the frame spans.
        {1.140, false, 6, 0.03, 1.14}, {1.160, false, 7, 0.02, 1.16},
    };
    for (const FRAME& f : frames)
    {
        SCOPED_TRACE(f.number);
        frameAt(f.at, f.bPaused);
        EXPECT_EQ(GetCurrentFrameNumber(), f.number);
        EXPECT_NEAR(GetLastFrameDeltaSeconds(), f.delta, 1e-9);
        EXPECT_NEAR(GetFrameTimeSeconds(), f.frameTime, 1e-9);
        EXPECT_EQ(GetFrameTime(), static_cast<oeInt>(GetFrameTimeSeconds() * 1000.0));
        EXPECT_NEAR(GetRenderTimeSeconds(), f.at, 1e-9);
    }
}

// The next frame restarts the history: its delta is 0 and the ring is empty;
// the frame number counts on.
TEST_F(FrameClock, ResetFrameTimeRestartsTheHistory)
{
    SetSystemConfigVal("Core.TimeSmoothSkipFrames", "0");
    SetSystemConfigVal("Core.TimeSmoothing", "2");
    frameAt(1.0);
    frameAt(1.1);
    frameAt(1.3);
    EXPECT_GT(GetLastFrameDeltaSeconds(), 0.05);
    ResetFrameTime();
    frameAt(2.0);
    EXPECT_EQ(GetLastFrameDeltaSeconds(), 0.0);
    EXPECT_EQ(GetLastFrameDelta(), 0);
    EXPECT_EQ(GetCurrentFrameNumber(), 4);
    frameAt(2.04);
    EXPECT_NEAR(GetLastFrameDeltaSeconds(), 0.04 / 3, 1e-9);
}

// The average is taken once strictly more than the interval has passed.
TEST_F(FrameClock, AverageFramesPerSecondOverTheInterval)
{
    SetAverageFramesPerSecondInterval(0.1f);
    frameAt(1.0);
    EXPECT_FLOAT_EQ(GetAverageFramesPerSecond(), 1.0f);
    for (int frame = 2; frame <= 6; ++frame)
    {
        frameAt(1.0 + 0.02 * (frame - 1));
        EXPECT_FLOAT_EQ(GetAverageFramesPerSecond(), 1.0f) << frame;  // 100 ms is not more than 100
    }
    frameAt(1.12);
    EXPECT_FLOAT_EQ(GetAverageFramesPerSecond(), 50.0f);
}

// The profiles' frame step comes last, once the frame is counted.
TEST_F(FrameClock, EndsWithTheProfilesFrameStep)
{
    static std::vector<oeInt> s_SeenAt;
    s_SeenAt.clear();
    const OE::SEAM_OBSERVER previous = OE::SetSeamObserver([](oeConstStr szSeam) {
        if (std::strcmp(szSeam, "UpdateProfiles") == 0)
            s_SeenAt.push_back(GetCurrentFrameNumber());
    });
    frameAt(1.0);
    frameAt(1.5, true);
    OE::SetSeamObserver(previous);
    EXPECT_EQ(s_SeenAt, (std::vector<oeInt>{1, 2}));
}

// So a thread's first profile is there from the next frame on.
TEST_F(FrameClock, AFrameGivesAThreadItsProfiles)
{
    static int s_Diagnostics = 0;
    const OE::PROFILE_DIAGNOSTICS_ACCESS previous = OE::SetProfileDiagnosticsAccess(
        {[]() -> void* { return &s_Diagnostics; }, [](void*, oeConstStr) { return true; }, [](void*) { return true; }});
    InitializeStringHandles();
    InitThreads();
    OE::InitProfiles();
    const oeUInt hName = GetProfileStringHandle("Render");
    EXPECT_EQ(CreateProfile(hName), -1);
    frameAt(1.0);
    EXPECT_EQ(CreateProfile(hName), 0);
    OE::ShutdownProfiles();
    ShutdownThreads();
    OE::SetProfileDiagnosticsAccess(previous);
}
