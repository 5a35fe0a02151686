#include "oePlatform/Process.h"

#include "oePlatform/CommandLineText.h"
#include "oePlatform/File.h"

#include <unistd.h>

#include <cstring>

#include <cstdio>
#include <string>

namespace OE
{
namespace Platform
{
namespace
{
// The program as the system knows it, absolute, as Windows gives its own path
// at the head of the command line; "" when the link cannot be read.
std::string ReadExecutableLink()
{
    std::string path(256, '\0');
    for (;;)
    {
        const ssize_t n = ::readlink("/proc/self/exe", &path[0], path.size());
        if (n <= 0)
            return std::string();
        if (static_cast<size_t>(n) < path.size())
        {
            path.resize(static_cast<size_t>(n));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::string ReadProcessCommandLine()
{
    std::string raw;
    if (FILE* f = std::fopen("/proc/self/cmdline", "rb"))
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            raw.append(buffer, n);
        std::fclose(f);
    }
    // The arguments come NUL-separated, the last one NUL-terminated. The first
    // is the program as it was started, maybe relative to a folder the process
    // has since left or cannot name: the executable's link stands in for it.
    std::string line;
    size_t start = 0;
    const std::string program = ReadExecutableLink();
    while (start < raw.size())
    {
        const size_t stop = raw.find('\0', start);
        const size_t end = stop == std::string::npos ? raw.size() : stop;
        const bool bProgram = start == 0 && !program.empty();
        AppendCommandLineArgument(line, bProgram ? program.c_str() : raw.substr(start, end - start).c_str());
        start = end + 1;
    }
    return line;
}
}

const char* GetProcessCommandLine()
{
    static const std::string s_Line = ReadProcessCommandLine();
    return s_Line.c_str();
}

bool ReadCurrentDirectory(char* szBuffer, size_t size)
{
    return ::getcwd(szBuffer, size) != nullptr;
}

bool ChangeCurrentDirectory(const char* szFolder)
{
    return ::chdir(TranslatePath(szFolder).c_str()) == 0;
}

uint32_t CurrentProcessId()
{
    return uint32_t(::getpid());
}

bool GetProgramPath(char* szBuffer, size_t size)
{
    if (!szBuffer || size == 0)
        return false;
    const std::string path = ReadExecutableLink();
    if (path.empty() || path.size() >= size)
    {
        szBuffer[0] = 0;
        return false;
    }
    std::memcpy(szBuffer, path.c_str(), path.size() + 1);
    return true;
}

void EndProcess(int exitCode)
{
    std::fflush(nullptr);
    ::_exit(exitCode);
}
}
}
