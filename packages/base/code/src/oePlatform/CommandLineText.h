// Joining separate arguments into one command-line text that the core's
// grammar reads back into the same words.
#pragma once

#include <string>

namespace OE
{
namespace Platform
{
// Appends one argument, preceded by a blank unless the line is empty. An
// argument that is empty or holds a blank or a quote goes in double quotes,
// its inner quotes doubled.
void AppendCommandLineArgument(std::string& line, const char* argument);
}
}
