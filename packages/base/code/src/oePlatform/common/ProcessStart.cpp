#include "oePlatform/ProcessStart.h"

namespace OE
{
namespace Platform
{
void AppendProcessArgument(std::string& line, const char* szArgument)
{
    if (!line.empty())
        line += ' ';
    const std::string text = szArgument ? szArgument : "";
    if (!text.empty() && text.find_first_of(" \t\n\v\"") == std::string::npos)
    {
        line += text;
        return;
    }
    // The run-time reads 2n backslashes before a quote as n, and 2n + 1 as n
    // and a literal quote; backslashes elsewhere are plain. A folder ending
    // in a backslash must not swallow the closing quote.
    line += '"';
    size_t backslashes = 0;
    for (char c : text)
    {
        if (c == '\\')
        {
            ++backslashes;
            continue;
        }
        if (c == '"')
            line.append(backslashes * 2 + 1, '\\');
        else
            line.append(backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
}
}
}
