/*
 * Tells whether memory may be read, written or executed, and reports how much the machine has. The
 * range checks read /proc/self/maps afresh and measure with CoveredUpTo how far the wanted access
 * reaches. An answer therefore holds only for that moment, and it costs file reads and
 * allocations. GetMemoryStatus takes its figures from /proc/meminfo through the same
 * ReadWholeFile.
 */
#include "oePlatform/Memory.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace OE
{
namespace Platform
{
namespace
{
enum ACCESS : unsigned
{
    ACCESS_READ = 1,
    ACCESS_WRITE = 2,
    ACCESS_EXECUTE = 4,
};

struct MAPPING
{
    uintptr_t begin;
    uintptr_t end;
    unsigned access;
};

// Files under /proc are made up while being read and show a size of 0, so the text is gathered
// until a read returns 0 bytes. After a read error text may hold a part, and the result is false.
bool ReadWholeFile(const char* szPath, std::string& text)
{
    const int fd = ::open(szPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    for (;;)
    {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            ::close(fd);
            return count == 0;
        }
        text.append(buffer, static_cast<size_t>(count));
    }
}

// The process's mappings in address order, as the kernel lists them now.
std::vector<MAPPING> ReadMappings()
{
    std::vector<MAPPING> mappings;
    std::string text;
    if (!ReadWholeFile("/proc/self/maps", text))
        return mappings;
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        uintptr_t begin = 0;
        uintptr_t limit = 0;
        char perms[5] = {};
        // A line "1000-3000 r-xp" gives begin 0x1000, limit 0x3000 and the access read and
        // execute. limit is the first address past the mapping. The width in %4s keeps the flags
        // and their ending zero within perms.
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %4s", &begin, &limit, perms) != 3)
            continue;
        unsigned access = 0;
        if (perms[0] == 'r')
            access |= ACCESS_READ;
        if (perms[1] == 'w')
            access |= ACCESS_WRITE;
        if (perms[2] == 'x')
            access |= ACCESS_EXECUTE;
        mappings.push_back({begin, limit, access});
    }
    return mappings;
}

// The first address from begin on that is not covered, without a gap, by
// mappings with the access; begin itself when it is not covered.
uintptr_t CoveredUpTo(const std::vector<MAPPING>& mappings, uintptr_t begin, unsigned access)
{
    // Relies on the address order of the list. With readable mappings 0x1000-0x3000 and
    // 0x3000-0x4000 and a begin of 0x1800, reach moves to 0x3000 and then to 0x4000; a next
    // mapping at 0x5000 leaves a gap and ends the walk.
    uintptr_t reach = begin;
    for (const MAPPING& mapping : mappings)
    {
        if (mapping.end <= reach)
            continue;
        if (mapping.begin > reach || (mapping.access & access) != access)
            break;
        reach = mapping.end;
    }
    return reach;
}

bool IsAccessible(const void* pMemory, size_t size, unsigned access)
{
    if (size == 0)
        return true;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(pMemory);
    // The last byte, begin + size - 1, must not pass the top of the address space. Comparing with
    // the room left avoids a sum that could wrap round.
    if (!pMemory || size - 1 > UINTPTR_MAX - begin)
        return false;
    // For an uncovered begin the difference is 0 and thus below size.
    return CoveredUpTo(ReadMappings(), begin, access) - begin >= size;
}

// True when a zero turns up among the readable characters, or when maxChars of them can be read
// without one. With 10 readable bytes, a 16-bit text offers 5 characters; if none is zero and
// maxChars is 8, the answer is false.
template<class CHAR>
bool IsReadableTextOf(const CHAR* szText, size_t maxChars)
{
    if (maxChars == 0)
        return true;
    if (!szText)
        return false;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(szText);
    const size_t readable = CoveredUpTo(ReadMappings(), begin, ACCESS_READ) - begin;
    const size_t chars = readable / sizeof(CHAR);
    const unsigned char* const pBytes = reinterpret_cast<const unsigned char*>(szText);
    for (size_t i = 0; i < chars && i < maxChars; ++i)
    {
        // Copied out: a 16-bit text may sit at an odd address.
        CHAR c;
        std::memcpy(&c, pBytes + i * sizeof(CHAR), sizeof(CHAR));
        if (c == 0)
            return true;
    }
    return chars >= maxChars;
}

// A value of /proc/meminfo in bytes; false when the key is missing.
bool MemInfoValue(const std::string& text, const char* szKey, uint64_t& bytes)
{
    // The line break before the key ties it to the start of a line, so "Cached" does not match
    // within "SwapCached". The text gets one in front as well, for the sake of its first line.
    const std::string key = std::string("\n") + szKey + ":";
    const std::string withNewline = "\n" + text;
    const size_t at = withNewline.find(key);
    if (at == std::string::npos)
        return false;
    unsigned long long kib = 0;
    if (std::sscanf(withNewline.c_str() + at + key.size(), "%llu", &kib) != 1)
        return false;
    // The kernel's kB are units of 1024 bytes: 2048 become 2097152.
    bytes = static_cast<uint64_t>(kib) * 1024;
    return true;
}
}

// The size may be larger than the one asked for, as the allocator rounds up. The block has to come
// from malloc or its relatives.
size_t GetAllocationSize(void* pBlock)
{
    return pBlock ? ::malloc_usable_size(pBlock) : 0;
}

bool GetMemoryStatus(MEMORY_STATUS* pStatus)
{
    if (!pStatus)
        return false;
    *pStatus = MEMORY_STATUS{};
    std::string text;
    // A failure from here on leaves the status zeroed, as its fields are filled only at the end.
    if (!ReadWholeFile("/proc/meminfo", text))
        return false;
    uint64_t total = 0;
    uint64_t available = 0;
    uint64_t swapTotal = 0;
    uint64_t committed = 0;
    // Only the total is required; swap and committed memory count as 0 when their keys are
    // missing.
    if (!MemInfoValue(text, "MemTotal", total))
        return false;
    // Kernels before 3.14 do not give MemAvailable.
    if (!MemInfoValue(text, "MemAvailable", available))
        MemInfoValue(text, "MemFree", available);
    MemInfoValue(text, "SwapTotal", swapTotal);
    MemInfoValue(text, "Committed_AS", committed);
    pStatus->totalPhysical = total;
    pStatus->availablePhysical = available < total ? available : total;
    pStatus->totalPageFile = total + swapTotal;
    // Linux may promise more memory than it has, so committed can exceed the total, and the
    // unsigned difference would wrap to a huge number. With 8 GB of memory, 2 GB of swap and 3 GB
    // committed, 7 GB are left.
    pStatus->availablePageFile = committed < pStatus->totalPageFile ? pStatus->totalPageFile - committed : 0;
    return true;
}

bool IsReadableMemory(const void* pMemory, size_t size)
{
    return IsAccessible(pMemory, size, ACCESS_READ);
}

bool IsWritableMemory(void* pMemory, size_t size)
{
    return IsAccessible(pMemory, size, ACCESS_WRITE);
}

// Tests a single byte: the address lies in executable memory, which does not show that a function
// starts there.
bool IsExecutableMemory(const void* pCode)
{
    return pCode && IsAccessible(pCode, 1, ACCESS_EXECUTE);
}

bool IsReadableText(const char* szText, size_t maxChars)
{
    return IsReadableTextOf(szText, maxChars);
}

bool IsReadableText16(const char16_t* szText, size_t maxChars)
{
    return IsReadableTextOf(szText, maxChars);
}
}
}
