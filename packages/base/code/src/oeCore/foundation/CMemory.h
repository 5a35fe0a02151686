// The block-and-chunk allocator behind the memory exports. Not locked: the
// exports hold the memory lock around every call.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/oeMemory.h"

#include <cstddef>
#include <cstdint>

namespace OE
{
struct OrderBlockByMemory
{
    static int compare(uintptr_t address, const MEM_BLOCK* p)
    {
        const uintptr_t memory = reinterpret_cast<uintptr_t>(p->pMemory);
        return address < memory ? -1 : (address > memory ? 1 : 0);
    }
    static int compare(const MEM_BLOCK* a, const MEM_BLOCK* b)
    {
        return compare(reinterpret_cast<uintptr_t>(a->pMemory), b);
    }
};
typedef CSortedArray<MEM_BLOCK*, OrderBlockByMemory> MEM_BLOCK_LIST;

struct MEM_CLASS
{
    // The slot size; 0 for a variable class.
    size_t chunkSize;
    // The size the class was asked for and is found by.
    size_t requestedChunkSize;
    MEM_BLOCK_LIST blocks;
    MEM_BLOCK_LIST blocksWithRoom;
};

// By requested chunk size, variable classes (0) after every fixed size.
struct OrderClassBySize
{
    static int compare(size_t requested, const MEM_CLASS* p) { return compareSizes(requested, p->requestedChunkSize); }
    static int compare(const MEM_CLASS* a, const MEM_CLASS* b) { return compare(a->requestedChunkSize, b); }

private:
    static int compareSizes(size_t a, size_t b)
    {
        if ((a == 0) != (b == 0))
            return a == 0 ? 1 : -1;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
};

// The sizes of the layout. On the 32-bit target a chunk has a 28-byte header
// and sizes grow by their remainder modulo 4; on 64-bit the header and every
// size are multiples of 16, which keeps malloc's alignment.
constexpr size_t MEM_CHUNK_HEADER_SIZE = sizeof(MEM_CHUNK);
constexpr size_t MEM_BLOCK_HEADER_SIZE = sizeof(MEM_BLOCK);
// The guard behind the user's bytes, and the self tag before them.
constexpr size_t MEM_GUARD_SIZE = sizeof(void*);
constexpr bool MEM_ALIGNED_SIZES = sizeof(void*) > 4;
constexpr size_t MEM_ALIGNMENT = 16;
static_assert(MEM_ALIGNED_SIZES ? MEM_CHUNK_HEADER_SIZE % MEM_ALIGNMENT == 0 : MEM_CHUNK_HEADER_SIZE == 28,
              "the chunk header keeps the layout's sizes");
static_assert(MEM_ALIGNED_SIZES || MEM_BLOCK_HEADER_SIZE == 36, "the block header keeps the layout's size");

constexpr size_t DEFAULT_MEMORY_BLOCK_SIZE = 0x80000;
constexpr size_t DEFAULT_MEMORY_BLOCK_MIN_SIZE = 0x400;

// What a free is told to recognise as released memory.
constexpr uintptr_t MEM_RELEASED_PATTERN = static_cast<uintptr_t>(0xEFEFEFEFEFEFEFEFull);

// A size grown as the layout grows sizes; false when it would overflow.
bool AdjustMemorySize(size_t size, size_t& adjusted);
// The chunk a request of that many bytes takes: header, bytes and guard,
// adjusted; false when it would overflow.
bool ChunkSizeFor(size_t size, size_t& need);

class CMemory
{
public:
    explicit CMemory(bool bDebug);
    // The leak report: logs what is still allocated and frees every block;
    // with allocations outstanding it shows its box and ends the process with 1.
    ~CMemory();

    CMemory(const CMemory&) = delete;
    CMemory& operator=(const CMemory&) = delete;

    void* allocate(size_t size);
    void free(void* pMemory);
    size_t getAllocSize(void* pMemory);
    // A block of its own class; null when it cannot be made.
    MEM_BLOCK* createBlock(size_t size, size_t minSize, size_t chunkSize, bool bExplicit);
    void releaseFreeBlocks();
    bool validateChunkBounds(void* pMemory);
    bool validateAllChunkBounds();
    void print();

    oeUInt getNumClasses() const { return m_Classes.size(); }
    const MEM_CLASS* getClass(oeUInt index) const
    {
        return index < m_Classes.size() ? m_Classes[static_cast<oeInt>(index)] : nullptr;
    }
    oeInt getAllocationCount() const { return m_AllocationCount; }
    bool isDebug() const { return m_bDebug; }

    // The frame number that the per-frame banner goes by: the frame clock's,
    // or another source for tests (null gives the frame clock back).
    typedef oeUInt (*FRAME_NUMBER_SOURCE)();
    static void setFrameNumberSource(FRAME_NUMBER_SOURCE pSource);

private:
    // A chunk as a pointer names it: the block, and the header or, for a
    // headerless slot, the slot itself.
    struct CHUNK_REF
    {
        MEM_BLOCK* pBlock;
        MEM_CHUNK* pChunk;
        void* pSlot;
    };

    bool isFixed(const MEM_BLOCK* pBlock) const { return pBlock->pClass->chunkSize != 0; }
    bool hasHeaders(const MEM_BLOCK* pBlock) const { return !isFixed(pBlock) || m_bDebug; }

    MEM_CLASS* findClass(size_t requestedChunkSize) const;
    MEM_BLOCK* findBlock(const void* p) const;
    MEM_BLOCK* findBlockWithRoom(size_t need);
    bool findChunk(MEM_BLOCK*& pBlock, size_t need, CHUNK_REF& found);
    bool searchBlock(MEM_BLOCK* pBlock, size_t need, CHUNK_REF& found) const;
    void carveChunks(MEM_BLOCK* pBlock);
    bool getChunk(void* p, CHUNK_REF& ref);
    void* takeChunk(const CHUNK_REF& ref, size_t need);
    void mergeFreed(MEM_BLOCK* pBlock, MEM_CHUNK* pChunk);
    void destroyBlock(MEM_BLOCK* pBlock);
    void removeFromList(MEM_BLOCK_LIST& list, MEM_BLOCK* pBlock);

    void logFrameStatistics();
    void logBlockLine(const MEM_BLOCK* pBlock) const;
    void logChunkLine(const MEM_CHUNK* pChunk) const;
    void logSlotLine(const MEM_BLOCK* pBlock, const void* pSlot) const;
    void logBlockChunks(const MEM_BLOCK* pBlock) const;

    CSortedArray<MEM_CLASS*, OrderClassBySize> m_Classes;
    MEM_BLOCK_LIST m_Blocks;
    oeInt m_AllocationCount;
    oeInt m_FrameAllocated;
    oeInt m_FrameFreed;
    oeUInt m_LastFrame;
    bool m_bDebug;
    // Set once a block with room could not rejoin its class's list.
    bool m_bRoomMayBeMissing;
};
}
