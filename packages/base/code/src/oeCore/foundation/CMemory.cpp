/*
 * Hands out and takes back memory from large blocks obtained with malloc. Blocks are grouped in
 * classes: class 0 splits and merges chunks of varying size, the others hold equal slots, which
 * outside debug mode carry no headers. An allocation picks a block with enough unused bytes,
 * searches it and its successors for a free chunk, and adds a block if none fits. A free maps the
 * pointer back to its block and chunk, then returns the chunk to the free list. Each block's used
 * count, its free list and its class's list of blocks with room must change together, since later
 * allocations choose blocks by them.
 */
#include "oeCore/foundation/CMemory.h"

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/foundation/MemoryManager.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeTime.h"
#include "oeCore/oeTrace.h"
#include "oePlatform/MessageBox.h"

#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace OE
{
// getChunk reads the word just before a user pointer and expects the pointer itself there. That
// works only while pData is the last member of the header, with no padding after it.
static_assert(offsetof(MEM_CHUNK, pData) + sizeof(void*) == sizeof(MEM_CHUNK),
              "the data pointer ends the header: the word before the user's bytes is the self tag");

namespace
{
oeUInt FrameClockNumber()
{
    return static_cast<oeUInt>(GetCurrentFrameNumber());
}

// Shared by every CMemory in the process, not kept per instance. It is never null, so
// logFrameStatistics calls it without a check.
CMemory::FRAME_NUMBER_SOURCE g_pFrameNumberSource = FrameClockNumber;

void LogText(oeConstStr szChannel, oeConstStr szText)
{
    LOG_ARG arg;
    arg.type = LOG_ARG_TEXT;
    arg.value.sz = szText;
    Log(szChannel, 1, &arg);
}

unsigned long long Kib(size_t bytes)
{
    return static_cast<unsigned long long>(bytes >> 10);
}

// The next-slot word of a free headerless slot; slots need not be aligned.
void* NextSlot(const void* pSlot)
{
    void* pNext;
    std::memcpy(&pNext, pSlot, sizeof pNext);
    return pNext;
}

void SetNextSlot(void* pSlot, void* pNext)
{
    std::memcpy(pSlot, &pNext, sizeof pNext);
}

// The guard and the self tag: words that may lie at any even address.
void* ReadWord(const unsigned char* p)
{
    void* value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

void WriteWord(unsigned char* p, void* value)
{
    std::memcpy(p, &value, sizeof value);
}

unsigned char* Bytes(void* p)
{
    return static_cast<unsigned char*>(p);
}

// One past the last byte of the block's memory; SizeFromNeighbour uses it as the end of the last
// chunk.
unsigned char* BlockEnd(const MEM_BLOCK* pBlock)
{
    return Bytes(pBlock->pMemory) + pBlock->size;
}

// One bit per slot of a headerless block, set while the slot is free, kept
// behind the block's header in the same allocation.
uint8_t* FreeSlotBits(MEM_BLOCK* pBlock)
{
    // createBlock allocates these bytes only for blocks without headers. For other blocks the
    // address lies past the end of the allocation and must not be used.
    return reinterpret_cast<uint8_t*>(pBlock) + sizeof(MEM_BLOCK);
}

bool IsSlotFree(MEM_BLOCK* pBlock, size_t index)
{
    // Slot 10 is bit 2 of byte 1: 10 / 8 = 1 and 10 % 8 = 2.
    return (FreeSlotBits(pBlock)[index / 8] >> (index % 8)) & 1;
}

void SetSlotFree(MEM_BLOCK* pBlock, size_t index, bool bFree)
{
    uint8_t& bits = FreeSlotBits(pBlock)[index / 8];
    const uint8_t mask = static_cast<uint8_t>(1u << (index % 8));
    bits = bFree ? static_cast<uint8_t>(bits | mask) : static_cast<uint8_t>(bits & ~mask);
}

// Turns raw bytes into an unlinked free chunk. The links are cleared, so a caller that still needs
// the old neighbours must read them first. The caller then adds the chunk to both the free list
// and the address list.
MEM_CHUNK* WriteFreeHeader(unsigned char* p, size_t size)
{
    MEM_CHUNK* const pChunk = reinterpret_cast<MEM_CHUNK*>(p);
    pChunk->size = size;
    pChunk->pNext = nullptr;
    pChunk->pPrev = nullptr;
    pChunk->pNextFree = nullptr;
    pChunk->pPrevFree = nullptr;
    pChunk->flags = MEM_CHUNK_FREE;
    std::memset(pChunk->reserved, 0, sizeof pChunk->reserved);
    pChunk->pData = p + MEM_CHUNK_HEADER_SIZE;
    return pChunk;
}

// The free list is last in, first out and has no address order, so a chunk freed last is tried
// first by searchBlock.
void PushFree(MEM_BLOCK* pBlock, MEM_CHUNK* pChunk)
{
    MEM_CHUNK* const pHead = static_cast<MEM_CHUNK*>(pBlock->pFree);
    pChunk->pPrevFree = nullptr;
    pChunk->pNextFree = pHead;
    if (pHead)
        pHead->pPrevFree = pChunk;
    pBlock->pFree = pChunk;
}

// Takes constant time because the list is doubly linked. A chunk with no predecessor that isn't
// the head either leaves the head as it is.
void UnlinkFree(MEM_BLOCK* pBlock, MEM_CHUNK* pChunk)
{
    if (pChunk->pPrevFree)
        pChunk->pPrevFree->pNextFree = pChunk->pNextFree;
    else if (pBlock->pFree == pChunk)
        pBlock->pFree = pChunk->pNextFree;
    if (pChunk->pNextFree)
        pChunk->pNextFree->pPrevFree = pChunk->pPrevFree;
    pChunk->pNextFree = nullptr;
    pChunk->pPrevFree = nullptr;
}

// Links the chunk into the address list after pAfter (first when null).
void LinkAfter(MEM_BLOCK* pBlock, MEM_CHUNK* pAfter, MEM_CHUNK* pChunk)
{
    // The free list and the address list are independent: a chunk stays in the address list while
    // it is in use, which lets mergeFreed find its neighbours and the log functions walk the whole
    // block.
    pChunk->pPrev = pAfter;
    pChunk->pNext = pAfter ? pAfter->pNext : pBlock->pChunks;
    if (pChunk->pNext)
        pChunk->pNext->pPrev = pChunk;
    if (pAfter)
        pAfter->pNext = pChunk;
    else
        pBlock->pChunks = pChunk;
}

// The size is the distance to the next chunk in address order, or to the
// block's end.
void SizeFromNeighbour(const MEM_BLOCK* pBlock, MEM_CHUNK* pChunk)
{
    // The chunk must already be in the address list, because its pNext decides the result. With
    // the chunk at offset 200 and the next one at 1000 the size is 800; as the last chunk of a
    // 1000-byte block it is 800 as well.
    const unsigned char* const pEnd = pChunk->pNext ? reinterpret_cast<unsigned char*>(pChunk->pNext) : BlockEnd(pBlock);
    pChunk->size = static_cast<size_t>(pEnd - reinterpret_cast<unsigned char*>(pChunk));
}

// The guard fills the last MEM_GUARD_SIZE bytes of the chunk and repeats pData, so a write past
// the user's bytes changes it. Size and pData must be final before this call, or GuardHolds looks
// in another place or for another value.
void WriteGuard(MEM_CHUNK* pChunk)
{
    WriteWord(reinterpret_cast<unsigned char*>(pChunk) + pChunk->size - MEM_GUARD_SIZE, pChunk->pData);
}

bool GuardHolds(const MEM_CHUNK* pChunk)
{
    // A smaller size cannot hold header and guard, so the chunk counts as damaged. Testing first
    // also keeps the subtraction below from reaching back into or before the header.
    if (pChunk->size < MEM_CHUNK_HEADER_SIZE + MEM_GUARD_SIZE)
        return false;
    return ReadWord(reinterpret_cast<const unsigned char*>(pChunk) + pChunk->size - MEM_GUARD_SIZE) == pChunk->pData;
}
}

// Rounds a size up and reports false instead of wrapping around when the result would not fit in
// size_t. Zero stays zero, which createBlock treats as a failure.
bool AdjustMemorySize(size_t size, size_t& adjusted)
{
    if (MEM_ALIGNED_SIZES)
    {
        if (size > std::numeric_limits<size_t>::max() - (MEM_ALIGNMENT - 1))
            return false;
        // The mask works only for an alignment that is a power of two. With 16, a size of 20
        // becomes 35 and is then cut to 32, while 32 stays 32.
        adjusted = (size + MEM_ALIGNMENT - 1) & ~(MEM_ALIGNMENT - 1);
        return true;
    }
    // The size plus its remainder modulo 4: even, not a multiple of 4.
    if (size > std::numeric_limits<size_t>::max() - 3)
        return false;
    // 5 becomes 6, 6 becomes 8, 7 becomes 10, and 8 stays 8. The remainder is at most 3, which is
    // the margin checked above.
    adjusted = size + size % 4;
    return true;
}

// Converts a user's byte count into the full chunk size that the search functions call need. If
// header and guard took 72 bytes together, a request of 20 would need 92 before rounding.
bool ChunkSizeFor(size_t size, size_t& need)
{
    constexpr size_t OVERHEAD = MEM_CHUNK_HEADER_SIZE + MEM_GUARD_SIZE;
    if (size > std::numeric_limits<size_t>::max() - OVERHEAD)
        return false;
    return AdjustMemorySize(size + OVERHEAD, need);
}

// Null restores the default frame clock. The change affects every CMemory, as the source is
// shared.
void CMemory::setFrameNumberSource(FRAME_NUMBER_SOURCE pSource)
{
    g_pFrameNumberSource = pSource ? pSource : FrameClockNumber;
}

// No block is created here; the first allocate does that. m_LastFrame starts at the largest value,
// so the first traced allocation normally counts as a new frame.
CMemory::CMemory(bool bDebug)
    : m_AllocationCount(0), m_FrameAllocated(0), m_FrameFreed(0), m_LastFrame(0xFFFFFFFFu), m_bDebug(bDebug),
      m_bRoomMayBeMissing(false)
{
}

// Reports what is still allocated, then releases all blocks, including those with live chunks, so
// pointers handed out earlier are dead afterwards. A counter other than zero ends the whole
// process with exit code 1.
CMemory::~CMemory()
{
    char szLine[64];
    FormatString(szLine, "%d", m_AllocationCount);
    LOG_ARG args[2];
    args[0].type = LOG_ARG_TEXT;
    args[0].value.sz = "Memory counter (should be zero): ";
    args[1].type = LOG_ARG_TEXT;
    args[1].value.sz = szLine;
    Log(LOG_CHANNEL_DEBUG, 2, args);

    for (MEM_CLASS* pClass : m_Classes)
    {
        for (MEM_BLOCK* pBlock : pClass->blocks)
        {
            // The chunk listing needs headers, which slots of fixed classes have only in debug
            // mode. Elsewhere a leak shows up in the counter alone.
            if (pBlock->used != 0 && (pClass->chunkSize == 0 || m_bDebug))
            {
                LogText(LOG_CHANNEL_WARNING, "\n!**** Block memory still allocated on exit ****!");
                logBlockLine(pBlock);
                LogText(LOG_CHANNEL_INFO, "\n\t!**** Allocated Chunks ****!");
                for (const MEM_CHUNK* pChunk = pBlock->pChunks; pChunk; pChunk = pChunk->pNext)
                    if (!(pChunk->flags & MEM_CHUNK_FREE))
                        logChunkLine(pChunk);
            }
            std::free(pBlock->pMemory);
            std::free(pBlock);
        }
        delete pClass;
    }
    m_Classes.clear();
    m_Blocks.clear();

    if (m_AllocationCount != 0)
    {
        Platform::ShowMessageBox("Oriel Studio", "Memory leaks detected! - check the log file for details",
                                 Platform::MESSAGE_BOX_OK);
        // The log file is written line by line: nothing is left to flush there.
        std::fflush(nullptr);
        // _Exit runs no atexit handlers or static destructors, hence the explicit flush of the
        // open streams before it.
        std::_Exit(1);
    }
}

// Classes are keyed by the chunk size that was asked for, not by the rounded slot size stored in
// chunkSize.
MEM_CLASS* CMemory::findClass(size_t requestedChunkSize) const
{
    const oeInt index = m_Classes.search(requestedChunkSize);
    return index >= 0 ? m_Classes[index] : nullptr;
}

// Relies on m_Blocks being ordered by memory address, so one search finds the only block that
// could contain p. Returns null when p lies in no block.
MEM_BLOCK* CMemory::findBlock(const void* p) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    const oeInt count = static_cast<oeInt>(m_Blocks.size());
    if (count == 0)
        return nullptr;
    // The last block whose memory starts at or before the address.
    oeInt index = m_Blocks.findInsertPos(address);
    // The insert position may be one past the wanted block, so step back unless the block there
    // starts at or before the address. An address below the first block gives -1.
    if (index >= count || OrderBlockByMemory::compare(address, m_Blocks[index]) < 0)
        --index;
    if (index < 0)
        return nullptr;
    MEM_BLOCK* const pBlock = m_Blocks[index];
    const uintptr_t memory = reinterpret_cast<uintptr_t>(pBlock->pMemory);
    // The address is not below the block's start here, so the unsigned difference is the offset.
    // In a block of 256 bytes, offset 255 is inside and 256 is not.
    return address - memory < pBlock->size ? pBlock : nullptr;
}

// Obtains the memory, falling back from size to minSize when malloc fails, then registers the
// block in its class and in the manager and carves it into free chunks. Returns null on any
// failure and leaves no half-registered block behind. A chunkSize of 0 asks for a block of
// variable chunks.
MEM_BLOCK* CMemory::createBlock(size_t size, size_t minSize, size_t chunkSize, bool bExplicit)
{
    MEM_CLASS* pClass = findClass(chunkSize);
    const size_t requestedChunkSize = chunkSize;

    // The slot size and the block's whole slots, for a size asked for.
    auto shape = [&](size_t asked, size_t& blockSize, size_t& slotSize) -> bool {
        if (!AdjustMemorySize(asked, blockSize) || blockSize == 0)
            return false;
        slotSize = 0;
        if (requestedChunkSize == 0)
            return true;
        if (pClass)
        {
            // Blocks of a class share its slot size: a block holds at least one slot.
            slotSize = pClass->chunkSize;
            // Without this the whole-slot rounding below would give zero for a small request.
            if (blockSize < slotSize)
                blockSize = slotSize;
        }
        else
        {
            // In debug mode a slot takes a request of its size with header and guard.
            if (m_bDebug ? !ChunkSizeFor(requestedChunkSize, slotSize)
                         : MEM_ALIGNED_SIZES ? !AdjustMemorySize(requestedChunkSize, slotSize)
                                             : (slotSize = requestedChunkSize, false))
                return false;
            // A free slot keeps the next one's address in its first word.
            if (slotSize < sizeof(void*))
                slotSize = sizeof(void*);
            if (blockSize < slotSize)
                slotSize = blockSize;
        }
        // Drops the tail that cannot hold a full slot: 1000 bytes with slots of 48 make 20 slots
        // and 960 bytes. The block is then full exactly when every slot is used, which the
        // comparison of used with size depends on.
        blockSize = (blockSize / slotSize) * slotSize;
        return blockSize != 0;
    };

    size_t blockSize = 0;
    size_t slotSize = 0;
    if (!shape(size, blockSize, slotSize))
        return nullptr;
    void* pMemory = std::malloc(blockSize);
    if (!pMemory)
    {
        // The shape is computed afresh, since both the block size and, for a new class, the slot
        // size can depend on the size asked for.
        if (shape(minSize, blockSize, slotSize))
            pMemory = std::malloc(blockSize);
        if (!pMemory)
            return nullptr;
    }
    const size_t slots = slotSize ? blockSize / slotSize : 0;
    // One bit per slot rounded up to whole bytes: 20 slots take 3 bytes. Blocks with headers keep
    // the free state in the chunk flags instead.
    const size_t bitBytes = slotSize && !m_bDebug ? (slots + 7) / 8 : 0;
    MEM_BLOCK* const pBlock = static_cast<MEM_BLOCK*>(std::malloc(sizeof(MEM_BLOCK) + bitBytes));
    if (!pBlock)
    {
        std::free(pMemory);
        return nullptr;
    }

    pBlock->pClass = nullptr;
    pBlock->size = blockSize;
    pBlock->used = 0;
    pBlock->minSize = minSize;
    pBlock->numChunks = 0;
    pBlock->pChunks = nullptr;
    pBlock->pFree = nullptr;
    pBlock->pMemory = pMemory;
    pBlock->bExplicit = bExplicit ? 1 : 0;
    // carveChunks sets the bits of existing slots; the spare bits in the last byte stay clear.
    if (bitBytes)
        std::memset(FreeSlotBits(pBlock), 0, bitBytes);

    try
    {
        if (!pClass)
        {
            // A class that gets registered stays even if adding its block fails later, so a class
            // can have no blocks. findBlockWithRoom allows for that.
            pClass = new MEM_CLASS;
            pClass->chunkSize = slotSize;
            pClass->requestedChunkSize = requestedChunkSize;
            try
            {
                m_Classes.insert(pClass);
            }
            catch (...)
            {
                delete pClass;
                throw;
            }
        }
        pBlock->pClass = pClass;
        pClass->blocks.insert(pBlock);
        try
        {
            pClass->blocksWithRoom.insert(pBlock);
            m_Blocks.insert(pBlock);
        }
        catch (...)
        {
            // removeFromList ignores a block it does not find, so this undoes the insertions
            // whichever of the two failed.
            removeFromList(pClass->blocksWithRoom, pBlock);
            removeFromList(pClass->blocks, pBlock);
            throw;
        }
    }
    catch (...)
    {
        std::free(pMemory);
        std::free(pBlock);
        return nullptr;
    }
    // Comes last because carving reads the slot size through pClass, and because nothing after it
    // can fail and need undoing.
    carveChunks(pBlock);
    return pBlock;
}

// Fills a fresh block's free list. A variable block becomes one chunk covering all its memory, and
// numChunks keeps that initial count when the chunk is split later.
void CMemory::carveChunks(MEM_BLOCK* pBlock)
{
    const size_t slotSize = isFixed(pBlock) ? pBlock->pClass->chunkSize : pBlock->size;
    const size_t count = pBlock->size / slotSize;
    pBlock->numChunks = count;
    unsigned char* const pMemory = Bytes(pBlock->pMemory);

    if (!hasHeaders(pBlock))
    {
        // The last slot heads the list: slots go out from the top down.
        void* pHead = nullptr;
        // Three slots of 16 bytes are linked as 32, 16, 0, so the slot at offset 32 goes out
        // first.
        for (size_t i = 0; i < count; ++i)
        {
            void* const pSlot = pMemory + i * slotSize;
            SetNextSlot(pSlot, pHead);
            pHead = pSlot;
            SetSlotFree(pBlock, i, true);
        }
        pBlock->pFree = pHead;
        return;
    }

    MEM_CHUNK* pLast = nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        // A slot no larger than the header has no room for user bytes, so no chunk is made and a
        // search in the block finds nothing there.
        if (slotSize <= MEM_CHUNK_HEADER_SIZE)
            continue;
        MEM_CHUNK* const pChunk = WriteFreeHeader(pMemory + i * slotSize, slotSize);
        PushFree(pBlock, pChunk);
        LinkAfter(pBlock, pLast, pChunk);
        pLast = pChunk;
    }
    if (!isFixed(pBlock))
    {
        for (MEM_CHUNK* pChunk = pBlock->pChunks; pChunk; pChunk = pChunk->pNext)
        {
            if (!(pChunk->flags & MEM_CHUNK_FREE))
                continue;
            SizeFromNeighbour(pBlock, pChunk);
            if (pChunk->size == 0)
                LogText(LOG_CHANNEL_CRITICAL_ERROR, "Chunk Size of Zero!!!");
        }
    }
}

// Compares only the total of unused bytes, so the block returned may still lack a single chunk
// that is large enough. Two free chunks of 100 pass for a need of 150, and findChunk then has to
// look further. Returns null if no class fits or a new block can't be created.
MEM_BLOCK* CMemory::findBlockWithRoom(size_t need)
{
    for (MEM_CLASS* pClass : m_Classes)
    {
        // A fixed slot cannot grow, so classes with smaller slots are passed over. The first class
        // that fits decides: if its blocks lack room it gets a new block, and later classes are
        // not tried.
        if (pClass->chunkSize != 0 && pClass->chunkSize < need)
            continue;
        for (MEM_BLOCK* pBlock : pClass->blocksWithRoom)
            if (pBlock->size - pBlock->used >= need)
                return pBlock;
        // New blocks are at least as large as the first block's minSize. With a minSize of 4096, a
        // need of 300 asks for 4096 bytes and a need of 5000 for 5000.
        const size_t firstMin = pClass->blocks.empty() ? 0 : pClass->blocks[0]->minSize;
        const size_t size = need > firstMin ? need : firstMin;
        return createBlock(size, size, pClass->requestedChunkSize, false);
    }
    return nullptr;
}

// Only looks: the chunk stays in the free list until takeChunk removes it.
bool CMemory::searchBlock(MEM_BLOCK* pBlock, size_t need, CHUNK_REF& found) const
{
    if (!hasHeaders(pBlock))
    {
        // The need is not compared here, as all slots are equal and findBlockWithRoom has already
        // passed over classes with smaller slots.
        if (!pBlock->pFree)
            return false;
        found = {pBlock, nullptr, pBlock->pFree};
        return true;
    }
    // First fit: the first chunk that is large enough wins, even if a later one would fit more
    // closely.
    for (MEM_CHUNK* pChunk = static_cast<MEM_CHUNK*>(pBlock->pFree); pChunk; pChunk = pChunk->pNextFree)
    {
        if (pChunk->size >= need)
        {
            found = {pBlock, pChunk, nullptr};
            return true;
        }
    }
    return false;
}

// On success pBlock is updated to the block that holds the chunk, which may differ from the one
// passed in or be newly created. The caller must go on with that value.
bool CMemory::findChunk(MEM_BLOCK*& pBlock, size_t need, CHUNK_REF& found)
{
    if (searchBlock(pBlock, need, found))
        return true;
    MEM_CLASS* const pClass = pBlock->pClass;
    MEM_BLOCK_LIST& withRoom = pClass->blocksWithRoom;
    const oeInt count = static_cast<oeInt>(withRoom.size());
    // Starts behind the given block. findBlockWithRoom returns the first block in this order with
    // enough bytes, so the ones before it were already turned down.
    oeInt i = withRoom.findInsertPos(reinterpret_cast<uintptr_t>(pBlock->pMemory));
    if (i >= 0 && i < count && withRoom[i] == pBlock)
        ++i;
    for (; i >= 0 && i < count; ++i)
    {
        MEM_BLOCK* const pNext = withRoom[i];
        if (pNext->size - pNext->used >= need && searchBlock(pNext, need, found))
        {
            pBlock = pNext;
            return true;
        }
    }
    const size_t size = need > pBlock->minSize ? need : pBlock->minSize;
    MEM_BLOCK* const pNew = createBlock(size, size, pClass->requestedChunkSize, false);
    if (!pNew || !searchBlock(pNew, need, found))
        return false;
    pBlock = pNew;
    return true;
}

// Removes the found chunk from the free list and updates the counts. The reference must come from
// a search with the same need, since need is subtracted from the chunk's size without a check.
void* CMemory::takeChunk(const CHUNK_REF& ref, size_t need)
{
    MEM_BLOCK* const pBlock = ref.pBlock;
    void* pUser = nullptr;
    if (!ref.pChunk)
    {
        pBlock->pFree = NextSlot(ref.pSlot);
        pBlock->used += pBlock->pClass->chunkSize;
        SetSlotFree(pBlock, static_cast<size_t>(Bytes(ref.pSlot) - Bytes(pBlock->pMemory)) / pBlock->pClass->chunkSize,
                    false);
        pUser = ref.pSlot;
    }
    else
    {
        MEM_CHUNK* const pChunk = ref.pChunk;
        UnlinkFree(pBlock, pChunk);
        // Splits only if the rest can hold more than a header. Otherwise the whole chunk goes out,
        // which is why its real size, not need, is added to used below. Fixed slots are never
        // split, as their positions must stay regular.
        if (!isFixed(pBlock) && pChunk->size != need && pChunk->size - need > MEM_CHUNK_HEADER_SIZE)
        {
            // The rest becomes a free chunk right after this one.
            MEM_CHUNK* const pRest = WriteFreeHeader(reinterpret_cast<unsigned char*>(pChunk) + need, pChunk->size - need);
            PushFree(pBlock, pRest);
            LinkAfter(pBlock, pChunk, pRest);
            // Both sizes follow from the links made just before. Taking 200 from a chunk of 1000
            // leaves a rest of 800 at offset 200, and this chunk shrinks to 200.
            SizeFromNeighbour(pBlock, pRest);
            SizeFromNeighbour(pBlock, pChunk);
        }
        pBlock->used += pChunk->size;
        pChunk->flags = static_cast<uint8_t>(pChunk->flags & ~MEM_CHUNK_FREE);
        pChunk->pData = reinterpret_cast<unsigned char*>(pChunk) + MEM_CHUNK_HEADER_SIZE;
        WriteGuard(pChunk);
        pUser = pChunk->pData;
    }
    ++m_AllocationCount;
    // A full block leaves the list so that later searches skip it; free puts it back.
    if (pBlock->used >= pBlock->size)
        removeFromList(pBlock->pClass->blocksWithRoom, pBlock);
    return pUser;
}

// Returns null for a size of zero, for a size that overflows with its overhead, and when no memory
// can be had.
void* CMemory::allocate(size_t size)
{
    if (size == 0)
        return nullptr;
    // The first block is marked explicit, so releaseFreeBlocks keeps it even when it is empty.
    if (m_Classes.empty() && !createBlock(DEFAULT_MEMORY_BLOCK_SIZE, DEFAULT_MEMORY_BLOCK_MIN_SIZE, 0, true))
        return nullptr;
    const bool bTrace = GetLogFrameMemoryTransactions();
    if (bTrace)
        logFrameStatistics();

    size_t need = 0;
    // Header and guard are added to the need even if the chunk ends up in a headerless slot,
    // because the class is not chosen yet.
    if (!ChunkSizeFor(size, need))
        return nullptr;
    MEM_BLOCK* pBlock = findBlockWithRoom(need);
    CHUNK_REF found = {};
    if (!pBlock || !findChunk(pBlock, need, found))
        return nullptr;
    void* const pUser = takeChunk(found, need);

    if (bTrace)
    {
        LogText(LOG_CHANNEL_NO_CONSOLE, "* Alloc *");
        if (found.pChunk)
            logChunkLine(found.pChunk);
        else
            logSlotLine(pBlock, found.pSlot);
        m_FrameAllocated += static_cast<oeInt>(found.pChunk ? found.pChunk->size : pBlock->pClass->chunkSize);
    }
    return pUser;
}

// Maps a user pointer to its block and its chunk or slot without changing anything. It can also
// succeed for a chunk that is already free, so callers must test the free state themselves.
bool CMemory::getChunk(void* p, CHUNK_REF& ref)
{
    MEM_BLOCK* const pBlock = findBlock(p);
    if (pBlock)
    {
        const size_t offset = static_cast<size_t>(Bytes(p) - Bytes(pBlock->pMemory));
        if (!hasHeaders(pBlock))
        {
            // Only the start of a slot names it.
            const size_t slotSize = pBlock->pClass->chunkSize;
            // With slots of 48, offset 96 is slot 2, while offset 100 is refused as it points
            // inside a slot.
            if (offset % slotSize == 0 && offset / slotSize < pBlock->numChunks)
            {
                ref = {pBlock, nullptr, p};
                return true;
            }
        }
        else if (offset >= MEM_CHUNK_HEADER_SIZE && ReadWord(Bytes(p) - MEM_GUARD_SIZE) == p)
        {
            ref = {pBlock, reinterpret_cast<MEM_CHUNK*>(Bytes(p) - MEM_CHUNK_HEADER_SIZE), nullptr};
            return true;
        }
    }
    LogText(LOG_CHANNEL_CRITICAL_ERROR, "Couldn't retrieve the memory chunk!");
    return false;
}

// Joins a freed chunk of a variable block with its free neighbours. One step each way is enough,
// because every free merges and so no two free chunks are ever adjacent. Freeing 60 bytes between
// free chunks of 100 and 40 leaves a single chunk of 200.
void CMemory::mergeFreed(MEM_BLOCK* pBlock, MEM_CHUNK* pChunk)
{
    MEM_CHUNK* pFirst = pChunk;
    MEM_CHUNK* pLast = pChunk;
    MEM_CHUNK* const pPrev = pChunk->pPrev;
    MEM_CHUNK* const pNext = pChunk->pNext;
    if (pPrev && (pPrev->flags & MEM_CHUNK_FREE))
    {
        // The neighbour must leave the free list before its header is overwritten, or the list
        // would still lead to it.
        UnlinkFree(pBlock, pPrev);
        pFirst = pPrev;
    }
    if (pNext && (pNext->flags & MEM_CHUNK_FREE))
    {
        UnlinkFree(pBlock, pNext);
        pLast = pNext;
    }

    // The area keeps its first header in the address list; the headers inside
    // it leave the list and lose their tags, so that a stale pointer into it
    // is never taken for a chunk.
    MEM_CHUNK* const pStop = pLast->pNext;
    for (MEM_CHUNK* p = pFirst->pNext; p != pStop;)
    {
        MEM_CHUNK* const pFollowing = p->pNext;
        p->pNext = nullptr;
        p->pPrev = nullptr;
        p->pData = nullptr;
        p->flags = MEM_CHUNK_FREE;
        p = pFollowing;
    }
    // Saved first because WriteFreeHeader clears the links. The merged chunk keeps pFirst's
    // address, so the pointer to it from the previous chunk or the block's pChunks is still right.
    MEM_CHUNK* const pBefore = pFirst->pPrev;
    MEM_CHUNK* const pMerged = WriteFreeHeader(reinterpret_cast<unsigned char*>(pFirst), 0);
    pMerged->pPrev = pBefore;
    pMerged->pNext = pStop;
    if (pStop)
        pStop->pPrev = pMerged;
    // Only valid once pNext is set again; the zero passed to WriteFreeHeader was a placeholder.
    SizeFromNeighbour(pBlock, pMerged);
    PushFree(pBlock, pMerged);
}

// Null is ignored. A pointer that names no chunk is logged and ignored, and so is a headerless
// slot that is already free; a free chunk with a header is ignored without a message.
void CMemory::free(void* p)
{
    if (!p)
        return;
    if (reinterpret_cast<uintptr_t>(p) == MEM_RELEASED_PATTERN)
        LogText(LOG_CHANNEL_CRITICAL_ERROR, "Freeing already released memory!!!");
    CHUNK_REF ref = {};
    if (!getChunk(p, ref))
        return;
    MEM_BLOCK* const pBlock = ref.pBlock;
    size_t slotIndex = 0;
    if (ref.pChunk)
    {
        if (ref.pChunk->flags & MEM_CHUNK_FREE)
            return;
    }
    else
    {
        slotIndex = static_cast<size_t>(Bytes(p) - Bytes(pBlock->pMemory)) / pBlock->pClass->chunkSize;
        if (IsSlotFree(pBlock, slotIndex))
        {
            // Pushing it again would hand the slot out twice.
            LogText(LOG_CHANNEL_CRITICAL_ERROR, "Freeing already released memory!!!");
            return;
        }
    }

    // Read before merging, which replaces the size in the header with that of the joined area.
    const size_t size = ref.pChunk ? ref.pChunk->size : pBlock->pClass->chunkSize;
    if (GetLogFrameMemoryTransactions())
    {
        LogText(LOG_CHANNEL_NO_CONSOLE, "* Free *");
        if (ref.pChunk)
            logChunkLine(ref.pChunk);
        else
            logSlotLine(pBlock, p);
        m_FrameFreed += static_cast<oeInt>(size);
    }

    // Only a block that was full has left its class's blocks with room.
    const bool bWasFull = pBlock->used >= pBlock->size;
    --m_AllocationCount;
    // Must follow the bWasFull test, which needs the count from before this free.
    pBlock->used -= size;
    if (!ref.pChunk)
    {
        // The next-slot word overwrites the first bytes of the user's data, so the contents are
        // lost as soon as the slot is freed.
        SetNextSlot(p, pBlock->pFree);
        pBlock->pFree = p;
        SetSlotFree(pBlock, slotIndex, true);
    }
    else if (isFixed(pBlock))
    {
        ref.pChunk->flags = static_cast<uint8_t>(ref.pChunk->flags | MEM_CHUNK_FREE);
        PushFree(pBlock, ref.pChunk);
    }
    else
    {
        mergeFreed(pBlock, ref.pChunk);
    }

    MEM_BLOCK_LIST& withRoom = pBlock->pClass->blocksWithRoom;
    // The search prevents a second entry for a block already listed. A failed insert sets the flag
    // for good, so from then on each free makes this check, even for blocks that were not full.
    if ((bWasFull || m_bRoomMayBeMissing) && withRoom.search(reinterpret_cast<uintptr_t>(pBlock->pMemory)) < 0)
    {
        try
        {
            withRoom.insert(pBlock);
        }
        catch (...)
        {
            // Out of memory: the block's room is looked for again at every later free.
            m_bRoomMayBeMissing = true;
        }
    }
}

// The result is the size of the whole chunk or slot, so for a chunk with a header it includes
// header and guard and exceeds what the user asked for. Null, unknown pointers and free chunks
// give 0.
size_t CMemory::getAllocSize(void* p)
{
    if (!p)
        return 0;
    CHUNK_REF ref = {};
    if (!getChunk(p, ref))
        return 0;
    if (!ref.pChunk)
        return ref.pBlock->pClass->chunkSize;
    const MEM_CHUNK* const pChunk = ref.pChunk;
    return !(pChunk->flags & MEM_CHUNK_FREE) && pChunk->pData ? pChunk->size : 0;
}

void CMemory::removeFromList(MEM_BLOCK_LIST& list, MEM_BLOCK* pBlock)
{
    const oeInt index = list.search(reinterpret_cast<uintptr_t>(pBlock->pMemory));
    if (index >= 0)
        list.eraseAt(index);
}

// The caller must have taken the block out of its class's two lists and m_Blocks first, as they
// would keep a dangling pointer.
void CMemory::destroyBlock(MEM_BLOCK* pBlock)
{
    std::free(pBlock->pMemory);
    std::free(pBlock);
}

// Returns empty blocks to the system, except explicit ones. Searching the blocks with room is
// enough because an empty block is not full. Classes remain even when their last block goes.
void CMemory::releaseFreeBlocks()
{
    for (MEM_CLASS* pClass : m_Classes)
    {
        MEM_BLOCK_LIST& withRoom = pClass->blocksWithRoom;
        // Runs backwards so that erasing entry i doesn't move the entries still to be visited.
        for (oeInt i = static_cast<oeInt>(withRoom.size()) - 1; i >= 0; --i)
        {
            MEM_BLOCK* const pBlock = withRoom[i];
            const uintptr_t key = reinterpret_cast<uintptr_t>(pBlock->pMemory);
            const oeInt inClass = pClass->blocks.search(key);
            const oeInt inManager = m_Blocks.search(key);
            if (inClass < 0 || inManager < 0)
            {
                LogText(LOG_CHANNEL_CRITICAL_ERROR, "Couldn't find memory block to release it!");
                continue;
            }
            if (pBlock->bExplicit || pBlock->used != 0)
                continue;
            withRoom.eraseAt(i);
            pClass->blocks.eraseAt(inClass);
            m_Blocks.eraseAt(inManager);
            destroyBlock(pBlock);
        }
    }
}

// Returns false only for a used chunk whose guard has changed. Headerless slots and free chunks
// have no guard to check and count as valid, as does a pointer that getChunk can't resolve.
bool CMemory::validateChunkBounds(void* p)
{
    CHUNK_REF ref = {};
    if (!getChunk(p, ref))
        return true;
    if (!ref.pChunk || (ref.pChunk->flags & MEM_CHUNK_FREE) || GuardHolds(ref.pChunk))
        return true;

    LogText(LOG_CHANNEL_ERROR, "\n\t!**** Invalid Chunk Bounds ****!\n");
    logChunkLine(ref.pChunk);
    LOG_ARG args[2];
    args[0].type = LOG_ARG_TEXT;
    args[0].value.sz = "CMemory::validateChunkBounds()";
    CString text;
    try
    {
        // Building the text allocates and may throw; the error is then reported with an empty text
        // rather than not at all.
        text = "Invalid Chunk Bounds!\n\nStack Trace\n{\n";
        text += GetStackTrace();
        text += "\n}";
    }
    catch (...)
    {
        text = CString();
    }
    args[1].type = LOG_ARG_TEXT;
    args[1].value.sz = text.c_str();
    LogResult(OE_F_FAIL, 0, __FILE__, __LINE__, 2, args);
    return false;
}

// Stops at the first damaged chunk, so the log names one even if there are several.
bool CMemory::validateAllChunkBounds()
{
    for (MEM_BLOCK* pBlock : m_Blocks)
    {
        if (!hasHeaders(pBlock))
            continue;
        for (MEM_CHUNK* pChunk = pBlock->pChunks; pChunk; pChunk = pChunk->pNext)
            if (!(pChunk->flags & MEM_CHUNK_FREE) && !validateChunkBounds(pChunk->pData))
                return false;
    }
    return true;
}

// Runs from allocate only, before the new chunk is counted. The totals printed therefore cover
// everything since the last report, including frees made in the new frame before its first
// allocation.
void CMemory::logFrameStatistics()
{
    const oeUInt frame = g_pFrameNumberSource();
    if (frame == m_LastFrame)
        return;
    m_LastFrame = frame;
    char szLine[96];
    FormatString(szLine, "Alloc: %d Free: %d (%d)", m_FrameAllocated, m_FrameFreed, m_FrameAllocated - m_FrameFreed);
    LogText(LOG_CHANNEL_NO_CONSOLE, szLine);
    char szRule[80];
    std::memset(szRule, '=', 79);
    szRule[79] = 0;
    LogText(LOG_CHANNEL_NO_CONSOLE, szRule);
    LogText(LOG_CHANNEL_NO_CONSOLE, "    New Frame");
    LogText(LOG_CHANNEL_NO_CONSOLE, szRule);
    m_FrameAllocated = 0;
    m_FrameFreed = 0;
}

// Addresses are printed in full: "%08x" would cut them on 64-bit.
void CMemory::logBlockLine(const MEM_BLOCK* pBlock) const
{
    char szLine[256];
    const size_t chunkSize = pBlock->pClass ? pBlock->pClass->chunkSize : 0;
    // Sizes are cast to unsigned long long because size_t differs in width between platforms while
    // the format expects that type.
    FormatString(szLine,
                 "%08" PRIxPTR " size: %llub (%lluk) minSize: %llub (%lluk) chunkSize: %llub (%lluk) numChunks: %llu "
                 "sizeUsed: %llub (%lluk)",
                 reinterpret_cast<uintptr_t>(pBlock), static_cast<unsigned long long>(pBlock->size), Kib(pBlock->size),
                 static_cast<unsigned long long>(pBlock->minSize), Kib(pBlock->minSize),
                 static_cast<unsigned long long>(chunkSize), Kib(chunkSize),
                 static_cast<unsigned long long>(pBlock->numChunks), static_cast<unsigned long long>(pBlock->used),
                 Kib(pBlock->used));
    LogText(LOG_CHANNEL_INFO, szLine);
}

void CMemory::logChunkLine(const MEM_CHUNK* pChunk) const
{
    char szLine[256];
    FormatString(szLine,
                 "\tChunk: %08" PRIxPTR " (p: %08" PRIxPTR " n: %08" PRIxPTR ") size: %10llub (%6lluk) isFree: %1d (p: %08" PRIxPTR
                 " n: %08" PRIxPTR ")",
                 reinterpret_cast<uintptr_t>(pChunk), reinterpret_cast<uintptr_t>(pChunk->pPrev),
                 reinterpret_cast<uintptr_t>(pChunk->pNext), static_cast<unsigned long long>(pChunk->size),
                 Kib(pChunk->size), (pChunk->flags & MEM_CHUNK_FREE) ? 1 : 0,
                 reinterpret_cast<uintptr_t>(pChunk->pPrevFree), reinterpret_cast<uintptr_t>(pChunk->pNextFree));
    LogText(LOG_CHANNEL_NO_CONSOLE, szLine);
}

// A headerless slot has no neighbours to show.
void CMemory::logSlotLine(const MEM_BLOCK* pBlock, const void* pSlot) const
{
    char szLine[256];
    const size_t size = pBlock->pClass->chunkSize;
    FormatString(szLine,
                 "\tChunk: %08" PRIxPTR " (p: %08x n: %08x) size: %10llub (%6lluk) isFree: %1d (p: %08x n: %08x)",
                 reinterpret_cast<uintptr_t>(pSlot), 0u, 0u, static_cast<unsigned long long>(size), Kib(size), 0, 0u,
                 0u);
    LogText(LOG_CHANNEL_NO_CONSOLE, szLine);
}

// Lists the blocks whose chunks have headers; fixed classes are skipped outside debug mode since
// there is no chunk list to add up.
void CMemory::print()
{
    char szLine[256];
    FormatString(szLine, "\n### MEM_BLOCK header size: %db\n### MEM_CHUNK header size: %db",
                 static_cast<int>(MEM_BLOCK_HEADER_SIZE), static_cast<int>(MEM_CHUNK_HEADER_SIZE));
    LogText(LOG_CHANNEL_INFO, szLine);
    LogText(LOG_CHANNEL_INFO,
            "(note: block and chunks compenstate for their header memory footprint which is");
    LogText(LOG_CHANNEL_INFO, " necessary to take into account when pinpointing usage)");
    for (oeUInt c = 0; c < m_Classes.size(); ++c)
    {
        const MEM_CLASS* const pClass = m_Classes[static_cast<oeInt>(c)];
        if (pClass->chunkSize != 0 && !m_bDebug)
            continue;
        for (const MEM_BLOCK* pBlock : pClass->blocks)
        {
            // The number is the index of the class, so blocks of the same class are printed under
            // the same number.
            FormatString(szLine, "\n===== Block %d =====", static_cast<int>(c));
            LogText(LOG_CHANNEL_INFO, szLine);
            logBlockLine(pBlock);
            size_t total = 0;
            size_t used = 0;
            for (const MEM_CHUNK* pChunk = pBlock->pChunks; pChunk; pChunk = pChunk->pNext)
            {
                // Chunk sizes include header and guard, so the totals measure the block's memory
                // and not the bytes users asked for.
                total += pChunk->size;
                if (!(pChunk->flags & MEM_CHUNK_FREE))
                    used += pChunk->size;
            }
            const size_t free = total - used;
            FormatString(szLine, "\n\tTotal Chunk Size: %llub (%lluk) Used: %llub (%lluk) Free: %llub (%lluk)",
                         static_cast<unsigned long long>(total), Kib(total), static_cast<unsigned long long>(used),
                         Kib(used), static_cast<unsigned long long>(free), Kib(free));
            LogText(LOG_CHANNEL_INFO, szLine);
        }
    }
}
}
