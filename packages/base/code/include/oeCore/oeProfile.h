// Profiles: how often and how long named blocks of code run, per thread, with
// the figures of the last interval. Only names that the "Diagnostics"
// component lists are measured, and only while it shows profiles; a call that
// takes longer than 20 ms is reported on "_warning" with the trace stack.
#pragma once

#include "oeCore/oeTypes.h"

#include <atomic>
#include <cstdint>

namespace OE
{
// Durations count profile units of 1/100000 s.
constexpr oeUInt PROFILE_UNITS_PER_SECOND = 100000;
// The minimum after creation or a reset; longer calls never lower it.
constexpr int64_t PROFILE_MINIMUM_AT_RESET = 9999;
// The handle of a name that is not measured, and the id of no profile.
constexpr oeUInt PROFILE_NO_HANDLE = 0xFFFFFFFFu;
constexpr oeInt PROFILE_NO_ID = -1;

struct PROFILE_INFO
{
    // The profiled name's string handle.
    oeUInt name;
    uint64_t calls;
    uint64_t callsInLastInterval;
    uint64_t callsInInterval;
    uint64_t duration;
    uint64_t durationInLastInterval;
    uint64_t durationInInterval;
    int64_t minimum;
    int64_t maximum;
};
}

// The name's string handle when "Diagnostics" lists it, else PROFILE_NO_HANDLE.
OE_C_API oeUInt GetProfileStringHandle(oeConstStr szName);
// The calling thread's profile id for the handle, or -1: for the handle -1,
// while profiles are not shown, and on a thread's first call (its table comes
// with the next frame).
OE_C_API oeInt CreateProfile(oeUInt hName);
// Begin and end one call of the calling thread's profile; other ids are ignored.
OE_C_API void BeginProfile(oeInt id);
OE_C_API void EndProfile(oeInt id);
// Marks the profile free; its id goes to the thread's next new profile.
OE_C_API void DestroyProfile(oeUInt threadId, oeInt id);
// The thread's profiles, free ones included; 0 for an unknown thread.
OE_C_API oeUInt GetNumProfiles(oeUInt threadId);
// 0, or OE_F_FAIL for an unknown thread or id.
OE_C_API oeResult GetProfileInfo(oeUInt threadId, oeInt id, OE::PROFILE_INFO* pInfo);
// The id of the thread's profile of that name, or -1.
OE_C_API oeInt GetProfileIDFromName(oeUInt threadId, oeConstStr szName);
// Every figure reads 0 after the next frame.
OE_C_API void ResetProfiles();

namespace OE
{
namespace ProfileScopeDetail
{
// The handles of the blocks' names, one slot per name text, kept in each
// library that profiles. A block asks for its handle once, the first time it
// runs, and keeps the answer, -1 included; a name listed later is not measured.
struct NAME_SLOT
{
    // Null while free; &g_Claimed while the handle is being written.
    std::atomic<const char*> szName{nullptr};
    std::atomic<oeUInt> hName{PROFILE_NO_HANDLE};
};
constexpr unsigned NAME_SLOTS = 256;
inline NAME_SLOT g_NameSlots[NAME_SLOTS];
inline const char g_Claimed = 0;

inline oeUInt BlockHandle(oeConstStr szBlock)
{
    const uintptr_t key = reinterpret_cast<uintptr_t>(szBlock);
    unsigned index = static_cast<unsigned>((key >> 3) ^ (key >> 11)) % NAME_SLOTS;
    for (unsigned probe = 0; probe < NAME_SLOTS; ++probe, index = (index + 1) % NAME_SLOTS)
    {
        NAME_SLOT& slot = g_NameSlots[index];
        const char* szSeen = slot.szName.load(std::memory_order_acquire);
        if (szSeen == szBlock)
            return slot.hName.load(std::memory_order_relaxed);
        if (szSeen == nullptr)
        {
            const oeUInt hName = GetProfileStringHandle(szBlock);
            if (slot.szName.compare_exchange_strong(szSeen, &g_Claimed, std::memory_order_acquire))
            {
                slot.hName.store(hName, std::memory_order_relaxed);
                slot.szName.store(szBlock, std::memory_order_release);
                return hName;
            }
            if (szSeen == szBlock)
                return slot.hName.load(std::memory_order_relaxed);
        }
        // Another name's slot, or one being written: look further.
    }
    // Every slot taken: asked each time.
    return GetProfileStringHandle(szBlock);
}
}

// Placed at the top of a profiled block: times the block from here to every
// way out of it, exceptions included. Nothing is measured unless the name is
// on the "Diagnostics" list when the block first runs and profiles are shown.
class CProfileScope
{
public:
    // The block's name, a text that stays put (a literal, or a name an object
    // keeps, such as an updater's own): its handle is asked for once.
    explicit CProfileScope(oeConstStr szBlock) : CProfileScope(ProfileScopeDetail::BlockHandle(szBlock)) {}
    // A handle the caller got from GetProfileStringHandle and keeps.
    // A name that is not measured costs no call at all.
    explicit CProfileScope(oeUInt hName) : m_Id(hName == PROFILE_NO_HANDLE ? PROFILE_NO_ID : CreateProfile(hName))
    {
        if (m_Id >= 0)
            BeginProfile(m_Id);
    }
    ~CProfileScope()
    {
        if (m_Id >= 0)
            EndProfile(m_Id);
    }

    CProfileScope(const CProfileScope&) = delete;
    CProfileScope& operator=(const CProfileScope&) = delete;

private:
    oeInt m_Id;
};
}
