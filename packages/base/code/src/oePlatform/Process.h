// The running process as the core sees it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace OE
{
namespace Platform
{
// The whole command line of the process, program path first, as one text.
// Where the system hands over separate arguments, each one holding a blank or
// a quote is put in double quotes with inner quotes doubled. Never null.
const char* GetProcessCommandLine();

// The current folder into szBuffer (size characters with the NUL), as the
// system writes it. False, with an empty text, when it cannot be had or does
// not fit whole.
bool GetCurrentDirectory(char* szBuffer, size_t size);
// Makes the folder (in the core's form: backslashes are accepted) current.
bool SetCurrentDirectory(const char* szFolder);

uint32_t CurrentProcessId();

// The program's own file, absolute, as the system names it, into szBuffer
// (size characters with the NUL). False, with an empty text, when it cannot
// be had or does not fit whole.
bool GetProgramPath(char* szBuffer, size_t size);

// Ends the process at once with the exit code: standard streams are flushed,
// but no static object is destroyed and no exit handler runs where the system
// allows (Windows still tells its libraries).
[[noreturn]] void EndProcess(int exitCode);
}
}
