/*
 * Starts another program with posix_spawn and, when asked, waits for it and reports how it ended.
 * The argument vector points into strings owned by this function or its caller, and the child gets
 * this process's environment. A failure is put in errno, then answered through
 * FailWithSystemError.
 */
#include "oePlatform/ProcessStart.h"

#include "oePlatform/File.h"
#include "oePlatform/common/FileErrorParts.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace OE
{
namespace Platform
{
bool StartProcess(const char* szProgram, const char* const* ppArguments, size_t count, const PROCESS_START& start,
                  int* pExitCode)
{
    if (!szProgram || !*szProgram || (count && !ppArguments))
    {
        errno = EINVAL;
        return FailWithSystemError();
    }
    const std::string program = TranslatePath(szProgram);
    std::vector<std::string> paths;
    if (start.bPathArguments)
    {
        // argv will hold pointers into these strings, so the list must be complete before argv is
        // built.
        paths.reserve(count);
        for (size_t i = 0; i < count; ++i)
            paths.push_back(TranslatePath(ppArguments[i]));
    }
    std::vector<char*> argv;
    argv.reserve(count + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (size_t i = 0; i < count; ++i)
    {
        const char* szArgument = start.bPathArguments ? paths[i].c_str() : ppArguments[i];
        argv.push_back(const_cast<char*>(szArgument ? szArgument : ""));
    }
    argv.push_back(nullptr);

    // posix_spawn, not fork: safe from a crashed process's handler, and it
    // reports a program that cannot be run.
    pid_t pid;
    const int error = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0)
    {
        // posix_spawn returns its error number instead of setting errno.
        errno = error;
        return FailWithSystemError();
    }
    // Without a wait, true means only that the child was started; pExitCode is not written.
    if (!start.bWait)
        return true;
    int status = 0;
    pid_t waited;
    do
        waited = ::waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited < 0)
        return FailWithSystemError();
    // An exit with 3 gives 3; an end by signal 9 gives 128 + 9 = 137, as shells report it.
    if (pExitCode)
        *pExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    return true;
}
}
}
