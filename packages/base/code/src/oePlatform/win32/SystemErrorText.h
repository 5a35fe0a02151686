// The system's text for a Windows error number, as one line.
#pragma once

#include <string>

namespace OE
{
namespace Platform
{
// FormatMessageA's text without its closing line break (it would split a log
// line); "system error N" when the system has none.
std::string SystemErrorText(unsigned long error);
}
}
