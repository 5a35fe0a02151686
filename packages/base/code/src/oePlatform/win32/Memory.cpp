/*
 * Answers questions about memory: the size of a heap block, the system's totals, and whether a
 * pointer can be used in a given way.
 */
#include "oePlatform/Memory.h"

#include <windows.h>
#include <malloc.h>

namespace OE
{
namespace Platform
{
// Lets IsReadableText16() pass its pointer on as wide text without converting it.
static_assert(sizeof(char16_t) == sizeof(WCHAR), "16-bit text is the system's wide text");

// The block must come from this C run-time's heap; null gives 0.
size_t GetAllocationSize(void* pBlock)
{
    return pBlock ? _msize(pBlock) : 0;
}

bool GetMemoryStatus(MEMORY_STATUS* pStatus)
{
    if (!pStatus)
        return false;
    *pStatus = MEMORY_STATUS{};
    MEMORYSTATUSEX status = {};
    // Windows rejects the call unless the structure states its own size. *pStatus is already
    // zeroed by then, so a failure leaves zeros.
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return false;
    pStatus->totalPhysical = status.ullTotalPhys;
    pStatus->availablePhysical = status.ullAvailPhys;
    pStatus->totalPageFile = status.ullTotalPageFile;
    pStatus->availablePageFile = status.ullAvailPageFile;
    return true;
}

// The system call answers true for a bad range, hence the negation. A size of 0 counts as
// readable.
bool IsReadableMemory(const void* pMemory, size_t size)
{
    return !IsBadReadPtr(pMemory, size);
}

bool IsWritableMemory(void* pMemory, size_t size)
{
    return !IsBadWritePtr(pMemory, size);
}

bool IsExecutableMemory(const void* pCode)
{
    return !IsBadCodePtr(reinterpret_cast<FARPROC>(const_cast<void*>(pCode)));
}

// Checks up to the terminator or maxChars characters, whichever comes first.
bool IsReadableText(const char* szText, size_t maxChars)
{
    return !IsBadStringPtrA(szText, maxChars);
}

bool IsReadableText16(const char16_t* szText, size_t maxChars)
{
    return !IsBadStringPtrW(reinterpret_cast<const WCHAR*>(szText), maxChars);
}
}
}
