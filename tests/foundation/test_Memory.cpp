/*
 * Drives the memory manager through its exported functions and then looks into its blocks and
 * chunks to check the bookkeeping. Requests are served from classes of blocks, which hold either
 * slots of one fixed size or chunks of varying size with a header in front and a guard behind. The
 * manager, its lock and the trackers are global: the fixture creates the manager before each test
 * and destroys it afterwards, and a test has to free all it allocated, as a leak at shutdown ends
 * the process. Reports are read through a log capture and compared by channel and text. The tests
 * outside the fixture cover calls without a manager, the lock, and shutdown with and without a
 * leak.
 */
#include "oeCore/foundation/CMemory.h"
#include "oeCore/foundation/MemoryManager.h"

#include "oeCore/oeMemory.h"
#include "oeCore/oeTime.h"
#include "oeCore/oeStringHandles.h"
#include "oeCore/oeThread.h"
#include "oePlatform/CCriticalSection.h"
#include "oePlatform/MessageBox.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
#if UINTPTR_MAX > 0xFFFFFFFFu
// 64-byte headers, an 8-byte guard, sizes in sixteens.
constexpr size_t CHUNK_OF_100 = 176;
// 64 + 5 + 8 is 77 and rounds up to 80, as does the 79 of a 7-byte request; 100 bytes make 172 and
// round up to 176.
constexpr size_t CHUNK_OF_5 = 80;
constexpr size_t CHUNK_OF_7 = 80;
#else
// 28-byte headers, a 4-byte guard, sizes grown by their remainder modulo 4.
constexpr size_t CHUNK_OF_100 = 132;
// 28 + 5 + 4 is 37, and its remainder of 1 is added to give 38. For 7 bytes it is 39 with a
// remainder of 3, so 42; 100 bytes make 132, which has none.
constexpr size_t CHUNK_OF_5 = 38;
constexpr size_t CHUNK_OF_7 = 42;
#endif

// Gives null once the class or the index is past the end, so that a loop can run over a class's
// blocks until it meets null.
const OE::MEM_BLOCK* Block(oeUInt classIndex, oeUInt blockIndex)
{
    const OE::BUFFER_MEMORY_INFO* const pInfo = GetBufferMemoryInfo(classIndex);
    if (!pInfo || blockIndex >= pInfo->numBlocks)
        return nullptr;
    return pInfo->ppBlocks[blockIndex];
}

// Valid for pointers with a header in front of them. The fixed slots of a manager without
// debugging have none: there the user's pointer is the start of the slot.
const OE::MEM_CHUNK* ChunkOf(const void* p)
{
    return reinterpret_cast<const OE::MEM_CHUNK*>(static_cast<const unsigned char*>(p) - OE::MEM_CHUNK_HEADER_SIZE);
}

// A variable block's chunks cover it without gaps, no two free ones touch,
// the free list holds exactly the free ones, and used counts the others.
void ExpectWholeBlock(const OE::MEM_BLOCK* pBlock)
{
    // A failed ASSERT leaves this helper alone; the calling test goes on.
    ASSERT_NE(pBlock, nullptr);
    const unsigned char* const pBegin = static_cast<const unsigned char*>(pBlock->pMemory);
    // The address at which the next chunk has to begin. It advances by each chunk's size, so a gap
    // or an overlap shows at the first chunk that is out of place.
    const unsigned char* pExpected = pBegin;
    size_t used = 0;
    size_t freeChunks = 0;
    const OE::MEM_CHUNK* pPrev = nullptr;
    for (const OE::MEM_CHUNK* p = pBlock->pChunks; p; p = p->pNext)
    {
        ASSERT_EQ(reinterpret_cast<const unsigned char*>(p), pExpected);
        ASSERT_EQ(p->pPrev, pPrev);
        ASSERT_GT(p->size, OE::MEM_CHUNK_HEADER_SIZE);
        const bool bFree = (p->flags & OE::MEM_CHUNK_FREE) != 0;
        if (bFree)
        {
            ++freeChunks;
            ASSERT_FALSE(pPrev && (pPrev->flags & OE::MEM_CHUNK_FREE)) << "two free chunks side by side";
        }
        else
        {
            used += p->size;
            ASSERT_EQ(p->pData, reinterpret_cast<const unsigned char*>(p) + OE::MEM_CHUNK_HEADER_SIZE);
            // The user's address is aligned only on platforms where the chunk sizes are aligned as
            // well.
            if (OE::MEM_ALIGNED_SIZES)
            {
                ASSERT_EQ(reinterpret_cast<uintptr_t>(p->pData) % OE::MEM_ALIGNMENT, 0u);
            }
        }
        pExpected += p->size;
        pPrev = p;
    }
    // The last chunk must end exactly where the block does.
    EXPECT_EQ(pExpected, pBegin + pBlock->size);
    EXPECT_EQ(pBlock->used, used);
    size_t listed = 0;
    const OE::MEM_CHUNK* pPrevFree = nullptr;
    for (const OE::MEM_CHUNK* p = static_cast<const OE::MEM_CHUNK*>(pBlock->pFree); p; p = p->pNextFree)
    {
        ASSERT_TRUE(p->flags & OE::MEM_CHUNK_FREE);
        ASSERT_EQ(p->pPrevFree, pPrevFree);
        pPrevFree = p;
        ++listed;
        // Stops the walk when the list is longer than the number of free chunks, for instance
        // because it runs in a circle.
        ASSERT_LE(listed, freeChunks);
    }
    EXPECT_EQ(listed, freeChunks);
}

class Memory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Trackers are named by string handles, so the handles have to work before a test uses
        // any.
        InitializeStringHandles();
        ASSERT_TRUE(CreateMemoryManager(debug()));
    }
    void TearDown() override
    {
        // The switch is global. A test that fails while tracing is on would otherwise leave it on
        // for the tests after it.
        OE::SetLogFrameMemoryTransactions(false);
        OE::CMemory* const pMemory = OE::GetMemoryManager();
        ASSERT_NE(pMemory, nullptr);
        // Outstanding allocations would end the test program here.
        ASSERT_EQ(pMemory->getAllocationCount(), 0) << "the test leaks";
        DestroyDefaultMemory();
        EXPECT_EQ(OE::GetMemoryManager(), nullptr);
    }
    // Asked by SetUp when the manager is created. With true, fixed slots get a header and a guard
    // too.
    virtual bool debug() const { return false; }
};

class DebugMemory : public Memory
{
protected:
    bool debug() const override { return true; }
};

oeUInt g_FrameNumber = 0;
oeUInt FrameNumber()
{
    return g_FrameNumber;
}

// Worker for the threading test: allocates and frees at random, and returns 1 if a request fails,
// otherwise 0.
oeUInt AllocateAndFree(void*)
{
    // Seeding with the thread's id gives each thread its own sequence of requests.
    std::mt19937 random(GetCurrentThreadID());
    std::vector<void*> live;
    for (int i = 0; i < 2000; ++i)
    {
        // An empty list leads to an allocation and a full one of 32 to a release, so the modulo
        // below never divides by zero. In between, about two rounds in three allocate.
        if (live.size() < 32 && (random() % 3 != 0 || live.empty()))
        {
            const size_t size = 1 + random() % 700;
            void* const p = AllocMemory(size);
            if (!p)
                return 1;
            // The whole request is written, so memory handed to two threads at once would end up
            // with damaged contents or headers.
            std::memset(p, 0x5A, size);
            live.push_back(p);
        }
        else
        {
            const size_t at = random() % live.size();
            FreeMemory(live[at]);
            // The last entry fills the gap, which is cheap and harmless as the order does not
            // matter.
            live[at] = live.back();
            live.pop_back();
        }
    }
    for (void* p : live)
        FreeMemory(p);
    return 0;
}
}

TEST(MemoryWithoutManager, EveryExportTakesItsMissingBranch)
{
    // The test holds only while no manager exists, so it checks that no earlier test left one
    // behind.
    ASSERT_EQ(OE::GetMemoryManager(), nullptr);
    OETest::CLogCapture log;
    EXPECT_EQ(AllocMemoryDebug(16), nullptr);
    EXPECT_EQ(AllocMemory(16), nullptr);
    const std::vector<std::string> reports = log.on("_criticalError");
    ASSERT_EQ(reports.size(), 2u);
    // AllocMemory reports under the name AllocMemoryDebug here as well, so one text fits both
    // reports.
    for (const std::string& report : reports)
        EXPECT_NE(report.find("] AllocMemoryDebug\nMemory allocator not initalized before allocation call!"),
                  std::string::npos)
            << report;

    void* const pMalloced = std::malloc(100);
    // Without a manager this leaves the pointer alone. The size query and std::free below depend
    // on its still being valid.
    FreeMemory(pMalloced);
    // The heap may hand out more than was asked for, so the size is checked as a lower limit.
    EXPECT_GE(GetMemoryAllocSize(pMalloced), 100u);
    EXPECT_EQ(GetArrayMemoryAllocSize(pMalloced), 0u);
    EXPECT_TRUE(ValidateMemoryBounds(pMalloced));
    std::free(pMalloced);
    EXPECT_FALSE(ValidateAllMemoryBounds());
    EXPECT_FALSE(CreateMemoryBlock(4096, 4096, 0));
    EXPECT_EQ(GetNumBufferMemoryInfo(), 0u);
    EXPECT_EQ(GetBufferMemoryInfo(0), nullptr);
    ReleaseFreeBlocks();
    PrintMemory();
    TrackMemory(GetStringHandle("Textures"), 10);
    EXPECT_EQ(GetNumMemoryTrackers(), 0u);
    EXPECT_EQ(GetMemoryTrackerInfo(GetStringHandle("Textures")), nullptr);
    EXPECT_EQ(GetMemoryTrackerInfoFromIndex(0), nullptr);
    PrintMemoryTrackerInfo();
    // The count is still that of the two failed allocations: none of the calls since has logged
    // anything.
    EXPECT_EQ(log.count(), 2u);

    // These figures describe the machine, not the manager, and are there without one.
    const OE::MEMORY_INFO* const pInfo = GetMemoryInfo();
    ASSERT_NE(pInfo, nullptr);
    EXPECT_GT(pInfo->totalPhysical, 0u);
    EXPECT_LE(pInfo->usedPhysical, pInfo->totalPhysical);
    EXPECT_LE(pInfo->usedPageFile, pInfo->totalPageFile);
}

// Whichever creator comes first makes the lock; DestroyDefaultMemory deletes
// it with or without a manager.
TEST(MemoryLock, MadeOnceAndDeletedWithTheDefaultMemory)
{
    ASSERT_EQ(OE::GetMemoryLock(), nullptr);
    // This succeeds without a manager and leaves the lock behind, which shows that the lock does
    // not depend on one.
    EXPECT_TRUE(CreateDefaultMemoryBlock());
    OE::CCriticalSection* const pLock = OE::GetMemoryLock();
    ASSERT_NE(pLock, nullptr);
    // A repeated call must keep the lock that is there. With a second one, threads holding the
    // first would no longer exclude the others.
    OE::CreateMemoryLock();
    EXPECT_TRUE(CreateDefaultMemoryBlock());
    EXPECT_EQ(OE::GetMemoryLock(), pLock);
    DestroyDefaultMemory();
    EXPECT_EQ(OE::GetMemoryLock(), nullptr);
    EXPECT_EQ(OE::GetMemoryManager(), nullptr);
}

TEST_F(Memory, TheFirstAllocationMakesTheDefaultBlock)
{
    void* const p = AllocMemory(100);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(GetNumBufferMemoryInfo(), 1u);
    const OE::MEM_BLOCK* const pBlock = Block(0, 0);
    ASSERT_NE(pBlock, nullptr);
    EXPECT_EQ(GetBufferMemoryInfo(0)->numBlocks, 1u);
    EXPECT_EQ(pBlock->size, 0x80000u);
    EXPECT_EQ(pBlock->minSize, 0x400u);
    // The default block counts as explicit, so releasing empty blocks does not give it back.
    EXPECT_EQ(pBlock->bExplicit, 1);
    // The used figure counts whole chunks with header and guard, not the 100 bytes asked for.
    EXPECT_EQ(pBlock->used, CHUNK_OF_100);
    EXPECT_EQ(GetMemoryAllocSize(p), CHUNK_OF_100);
    ASSERT_EQ(pBlock->pChunks, ChunkOf(p));
    const OE::MEM_CHUNK* const pRest = pBlock->pChunks->pNext;
    ASSERT_NE(pRest, nullptr);
    EXPECT_TRUE(pRest->flags & OE::MEM_CHUNK_FREE);
    // The first chunk is cut from the front and the rest stays one free chunk: 524288 - 176 =
    // 524112 bytes with the 64-bit sizes.
    EXPECT_EQ(pRest->size, 0x80000u - CHUNK_OF_100);
    EXPECT_EQ(pRest->pNext, nullptr);
    ExpectWholeBlock(pBlock);
    EXPECT_EQ(GetBufferMemoryInfo(1), nullptr);
    FreeMemory(p);
    ExpectWholeBlock(pBlock);
    EXPECT_EQ(pBlock->used, 0u);
}

TEST_F(Memory, RequestsTakeTheirAdjustedSizes)
{
    const struct
    {
        size_t request;
        size_t chunk;
    } cases[] = {{5, CHUNK_OF_5}, {7, CHUNK_OF_7}, {100, CHUNK_OF_100}};
    for (const auto& c : cases)
    {
        void* const p = AllocMemory(c.request);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(GetMemoryAllocSize(p), c.chunk) << c.request;
        // The array form reads the allocation that begins a word earlier.
        EXPECT_EQ(GetArrayMemoryAllocSize(static_cast<unsigned char*>(p) + sizeof(void*)), c.chunk);
        FreeMemory(p);
    }
    EXPECT_EQ(GetMemoryAllocSize(nullptr), 0u);
    EXPECT_EQ(GetArrayMemoryAllocSize(nullptr), 0u);
}

TEST_F(Memory, NeighboursMergeWhenFreed)
{
    void* const a = AllocMemory(100);
    void* const b = AllocMemory(100);
    void* const c = AllocMemory(100);
    ASSERT_TRUE(a && b && c);
    const OE::MEM_BLOCK* const pBlock = Block(0, 0);
    // B is freed first and lies between two used chunks, so it stays alone. Freeing A then joins
    // the two into one chunk of twice the size, which C keeps apart from the rest of the block.
    FreeMemory(b);
    FreeMemory(a);
    ExpectWholeBlock(pBlock);
    ASSERT_EQ(pBlock->pChunks, ChunkOf(a));
    EXPECT_TRUE(pBlock->pChunks->flags & OE::MEM_CHUNK_FREE);
    EXPECT_EQ(pBlock->pChunks->size, 2 * CHUNK_OF_100);
    EXPECT_EQ(pBlock->pChunks->pNext, ChunkOf(c));

    // The merged room is used again, from its start.
    void* const d = AllocMemory(150);
    EXPECT_EQ(d, a);
    FreeMemory(c);
    FreeMemory(d);
    ExpectWholeBlock(pBlock);
    // With C and D freed as well, everything has joined up again into the one chunk the block
    // began with.
    EXPECT_EQ(pBlock->pChunks->size, 0x80000u);
    EXPECT_EQ(pBlock->pChunks->pNext, nullptr);
}

TEST_F(Memory, AMixOfRequestsKeepsEveryBlockWhole)
{
    // A fixed seed makes a failure repeatable.
    std::mt19937 random(20);
    struct LIVE
    {
        unsigned char* p;
        size_t size;
        unsigned char fill;
    };
    std::vector<LIVE> live;
    for (int step = 0; step < 3000; ++step)
    {
        // Three rounds in five allocate, so the number of live allocations grows and the first
        // block overflows.
        if (live.empty() || random() % 5 < 3)
        {
            // About one request in eight may reach 40000 bytes and the others stay within 300,
            // which mixes large gaps with small ones.
            const size_t size = 1 + random() % (random() % 8 == 0 ? 40000 : 300);
            unsigned char* const p = static_cast<unsigned char*>(AllocMemory(size));
            ASSERT_NE(p, nullptr);
            // The low byte of the step marks the allocation, so a write from a neighbour shows up
            // as a foreign value.
            const unsigned char fill = static_cast<unsigned char>(step);
            std::memset(p, fill, size);
            live.push_back({p, size, fill});
        }
        else
        {
            const size_t at = random() % live.size();
            // A copy, because its place in the list is overwritten once the allocation is freed.
            const LIVE entry = live[at];
            // Nobody else wrote into the allocation, its guard included.
            for (size_t i = 0; i < entry.size; ++i)
                ASSERT_EQ(entry.p[i], entry.fill);
            ASSERT_TRUE(ValidateMemoryBounds(entry.p));
            FreeMemory(entry.p);
            live[at] = live.back();
            live.pop_back();
        }
        if (step % 100 == 0)
        {
            for (oeUInt b = 0; Block(0, b); ++b)
                ExpectWholeBlock(Block(0, b));
            ASSERT_TRUE(ValidateAllMemoryBounds());
        }
    }
    // Makes sure that further blocks were needed; otherwise the release at the end would have
    // nothing to give back.
    EXPECT_GT(GetBufferMemoryInfo(0)->numBlocks, 1u);
    for (const LIVE& entry : live)
        FreeMemory(entry.p);
    for (oeUInt b = 0; Block(0, b); ++b)
    {
        ExpectWholeBlock(Block(0, b));
        EXPECT_EQ(Block(0, b)->used, 0u);
    }
    // All blocks are empty now, and the default block alone stays because it is explicit.
    ReleaseFreeBlocks();
    EXPECT_EQ(GetBufferMemoryInfo(0)->numBlocks, 1u);
}

TEST_F(Memory, BlocksAddedOnDemandAreGivenBackWhenEmpty)
{
    ASSERT_TRUE(CreateMemoryBlock(0x1000, 0x1000, 0));
    void* const pSmall = AllocMemory(100);
    // Larger than the whole first block of 0x1000 bytes, so a second block has to be made for it.
    void* const pBig = AllocMemory(0x2000);
    void* const pOther = AllocMemory(0x3000);
    ASSERT_TRUE(pSmall && pBig && pOther);
    ASSERT_EQ(GetBufferMemoryInfo(0)->numBlocks, 3u);
    // Summed up rather than looked up by index, so the check does not depend on the order of the
    // blocks.
    EXPECT_EQ(Block(0, 0)->bExplicit + Block(0, 1)->bExplicit + Block(0, 2)->bExplicit, 1);
    FreeMemory(pBig);
    ReleaseFreeBlocks();
    // The explicit block stays even when empty; a used one stays too.
    EXPECT_EQ(GetBufferMemoryInfo(0)->numBlocks, 2u);
    FreeMemory(pSmall);
    FreeMemory(pOther);
    {
        // This form is called with the memory lock already held by the caller. The braces let go
        // of it before the blocks are looked at again.
        OE::CScopedLock lock(*OE::GetMemoryLock());
        OE::ReleaseFreeBlocksUnlocked();
    }
    ASSERT_EQ(GetBufferMemoryInfo(0)->numBlocks, 1u);
    EXPECT_EQ(Block(0, 0)->bExplicit, 1);
    EXPECT_EQ(Block(0, 0)->size, 0x1000u);
}

TEST_F(Memory, FixedSizeSlotsGoOutFromTheTopDown)
{
    // A slot that a 16-byte request fits into.
    size_t slot = 0;
    // The slot has to hold the request together with the header and guard counted for it, so its
    // size is asked for and not taken as 16.
    ASSERT_TRUE(OE::ChunkSizeFor(16, slot));
    ASSERT_TRUE(CreateMemoryBlock(slot * 4, slot * 4, slot));
    ASSERT_TRUE(CreateMemoryBlock(0x10000, 0x400, 0));
    ASSERT_EQ(GetNumBufferMemoryInfo(), 2u);
    const OE::MEM_BLOCK* const pSlots = Block(0, 0);
    ASSERT_NE(pSlots, nullptr);
    EXPECT_EQ(pSlots->numChunks, 4u);
    unsigned char* const pMemory = static_cast<unsigned char*>(pSlots->pMemory);

    void* taken[8];
    for (int i = 0; i < 4; ++i)
    {
        taken[i] = AllocMemory(16);
        // The first request gets the slot at 3 * slot and the fourth the one at offset 0. No
        // header lies in between, so the address is the slot's own start.
        EXPECT_EQ(taken[i], pMemory + (3 - i) * slot) << i;
        EXPECT_EQ(GetMemoryAllocSize(taken[i]), slot);
    }
    EXPECT_EQ(pSlots->used, 4 * slot);
    // The class is full: another block of it is made, and filled too.
    for (int i = 4; i < 8; ++i)
    {
        taken[i] = AllocMemory(1);
        ASSERT_NE(taken[i], nullptr);
    }
    EXPECT_EQ(GetBufferMemoryInfo(0)->numBlocks, 2u);
    // Larger requests go to the variable class after it.
    void* const pLarge = AllocMemory(slot);
    ASSERT_NE(pLarge, nullptr);
    EXPECT_EQ(Block(1, 0)->used, GetMemoryAllocSize(pLarge));
    FreeMemory(pLarge);

    // Freed twice, the one free slot is handed out once.
    OETest::CLogCapture log;
    FreeMemory(taken[1]);
    // If this second release were carried out, the slot would be in the free list twice and two
    // owners would get the same memory.
    FreeMemory(taken[1]);
    EXPECT_EQ(log.on("_criticalError"), std::vector<std::string>{"Freeing already released memory!!!"});
    void* const pAgain = AllocMemory(16);
    void* const pNext = AllocMemory(16);
    EXPECT_EQ(pAgain, taken[1]);
    // The other slots of both blocks are taken, so this request needs a third block.
    EXPECT_NE(pNext, taken[1]);
    EXPECT_EQ(GetBufferMemoryInfo(0)->numBlocks, 3u);
    FreeMemory(pNext);
    // Only the start of a slot names it.
    FreeMemory(static_cast<unsigned char*>(pAgain) + 1);
    EXPECT_TRUE(log.has("_criticalError", "Couldn't retrieve the memory chunk!"));
    FreeMemory(pAgain);
    // Index 1 is left out because pAgain was the same slot and has just been freed.
    for (int i = 0; i < 8; ++i)
        if (i != 1)
            FreeMemory(taken[i]);
    EXPECT_EQ(pSlots->used, 0u);
}

// Blocks made on demand for a fixed-size class hold at least one of its slots,
// even when the class's first block asked for a smaller minimum; and no slot
// is smaller than the word a free slot keeps.
TEST_F(Memory, EveryFixedBlockHoldsWholeSlots)
{
    size_t slot = 0;
    ASSERT_TRUE(OE::ChunkSizeFor(16, slot));
    // The minimum of 16 bytes is less than one slot, so a block made by that figure alone could
    // not hold any.
    ASSERT_TRUE(CreateMemoryBlock(slot * 2, 16, slot));
    // The class is full after two; the third request needs less than a slot,
    // and its block is still a whole slot.
    void* taken[3] = {AllocMemory(16), AllocMemory(16), AllocMemory(1)};
    for (void* p : taken)
        ASSERT_NE(p, nullptr);
    ASSERT_EQ(GetBufferMemoryInfo(0)->numBlocks, 2u);
    // The added block is told apart by its flag, as its place in the list is not taken for
    // granted.
    const OE::MEM_BLOCK* const pAdded = Block(0, 0)->bExplicit ? Block(0, 1) : Block(0, 0);
    EXPECT_EQ(pAdded->numChunks, 1u);
    EXPECT_EQ(pAdded->size, slot);
    for (void* p : taken)
        FreeMemory(p);

    // A slot of 1 byte is raised to at least the size of a pointer, while the class remembers the
    // 1 it was asked for. The new class is found at index 0, ahead of the one with larger slots.
    ASSERT_TRUE(CreateMemoryBlock(3, 3, 1));
    const OE::MEM_CLASS* const pTiny = OE::GetMemoryManager()->getClass(0);
    ASSERT_NE(pTiny, nullptr);
    EXPECT_EQ(pTiny->requestedChunkSize, 1u);
    EXPECT_GE(pTiny->chunkSize, sizeof(void*));
}

// A plug-in that makes a fixed block first gets no variable class: larger
// requests find no class.
TEST_F(Memory, WithOnlyFixedClassesLargerRequestsFail)
{
    size_t slot = 0;
    ASSERT_TRUE(OE::ChunkSizeFor(8, slot));
    ASSERT_TRUE(CreateMemoryBlock(slot * 8, slot * 8, slot));
    OETest::CLogCapture log;
    // The full slot size no longer fits once header and guard are added, and no variable class
    // exists to take it. The 8 bytes below are what the slot was sized for.
    EXPECT_EQ(AllocMemory(slot), nullptr);
    EXPECT_TRUE(log.contains("_criticalError", "] AllocMemory\nOut of memory!"));
    void* const p = AllocMemory(8);
    EXPECT_NE(p, nullptr);
    FreeMemory(p);
}

TEST_F(DebugMemory, EverySlotIsHeadedAndGuarded)
{
    // The debug manager takes 32 as the user's size and adds header and guard itself: 64 + 32 + 8
    // = 104, rounded to a slot of 112 with the 64-bit sizes.
    ASSERT_TRUE(CreateMemoryBlock(0x1000, 0x1000, 32));
    const OE::MEM_BLOCK* const pSlots = Block(0, 0);
    ASSERT_NE(pSlots, nullptr);
    const size_t slot = pSlots->pClass ? OE::GetMemoryManager()->getClass(0)->chunkSize : 0;
    // A request of the class's size still fits its slot.
    size_t need = 0;
    ASSERT_TRUE(OE::ChunkSizeFor(32, need));
    EXPECT_EQ(slot, need);
    void* const p = AllocMemory(32);
    ASSERT_NE(p, nullptr);
    // Shows that the request went into the fixed block and not to another one.
    EXPECT_GE(static_cast<unsigned char*>(p), static_cast<unsigned char*>(pSlots->pMemory));
    EXPECT_LT(static_cast<unsigned char*>(p), static_cast<unsigned char*>(pSlots->pMemory) + pSlots->size);
    EXPECT_EQ(GetMemoryAllocSize(p), slot);
    std::memset(p, 0xFF, 32);
    EXPECT_TRUE(ValidateMemoryBounds(p));
    // The guard fills the last bytes of the slot, counted from the header and not from p. With the
    // 64-bit sizes that is p + 112 - 64 - 8, so p + 40: rounding leaves 8 bytes between the user's
    // 32 and the guard.
    unsigned char* const pGuard = static_cast<unsigned char*>(p) + slot - OE::MEM_CHUNK_HEADER_SIZE - OE::MEM_GUARD_SIZE;
    *pGuard ^= 0xFF;
    OETest::CLogCapture log;
    EXPECT_FALSE(ValidateAllMemoryBounds());
    EXPECT_TRUE(log.has("_error", "\n\t!**** Invalid Chunk Bounds ****!\n"));
    *pGuard ^= 0xFF;
    EXPECT_TRUE(ValidateAllMemoryBounds());
    FreeMemory(p);
    // Freed once more: the header says free, nothing happens.
    FreeMemory(p);
    EXPECT_EQ(pSlots->used, 0u);
}

TEST_F(Memory, TheGuardLiesBehindTheUsersBytes)
{
    const size_t size = 100;
    unsigned char* const p = static_cast<unsigned char*>(AllocMemory(size));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xCD, size);
    EXPECT_TRUE(ValidateMemoryBounds(p));
    EXPECT_TRUE(ValidateAllMemoryBounds());

    // With the 64-bit sizes this is p - 64 + 176 - 8, so p + 104, just behind the 100 bytes of the
    // user and 4 of rounding.
    unsigned char* const pGuard = p - OE::MEM_CHUNK_HEADER_SIZE + GetMemoryAllocSize(p) - OE::MEM_GUARD_SIZE;
    ASSERT_GE(pGuard, p + size);
    pGuard[0] ^= 0x55;
    OETest::CLogCapture log;
    EXPECT_FALSE(ValidateMemoryBounds(p));
    // A damaged guard is reported in three steps: the error, the details of the chunk, and a
    // critical error with the stack trace.
    ASSERT_EQ(log.count(), 3u);
    EXPECT_EQ(log.lines()[0], (OETest::LOG_LINE{"_error", "\n\t!**** Invalid Chunk Bounds ****!\n"}));
    EXPECT_EQ(log.lines()[1].first, "_noConsole");
    // The line holds figures that change from run to run, so just its beginning is compared; rfind
    // from position 0 gives 0 if the text starts that way.
    EXPECT_EQ(log.lines()[1].second.rfind("\tChunk: ", 0), 0u);
    EXPECT_EQ(log.lines()[2].first, "_criticalError");
    EXPECT_NE(log.lines()[2].second.find("] CMemory::validateChunkBounds()Invalid Chunk Bounds!\n\nStack Trace\n{\n"),
              std::string::npos);
    EXPECT_FALSE(ValidateAllMemoryBounds());
    // The same XOR a second time restores the byte, so that the checks and the release below find
    // an intact guard.
    pGuard[0] ^= 0x55;
    EXPECT_TRUE(ValidateMemoryBounds(p));
    FreeMemory(p);
    // A free chunk and a pointer of nobody's pass.
    EXPECT_TRUE(ValidateMemoryBounds(p));
}

TEST_F(Memory, BadPointersAndSizesAreReportedAndIgnored)
{
    void* const pKeep = AllocMemory(64);
    OETest::CLogCapture log;
    int local = 0;
    FreeMemory(&local);
    EXPECT_EQ(log.on("_criticalError"), std::vector<std::string>{"Couldn't retrieve the memory chunk!"});
    // The pattern itself, passed as a pointer, gets the report for a double release and not the
    // one for an unknown chunk.
    FreeMemory(reinterpret_cast<void*>(OE::MEM_RELEASED_PATTERN));
    EXPECT_TRUE(log.has("_criticalError", "Freeing already released memory!!!"));

    // A chunk merged into its free neighbour is no chunk any more.
    void* const a = AllocMemory(64);
    void* const b = AllocMemory(64);
    FreeMemory(a);
    FreeMemory(b);
    const size_t before = log.count();
    FreeMemory(b);
    EXPECT_EQ(log.count(), before + 1);
    EXPECT_EQ(log.lines().back().second, "Couldn't retrieve the memory chunk!");

    EXPECT_EQ(AllocMemory(0), nullptr);
    // Header and guard must not make the sum wrap: with the 64-bit sizes, 2^64 - 9 + 72 would come
    // to 63, and a tiny chunk would pass for a huge one.
    EXPECT_EQ(AllocMemory(std::numeric_limits<size_t>::max() - 8), nullptr);
    EXPECT_TRUE(log.contains("_criticalError", "] AllocMemory\nOut of memory!"));
    EXPECT_EQ(AllocMemoryDebug(std::numeric_limits<size_t>::max()), nullptr);
    EXPECT_TRUE(log.contains("_criticalError", "] AllocMemoryDebug\nOut of memory!"));
    // The number of classes is itself one past the last valid index.
    EXPECT_EQ(GetBufferMemoryInfo(GetNumBufferMemoryInfo()), nullptr);
    EXPECT_FALSE(CreateMemoryBlock(0, 0, 0));
    FreeMemory(pKeep);
}

TEST_F(Memory, TrackersKeepTheirFiguresUpTo256)
{
    const oeUInt hTextures = GetStringHandle("Textures");
    TrackMemory(hTextures, 100);
    TrackMemory(hTextures, 50);
    UnTrackMemory(hTextures, 100);
    // An invalid handle is ignored, and untracking a name that was never tracked makes no tracker,
    // so the count below stays at 1.
    TrackMemory(OE_INVALID_HSTRING, 10);
    UnTrackMemory(GetStringHandle("Unknown"), 10);
    ASSERT_EQ(GetNumMemoryTrackers(), 1u);
    const OE::MEMORY_TRACKER_INFO* const pInfo = GetMemoryTrackerInfo(hTextures);
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(pInfo, GetMemoryTrackerInfoFromIndex(0));
    EXPECT_EQ(pInfo->name, hTextures);
    // Adding 100 and 50 and taking 100 away leaves one allocation of 50. The maxima keep the state
    // before the removal, two allocations and 150.
    EXPECT_EQ(pInfo->totalAllocs, 2);
    EXPECT_EQ(pInfo->totalFrees, 1);
    EXPECT_EQ(pInfo->curAllocs, 1);
    EXPECT_EQ(pInfo->curMemory, 50);
    EXPECT_EQ(pInfo->maxAllocs, 2);
    EXPECT_EQ(pInfo->maxMemory, 150);
    EXPECT_EQ(GetMemoryTrackerInfo(OE_INVALID_HSTRING), nullptr);

    OETest::CLogCapture log;
    PrintMemoryTrackerInfo();
    const std::vector<OETest::LOG_LINE> expected = {
        {"_info", "\n===== Tracker: Textures =====\n\tCurMem:50\tCurAlloc:1\n\tMaxMem:150\tMaxAllocs:2\n\t"
                  "TotalAllocs:2\tTotalFrees:1"}};
    EXPECT_EQ(log.lines(), expected);

    // "Textures" takes the first place and Tracker1 to Tracker255 the other 255. Tracker256 finds
    // no room and is dropped without disturbing the rest.
    for (int i = 1; i < 257; ++i)
        TrackMemory(GetStringHandle(("Tracker" + std::to_string(i)).c_str()), 1);
    EXPECT_EQ(GetNumMemoryTrackers(), 256u);
    EXPECT_NE(GetMemoryTrackerInfo(GetStringHandle("Tracker255")), nullptr);
    EXPECT_EQ(GetMemoryTrackerInfo(GetStringHandle("Tracker256")), nullptr);
    EXPECT_EQ(GetMemoryTrackerInfoFromIndex(256), nullptr);
}

TEST_F(Memory, TheBannerFollowsTheFrameClock)
{
    // Allocated before tracing starts, so that making the default block is not part of the trace.
    void* const pFirst = AllocMemory(8);
    OE::SetLogFrameMemoryTransactions(true);
    OETest::CLogCapture log;
    NewFrame(false);
    void* const p = AllocMemory(100);
    NewFrame(false);
    void* const q = AllocMemory(100);
    // Falls into the same frame as the allocation before it, so three allocations give two
    // banners.
    void* const r = AllocMemory(100);
    OE::SetLogFrameMemoryTransactions(false);
    const std::vector<std::string> lines = log.on("_noConsole");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "    New Frame"), 2);
    FreeMemory(r);
    FreeMemory(q);
    FreeMemory(p);
    FreeMemory(pFirst);
}

TEST_F(Memory, FrameTracingLogsEachTransactionAndABannerPerFrame)
{
    // Puts the frame number under the test's control, so a frame changes exactly when
    // g_FrameNumber does.
    OE::CMemory::setFrameNumberSource(FrameNumber);
    g_FrameNumber = 40;
    void* const pFirst = AllocMemory(8);  // the default block exists before tracing starts
    OE::SetLogFrameMemoryTransactions(true);
    OETest::CLogCapture log;
    void* const p = AllocMemory(100);
    FreeMemory(p);
    const std::string rule(79, '=');
    std::vector<std::string> lines = log.on("_noConsole");
    // The first transaction of a frame brings a banner of four lines. The allocation and the
    // release then add a title and a chunk line each, which makes eight.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Alloc: 0 Free: 0 (0)");
    EXPECT_EQ(lines[1], rule);
    EXPECT_EQ(lines[2], "    New Frame");
    EXPECT_EQ(lines[3], rule);
    EXPECT_EQ(lines[4], "* Alloc *");
    EXPECT_EQ(lines[5].rfind("\tChunk: ", 0), 0u);
    EXPECT_EQ(lines[6], "* Free *");
    EXPECT_EQ(lines[7].rfind("\tChunk: ", 0), 0u);

    g_FrameNumber = 41;
    void* const q = AllocMemory(5);
    lines = log.on("_noConsole");
    ASSERT_GE(lines.size(), 9u);
    // A banner carries the totals of the frame before it: one chunk allocated and one freed in
    // frame 40. The 8 bytes from before tracing are not counted.
    EXPECT_EQ(lines[8], "Alloc: " + std::to_string(CHUNK_OF_100) + " Free: " + std::to_string(CHUNK_OF_100) + " (0)");
    OE::SetLogFrameMemoryTransactions(false);
    FreeMemory(q);
    FreeMemory(pFirst);
    // The source is static and would stay in force for the tests that follow.
    OE::CMemory::setFrameNumberSource(nullptr);
}

TEST_F(Memory, PrintListsTheVariableBlocks)
{
    void* const p = AllocMemory(100);
    OETest::CLogCapture log;
    PrintMemory();
    const std::vector<std::string> lines = log.on("_info");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "\n### MEM_BLOCK header size: " + std::to_string(OE::MEM_BLOCK_HEADER_SIZE) +
                            "b\n### MEM_CHUNK header size: " + std::to_string(OE::MEM_CHUNK_HEADER_SIZE) + "b");
    EXPECT_EQ(lines[3], "\n===== Block 0 =====");
    EXPECT_NE(lines[4].find(" size: 524288b (512k) minSize: 1024b (1k) chunkSize: 0b (0k) numChunks: 1 sizeUsed: "),
              std::string::npos)
        << lines[4];
    // The kilobytes come from a shift by 10, which drops the fraction: 524112 bytes free with the
    // 64-bit sizes show as 511k, and the 176 used as 0k.
    EXPECT_EQ(lines[5], "\n\tTotal Chunk Size: 524288b (512k) Used: " + std::to_string(CHUNK_OF_100) + "b (0k) Free: " +
                            std::to_string(0x80000 - CHUNK_OF_100) + "b (" +
                            std::to_string((0x80000 - CHUNK_OF_100) >> 10) + "k)");
    FreeMemory(p);
}

TEST_F(Memory, ThreadsShareTheManager)
{
    void* hThreads[4];
    for (void*& h : hThreads)
    {
        h = BeginThread(AllocateAndFree, 0, nullptr);
        ASSERT_NE(h, nullptr);
    }
    // The main thread does the same work, so five threads compete for the manager.
    EXPECT_EQ(AllocateAndFree(nullptr), 0u);
    // All workers must have ended before the blocks are walked, because ExpectWholeBlock reads
    // them without taking the lock.
    EXPECT_EQ(WaitForMultipleThreadEvents(4, hThreads, true, OE::THREAD_WAIT_INFINITE), OE::THREAD_WAIT_SIGNALED);
    for (void* h : hThreads)
        CloseThreadHandle(h);
    for (oeUInt b = 0; Block(0, b); ++b)
        ExpectWholeBlock(Block(0, b));
}

TEST(MemoryShutdown, WithoutLeaksTheCounterAndTheTrackersAreLogged)
{
    InitializeStringHandles();
    ASSERT_TRUE(CreateMemoryManager(false));
    void* const p = AllocMemory(10);
    FreeMemory(p);
    TrackMemory(GetStringHandle("Meshes"), 4);
    // Capturing starts right before the shutdown, so that just its own lines are collected.
    OETest::CLogCapture log;
    DestroyDefaultMemory();
    EXPECT_TRUE(log.has("_debug", "Memory counter (should be zero): 0"));
    EXPECT_TRUE(log.contains("_info", "\n===== Tracker: Meshes ====="));
    EXPECT_EQ(OE::GetMemoryLock(), nullptr);
    // The trackers go with the manager; the export then reports none, as it does when no manager
    // was ever made.
    EXPECT_EQ(GetNumMemoryTrackers(), 0u);
}

namespace
{
// In the dying process: the report's lines come before the box.
bool g_bReported = false;

// Notes that the leak warning has been logged, which WriteBox then adds to its output. That is how
// the test sees the order of the two.
class CLeakReportWatch final : public OE::ILogListener
{
public:
    oeResult logString(oeConstStr szChannel, oeConstStr szText) override
    {
        if (std::string(szChannel) == "_warning" && std::string(szText) == "\n!**** Block memory still allocated on exit ****!")
            g_bReported = true;
        return 0;
    }
};

// Stands in for the message box, which would wait for a user. It writes to stderr because a death
// test matches its pattern against that stream, and flushes since the process is about to end.
int WriteBox(const char* szCaption, const char* szText, OE::Platform::MESSAGE_BOX_BUTTONS)
{
    std::fprintf(stderr, "%s box%s: %s\n", szCaption, g_bReported ? " after the report" : "", szText);
    std::fflush(stderr);
    return OE::Platform::MESSAGE_BOX_ANSWER_OK;
}
}

TEST(MemoryShutdownDeathTest, ALeakShowsItsBoxAndEndsTheProcessWith1)
{
    // In this style the child process starts the test program anew and does not continue from a
    // fork, so it sets up handles and manager for itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child process, so its leak does not reach the other tests. The watch
    // and the hook have to be in place before the shutdown, which reports the leak, shows the box
    // and ends the process with 1.
    EXPECT_EXIT(
        {
            InitializeStringHandles();
            CreateMemoryManager(false);
            static CLeakReportWatch s_Watch;
            RegisterLog(&s_Watch);
            OE::Platform::SetMessageBoxHook(WriteBox);
            AllocMemory(10);
            DestroyDefaultMemory();
        },
        ::testing::ExitedWithCode(1),
        "Oriel Studio box after the report: Memory leaks detected! - check the log file for details");
}
