// The memory exports: the manager behind its lock, and the trackers.
#include "oeCore/foundation/MemoryManager.h"

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/foundation/CMemory.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeStringHandles.h"
#include "oePlatform/CCriticalSection.h"
#include "oePlatform/Memory.h"

#include <atomic>
#include <new>

namespace OE
{
namespace
{
// Null before CreateMemoryLock() and after DeleteMemoryLock(). CMemoryLockScope then locks
// nothing, so such calls must come from one thread at a time.
CCriticalSection* g_pMemoryLock = nullptr;
CMemory* g_pMemory = nullptr;
std::atomic<bool> g_bLogFrameMemoryTransactions{false};

// The first count records are in use. They are neither removed nor reordered, so pointers to them
// hold until DestroyDefaultMemory().
struct MEMORY_TRACKER_TABLE
{
    MEMORY_TRACKER_INFO records[MAX_MEMORY_TRACKERS];
    oeUInt count;
};
MEMORY_TRACKER_TABLE* g_pTrackers = nullptr;

// Holds the memory lock when there is one.
class CMemoryLockScope
{
public:
    // The pointer is copied, so the destructor leaves the same lock that was entered, even if the
    // global is changed in between.
    CMemoryLockScope() : m_pLock(g_pMemoryLock)
    {
        if (m_pLock)
            m_pLock->enter();
    }
    ~CMemoryLockScope()
    {
        if (m_pLock)
            m_pLock->leave();
    }

    CMemoryLockScope(const CMemoryLockScope&) = delete;
    CMemoryLockScope& operator=(const CMemoryLockScope&) = delete;

private:
    CCriticalSection* m_pLock;
};

// Severity 0 sends the message to the critical error channel with file and line. These are the
// position of this helper, so szWhere has to name the export.
void ReportAllocationFailure(oeConstStr szWhere, oeConstStr szWhat)
{
    LOG_ARG args[2];
    args[0].type = LOG_ARG_TEXT;
    args[0].value.sz = szWhere;
    args[1].type = LOG_ARG_TEXT;
    args[1].value.sz = szWhat;
    LogResult(OE_F_FAIL, 0, __FILE__, __LINE__, 2, args);
}

void* Allocate(size_t size, oeConstStr szWhere)
{
    void* p = nullptr;
    {
        CMemoryLockScope lock;
        if (!g_pMemory)
        {
            ReportAllocationFailure("AllocMemoryDebug\n", "Memory allocator not initalized before allocation call!");
            return nullptr;
        }
        // An exception from the manager becomes a null result, so callers of the exports have to
        // test for null.
        try
        {
            p = g_pMemory->allocate(size);
        }
        catch (...)
        {
            p = nullptr;
        }
    }
    // Reported after the lock: a log sink may allocate on another thread.
    if (!p)
        ReportAllocationFailure(szWhere, "Out of memory!");
    return p;
}

MEMORY_TRACKER_INFO* FindTracker(oeUInt hTracker)
{
    if (!g_pTrackers || hTracker == OE_INVALID_HSTRING)
        return nullptr;
    for (oeUInt i = 0; i < g_pTrackers->count; ++i)
        if (g_pTrackers->records[i].name == hTracker)
            return &g_pTrackers->records[i];
    return nullptr;
}

// Signed figures that wrap rather than overflow.
oeInt Add(oeInt a, oeInt b)
{
    // Overflow is undefined for signed numbers but wraps for unsigned ones: 2147483647 + 1 becomes
    // -2147483648.
    return static_cast<oeInt>(static_cast<oeUInt>(a) + static_cast<oeUInt>(b));
}

oeInt Subtract(oeInt a, oeInt b)
{
    return static_cast<oeInt>(static_cast<oeUInt>(a) - static_cast<oeUInt>(b));
}
}

void CreateMemoryLock()
{
    // Both creating exports come through here; a second call keeps the existing lock, which may be
    // held.
    if (!g_pMemoryLock)
        g_pMemoryLock = new (std::nothrow) CCriticalSection(10);
}

void DeleteMemoryLock()
{
    CCriticalSection* const pLock = g_pMemoryLock;
    g_pMemoryLock = nullptr;
    delete pLock;
}

CCriticalSection* GetMemoryLock()
{
    return g_pMemoryLock;
}

CMemory* GetMemoryManager()
{
    return g_pMemory;
}

// Takes no lock itself. It is for callers that already hold the one from GetMemoryLock(); others
// use ReleaseFreeBlocks().
void ReleaseFreeBlocksUnlocked()
{
    if (g_pMemory)
        g_pMemory->releaseFreeBlocks();
}

void SetLogFrameMemoryTransactions(bool bOn)
{
    // Relaxed order is enough, since the flag does not announce any other data.
    g_bLogFrameMemoryTransactions.store(bOn, std::memory_order_relaxed);
}

bool GetLogFrameMemoryTransactions()
{
    return g_bLogFrameMemoryTransactions.load(std::memory_order_relaxed);
}
}

using namespace OE;

bool CreateMemoryManager(bool bDebug)
{
    // Must come before the scope, which looks for the lock only in its constructor.
    CreateMemoryLock();
    CMemoryLockScope lock;
    // An existing manager stays as it is, and bDebug is then ignored.
    if (!g_pMemory)
        g_pMemory = new (std::nothrow) CMemory(bDebug);
    // The result does not depend on the tracker table. Without it TrackMemory() does nothing and
    // the queries report no trackers.
    if (!g_pTrackers)
    {
        g_pTrackers = new (std::nothrow) MEMORY_TRACKER_TABLE;
        if (g_pTrackers)
            g_pTrackers->count = 0;
    }
    return g_pMemory != nullptr;
}

void* AllocMemory(size_t size)
{
    return Allocate(size, "AllocMemory\n");
}

void* AllocMemoryDebug(size_t size)
{
    return Allocate(size, "AllocMemoryDebug\n");
}

void FreeMemory(void* pMemory)
{
    CMemoryLockScope lock;
    if (g_pMemory)
        g_pMemory->free(pMemory);
}

size_t GetMemoryAllocSize(void* pMemory)
{
    CMemoryLockScope lock;
    // Without a manager the question goes to the platform's own heap.
    if (!g_pMemory)
        return Platform::GetAllocationSize(pMemory);
    return g_pMemory->getAllocSize(pMemory);
}

// For arrays that keep their length in front of the first element. On a 64-bit build, an array at
// 0x1008 is looked up as the allocation at 0x1000.
size_t GetArrayMemoryAllocSize(void* pMemory)
{
    CMemoryLockScope lock;
    if (!g_pMemory || !pMemory)
        return 0;
    // The array's length word lies just before the pointer; the allocation begins there.
    return g_pMemory->getAllocSize(static_cast<unsigned char*>(pMemory) - sizeof(void*));
}

bool CreateMemoryBlock(size_t size, size_t minSize, size_t chunkSize)
{
    CMemoryLockScope lock;
    return g_pMemory && g_pMemory->createBlock(size, minSize, chunkSize, true);
}

// Makes the lock only; the manager comes from CreateMemoryManager().
bool CreateDefaultMemoryBlock()
{
    CreateMemoryLock();
    return true;
}

void DestroyDefaultMemory()
{
    // The lock goes first, so no other thread may be using the memory exports by now.
    DeleteMemoryLock();
    CMemory* const pMemory = g_pMemory;
    // Cleared before the manager is deleted, so calls made during its destruction find none. A
    // second call of this function returns at the check below.
    g_pMemory = nullptr;
    if (!pMemory)
        return;
    // Ends the process when allocations are outstanding.
    delete pMemory;
    // Has to run before the table is deleted, because it reads the records.
    PrintMemoryTrackerInfo();
    delete g_pTrackers;
    g_pTrackers = nullptr;
}

void ReleaseFreeBlocks()
{
    CMemoryLockScope lock;
    ReleaseFreeBlocksUnlocked();
}

bool ValidateMemoryBounds(void* pMemory)
{
    CMemoryLockScope lock;
    // Without a manager this answers true, whereas ValidateAllMemoryBounds() answers false.
    return !g_pMemory || g_pMemory->validateChunkBounds(pMemory);
}

bool ValidateAllMemoryBounds()
{
    CMemoryLockScope lock;
    return g_pMemory && g_pMemory->validateAllChunkBounds();
}

void PrintMemory()
{
    CMemoryLockScope lock;
    if (g_pMemory)
        g_pMemory->print();
}

oeUInt GetNumBufferMemoryInfo()
{
    CMemoryLockScope lock;
    return g_pMemory ? g_pMemory->getNumClasses() : 0;
}

const BUFFER_MEMORY_INFO* GetBufferMemoryInfo(oeUInt classIndex)
{
    // One record serves all calls, so the next call overwrites the result. ppBlocks points into
    // the manager's own list, not a copy, and the lock is released on return: the caller must keep
    // that list from changing while reading it.
    static BUFFER_MEMORY_INFO s_Info;
    CMemoryLockScope lock;
    const MEM_CLASS* const pClass = g_pMemory ? g_pMemory->getClass(classIndex) : nullptr;
    if (!pClass)
        return nullptr;
    s_Info.ppBlocks = pClass->blocks.begin();
    s_Info.numBlocks = pClass->blocks.size();
    return &s_Info;
}

// The first call for a name adds its record. The tracker functions take no lock, so calls to them
// must not overlap.
void TrackMemory(oeUInt hTracker, oeInt bytes)
{
    if (!g_pTrackers || hTracker == OE_INVALID_HSTRING)
        return;
    MEMORY_TRACKER_INFO* pInfo = FindTracker(hTracker);
    if (!pInfo)
    {
        // Once the table is full, new names are dropped silently while known ones go on counting.
        if (g_pTrackers->count >= MAX_MEMORY_TRACKERS)
            return;
        pInfo = &g_pTrackers->records[g_pTrackers->count++];
        *pInfo = MEMORY_TRACKER_INFO{};
        pInfo->name = hTracker;
    }
    pInfo->curAllocs = Add(pInfo->curAllocs, 1);
    pInfo->curMemory = Add(pInfo->curMemory, bytes);
    pInfo->totalAllocs = Add(pInfo->totalAllocs, 1);
    // The peaks are raised here and lowered nowhere. Tracking 100 and 50 bytes and then untracking
    // 100 leaves curMemory 50, maxMemory 150, curAllocs 1 and maxAllocs 2.
    if (pInfo->curAllocs > pInfo->maxAllocs)
        pInfo->maxAllocs = pInfo->curAllocs;
    if (pInfo->curMemory > pInfo->maxMemory)
        pInfo->maxMemory = pInfo->curMemory;
}

void UnTrackMemory(oeUInt hTracker, oeInt bytes)
{
    MEMORY_TRACKER_INFO* const pInfo = FindTracker(hTracker);
    // Also the way out for names that found no room in the table. For known names nothing is
    // clamped, so an unmatched call takes curAllocs below 0.
    if (!pInfo)
        return;
    pInfo->totalFrees = Add(pInfo->totalFrees, 1);
    pInfo->curAllocs = Subtract(pInfo->curAllocs, 1);
    pInfo->curMemory = Subtract(pInfo->curMemory, bytes);
}

oeUInt GetNumMemoryTrackers()
{
    return g_pTrackers ? g_pTrackers->count : 0;
}

// Points at the live record, whose figures go on changing; null for a name that was never tracked.
const MEMORY_TRACKER_INFO* GetMemoryTrackerInfo(oeUInt hTracker)
{
    return FindTracker(hTracker);
}

// Indexes follow the order in which the names were first tracked.
const MEMORY_TRACKER_INFO* GetMemoryTrackerInfoFromIndex(oeUInt index)
{
    return g_pTrackers && index < g_pTrackers->count ? &g_pTrackers->records[index] : nullptr;
}

void PrintMemoryTrackerInfo()
{
    if (!g_pTrackers)
        return;
    for (oeUInt i = 0; i < g_pTrackers->count; ++i)
    {
        const MEMORY_TRACKER_INFO& info = g_pTrackers->records[i];
        char szName[1024];
        oeUInt length = 0;
        // A name that cannot be looked up is printed as empty, and the figures still follow.
        if (OE_FAILED(GetStringValue(info.name, szName, sizeof szName, &length)))
            szName[0] = 0;
        // Fits the longest name: 1023 characters, 22 of fixed text and the terminator make 1046.
        char szTitle[1100];
        FormatString(szTitle, "\n===== Tracker: %s =====", szName);
        char szFigures[256];
        FormatString(szFigures, "\n\tCurMem:%d\tCurAlloc:%d\n\tMaxMem:%d\tMaxAllocs:%d\n\tTotalAllocs:%d\tTotalFrees:%d",
                     info.curMemory, info.curAllocs, info.maxMemory, info.maxAllocs, info.totalAllocs,
                     info.totalFrees);
        LOG_ARG args[2];
        args[0].type = LOG_ARG_TEXT;
        args[0].value.sz = szTitle;
        args[1].type = LOG_ARG_TEXT;
        args[1].value.sz = szFigures;
        Log(LOG_CHANNEL_INFO, 2, args);
    }
}

void SetMemoryDebuggingLevel(oeInt)
{
}

void ValidateMemory()
{
}

const MEMORY_INFO* GetMemoryInfo()
{
    // Shared by all calls, so a caller that wants to compare two readings has to copy the first.
    static MEMORY_INFO s_Info;
    Platform::MEMORY_STATUS status;
    Platform::GetMemoryStatus(&status);
    // Whole units of 1024, with the remainder dropped: 1536 gives 1. The used figures are the
    // total less what is available.
    s_Info.totalPhysical = status.totalPhysical / 1024;
    s_Info.usedPhysical = (status.totalPhysical - status.availablePhysical) / 1024;
    s_Info.totalPageFile = status.totalPageFile / 1024;
    s_Info.usedPageFile = (status.totalPageFile - status.availablePageFile) / 1024;
    return &s_Info;
}
