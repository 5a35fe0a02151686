/*
 * Times named blocks of code per thread and keeps their figures: totals, the running interval and
 * the last full one. A caller turns a name into a handle, the handle into an id with
 * CreateProfile, and brackets the block with BeginProfile and EndProfile; the diagnostics
 * component decides which names are listed and whether profiles are made at all. One lock guards
 * the tables of all threads. A thread without a table is put on a waiting list, and
 * UpdateProfiles, the frame step, makes the table, carries out resets and closes intervals.
 * InitProfiles has to run first; ShutdownProfiles logs the figures and frees the tables.
 */
#include "oeCore/foundation/Profiles.h"

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeDiagnostics.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeStringHandles.h"
#include "oeCore/oeThread.h"
#include "oeCore/oeTrace.h"
#include "oePlatform/CCriticalSection.h"
#include "oePlatform/Clock.h"
#include "oePlatform/Thread.h"

#include <atomic>
#include <cinttypes>
#include <new>

namespace OE
{
namespace
{
// Computed when the library loads, as single precision.
const float g_ProfileUnitsToSeconds = 1.0f / static_cast<float>(PROFILE_UNITS_PER_SECOND);
// A call longer than this many milliseconds is reported.
constexpr float LONG_PROFILE_MILLISECONDS = 20.0f;
// Names are read back with a buffer of this size: 31 characters or more read as "".
constexpr oeUInt PROFILE_NAME_BUFFER = 31;
constexpr oeUInt LOG_LINE_BUFFER = 1024;

// One profiled block on one thread. The id is the record's index in byId and never changes; bFree
// marks a record that CreateProfile may reuse under the same id.
struct PROFILE
{
    PROFILE_INFO info;
    // Counter ticks from the latest BeginProfile, so a block begun twice is timed from the later
    // start.
    int64_t start;
    oeInt id;
    bool bFree;
};

struct OrderProfileByName
{
    static int compare(oeUInt hName, const PROFILE* p)
    {
        return hName < p->info.name ? -1 : (hName > p->info.name ? 1 : 0);
    }
    static int compare(const PROFILE* a, const PROFILE* b) { return compare(a->info.name, b); }
};

struct THREAD_PROFILES
{
    oeUInt threadId;
    // Records never move: the arrays hold pointers.
    CArray<PROFILE*> byId;
    // Ordered by string handle, not by text. It borrows the records, which byId owns.
    CSortedArray<PROFILE*, OrderProfileByName> byName;
};

struct OrderTableByThread
{
    static int compare(oeUInt threadId, const THREAD_PROFILES* p)
    {
        return threadId < p->threadId ? -1 : (threadId > p->threadId ? 1 : 0);
    }
    static int compare(const THREAD_PROFILES* a, const THREAD_PROFILES* b) { return compare(a->threadId, b); }
};

typedef CSortedArray<THREAD_PROFILES*, OrderTableByThread> THREAD_TABLES;
// Sorted and filled with insertUnique, so a thread waits once however many blocks it tries to
// create before the next frame step.
typedef CSortedArray<oeUInt, OrderByValue<oeUInt>> WAITING_THREADS;

// Shared by all threads: past its construction, everything beside the lock is read and written
// with the lock held.
struct PROFILE_STATE
{
    // Lives as long as the process, so that a block profiled on any thread may
    // race with InitProfiles and ShutdownProfiles; the tables live between them.
    CCriticalSection lock{10};
    THREAD_TABLES* pTables = nullptr;
    WAITING_THREADS* pWaiting = nullptr;
    bool bResetRequested = false;
    int64_t intervalStart = 0;
    float lastIntervalSeconds = 0.0f;
    // 0 until InitProfiles runs or when the query fails; ElapsedUnits then gives 0, so calls are
    // counted but last no time.
    int64_t frequency = 0;
};

// The first caller makes the state, and the language lets one thread do so while others wait. It
// is never deleted, so threads still profiling while the process exits find a live lock.
PROFILE_STATE& State()
{
    static PROFILE_STATE* s_pState = new PROFILE_STATE;
    return *s_pState;
}

std::atomic<float> g_ProfileInterval{1.0f};

void* FetchDiagnosticsInstance()
{
    void* pDiagnostics = nullptr;
    return OE_SUCCEEDED(GetComponentInstance("Diagnostics", OE_IID_DIAGNOSTICS, &pDiagnostics)) ? pDiagnostics
                                                                                                 : nullptr;
}

bool DiagnosticsListsProfile(void* pDiagnostics, oeConstStr szName)
{
    return static_cast<IDiagnostics*>(pDiagnostics)->isProfileListed(szName);
}

bool DiagnosticsShowsProfiles(void* pDiagnostics)
{
    return static_cast<IDiagnostics*>(pDiagnostics)->getShowProfiles();
}

// Read from every thread that profiles; set rarely.
std::atomic<void* (*)()> g_pFetchDiagnostics{&FetchDiagnosticsInstance};
std::atomic<bool (*)(void*, oeConstStr)> g_pIsProfileListed{&DiagnosticsListsProfile};
std::atomic<bool (*)(void*)> g_pShowProfiles{&DiagnosticsShowsProfiles};
std::atomic<void*> g_pDiagnostics{nullptr};

// No lock is taken, so threads arriving together may each fetch and store an instance. The release
// store pairs with the acquire load: whoever reads the pointer also sees what was written before
// it was stored.
void* Diagnostics()
{
    void* pDiagnostics = g_pDiagnostics.load(std::memory_order_acquire);
    if (pDiagnostics)
        return pDiagnostics;
    void* (*const pFetch)() = g_pFetchDiagnostics.load(std::memory_order_acquire);
    pDiagnostics = pFetch ? pFetch() : nullptr;
    // Only an instance is kept: asked before "Diagnostics" exists, the next call asks again.
    if (pDiagnostics)
        g_pDiagnostics.store(pDiagnostics, std::memory_order_release);
    return pDiagnostics;
}

// Counter ticks to profile units, in integers so that nothing is lost.
uint64_t ElapsedUnits(int64_t start, int64_t now, int64_t frequency)
{
    // A counter that ran backwards would wrap to a huge unsigned span, and a zero frequency would
    // divide by zero.
    if (now < start || frequency <= 0)
        return 0;
    const uint64_t delta = static_cast<uint64_t>(now - start);
    const uint64_t f = static_cast<uint64_t>(frequency);
    // Whole seconds and the remainder are scaled apart, because delta times the units could pass
    // 64 bits on a long span. With f = 1000 and delta = 2500, two seconds give 2 *
    // PROFILE_UNITS_PER_SECOND and the remaining 500 ticks give half of one.
    return (delta / f) * PROFILE_UNITS_PER_SECOND + ((delta % f) * PROFILE_UNITS_PER_SECOND) / f;
}

float UnitsToSeconds(uint64_t units)
{
    return static_cast<float>(units) * g_ProfileUnitsToSeconds;
}

// The name and the start are left alone, so a block open during a reset still ends with its full
// length. The minimum cannot start at 0, since no duration is below that and EndProfile would
// never replace it.
void ZeroFigures(PROFILE& profile)
{
    profile.info.calls = 0;
    profile.info.callsInLastInterval = 0;
    profile.info.callsInInterval = 0;
    profile.info.duration = 0;
    profile.info.durationInLastInterval = 0;
    profile.info.durationInInterval = 0;
    profile.info.minimum = PROFILE_MINIMUM_AT_RESET;
    profile.info.maximum = 0;
}

// The name as a 31-byte buffer holds it; "" when it does not fit.
void ReadProfileName(oeUInt hName, char (&szName)[PROFILE_NAME_BUFFER])
{
    oeUInt length = 0;
    if (OE_FAILED(GetStringValue(hName, szName, PROFILE_NAME_BUFFER, &length)))
        szName[0] = 0;
}

// Called with the lock held.
THREAD_PROFILES* FindTable(PROFILE_STATE& state, oeUInt threadId)
{
    if (!state.pTables)
        return nullptr;
    const oeInt index = state.pTables->search(threadId);
    return index >= 0 ? (*state.pTables)[index] : nullptr;
}

// Called with the lock held. An id is an index into one thread's table, so on another thread it
// names a different record or none. A record marked free is still returned.
PROFILE* FindProfile(PROFILE_STATE& state, oeUInt threadId, oeInt id)
{
    THREAD_PROFILES* const pTable = FindTable(state, threadId);
    if (!pTable || id < 0 || static_cast<oeUInt>(id) >= pTable->byId.size())
        return nullptr;
    return pTable->byId[id];
}

void FreeTables(THREAD_TABLES* pTables)
{
    if (!pTables)
        return;
    for (THREAD_PROFILES* pTable : *pTables)
    {
        // Only byId deletes the records; byName points at the same ones, and going through both
        // would delete them twice.
        for (PROFILE* pProfile : pTable->byId)
            delete pProfile;
        delete pTable;
    }
    delete pTables;
}

void LogInfo(oeConstStr szText)
{
    LOG_ARG arg;
    arg.type = LOG_ARG_TEXT;
    arg.value.sz = szText;
    Log(LOG_CHANNEL_INFO, 1, &arg);
}

// The frame step's reset of a table's figures; free records are skipped.
void ResetTable(THREAD_PROFILES& table)
{
    for (PROFILE* pProfile : table.byId)
        if (!pProfile->bFree)
            ZeroFigures(*pProfile);
}

void RollOverTable(THREAD_PROFILES& table)
{
    for (PROFILE* pProfile : table.byId)
    {
        if (pProfile->bFree)
            continue;
        // The running figures are copied before they are zeroed: 120 calls in the interval become
        // callsInLastInterval = 120 and callsInInterval = 0, while the totals stay.
        PROFILE_INFO& info = pProfile->info;
        info.callsInLastInterval = info.callsInInterval;
        info.durationInLastInterval = info.durationInInterval;
        info.callsInInterval = 0;
        info.durationInInterval = 0;
    }
}

// UpdateSystem's profile, begun and ended by two steps of the same call on
// the thread that runs the frame.
oeInt g_UpdateSystemProfile = PROFILE_NO_ID;
}

PROFILE_DIAGNOSTICS_ACCESS SetProfileDiagnosticsAccess(const PROFILE_DIAGNOSTICS_ACCESS& access)
{
    PROFILE_DIAGNOSTICS_ACCESS previous;
    previous.pFetchDiagnostics = g_pFetchDiagnostics.exchange(access.pFetchDiagnostics);
    previous.pIsProfileListed = g_pIsProfileListed.exchange(access.pIsProfileListed);
    previous.pShowProfiles = g_pShowProfiles.exchange(access.pShowProfiles);
    // The cached instance came from the previous fetch function, and the new functions must not be
    // handed it.
    ForgetProfileDiagnostics();
    return previous;
}

// The cache is a bare pointer, so it has to be dropped when the instance goes away; the next
// request fetches again.
void ForgetProfileDiagnostics()
{
    g_pDiagnostics.store(nullptr, std::memory_order_release);
}

void SetProfileInterval(float seconds)
{
    g_ProfileInterval.store(seconds, std::memory_order_relaxed);
}

float GetProfileInterval()
{
    return g_ProfileInterval.load(std::memory_order_relaxed);
}

// A second call keeps the tables and their records but asks for a reset and restarts the interval.
// If memory runs out a pointer stays null, which the other functions take as "no tables", and a
// later call tries again.
void InitProfiles()
{
    PROFILE_STATE& state = State();
    CScopedLock lock(state.lock);
    if (!state.pTables)
        state.pTables = new (std::nothrow) THREAD_TABLES;
    if (!state.pWaiting)
        state.pWaiting = new (std::nothrow) WAITING_THREADS;
    state.bResetRequested = true;
    int64_t frequency = 0;
    state.frequency = Platform::QueryCounterFrequency(&frequency) ? frequency : 0;
    // The first interval runs from start-up.
    state.intervalStart = Platform::ReadCounter();
    state.lastIntervalSeconds = 0.0f;
}

// The frame step. Tables for waiting threads come first; then it either carries out a pending
// reset or closes the interval if that has run long enough, never both in one call.
void UpdateProfiles()
{
    PROFILE_STATE& state = State();
    CScopedLock lock(state.lock);
    if (!state.pTables || !state.pWaiting)
        return;

    try
    {
        for (oeUInt threadId : *state.pWaiting)
        {
            if (FindTable(state, threadId))
                continue;
            THREAD_PROFILES* const pTable = new THREAD_PROFILES;
            pTable->threadId = threadId;
            // Until the insertion succeeds nothing else owns the new table.
            try
            {
                state.pTables->insert(pTable);
            }
            catch (...)
            {
                delete pTable;
                throw;
            }
        }
    }
    catch (...)
    {
        // Out of memory: the threads left out ask again.
    }
    state.pWaiting->clear();

    // The reset leaves intervalStart alone: asked for 0.4 seconds into a one-second interval, it
    // leaves that interval to close on time with the calls made since.
    if (state.bResetRequested)
    {
        state.bResetRequested = false;
        for (THREAD_PROFILES* pTable : *state.pTables)
            ResetTable(*pTable);
        return;
    }

    const int64_t now = Platform::ReadCounter();
    const float seconds = UnitsToSeconds(ElapsedUnits(state.intervalStart, now, state.frequency));
    // Intervals close on a frame step, so they run a little over. With an interval of 1 second, a
    // step at 0.98 returns and one at 1.01 closes it; the measured 1.01 is kept, as that is the
    // time the figures cover.
    if (seconds < GetProfileInterval())
        return;
    state.lastIntervalSeconds = seconds;
    state.intervalStart = now;
    for (THREAD_PROFILES* pTable : *state.pTables)
        RollOverTable(*pTable);
}

void LogProfiles()
{
    PROFILE_STATE& state = State();
    // Formatted under the lock, logged after it: a sink may profile.
    CArray<CString> lines;
    try
    {
        CScopedLock lock(state.lock);
        if (!state.pTables)
            return;
        char szLine[LOG_LINE_BUFFER];
        char szName[PROFILE_NAME_BUFFER];
        for (THREAD_PROFILES* pTable : *state.pTables)
        {
            oeConstStr szThread = GetThreadName(pTable->threadId);
            FormatString(szLine, "Thread: %s\tNum Profiles: %d\tLast Interval Time: %g", szThread ? szThread : "",
                         static_cast<int>(pTable->byId.size()), static_cast<double>(state.lastIntervalSeconds));
            lines.pushBack(CString(szLine));
            for (PROFILE* pProfile : pTable->byId)
            {
                if (pProfile->bFree)
                    continue;
                const PROFILE_INFO& info = pProfile->info;
                ReadProfileName(info.name, szName);
                FormatString(szLine,
                             "Profile: %s\tNumCalls = %" PRIu64 "\tNumcallsInLastInterval = %" PRIu64
                             "\tDuration = %g\tDurationInLastInterval = %g",
                             szName, info.calls, info.callsInLastInterval,
                             static_cast<double>(UnitsToSeconds(info.duration)),
                             static_cast<double>(UnitsToSeconds(info.durationInLastInterval)));
                lines.pushBack(CString(szLine));
            }
        }
    }
    catch (...)
    {
        // Out of memory: what was formatted is still logged.
    }
    for (const CString& line : lines)
        LogInfo(line.c_str());
}

// Logs first, while the tables still exist. The pointers are then detached under the lock and
// freed after it: records are used only with the lock held, so once detached no other thread can
// still be using one, and later calls find no table.
void ShutdownProfiles()
{
    LogProfiles();
    PROFILE_STATE& state = State();
    THREAD_TABLES* pTables = nullptr;
    WAITING_THREADS* pWaiting = nullptr;
    {
        CScopedLock lock(state.lock);
        pTables = state.pTables;
        pWaiting = state.pWaiting;
        state.pTables = nullptr;
        state.pWaiting = nullptr;
        state.bResetRequested = false;
    }
    FreeTables(pTables);
    delete pWaiting;
    ForgetProfileDiagnostics();
}

void BeginUpdateSystemProfile()
{
    // Asked once per process, as every profiled block asks.
    static const oeUInt s_hName = GetProfileStringHandle("UpdateSystem");
    // Asked again each frame, because the show switch can change and the thread has no table until
    // a frame step has made one; once the profile exists, its id comes back by name.
    g_UpdateSystemProfile = CreateProfile(s_hName);
    BeginProfile(g_UpdateSystemProfile);
}

void EndUpdateSystemProfile()
{
    EndProfile(g_UpdateSystemProfile);
    g_UpdateSystemProfile = PROFILE_NO_ID;
}
}

using namespace OE;

// The string table is asked last, so a null or unlisted name, or a missing diagnostics component,
// ends before it.
oeUInt GetProfileStringHandle(oeConstStr szName)
{
    if (!szName)
        return PROFILE_NO_HANDLE;
    void* const pDiagnostics = Diagnostics();
    bool (*const pIsListed)(void*, oeConstStr) = g_pIsProfileListed.load(std::memory_order_acquire);
    if (!pDiagnostics || !pIsListed || !pIsListed(pDiagnostics, szName))
        return PROFILE_NO_HANDLE;
    return GetStringHandle(szName);
}

// Finds or makes the calling thread's profile for a handle: first by name, then by reusing the
// first free record, else by appending one. A thread without a table gets PROFILE_NO_ID and joins
// the waiting list, so its first blocks go untimed. Running out of memory gives PROFILE_NO_ID too.
oeInt CreateProfile(oeUInt hName)
{
    if (hName == PROFILE_NO_HANDLE)
        return PROFILE_NO_ID;
    // Asked before the lock is taken, so the diagnostics component's code does not run under it.
    void* const pDiagnostics = Diagnostics();
    bool (*const pShow)(void*) = g_pShowProfiles.load(std::memory_order_acquire);
    if (!pDiagnostics || !pShow || !pShow(pDiagnostics))
        return PROFILE_NO_ID;

    const oeUInt threadId = Platform::CurrentThreadId();
    PROFILE_STATE& state = State();
    CScopedLock lock(state.lock);
    try
    {
        THREAD_PROFILES* const pTable = FindTable(state, threadId);
        if (!pTable)
        {
            // The next frame step makes the table.
            if (state.pWaiting)
                state.pWaiting->insertUnique(threadId);
            return PROFILE_NO_ID;
        }
        const oeInt existing = pTable->byName.search(hName);
        if (existing >= 0)
            return pTable->byName[existing]->id;

        PROFILE* pProfile = nullptr;
        for (PROFILE* pCandidate : pTable->byId)
        {
            if (pCandidate->bFree)
            {
                pProfile = pCandidate;
                break;
            }
        }
        if (pProfile)
        {
            // It leaves the by-name list under its old name before it enters under the new one.
            const oeInt old = pTable->byName.search(pProfile->info.name);
            // A record whose listing failed below is free but not in byName, and another record
            // may have taken its name since; hence the check that the entry found is this very
            // record.
            if (old >= 0 && pTable->byName[old] == pProfile)
                pTable->byName.eraseAt(old);
        }
        else
        {
            pProfile = new PROFILE;
            pProfile->id = static_cast<oeInt>(pTable->byId.size());
            pProfile->start = 0;
            // Up to here only this function owns the record; once appended, byId does, and later
            // failures must not delete it.
            try
            {
                pTable->byId.pushBack(pProfile);
            }
            catch (...)
            {
                delete pProfile;
                throw;
            }
        }
        pProfile->info.name = hName;
        pProfile->bFree = false;
        ZeroFigures(*pProfile);
        try
        {
            pTable->byName.insert(pProfile);
        }
        catch (...)
        {
            // Unlisted by name, the record waits free for the next creation.
            pProfile->bFree = true;
            throw;
        }
        return pProfile->id;
    }
    catch (...)
    {
        return PROFILE_NO_ID;
    }
}

void BeginProfile(oeInt id)
{
    if (id < 0)
        return;
    const oeUInt threadId = Platform::CurrentThreadId();
    PROFILE_STATE& state = State();
    CScopedLock lock(state.lock);
    // The counter is read last, with the lock already held, so that neither the wait nor the
    // lookup is counted.
    if (PROFILE* const pProfile = FindProfile(state, threadId, id))
        pProfile->start = Platform::ReadCounter();
}

// Adds the time since BeginProfile to the figures of the calling thread's profile. An id with no
// record, as after ShutdownProfiles, counts nothing. A call of 25 milliseconds also logs a warning
// with the call stack; one of 15 does not.
void EndProfile(oeInt id)
{
    if (id < 0)
        return;
    // Read before the lock, so that waiting for it is not counted.
    const int64_t now = Platform::ReadCounter();
    const oeUInt threadId = Platform::CurrentThreadId();
    PROFILE_STATE& state = State();
    thread_local CString t_Warning;
    bool bWarn = false;
    {
        CScopedLock lock(state.lock);
        PROFILE* const pProfile = FindProfile(state, threadId, id);
        if (!pProfile)
            return;
        PROFILE_INFO& info = pProfile->info;
        const uint64_t units = ElapsedUnits(pProfile->start, now, state.frequency);
        const float milliseconds = static_cast<float>(units) * g_ProfileUnitsToSeconds * 1000.0f;
        if (milliseconds > LONG_PROFILE_MILLISECONDS)
        {
            // Formatted here, logged after the lock: Log holds its own lock
            // through delivery, and a sink that profiles on another thread
            // would otherwise wait for this one.
            try
            {
                char szName[PROFILE_NAME_BUFFER];
                ReadProfileName(info.name, szName);
                char szTime[32];
                FormatString(szTime, "%g", static_cast<double>(milliseconds));
                t_Warning = "===> Profile took a long time: ";
                t_Warning += szName;
                t_Warning += " Time: ";
                t_Warning += szTime;
                t_Warning += " [";
                t_Warning += GetStackTrace();
                t_Warning += "]";
                bWarn = true;
            }
            catch (...)
            {
                // Out of memory: the call is still counted.
            }
        }
        info.calls += 1;
        info.callsInInterval += 1;
        info.duration += units;
        info.durationInInterval += units;
        const int64_t signedUnits = static_cast<int64_t>(units);
        // Two separate tests, because the first call after a reset has to set both ends.
        if (signedUnits > info.maximum)
            info.maximum = signedUnits;
        if (signedUnits < info.minimum)
            info.minimum = signedUnits;
    }
    if (bWarn)
    {
        LOG_ARG arg;
        arg.type = LOG_ARG_TEXT;
        arg.value.sz = t_Warning.c_str();
        Log(LOG_CHANNEL_WARNING, 1, &arg);
    }
}

// Takes the thread's id, so any thread may call it. The record is only marked: removing it from
// byId would shift the ids of those behind it.
void DestroyProfile(oeUInt threadId, oeInt id)
{
    PROFILE_STATE& state = State();
    CScopedLock lock(state.lock);
    if (PROFILE* const pProfile = FindProfile(state, threadId, id))
        pProfile->bFree = true;
}

// Free records count too, so this is the end of the id range, not the number of live profiles.
oeUInt GetNumProfiles(oeUInt threadId)
{
    PROFILE_STATE& state = State();
    CScopedLock lock(state.lock);
    THREAD_PROFILES* const pTable = FindTable(state, threadId);
    return pTable ? pTable->byId.size() : 0;
}

// The figures are copied under the lock, so EndProfile cannot change them halfway through.
oeResult GetProfileInfo(oeUInt threadId, oeInt id, PROFILE_INFO* pInfo)
{
    PROFILE_STATE& state = State();
    CScopedLock lock(state.lock);
    PROFILE* const pProfile = FindProfile(state, threadId, id);
    if (!pProfile || !pInfo)
        return OE_F_FAIL;
    *pInfo = pProfile->info;
    return 0;
}

// The text becomes a handle first, since byName is searched by handle.
oeInt GetProfileIDFromName(oeUInt threadId, oeConstStr szName)
{
    const oeUInt hName = GetStringHandle(szName);
    if (hName == OE_INVALID_HSTRING)
        return PROFILE_NO_ID;
    PROFILE_STATE& state = State();
    CScopedLock lock(state.lock);
    THREAD_PROFILES* const pTable = FindTable(state, threadId);
    if (!pTable)
        return PROFILE_NO_ID;
    const oeInt index = pTable->byName.search(hName);
    return index >= 0 ? pTable->byName[index]->id : PROFILE_NO_ID;
}

// Raises a flag and no more: readers see the old figures until the next UpdateProfiles, and
// several requests before it make one reset.
void ResetProfiles()
{
    PROFILE_STATE& state = State();
    CScopedLock lock(state.lock);
    state.bResetRequested = true;
}
