// What the launcher asks of the system about debugging and error handling.
#pragma once

namespace OE
{
namespace Platform
{
// True when a debugger is attached to the process.
bool IsDebuggerAttached();
// A text for the debugger's output window; standard error where there is none.
void WriteDebugOutput(const char* szText);
// Sets the process's error mode and gives the previous one; nothing to set
// where the system shows no error dialogs (0 then).
unsigned SetProcessErrorMode(unsigned mode);
}
}
