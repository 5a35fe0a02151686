/*
 * Asks Windows for the text of an error number and flattens it to one line, falling back to the
 * number itself.
 */
#include "oePlatform/win32/SystemErrorText.h"

#include <windows.h>

#include <cstdio>

namespace OE
{
namespace Platform
{
std::string SystemErrorText(unsigned long error)
{
    char szMessage[512] = "";
    if (!::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                          MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), szMessage, sizeof szMessage, nullptr))
        std::snprintf(szMessage, sizeof szMessage, "system error %lu", error);
    szMessage[sizeof szMessage - 1] = 0;
    std::string text = szMessage;
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    // For blank text the search gives npos, and adding 1 wraps to 0, so everything is erased.
    text.erase(text.find_last_not_of(" \t") + 1);
    return text;
}
}
}
