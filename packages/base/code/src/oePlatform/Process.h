// The running process as the core sees it.
#pragma once

namespace OE
{
namespace Platform
{
// The whole command line of the process, program path first, as one text.
// Where the system hands over separate arguments, each one holding a blank or
// a quote is put in double quotes with inner quotes doubled. Never null.
const char* GetProcessCommandLine();
}
}
