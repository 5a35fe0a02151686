// Kitehawk's entry point where programs start at main.
#include "Launcher.h"

namespace
{
// The show command of a window opened normally.
constexpr int SHOW_NORMAL = 1;
}

int main()
{
    return OE::RunLauncher(nullptr, SHOW_NORMAL);
}
