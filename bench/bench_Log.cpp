// One million messages through the file log, beside a common logging library
// writing the same lines with a flush after each.
#include "oeCore/foundation/FileLog.h"
#include "oeCore/oeLog.h"

#include "BenchSummary.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#ifdef OE_BENCH_HAVE_SPDLOG
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#endif

namespace
{
// Writes the same fixed number of lines through the OE log into a CFileLog and through a spdlog
// file logger, one message an iteration. Both sides use Seconds() as their clock and write to a
// scratch file that is deleted afterwards. The benchmark library adds the iteration count to the
// row names, so a new MESSAGES value also means new strings in the summary at the end.
const int MESSAGES = 1000000;

double Seconds()
{
    static const auto s_Start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s_Start).count();
}

std::string ScratchFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

// Each line: "<seconds> [_info] Loaded entity <n> in scene Main".
void BM_Log_FileSink(benchmark::State& state)
{
    const std::string path = ScratchFile("oeBench_FileLog.log");
    OE::SetLogRunTimeSource(&Seconds);
    OE::CFileLog fileLog;
    if (!fileLog.open(path.c_str()))
    {
        state.SkipWithError("cannot open the log file");
        return;
    }
    RegisterLog(&fileLog);
    OE::LOG_ARG args[3];
    args[0].type = OE::LOG_ARG_TEXT;
    args[0].value.sz = "Loaded entity ";
    args[1].type = OE::LOG_ARG_UINT;
    args[2].type = OE::LOG_ARG_TEXT;
    args[2].value.sz = " in scene Main";
    oeUInt n = 0;
    for (auto _ : state)
    {
        args[1].value.u = n++;
        benchmark::DoNotOptimize(Log("_info", 3, args));
    }
    // The log has to let go of fileLog before it is closed and goes out of scope. Closing comes
    // before the removal because Windows can refuse to delete an open file.
    UnregisterLog(&fileLog);
    fileLog.close();
    OE::SetLogRunTimeSource(nullptr);
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Log_FileSink)->Iterations(MESSAGES);

#ifdef OE_BENCH_HAVE_SPDLOG
void BM_Log_SpdlogBasicFileSink(benchmark::State& state)
{
    const std::string path = ScratchFile("oeBench_Spdlog.log");
    auto logger = spdlog::basic_logger_mt("oeBench", path, true);
    // Prints the bare message, as time and category are already in the format string below: 1.5
    // seconds comes out as 0001.500.
    logger->set_pattern("%v");
    logger->flush_on(spdlog::level::trace);
    unsigned n = 0;
    for (auto _ : state)
        logger->info("{:08.3f} [{}] Loaded entity {} in scene Main", Seconds(), "_info", n++);
    // The registry and this pointer share ownership of the logger, so both let go before the file
    // is removed.
    spdlog::drop("oeBench");
    logger.reset();
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Log_SpdlogBasicFileSink)->Iterations(MESSAGES);
#endif
// Without the peer the row shows it was not run.
OE_BENCH_SUMMARY("file log: a million lines", "BM_Log_FileSink/iterations:1000000",
                 "BM_Log_SpdlogBasicFileSink/iterations:1000000", 1.5);
}
