// Kitehawk: starts the Steam client and the core, runs the frame loop and
// tells with its exit code how it ended.
#pragma once

namespace OE
{
// The process exit codes.
enum LAUNCHER_EXIT : int
{
    LAUNCHER_EXIT_NORMAL = 0,
    LAUNCHER_EXIT_STEAM_FAILED = 1,
    // A fatal message while the system was created.
    LAUNCHER_EXIT_FATAL_MESSAGE = 1,
    LAUNCHER_EXIT_REFUSED_OR_THROWN = -1,
    LAUNCHER_EXIT_SYSTEM_FAILED = -2,
    LAUNCHER_EXIT_DESTROY_FAILED = -3,
    LAUNCHER_EXIT_CRASHED = -4,
};

// The whole program, given the instance handle and the show command.
int RunLauncher(void* hInstance, int showCommand);
}
