// What the memory manager and the pointer checks ask of the system.
#pragma once

#include <cstddef>
#include <cstdint>

namespace OE
{
namespace Platform
{
// The bytes usable in a block from the C library's malloc; 0 for null. Some
// systems report more than was asked for.
size_t GetAllocationSize(void* pBlock);

// Bytes. The page file is the system's commit limit: physical memory plus the
// swap or page file; its available part is what can still be committed.
struct MEMORY_STATUS
{
    uint64_t totalPhysical;
    uint64_t availablePhysical;
    uint64_t totalPageFile;
    uint64_t availablePageFile;
};
// False, with the record zeroed, when the system does not tell.
bool GetMemoryStatus(MEMORY_STATUS* pStatus);

// Whether every byte of the range may be read, or written; a size of 0 passes.
// The answer can be out of date as soon as it is given: another thread may
// map or unmap memory meanwhile.
bool IsReadableMemory(const void* pMemory, size_t size);
bool IsWritableMemory(void* pMemory, size_t size);
// Whether the address lies in executable memory; Windows asks only that
// the address may be read.
bool IsExecutableMemory(const void* pCode);
// Whether the text may be read up to its terminator or maxChars characters,
// whichever comes first.
bool IsReadableText(const char* szText, size_t maxChars);
bool IsReadableText16(const char16_t* szText, size_t maxChars);
}
}
