/*
 * Runs one whole system life, from CreateSystem to DestroySystem, on an injected clock, once with
 * a counter and once with only a millisecond timer. The clock and the seam observer have to be in
 * place before CreateSystem, because the observer moves the clock in the middle of start-up. The
 * log file is read back after shut-down and searched for the times the clock showed.
 */
#include "oeCore/oeCommandLine.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeSystem.h"
#include "oeCore/oeTime.h"
#include "oeCore/oeTimer.h"
#include "oeCore/system/Config.h"
#include "oeCore/system/SystemSeams.h"

#include "AssertCapture.h"
#include "InjectedClock.h"
#include "SystemRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
namespace fs = std::filesystem;

// The observer is a plain function that gets only the seam's name, so the clock and the chosen
// source reach it through these globals. The pointer refers to a local of the running test.
OETest::CInjectedClock* g_pClock = nullptr;
bool g_bHasCounter = true;

// The clock starts at counter 500 (or timer 1000); by the time the log file
// opens, 12.345 s have passed.
void MoveClockOnceStarted(oeConstStr szSeam)
{
    if (std::strcmp(szSeam, "InitThreads") != 0)
        return;
    if (g_bHasCounter)
        g_pClock->setCounter(500 + 12345);
    else
        g_pClock->setMilliseconds(1000 + 12345);
}

class SystemClock : public ::testing::TestWithParam<bool>, protected OETest::CSystemRoot
{
protected:
    void SetUp() override
    {
        enterRoot("oeSystemClock_", {"log"}, false);
        pointSystemAtRoot();
    }
    void TearDown() override
    {
        // A failed ASSERT leaves the test body early, with g_pClock still pointing at a destroyed
        // clock. Removing the observer here keeps a later seam from using that pointer.
        OE::SetSeamObserver(nullptr);
        leaveRoot();
    }

    std::string logText() const
    {
        std::ifstream in(m_Root / "log" / "Oriel.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};
}

// Start-up selects the clock, which stamps the log file's lines with what the
// counter (or, without one, the millisecond timer) reads; the frame clock and
// the timers work from start-up to shut-down, which takes them down again.
TEST_P(SystemClock, StampsTheLogFileWithTheInjectedTime)
{
    g_bHasCounter = GetParam();
    OETest::CInjectedClock clock(1000, g_bHasCounter);
    g_pClock = &clock;
    // Nonzero start readings show that run time is measured from start-up: 12845 - 500 and 13345 -
    // 1000 both give 12345 ms.
    clock.setCounter(500);
    clock.setMilliseconds(1000);
    OE::SetSeamObserver(&MoveClockOnceStarted);

    ASSERT_EQ(CreateSystem(false), 0);
    EXPECT_EQ(GetRunTime(), 12345u);
    if (g_bHasCounter)
        clock.setCounter(500 + 3723500);
    else
        clock.setMilliseconds(1000 + 3723500);
    LogString("_info", "an hour on");

    OE::CTimer* pTimer = nullptr;
    ASSERT_EQ(CreateTimer("Round", nullptr, &pTimer), 0);
    pTimer->start();
    const oeInt frame = GetCurrentFrameNumber();
    NewFrame(false);
    // The clock stands still here, so the timer's 40 comes from this argument alone, while the
    // render time is the clock's 3723500 ms.
    UpdateTimers(40);
    EXPECT_EQ(GetCurrentFrameNumber(), frame + 1);
    EXPECT_EQ(GetRenderTime(), 3723500);
    EXPECT_EQ(pTimer->getTime(), 40);

    EXPECT_EQ(DestroySystem(), 0);
    g_pClock = nullptr;

    const std::string log = logText();
    // Stamps are seconds with three decimals, padded to four digits before the point: 12345 ms
    // becomes 0012.345.
    EXPECT_NE(log.find("0012.345 [_debug] Build Type: "), std::string::npos) << log;
    EXPECT_NE(log.find("3723.500 [_info] an hour on"), std::string::npos) << log;

    // Both are gone after shut-down.
    OETest::CAssertCapture asserts;
    EXPECT_EQ(GetRunTime(), 0u);
    EXPECT_EQ(GetTimer("Round"), nullptr);
    ASSERT_EQ(asserts.count(), 2u);
    EXPECT_EQ(asserts.reports()[0].expression, "g_fpGetRunTime");
    EXPECT_EQ(asserts.reports()[1].expression, "g_pTimers");
}

INSTANTIATE_TEST_SUITE_P(CounterOrTimer, SystemClock, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? std::string("Counter") : std::string("MillisecondTimer");
                         });
