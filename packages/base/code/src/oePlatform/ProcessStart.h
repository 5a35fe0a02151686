// Starting another program, from its path and its arguments, never through a
// shell: no argument is read as a command.
#pragma once

#include <cstddef>
#include <string>

namespace OE
{
namespace Platform
{
struct PROCESS_START
{
    // Waits for the program to end and gives its exit code.
    bool bWait = false;
    // Asks for its window to show minimised, where programs have windows.
    bool bMinimized = false;
    // The arguments are paths in the core's form: each reaches the program as
    // the system names the file, as the program's own path does (on Windows
    // the core's form is the system's).
    bool bPathArguments = false;
};

// Starts szProgram (a path, not searched for) with ppArguments[0..count), which
// the program receives whole, blanks and quotes included. False when it does
// not start, the reason left for GetLastFileError (oePlatform/FileError.h).
// With bWait, *pExitCode (when not null) receives the exit code; a program
// ended by a signal gives 128 + the signal.
bool StartProcess(const char* szProgram, const char* const* ppArguments, size_t count, const PROCESS_START& start,
                  int* pExitCode);

// The Windows command line that gives a program's run-time these arguments
// back whole: quoted where needed, backslashes before a quote doubled.
void AppendProcessArgument(std::string& line, const char* szArgument);
}
}
