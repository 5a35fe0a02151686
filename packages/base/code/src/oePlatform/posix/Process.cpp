#include "oePlatform/Process.h"

#include "oePlatform/CommandLineText.h"
#include "oePlatform/File.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace OE
{
namespace Platform
{
namespace
{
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
    // The arguments come NUL-separated, the last one NUL-terminated.
    std::string line;
    size_t start = 0;
    while (start < raw.size())
    {
        const size_t stop = raw.find('\0', start);
        const size_t end = stop == std::string::npos ? raw.size() : stop;
        AppendCommandLineArgument(line, raw.substr(start, end - start).c_str());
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
}
}
