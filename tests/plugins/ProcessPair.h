// What the runners of two Kitehawks share: a program's path as the build
// gives it, a game root of its own, its log read back, a run of it on a thread
// of its own that says when it ended, the check that a log holds lines in
// their order, and the way out on a failure.
#pragma once

#include "oePlatform/Event.h"
#include "oePlatform/ProcessStart.h"
#include "oePlatform/Thread.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace OETest
{
#if defined(_WIN32)
constexpr char PATH_SEPARATOR = '\\';
#else
constexpr char PATH_SEPARATOR = '/';
#endif

// Paths come from the build, in the host's form. A Windows program run by an
// emulator sees the host's root as drive Z:.
inline std::string ProgramPath(const std::string& path)
{
#if defined(_WIN32)
    if (!path.empty() && path[0] == '/')
    {
        std::string windows = "Z:" + path;
        for (char& c : windows)
            if (c == '/')
                c = '\\';
        return windows;
    }
#endif
    return path;
}

// The game's own root: the package and environment folders copied, so that
// what it receives or writes lands in its copy alone.
inline bool MakeGameRoot(const std::filesystem::path& root, const std::filesystem::path& gameRoot)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::remove_all(gameRoot, error);
    fs::create_directories(gameRoot / "log", error);
    for (const char* szFolder : {"packages", "env"})
    {
        fs::copy(root / szFolder, gameRoot / szFolder, fs::copy_options::recursive, error);
        if (error)
            return false;
    }
    return true;
}

// A run's thread may still wait for the game: leave without unwinding.
[[noreturn]] inline void Leave(const std::string& failures)
{
    std::fprintf(stderr, "%s", failures.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

inline std::string ReadFile(const std::string& path)
{
    std::string text;
    if (std::FILE* pFile = std::fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, pFile)) > 0)
            text.append(buffer, count);
        std::fclose(pFile);
    }
    return text;
}

struct RUN
{
    std::string program;
    std::vector<std::string> arguments;
    bool bStarted = false;
    int exitCode = -1;
    void* hDone = nullptr;
    void* hThread = nullptr;
};

inline bool Run(RUN& run)
{
    std::vector<const char*> arguments;
    for (const std::string& argument : run.arguments)
        arguments.push_back(argument.c_str());
    OE::Platform::PROCESS_START start;
    start.bWait = true;
    run.bStarted =
        OE::Platform::StartProcess(run.program.c_str(), arguments.data(), arguments.size(), start, &run.exitCode);
    return run.bStarted;
}

inline uint32_t RunOnThread(void* pArgument)
{
    RUN& run = *static_cast<RUN*>(pArgument);
    Run(run);
    OE::Platform::SetWaitEvent(run.hDone);
    return 0;
}

// Starts the run on a thread of its own; false when that cannot be.
inline bool StartRun(RUN& run)
{
    run.hDone = OE::Platform::CreateWaitEvent(true, false, nullptr);
    run.hThread = run.hDone ? OE::Platform::StartThread(&RunOnThread, 0, &run) : nullptr;
    return run.hThread != nullptr;
}

// Waits for a run started by StartRun and frees its handles; false when it
// has not ended in time, with its thread left waiting for it.
inline bool EndRun(RUN& run, uint32_t milliseconds)
{
    if (OE::Platform::WaitForHandle(run.hDone, milliseconds) != OE::Platform::WAIT_RESULT_SIGNALED)
        return false;
    OE::Platform::WaitForHandle(run.hThread, OE::Platform::WAIT_FOREVER);
    OE::Platform::CloseWaitHandle(run.hThread);
    OE::Platform::CloseWaitHandle(run.hDone);
    run.hThread = run.hDone = nullptr;
    return true;
}

// Each part in order, each after the one before.
inline bool HoldsInOrder(const std::string& log, const std::vector<std::string>& parts, std::string& failures,
                         const char* szWho)
{
    size_t at = 0;
    for (const std::string& part : parts)
    {
        const size_t found = log.find(part, at);
        if (found == std::string::npos)
        {
            failures += std::string(szWho) + " log lacks, in its place: " + part + "\n";
            return false;
        }
        at = found + part.size();
    }
    return true;
}
}
