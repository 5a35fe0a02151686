// Kitehawk: the program that starts the engine core.
// For now it hands the core its command line and shows what the core read
// back by name; the frame loop comes with the system life cycle.
#include "oeCore/oeCommandLine.h"
#include "oePlatform/Process.h"

#include <cstdio>

int main(int argc, char** argv)
{
    ParseCommandLine(OE::Platform::GetProcessCommandLine());

    for (int i = 1; i < argc; ++i)
    {
        if (argv[i][0] != '-' || argv[i][1] == 0)
            continue;
        const char* name = argv[i] + 1;
        if (const char* value = GetCommandLineVal(name))
            std::printf("%s = \"%s\"\n", name, value);
    }
    return 0;
}
