// A profiled block's begin and end against what they cannot do without: two
// counter readings, each under a critical section.
#include "oeCore/foundation/Profiles.h"
#include "oeCore/oeProfile.h"
#include "oeCore/oeStringHandles.h"
#include "oePlatform/CCriticalSection.h"
#include "oePlatform/Clock.h"

#include "BenchSummary.h"

#include <benchmark/benchmark.h>

namespace
{
// Times the begin and end of one profile against two counter readings, each under a lock. The
// profile system is given three callbacks that return a fixed non-null address and answer true to
// both questions. They are installed before the profiles are initialized, and the previous ones go
// back after the shutdown.
int g_Diagnostics;

void* Fetch()
{
    return &g_Diagnostics;
}

bool Listed(void*, oeConstStr)
{
    return true;
}

bool Shown(void*)
{
    return true;
}

void BM_Profile_BeginEndProfile(benchmark::State& state)
{
    InitializeStringHandles();
    const OE::PROFILE_DIAGNOSTICS_ACCESS previous = OE::SetProfileDiagnosticsAccess({Fetch, Listed, Shown});
    OE::InitProfiles();
    const oeUInt hName = GetProfileStringHandle("BenchBlock");
    CreateProfile(hName);
    OE::UpdateProfiles();
    // The profile is created again after the update, and this call's id is the one timed; a
    // negative id skips the benchmark.
    const oeInt id = CreateProfile(hName);
    if (id < 0)
        state.SkipWithError("no profile");
    for (auto _ : state)
    {
        BeginProfile(id);
        EndProfile(id);
    }
    OE::ShutdownProfiles();
    OE::SetProfileDiagnosticsAccess(previous);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Profile_BeginEndProfile);

void BM_Profile_TwoLockedCounterReads(benchmark::State& state)
{
    // Used by one thread, so the readings pay for an uncontended lock.
    OE::CCriticalSection lock(10);
    for (auto _ : state)
    {
        int64_t start;
        {
            OE::CScopedLock guard(lock);
            start = OE::Platform::ReadCounter();
        }
        int64_t end;
        {
            OE::CScopedLock guard(lock);
            end = OE::Platform::ReadCounter();
        }
        benchmark::DoNotOptimize(end - start);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Profile_TwoLockedCounterReads);
OE_BENCH_SUMMARY("profiles: a block's begin and end", "BM_Profile_BeginEndProfile", "BM_Profile_TwoLockedCounterReads", 2.0);
}
