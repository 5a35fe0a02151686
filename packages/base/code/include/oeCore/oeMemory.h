// The memory manager offered to plug-ins: memory taken from the C library in
// large blocks, each block of a size class, cut into fixed-size slots or into
// variable chunks with headers that are split and merged. It counts what is
// allocated and not freed for a leak report at shut-down, can check the guard
// behind each chunk, and keeps up to 256 named memory trackers that plug-ins
// feed with their own numbers. The core itself never allocates through it.
//
// The system does not make the manager: CreateMemoryManager does, for a host
// that wants one. Without it the exports take their "no manager" branch.
#pragma once

#include "oeCore/oeTypes.h"

#include <cstddef>
#include <cstdint>

namespace OE
{
// A size class; the core's own.
struct MEM_CLASS;

constexpr uint8_t MEM_CHUNK_FREE = 0x02;

// In front of every variable chunk and, in debug mode, every slot. The user's
// bytes follow it; the word just before them holds their own address, which
// is how a pointer is known to be a chunk's. The last word of a chunk in use
// holds the same address: the guard behind the user's bytes.
#if UINTPTR_MAX > 0xFFFFFFFFu
// Sixteen-byte multiples keep malloc's alignment for the user's bytes.
struct MEM_CHUNK
{
    size_t size;
    MEM_CHUNK* pNext;
    MEM_CHUNK* pPrev;
    MEM_CHUNK* pNextFree;
    MEM_CHUNK* pPrevFree;
    uint8_t flags;
    uint8_t reserved[15];
    void* pData;
};
#else
// Chunks lie at any even address here: the record is packed so that the
// compiler never counts on more.
#  pragma pack(push, 1)
struct MEM_CHUNK
{
    size_t size;
    MEM_CHUNK* pNext;
    MEM_CHUNK* pPrev;
    MEM_CHUNK* pNextFree;
    MEM_CHUNK* pPrevFree;
    uint8_t flags;
    uint8_t reserved[3];
    void* pData;
};
#  pragma pack(pop)
#endif

// The header of a block, allocated apart from the block's memory.
struct MEM_BLOCK
{
    MEM_CLASS* pClass;
    // Bytes of the block's memory.
    size_t size;
    // Bytes handed out: chunk sizes with their headers.
    size_t used;
    // New blocks of the class are at least this big.
    size_t minSize;
    size_t numChunks;
    // The address-ordered list of headed chunks.
    MEM_CHUNK* pChunks;
    // Free slots (fixed-size classes) or free headed chunks.
    void* pFree;
    void* pMemory;
    // 1 for blocks made by CreateMemoryBlock and the default block; only the
    // others are given back by ReleaseFreeBlocks.
    uint8_t bExplicit;
};

// A class's blocks; shared, overwritten by the next call.
struct BUFFER_MEMORY_INFO
{
    MEM_BLOCK* const* ppBlocks;
    oeUInt numBlocks;
};

constexpr oeUInt MAX_MEMORY_TRACKERS = 256;

struct MEMORY_TRACKER_INFO
{
    // The tracker's name as a string handle.
    oeUInt name;
    oeInt totalAllocs;
    oeInt totalFrees;
    oeInt maxAllocs;
    oeInt maxMemory;
    oeInt curAllocs;
    oeInt curMemory;
};

// KiB; shared, overwritten by the next call.
struct MEMORY_INFO
{
    uint64_t totalPhysical;
    uint64_t usedPhysical;
    uint64_t totalPageFile;
    uint64_t usedPageFile;
};
}

// Makes the memory lock, the manager (with every slot headed and guarded in
// debug mode) and the tracker table, each when absent; true when the manager
// exists afterwards. An existing manager keeps its mode. DestroyDefaultMemory
// takes them down.
OE_C_API bool CreateMemoryManager(bool bDebug);

// Null on failure, after an "Out of memory!" report; without a manager null
// after the report that it was not made.
OE_C_API void* AllocMemory(size_t size);
OE_C_API void* AllocMemoryDebug(size_t size);
OE_C_API void FreeMemory(void* pMemory);
// The allocation's bytes with its header (the slot size for a headerless
// slot); without a manager the C library's size of the block.
OE_C_API size_t GetMemoryAllocSize(void* pMemory);
// The same for an array whose length word lies just before the pointer; 0
// without a manager.
OE_C_API size_t GetArrayMemoryAllocSize(void* pMemory);
// A block of its own class (chunk size 0: variable chunks); true when made.
OE_C_API bool CreateMemoryBlock(size_t size, size_t minSize, size_t chunkSize);
// Makes the memory lock when absent; true.
OE_C_API bool CreateDefaultMemoryBlock();
// Deletes the memory lock, then, with a manager, reports what is still
// allocated: with leaks a message box, and the process ends with code 1.
// Then the trackers are logged and freed.
OE_C_API void DestroyDefaultMemory();
// Gives back the blocks added on demand that hold nothing.
OE_C_API void ReleaseFreeBlocks();
// Whether the guard behind the allocation is intact (true without a manager).
OE_C_API bool ValidateMemoryBounds(void* pMemory);
// Every headed chunk in use, up to the first broken guard (false without a manager).
OE_C_API bool ValidateAllMemoryBounds();
OE_C_API void PrintMemory();
OE_C_API oeUInt GetNumBufferMemoryInfo();
// Null for an index at or past GetNumBufferMemoryInfo.
OE_C_API const OE::BUFFER_MEMORY_INFO* GetBufferMemoryInfo(oeUInt classIndex);

// Trackers are named by string handle and fed from one thread; they take no lock.
OE_C_API void TrackMemory(oeUInt hTracker, oeInt bytes);
OE_C_API void UnTrackMemory(oeUInt hTracker, oeInt bytes);
OE_C_API oeUInt GetNumMemoryTrackers();
OE_C_API const OE::MEMORY_TRACKER_INFO* GetMemoryTrackerInfo(oeUInt hTracker);
OE_C_API const OE::MEMORY_TRACKER_INFO* GetMemoryTrackerInfoFromIndex(oeUInt index);
OE_C_API void PrintMemoryTrackerInfo();

// Kept for plug-ins written against them: they do nothing.
OE_C_API void SetMemoryDebuggingLevel(oeInt level);
OE_C_API void ValidateMemory();

// The machine's memory and page file, whether a manager exists or not.
OE_C_API const OE::MEMORY_INFO* GetMemoryInfo();
