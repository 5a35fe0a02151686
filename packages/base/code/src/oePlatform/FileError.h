// Why the last file service failed, as the system words it.
#pragma once

#include <string>

namespace OE
{
namespace Platform
{
// The system's text for the last failure of a file, mapping, search, folder
// or program-start service on this thread: one line, no line break. Empty
// before the first failure.
std::string GetLastFileError();
}
}
