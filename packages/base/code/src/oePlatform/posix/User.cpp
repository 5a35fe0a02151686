/*
 * Copies the effective user's account name into the caller's buffer, which is left empty when the
 * lookup fails.
 */
#include "oePlatform/User.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace OE
{
namespace Platform
{
// The password database names the account, not $USER, which anyone can set.
bool GetUserName(char* szBuffer, size_t size)
{
    if (!szBuffer || size == 0)
        return false;
    szBuffer[0] = 0;

    // May be -1 when the system names no size; 1024 is then the start.
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> scratch(hint > 0 ? static_cast<size_t>(hint) : 1024);
    passwd entry;
    passwd* found = nullptr;
    int error;
    // ERANGE means the scratch space was too small. It doubles until it reaches 1 MiB, then the
    // call gives up.
    while ((error = ::getpwuid_r(::geteuid(), &entry, scratch.data(), scratch.size(), &found)) == ERANGE &&
           scratch.size() < (1u << 20))
        scratch.resize(scratch.size() * 2);
    // An id without an entry is no error to getpwuid_r; it just leaves found null.
    if (error != 0 || !found || !found->pw_name)
        return false;

    const size_t length = std::strlen(found->pw_name);
    // A name that does not fit with its zero is refused, not cut.
    if (length == 0 || length >= size)
        return false;
    std::memcpy(szBuffer, found->pw_name, length + 1);
    return true;
}
}
}
