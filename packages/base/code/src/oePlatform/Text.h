// Text services the core takes from the C run-time of its first platform.
#pragma once

#include <cstddef>

namespace OE
{
namespace Platform
{
// Case-insensitive compares that fold ASCII letters to lower case, so that
// '_' sorts after the letters as it does on Windows. A null text counts as "".
int StrICmp(const char* a, const char* b);
int StrNICmp(const char* a, const char* b, size_t count);
}
}
