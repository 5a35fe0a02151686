/*
 * Finds switch values in the raw command line and formats the texts the launcher hands to the core
 * as bootstrap variables. A found value points into the caller's command line, so it lives only as
 * long as that does; the formatted texts go into the caller's buffer.
 */
#include "LauncherSwitches.h"

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace OE
{
namespace
{
// One "%d" as scanf reads it, without its undefined overflow: strtol clamps.
bool ReadNumber(const char*& p, int32_t& value)
{
    char* pEnd = nullptr;
    errno = 0;
    const long number = std::strtol(p, &pEnd, 10);
    // No digits were read: p and value stay untouched.
    if (pEnd == p)
        return false;
    p = pEnd;
    value = number > INT32_MAX ? INT32_MAX : number < INT32_MIN ? INT32_MIN : static_cast<int32_t>(number);
    return true;
}
}

const char* FindSwitchValue(const char* szCommandLine, const char* szSwitch)
{
    if (!szCommandLine || !szSwitch)
        return nullptr;
    const char* pFound = std::strstr(szCommandLine, szSwitch);
    if (!pFound)
        return nullptr;
    // The separating blank is skipped whatever it is.
    const size_t start = static_cast<size_t>(pFound - szCommandLine) + std::strlen(szSwitch) + 1;
    // "+connect" alone puts start at 9, past the terminator at 8, so the length is checked before
    // the pointer is formed.
    if (std::strlen(szCommandLine) <= start)
        return nullptr;
    return szCommandLine + start;
}

bool FormatNetworkInterface(const char* szAddress, char* szBuffer, size_t size)
{
    if (!szAddress || !szBuffer || size == 0)
        return false;
    int32_t parts[4];
    const char* p = szAddress;
    for (int i = 0; i < 4; ++i)
    {
        // Text after the fourth number is ignored, so further switches may follow the address.
        if (i > 0 && *p++ != '.')
            return false;
        if (!ReadNumber(p, parts[i]))
            return false;
    }
    // Unsigned, so that a first number of 128 or more wraps instead of overflowing.
    const uint32_t packed = static_cast<uint32_t>(parts[0]) * 0x1000000u + static_cast<uint32_t>(parts[1]) * 0x10000u +
                            static_cast<uint32_t>(parts[2]) * 0x100u + static_cast<uint32_t>(parts[3]);
    std::snprintf(szBuffer, size, "%" PRIi32, static_cast<int32_t>(packed));
    return true;
}

void FormatGraphicsRegistryKey(const char* szPersonaName, char* szBuffer, size_t size)
{
    if (!szBuffer || size == 0)
        return;
    constexpr size_t MAX_KEY_LENGTH = 254;
    // The bound counts the terminator: a 256-byte buffer still gets at most 254 characters, and a
    // long name loses the key's tail.
    const size_t bound = size < MAX_KEY_LENGTH + 1 ? size : MAX_KEY_LENGTH + 1;
    std::snprintf(szBuffer, bound, "Software\\Brackwell\\Wingspar\\%s\\Graphics Settings",
                  szPersonaName ? szPersonaName : "");
}
}
