// The run-time clock, the frame clock and timers, each engine row beside the
// standard way of doing the same work where there is one.
#include "oeCore/foundation/FrameClock.h"
#include "oeCore/foundation/Timers.h"
#include "oeCore/oeTime.h"
#include "oeCore/oeTimer.h"
#include "oeCore_Win32/RunTimeClock.h"

#include "BenchSummary.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// The clock of one benchmark.
class CRunTimeScope
{
public:
    // Starting and stopping the clock are tied to one object, so each benchmark that reads it
    // starts it afresh and stops it however the function is left.
    CRunTimeScope() { OE::InitRunTime(); }
    ~CRunTimeScope() { OE::ShutdownRunTime(); }
};

void BM_Clock_Engine_GetRunTime(benchmark::State& state)
{
    // The variable is not used again but needs its name: an unnamed temporary would shut the clock
    // down before the loop.
    CRunTimeScope clock;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetRunTime());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Clock_Engine_GetRunTime);

void BM_Clock_Peer_SteadyClockNow(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(std::chrono::steady_clock::now());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Clock_Peer_SteadyClockNow);
OE_BENCH_SUMMARY("clock: read the run time", "BM_Clock_Engine_GetRunTime", "BM_Clock_Peer_SteadyClockNow", 2.0);

void BM_Clock_Engine_GetRunTimeSeconds(benchmark::State& state)
{
    CRunTimeScope clock;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetRunTimeSeconds());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Clock_Engine_GetRunTimeSeconds);

// One frame with smoothing over the default 64 samples.
void BM_Clock_Engine_NewFrame(benchmark::State& state)
{
    CRunTimeScope clock;
    // Restored before the loop so that earlier settings do not count, and again after it so that
    // later benchmarks find the defaults.
    OE::RestoreFrameClockDefaults();
    for (auto _ : state)
        NewFrame(false);
    benchmark::DoNotOptimize(GetLastFrameDeltaSeconds());
    state.SetItemsProcessed(state.iterations());
    OE::RestoreFrameClockDefaults();
}
BENCHMARK(BM_Clock_Engine_NewFrame);

// Also the argument of both timer rows, which puts "/1000" at the end of their names. The summary
// spells those names out, so a change here must be made there too.
constexpr int TIMERS = 1000;

// Running timers, every other one at half speed.
void BM_Timers_Engine_UpdateTimers(benchmark::State& state)
{
    OE::InitTimers();
    for (int i = 0; i < state.range(0); ++i)
    {
        OE::CTimer* pTimer = nullptr;
        // The pointer is used only to set the timer up. The timers stay in place until
        // DestroyTimers ends the run.
        CreateTimer(nullptr, nullptr, &pTimer);
        pTimer->start();
        if (i % 2)
            pTimer->setScale(0.5f);
    }
    for (auto _ : state)
        UpdateTimers(16);
    // One call updates the whole set, so a pass counts as 1,000 items and the rate is per timer.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    OE::DestroyTimers();
}
BENCHMARK(BM_Timers_Engine_UpdateTimers)->Arg(TIMERS);

// The same records and the same rule, in a vector walked directly.
struct PLAIN_TIMER
{
    // Null in this benchmark, so the parent tests below are made but their branches are not taken.
    PLAIN_TIMER* pParent;
    float scale;
    // 0 lets the timer advance and any other value holds it still. 2 also passes from parent to
    // child and sets the child's time to 0.
    uint32_t state;
    int32_t time;
    int32_t delta;
};

// Only the direct parent's state and scale are read, as they stand at the call; a scale further up
// has no effect.
void UpdatePlainTimer(PLAIN_TIMER& timer, int32_t d)
{
    int32_t effective;
    // Tested before the timer's own state, so a parent in state 2 overrides it. The step is then
    // 0, which keeps the time at 0 after the final addition.
    if (timer.pParent && timer.pParent->state == 2)
    {
        timer.state = 2;
        timer.time = 0;
        effective = 0;
    }
    else if (timer.state != 0)
        effective = 0;
    else if (timer.pParent && timer.pParent->state == 0)
        effective = static_cast<int32_t>(timer.pParent->scale * static_cast<float>(d));
    else
        effective = d;
    // A scale of 1 passes the step through without a trip to float. Other products lose their
    // fraction at each update: 16 at half speed gives 8, 15 gives 7.
    timer.delta = std::fabs(timer.scale - 1.0f) <= 0.000001f
                      ? effective
                      : static_cast<int32_t>(static_cast<float>(effective) * timer.scale);
    timer.time += timer.delta;
}

void BM_Timers_Peer_StdVectorRecords(benchmark::State& state)
{
    std::vector<PLAIN_TIMER> timers(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < timers.size(); ++i)
        timers[i] = {nullptr, i % 2 ? 0.5f : 1.0f, 0, 0, 0};
    for (auto _ : state)
    {
        // Letting the address escape, together with the clobber after the walk, makes the compiler
        // treat the records as read, so it cannot drop the stores.
        benchmark::DoNotOptimize(timers.data());
        for (PLAIN_TIMER& timer : timers)
            UpdatePlainTimer(timer, 16);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Timers_Peer_StdVectorRecords)->Arg(TIMERS);
OE_BENCH_SUMMARY("timers: update 1,000 running timers", "BM_Timers_Engine_UpdateTimers/1000",
                 "BM_Timers_Peer_StdVectorRecords/1000", 3.0);
}
