// Who is logged on, as the core asks for it.
#pragma once

#include <cstddef>

namespace OE
{
namespace Platform
{
// The logged-on user's name into szBuffer (size characters with the NUL).
// False, with an empty text, when it cannot be had or does not fit whole.
bool GetUserName(char* szBuffer, size_t size);
}
}
