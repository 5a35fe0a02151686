/*
 * Implements the scriptable "Diagnostics" component: its switches and lists are reached both
 * through IDiagnostics and through one static scripting table of properties and commands. init()
 * fills the profile and watch lists from the environment before it publishes the object, and the
 * destructor withdraws it again. The setters mostly record state that update() reads later, when
 * it looks up the graphics plug-in, draws the pages switched on and then stores the frame time.
 * Only the profile list is guarded by a lock, because profiling threads ask isProfileListed;
 * watches and trackers have none and belong to the frame's thread.
 */
#include "oeCore/diagnostics/CDiagnostics.h"

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/foundation/MemoryManager.h"
#include "oeCore/foundation/Profiles.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEnvironment.h"
#include "oeCore/oeMemory.h"
#include "oeCore/oeProfile.h"
#include "oeCore/oeStringHandles.h"
#include "oeCore/oeSystem.h"
#include "oeCore/oeTrace.h"
#include "oeCore/system/Components.h"

#include <cstring>

namespace OE
{
namespace
{
// Null until getFactory makes the factory; deleteFactory works on this same pointer.
CDiagnostics::FACTORY* s_pFactory = nullptr;

// Tracker names are read back with at most this many characters.
constexpr oeUInt TRACKER_NAME_BUFFER = 1024;

// Also used by the memory tracker commands, where the string is a tracker's name. cmdNamed reads
// args[0] as text, so a row built on it must declare one STRING argument.
const COMMAND_ARG_INFO ARGS_PROPERTY[] = {{"property", "STRING"}};
const COMMAND_ARG_INFO ARGS_PROFILE_NAME[] = {{"ProfileName", "STRING"}};
}

// Commands: each answers 0 whatever the operation says.

template <auto OPERATION> oeResult CDiagnostics::cmdNamed(oeUInt, const SCRIPT_VALUE* args, SCRIPT_VALUE*)
{
    (this->*OPERATION)(args[0].data.szText);
    // The operation's own result is dropped: removeProfile answers OE_F_FAIL for a name that is
    // not listed, yet the command still gives 0.
    return 0;
}

template <auto OPERATION> oeResult CDiagnostics::cmdPlain(oeUInt, const SCRIPT_VALUE*, SCRIPT_VALUE*)
{
    (this->*OPERATION)();
    return 0;
}

// The list's text as the STRING result (null for an empty one).
template <auto LIST> oeResult CDiagnostics::cmdList(oeUInt, const SCRIPT_VALUE*, SCRIPT_VALUE* pResult)
{
    // The list is built even when the caller wants no result. The text belongs to the component,
    // not to the caller.
    oeConstStr const szList = (this->*LIST)();
    if (pResult)
    {
        // Cleared first, so that a call that stores nothing leaves null and not what the value
        // held before.
        pResult->data.szText = nullptr;
        Scripting::PutText(pResult, szList);
    }
    return 0;
}

// A static member, so that the rows can name the private cmd templates and interval accessors. The
// factory's info and the property methods below all use this one table, so a new property or
// command needs a row only here.
const CScriptingTable<CDiagnostics>& CDiagnostics::scriptingTable()
{
    typedef CDiagnostics C;
    constexpr uint8_t FLAGS = PROPERTY_FLAGS_PERSISTENT;
    // Built on the first call and shared by all instances; the language makes that first
    // construction thread-safe.
    static const CScriptingTable<CDiagnostics> s_Table(
        "OE::CDiagnostics",
        {Property<&C::getAgedMemoryTimeThreshold, &C::setAgedMemoryTimeThreshold>(
             "agedMemoryTimeThreshold", "300000", FLAGS,
             "The time threshold between allocating memory and freeing it for determining aged memory."),
         Property<&C::getLogAgedMemory, &C::setLogAgedMemory>(
             "logAgedMemory", "false", FLAGS,
             "Toggle the logging of memory that takes over a certain time threshold between allocating it and "
             "freeing it."),
         Property<&C::getLogFrameMemoryTransactions, &C::setLogFrameMemoryTransactions>(
             "logFrameMemoryTransactions", "false", FLAGS, "Toggle the logging of memory transactions."),
         Property<&C::getLogFrameTimes, &C::setLogFrameTimes>("logFrameTimes", "false", FLAGS,
                                                              "Toggle the logging of the frame times."),
         Property<&C::getProfileInterval, &C::setProfileInterval>(
             "profileInterval", "1.0", FLAGS, "The time interval when profile stats are reset. 1.0 == 1 sec"),
         Property<&C::getShowEntityComponentFactoryStats, &C::setShowEntityComponentFactoryStats>(
             "showEntityComponentFactoryStats", "false", FLAGS,
             "Toggle the display of entity component factory stats."),
         Property<&C::getShowEntityComponentStats, &C::setShowEntityComponentStats>(
             "showEntityComponentStats", "false", FLAGS, "Toggle the display of entity component stats."),
         Property<&C::getShowEntityStats, &C::setShowEntityStats>("showEntityStats", "false", FLAGS,
                                                                  "Toggle the display of entity stats."),
         Property<&C::getShowMemoryInfo, &C::setShowMemoryInfo>("showMemoryInfo", "false", FLAGS,
                                                                "Toggle the display of memory info."),
         Property<&C::getShowMemoryTrackers, &C::setShowMemoryTrackers>(
             "showMemoryTrackers", "false", FLAGS, "Toggle the display of the memory trackers."),
         Property<&C::getShowProfiles, &C::setShowProfiles>("showProfiles", "false", FLAGS,
                                                            "Toggle the display of the profile table."),
         Property<&C::getShowWatches, &C::setShowWatches>("showWatches", "false", FLAGS,
                                                          "Toggle the display of the watches.")},
        {Command<&C::cmdNamed<&C::addMemoryTracker>>("addMemoryTracker", "Shows the stats for a memory tracker.",
                                                     ARGS_PROPERTY),
         Command<&C::cmdNamed<&C::addProfile>>("addProfile", "Adds the profile to the current profile display list.",
                                               ARGS_PROFILE_NAME),
         Command<&C::cmdNamed<&C::addWatch>>("addWatch", "Adds property to watch list.", ARGS_PROPERTY),
         Command<&C::cmdList<&C::listMemoryTrackers>>("listMemoryTrackers", "Lists all memory trackers.", "STRING"),
         Command<&C::cmdList<&C::listPotentialProfiles>>(
             "listPotentialProfiles", "Lists profiles that could be added to current profile display list.", "STRING"),
         Command<&C::cmdList<&C::listProfiles>>("listProfiles", "Lists currently watched profiles.", "STRING"),
         Command<&C::cmdList<&C::listWatches>>("listWatches", "Lists currently watched properties.", "STRING"),
         Command<&C::cmdNamed<&C::removeMemoryTracker>>("removeMemoryTracker",
                                                        "Removes the stats for a memory tracker.", ARGS_PROPERTY),
         Command<&C::cmdPlain<&C::removeMemoryTrackers>>("removeMemoryTrackers", "Removes all memory trackers."),
         Command<&C::cmdNamed<&C::removeProfile>>(
             "removeProfile", "Removes the profile from the current profile display list.", ARGS_PROFILE_NAME),
         Command<&C::cmdPlain<&C::removeProfiles>>("removeProfiles",
                                                   "Removes all profiles from the current profile display list."),
         Command<&C::cmdNamed<&C::removeWatch>>("removeWatch", "Removes property from watch list.", ARGS_PROPERTY),
         Command<&C::cmdPlain<&C::removeWatches>>("removeWatches", "Removes all properties from watch list."),
         Command<&C::cmdPlain<&C::resetProfiles>>("resetProfiles", "Clears current profile counters.")});
    return s_Table;
}

// Looks at no more than the 31 characters an entry can hold, so a 40-character name still finds
// the entry that was cut from it.
int CDiagnostics::ORDER_PROFILE_NAME::compare(oeConstStr szName, const PROFILE_NAME& name)
{
    return StrNICmp(szName, name.szName, PROFILE_NAME_LENGTH);
}

// Goes through the overload above so that inserting and searching follow one order; if they
// differed, search could miss entries that are in the list.
int CDiagnostics::ORDER_PROFILE_NAME::compare(const PROFILE_NAME& a, const PROFILE_NAME& b)
{
    return compare(a.szName, b);
}

CDiagnostics::CDiagnostics(FACTORY& factory) : m_pFactory(&factory) {}

// Withdraws the object before its parts go: first the published name, then the profiles' link to
// it, last the frame-time ring.
CDiagnostics::~CDiagnostics()
{
    // Only our own registration: a failed one must not take another away.
    if (m_bRegistered)
        RemoveComponentInstance("Diagnostics");
    // The profiles must not ask a component that is gone.
    ForgetProfileDiagnostics();
    // A recording still running is discarded here; only setLogFrameTimes(false) writes a table.
    freeFrameTimes();
}

// The lists are filled before the object is published, so whoever fetches "Diagnostics" finds them
// complete. Without an environment they start empty.
oeResult CDiagnostics::init()
{
    CTraceScope trace("OE::CDiagnostics::init");
    if (IEnvironment* const pEnvironment = GetEnvironment())
    {
        // Results are ignored on purpose of start-up: a name the environment gives twice is
        // refused by addProfile and the loop goes on.
        for (oeUInt i = 0, count = pEnvironment->getNumProfiles(); i < count; ++i)
            addProfile(pEnvironment->getProfile(i));
        for (oeUInt i = 0, count = pEnvironment->getNumWatches(); i < count; ++i)
            addWatch(pEnvironment->getWatch(i));
    }
    const oeResult result = AddComponentInstance("Diagnostics", static_cast<IDiagnostics*>(this));
    // Remembered for the destructor, which may remove the name only if this call put it there.
    m_bRegistered = OE_SUCCEEDED(result);
    return result;
}

CDiagnostics::FACTORY* CDiagnostics::getFactory()
{
    // The lambda runs only when there is no factory yet. It calls scriptingTable(), so the table
    // exists before the factory that carries its info.
    return FactoryOnFirstUse(s_pFactory, [] {
        return new FACTORY(COMPONENT_FACTORY_INFO{"Diagnostics", "Diagnostics.", __FILE__, scriptingTable().getInfo()});
    });
}

void CDiagnostics::deleteFactory(void* pFactory)
{
    DeleteAdoptedFactory(s_pFactory, pFactory);
}

// For an unknown id *ppInterface is left as it was.
oeResult CDiagnostics::getInterface(oeUInt id, void** ppInterface)
{
    if (!ppInterface)
        return OE_F_INVALID_ARG;
    // The class has two bases, and the caller turns the void pointer back into the interface it
    // asked for. Each id must therefore get the pointer of its own base; a plain "this" could
    // point at the wrong one.
    if (id == OE_IID_OBJECT || id == OE_IID_DIAGNOSTICS)
        *ppInterface = static_cast<IDiagnostics*>(this);
    else if (id == OE_IID_SCRIPTABLE)
        *ppInterface = static_cast<IScriptable*>(this);
    else
        return OE_F_NO_INTERFACE;
    return 0;
}

// Hands the object back to the factory it was constructed with; no member may be used after this
// call.
void CDiagnostics::release()
{
    m_pFactory->releaseInstance(this);
}

// Switches

oeResult CDiagnostics::setShowWatches(bool bShow)
{
    m_bShowWatches = bShow;
    return 0;
}

oeResult CDiagnostics::setShowProfiles(bool bShow)
{
    // Relaxed order is enough: the flag stands alone and no other data is published through it.
    m_bShowProfiles.store(bShow, std::memory_order_relaxed);
    // Switching on starts the counters afresh, so the page does not open with figures gathered
    // while it was hidden. Setting true again while it is on resets them again.
    if (bShow)
        ResetProfiles();
    return 0;
}

oeResult CDiagnostics::setShowMemoryTrackers(bool bShow)
{
    m_bShowMemoryTrackers = bShow;
    return 0;
}

oeResult CDiagnostics::setShowMemoryInfo(bool bShow)
{
    m_bShowMemoryInfo = bShow;
    return 0;
}

oeResult CDiagnostics::setLogFrameMemoryTransactions(bool bLog)
{
    // The switch lives outside this object, and the getter reads it from there, so it keeps its
    // value when the component goes.
    SetLogFrameMemoryTransactions(bLog);
    return 0;
}

bool CDiagnostics::getLogFrameMemoryTransactions() const
{
    return GetLogFrameMemoryTransactions();
}

oeResult CDiagnostics::setLogAgedMemory(bool)
{
    // Refused for false as well as true; getLogAgedMemory answers false in any case.
    return OE_F_AGED_MEMORY_NOT_DEFINED;
}

oeResult CDiagnostics::setAgedMemoryTimeThreshold(oeInt)
{
    // The value is ignored and the getter goes on giving AGED_MEMORY_TIME_THRESHOLD.
    return OE_F_AGED_MEMORY_NOT_DEFINED;
}

oeResult CDiagnostics::setShowEntityStats(bool bShow)
{
    m_bShowEntityStats = bShow;
    return 0;
}

oeResult CDiagnostics::setShowEntityComponentStats(bool bShow)
{
    m_bShowEntityComponentStats = bShow;
    return 0;
}

oeResult CDiagnostics::setShowEntityComponentFactoryStats(bool bShow)
{
    m_bShowEntityComponentFactoryStats = bShow;
    return 0;
}

// Switching on while already on empties the ring and starts again. Switching off writes the table.
oeResult CDiagnostics::setLogFrameTimes(bool bLog)
{
    m_bLogFrameTimes = bLog;
    if (bLog)
    {
        // Gives no result: without memory for the ring a warning is logged, the switch stays on
        // and frames are simply not stored.
        startFrameTimes();
        return 0;
    }
    // Without a ring there is nothing to write, which counts as success. The switch is already off
    // when writing fails, but the ring is kept, so setting false once more tries the same
    // recording again.
    return m_pFrameTimes ? writeFrameTimes() : 0;
}

float CDiagnostics::getProfileInterval() const
{
    // Kept with the profiles, not here; the profile page reads the same value for its heading.
    return OE::GetProfileInterval();
}

oeResult CDiagnostics::setProfileInterval(float seconds)
{
    OE::SetProfileInterval(seconds);
    return 0;
}

// Watches

oeResult CDiagnostics::addWatch(oeConstStr szExpression)
{
    // An exception from the allocation becomes a result code and does not leave the interface
    // call.
    try
    {
        // The expression is not checked here but resolved each time the page is drawn, so it may
        // name an object that does not exist yet. Duplicates are kept, and null is stored as "".
        m_Watches.pushBack(CString(szExpression ? szExpression : ""));
    }
    catch (...)
    {
        return OE_F_OUT_OF_MEMORY;
    }
    return 0;
}

// Takes out the first match only, so an expression added twice needs two calls. No match is also a
// success.
oeResult CDiagnostics::removeWatch(oeConstStr szExpression)
{
    for (oeUInt i = 0; i < m_Watches.size(); ++i)
    {
        if (StrICmp(m_Watches[static_cast<oeInt>(i)].c_str(), szExpression) == 0)
        {
            m_Watches.eraseAt(static_cast<oeInt>(i));
            break;
        }
    }
    return 0;
}

void CDiagnostics::removeWatches()
{
    m_Watches.clear();
}

oeConstStr CDiagnostics::listWatches()
{
    // Rebuilt from nothing on each call: watches "a" and "b" give "a\nb\n", an empty list gives
    // "".
    m_WatchList.resize(0);
    for (const CString& watch : m_Watches)
    {
        m_WatchList += watch.c_str();
        m_WatchList += "\n";
    }
    return m_WatchList.c_str();
}

// Profiles

oeConstStr CDiagnostics::listProfiles()
{
    // Covers the walk over m_Profiles. The text is a copy, so later changes to the list do not
    // alter it.
    CScopedLock lock(m_ProfileLock);
    m_ProfileList.resize(0);
    for (const PROFILE_NAME& name : m_Profiles)
    {
        m_ProfileList += name.szName;
        m_ProfileList += "\n";
    }
    return m_ProfileList.c_str();
}

oeResult CDiagnostics::addProfile(oeConstStr szName)
{
    // Zeroed first because strncpy adds no terminator when it fills its limit: a 40-character name
    // leaves 31 characters and szName[31] stays 0.
    PROFILE_NAME name = {};
    std::strncpy(name.szName, szName ? szName : "", PROFILE_NAME_LENGTH);
    CScopedLock lock(m_ProfileLock);
    try
    {
        bool bExisted = false;
        m_Profiles.insertUnique(name, bExisted);
        // Names that agree in their first 31 characters are one entry, so the second of them is
        // refused as a duplicate.
        return bExisted ? OE_F_FAIL : 0;
    }
    catch (...)
    {
        return OE_F_OUT_OF_MEMORY;
    }
}

oeResult CDiagnostics::removeProfile(oeConstStr szName)
{
    CScopedLock lock(m_ProfileLock);
    const oeInt index = m_Profiles.search(szName ? szName : "");
    // A negative index means the name is not listed.
    if (index < 0)
        return OE_F_FAIL;
    m_Profiles.eraseAt(index);
    return 0;
}

// Called by profiling threads, so it must keep taking the lock: an insertion or removal may move
// entries during the search.
bool CDiagnostics::isProfileListed(oeConstStr szName)
{
    CScopedLock lock(m_ProfileLock);
    return m_Profiles.search(szName ? szName : "") >= 0;
}

void CDiagnostics::removeProfiles()
{
    CScopedLock lock(m_ProfileLock);
    m_Profiles.clear();
}

void CDiagnostics::resetProfiles()
{
    // Clears the counters and leaves the display list alone; removeProfiles does the opposite.
    ResetProfiles();
}

// Memory trackers

oeResult CDiagnostics::addMemoryTracker(oeConstStr szName)
{
    // Two steps lead to the tracker: the name to its string handle, then the handle to the
    // manager's record. Failing either, nothing is added.
    const oeUInt hName = GetStringHandle(szName);
    if (hName == OE_INVALID_HSTRING)
        return OE_F_FAIL;
    const MEMORY_TRACKER_INFO* const pTracker = GetMemoryTrackerInfo(hName);
    if (!pTracker)
        return OE_F_FAIL;
    try
    {
        // The present totals become the baseline: added at 100 allocations and drawn at 104, the
        // tracker shows a difference of 4. Adding it twice gives two entries, each with its own
        // baseline.
        m_Trackers.pushBack(DIAG_TRACKER{hName, pTracker->totalAllocs, pTracker->totalFrees});
    }
    catch (...)
    {
        return OE_F_OUT_OF_MEMORY;
    }
    return 0;
}

oeResult CDiagnostics::removeMemoryTracker(oeConstStr szName)
{
    const oeUInt hName = GetStringHandle(szName);
    // A name without a handle skips the loop and ends in OE_F_FAIL, as does a tracker that is not
    // on the list.
    for (oeUInt i = 0; hName != OE_INVALID_HSTRING && i < m_Trackers.size(); ++i)
    {
        if (m_Trackers[static_cast<oeInt>(i)].hName == hName)
        {
            m_Trackers.eraseAt(static_cast<oeInt>(i));
            return 0;
        }
    }
    return OE_F_FAIL;
}

void CDiagnostics::removeMemoryTrackers()
{
    m_Trackers.clear();
}

oeConstStr CDiagnostics::listMemoryTrackers()
{
    m_TrackerList.resize(0);
    char szName[TRACKER_NAME_BUFFER];
    for (oeUInt i = 0, count = GetNumMemoryTrackers(); i < count; ++i)
    {
        const MEMORY_TRACKER_INFO* const pTracker = GetMemoryTrackerInfoFromIndex(i);
        oeUInt length = 0;
        // An unreadable name still gets its own empty line, so the text has one line for each
        // tracker.
        if (!pTracker || OE_FAILED(GetStringValue(pTracker->name, szName, sizeof szName, &length)))
            szName[0] = 0;
        m_TrackerList += szName;
        m_TrackerList += "\n";
    }
    return m_TrackerList.c_str();
}

// Properties

oeResult CDiagnostics::loadProperty_NoSet(PROPERTY_VALUE* pValue)
{
    return scriptingTable().loadPropertyNoSet(*this, pValue);
}

oeResult CDiagnostics::saveProperty_NoGet(PROPERTY_VALUE* pValue)
{
    return scriptingTable().savePropertyNoGet(*this, pValue);
}

oeResult CDiagnostics::loadProperties(uint16_t count, PROPERTY_VALUE* values)
{
    CTraceScope trace("OE::CDiagnostics::loadProperties");
    return scriptingTable().setProperties(*this, count, values);
}

oeResult CDiagnostics::saveProperties(uint16_t*, PROPERTY_VALUE*)
{
    return OE_F_NOT_IMPLEMENTED;
}

// The frame

// Asked for at each use rather than kept: the plug-in that publishes it may
// take it away, or be unloaded, while this component lives on.
IGraphicsDebug* CDiagnostics::graphicsDebug()
{
    void* pInterface = nullptr;
    if (OE_FAILED(GetComponentInstance("GraphicsDebug", OE_IID_GRAPHICS_DEBUG, &pInterface)))
        return nullptr;
    return static_cast<IGraphicsDebug*>(pInterface);
}

// Always answers 0: trouble with the plug-in or a page costs the display, never the caller's
// frame.
oeResult CDiagnostics::update()
{
    CTraceScope trace("OE::CDiagnostics::update");
    CProfileScope profile("DiagnosticsUpdate");
    const bool bPages = getShowProfiles() || m_bShowWatches || m_bShowMemoryTrackers || m_bShowMemoryInfo ||
                        m_bShowEntityStats || m_bShowEntityComponentStats || m_bShowEntityComponentFactoryStats;
    // The plug-in is looked up only when there is something to print, so a frame with every switch
    // off skips the search.
    IGraphicsDebug* const pGraphics = bPages || m_bLogFrameTimes ? graphicsDebug() : nullptr;
    // Without "GraphicsDebug" the pages are skipped; the frame time is still kept.
    if (pGraphics && bPages)
    {
        try
        {
            drawPages(*pGraphics);
        }
        catch (...)
        {
            // Out of memory, or the plug-in threw: this frame's pages end here.
        }
    }
    // Done after the pages and outside their try block, so a page that throws does not lose the
    // frame's time. pGraphics may be null here.
    if (m_bLogFrameTimes)
        recordFrameTime(pGraphics);
    return 0;
}
}
