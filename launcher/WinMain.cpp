// Kitehawk's entry point as a Windows GUI program. The handle type is only
// named here: the system's headers stay inside oePlatform.
#include "Launcher.h"

struct HINSTANCE__;

extern "C" int __stdcall WinMain(HINSTANCE__* hInstance, HINSTANCE__* hPrevInstance, char* szCmdLine, int showCommand)
{
    // The body reads the whole process command line itself.
    (void)hPrevInstance;
    (void)szCmdLine;
    return OE::RunLauncher(hInstance, showCommand);
}
