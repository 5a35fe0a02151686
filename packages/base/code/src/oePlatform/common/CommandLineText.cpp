#include "oePlatform/CommandLineText.h"

namespace OE
{
namespace Platform
{
void AppendCommandLineArgument(std::string& line, const char* argument)
{
    if (!line.empty())
        line += ' ';
    const std::string text = argument ? argument : "";
    if (!text.empty() && text.find_first_of(" \t\r\"") == std::string::npos)
    {
        line += text;
        return;
    }
    // Quoted, with inner quotes doubled: the core's command-line grammar reads it back whole.
    line += '"';
    for (char c : text)
    {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}
}
}
