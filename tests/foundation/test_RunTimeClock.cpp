#include "oeCore/foundation/FileLog.h"
#include "oeCore/oeTime.h"
#include "oeCore_Win32/RunTimeClock.h"

#include "AssertCapture.h"
#include "InjectedClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Every other reading is 900 counts behind the one before it.
std::atomic<int64_t> g_NextJitter{0};

bool JitterFrequency(int64_t* pFrequency)
{
    *pFrequency = 1000;
    return true;
}

int64_t JitterCounter()
{
    const int64_t n = g_NextJitter.fetch_add(1);
    return 1000 + n - ((n & 1) ? 900 : 0);
}

// Each test ends with the clock stopped, as it found it.
class RunTimeClock : public ::testing::Test
{
protected:
    void TearDown() override { OE::ShutdownRunTime(); }
};
}

// Whole seconds and the rest are converted apart: exact milliseconds, no
// overflow of counts times 1000, and the 32-bit wrap of the result.
TEST_F(RunTimeClock, CounterReadingsBecomeMillisecondsAndSeconds)
{
    struct CASE
    {
        int64_t frequency;
        int64_t start;
        int64_t reading;
        oeUInt milliseconds;
        double seconds;
    };
    const CASE cases[] = {
        {1000000, 0, 12345678, 12345, 12.345678},
        {3, 5, 15, 3333, 10.0 / 3.0},
        {1000000000, 500, 1999999500, 1999, 1.999999},
        // 9e18 counts times 1000 would not fit in 64 bits; 9e12 ms wraps modulo 2^32.
        {1000000000, 0, 9000000000000000000, static_cast<oeUInt>(9000000000000ull % 4294967296ull), 9e9},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.reading);
        OETest::CInjectedClock clock(c.frequency);
        clock.setCounter(c.start);
        ASSERT_EQ(OE::InitRunTime(), 0);
        clock.setCounter(c.reading);
        EXPECT_EQ(GetRunTime(), c.milliseconds);
        EXPECT_DOUBLE_EQ(GetRunTimeSeconds(), c.seconds);
        OE::ShutdownRunTime();
    }
}

TEST_F(RunTimeClock, ACounterThatStepsBackGivesTheLastReadingAgain)
{
    OETest::CInjectedClock clock(1000);
    ASSERT_EQ(OE::InitRunTime(), 0);
    clock.setCounter(5000);
    EXPECT_EQ(GetRunTime(), 5000u);
    clock.setCounter(4200);
    EXPECT_EQ(GetRunTime(), 5000u);
    EXPECT_DOUBLE_EQ(GetRunTimeSeconds(), 5.0);
    clock.setCounter(5001);
    EXPECT_EQ(GetRunTime(), 5001u);
}

// Threads reading a counter that jitters back and forth each see a clock that
// never goes back: the last reading only moves forward.
TEST_F(RunTimeClock, NoThreadSeesTheClockGoBack)
{
    const OE::Platform::CLOCK_OVERRIDE jitter = {&JitterFrequency, &JitterCounter, nullptr};
    OE::Platform::SetClockOverride(&jitter);
    ASSERT_EQ(OE::InitRunTime(), 0);

    std::atomic<int> wentBack{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&wentBack] {
            oeUInt previous = 0;
            for (int i = 0; i < 20000; ++i)
            {
                const oeUInt now = GetRunTime();
                if (now < previous)
                    ++wentBack;
                previous = now;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    OE::Platform::SetClockOverride(nullptr);
    EXPECT_EQ(wentBack.load(), 0);
}

// Without a counter the millisecond timer serves, counted from its start and
// modulo 2^32.
TEST_F(RunTimeClock, WithoutACounterTheMillisecondTimerServes)
{
    OETest::CInjectedClock clock(0, false);
    clock.setCounter(123456789);  // never read
    clock.setMilliseconds(0xFFFFFF00u);
    ASSERT_EQ(OE::InitRunTime(), 0);
    clock.setMilliseconds(0x100u);
    EXPECT_EQ(GetRunTime(), 0x200u);
    EXPECT_DOUBLE_EQ(GetRunTimeSeconds(), 0.512);
}

TEST_F(RunTimeClock, ReadingWithoutAClockReportsAndGivesZero)
{
    OETest::CAssertCapture asserts;
    EXPECT_EQ(GetRunTime(), 0u);
    EXPECT_EQ(GetRunTimeSeconds(), 0.0);
    {
        OETest::CInjectedClock clock;
        ASSERT_EQ(OE::InitRunTime(), 0);
        clock.setSeconds(2.0);
        EXPECT_EQ(GetRunTime(), 2000u);
        OE::ShutdownRunTime();
    }
    EXPECT_EQ(GetRunTime(), 0u);
    ASSERT_EQ(asserts.count(), 3u);
    EXPECT_EQ(asserts.reports()[0].expression, "g_fpGetRunTime");
    EXPECT_EQ(asserts.reports()[1].expression, "g_fpGetRunTimeSeconds");
    EXPECT_EQ(asserts.reports()[2].expression, "g_fpGetRunTime");
}

// The clock stamps the log file's lines while it runs; before and after, a
// line carries 0 and nothing is reported.
TEST_F(RunTimeClock, StampsTheLogFileForItsLifeOnly)
{
    const fs::path path = fs::temp_directory_path() / "oeRunTimeClock_Stamps.log";
    OETest::CAssertCapture asserts;
    OETest::CInjectedClock clock(1000);
    OE::CFileLog fileLog;
    ASSERT_TRUE(fileLog.open(path.string().c_str()));
    fileLog.logString("_info", "before");
    ASSERT_EQ(OE::InitRunTime(), 0);
    clock.setCounter(3723500);
    fileLog.logString("_info", "during");
    OE::ShutdownRunTime();
    fileLog.logString("_info", "after");
    fileLog.close();

    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    fs::remove(path);
    EXPECT_NE(text.find("0000.000 [_info] before"), std::string::npos) << text;
    EXPECT_NE(text.find("3723.500 [_info] during"), std::string::npos) << text;
    EXPECT_NE(text.find("0000.000 [_info] after"), std::string::npos) << text;
    EXPECT_EQ(asserts.count(), 0u);
}
