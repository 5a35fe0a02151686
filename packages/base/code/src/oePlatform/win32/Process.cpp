#include "oePlatform/Process.h"

#include <windows.h>

namespace OE
{
namespace Platform
{
const char* GetProcessCommandLine()
{
    const char* line = GetCommandLineA();
    return line ? line : "";
}
}
}
