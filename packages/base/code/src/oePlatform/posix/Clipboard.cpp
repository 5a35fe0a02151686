#include "oePlatform/Clipboard.h"

#include <cstdio>

namespace OE
{
namespace Platform
{
// No clipboard without a desktop: the text is shown where message boxes are.
bool SetClipboardText(void*, const char* szText)
{
    std::fprintf(stderr, "[Clipboard] %s\n", szText ? szText : "");
    std::fflush(stderr);
    return true;
}
}
}
