// A push and a pop of the trace stack, alone and with four threads sharing it.
#include "oeCore/oeTrace.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_Trace_PushPop(benchmark::State& state)
{
    for (auto _ : state)
    {
        PushTraceMethod("OE::CScene::update");
        PopTraceMethod();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Trace_PushPop)->Threads(1)->Threads(4)->UseRealTime();
}
