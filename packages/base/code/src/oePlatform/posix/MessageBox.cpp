/*
 * Prints the caption in brackets and the text to standard error, flushed at once.
 */
#include "oePlatform/MessageBox.h"

#include <cstdio>

namespace OE
{
namespace Platform
{
void WriteMessageBox(const char* szCaption, const char* szText)
{
    std::fprintf(stderr, "[%s] %s\n", szCaption, szText);
    std::fflush(stderr);
}
}
}
