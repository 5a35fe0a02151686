// The statistics pages of "Diagnostics", drawn once a frame through the
// plug-in component "GraphicsDebug" as coloured text tables: profiles,
// watches, memory trackers, memory blocks, entities by template, components
// by type and implementation factories by memory use.
#include "oeCore/diagnostics/CDiagnostics.h"

#include "oeCore/commands/CCommandParser.h"
#include "oeCore/entities/CEntityComponent.h"
#include "oeCore/foundation/CMemory.h"
#include "oeCore/foundation/Profiles.h"
#include "oeCore/oeApplication.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityComponentFactory.h"
#include "oeCore/oeMemory.h"
#include "oeCore/oeProfile.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeStringHandles.h"
#include "oeCore/oeSystem.h"
#include "oeCore/oeThread.h"
#include "oeCore/scenes/CScene.h"
#include "oeCore/system/ModuleRegistry.h"

#include <cinttypes>
#include <cstring>

namespace OE
{
namespace
{
// Packed from the top byte down as alpha, red, green, blue: RED is full alpha and full red.
constexpr oeUInt RED = 0xFFFF0000;
constexpr oeUInt GREEN = 0xFF00FF00;
constexpr oeUInt YELLOW = 0xFFFFFF00;
constexpr oeUInt WATCH_NAME = 0xFF55AAFF;
constexpr oeUInt WHITE = 0xFFFFFFFF;

// Column widths, in the plug-in's units.
constexpr oeUInt NARROW = 1;
// A full row of the count pages is three pairs of NAME and NARROW, 3 * (5 + 1) = 18 units.
constexpr oeUInt NAME = 5;
// A row of the profile page is one WIDE and five NARROW columns, 7 + 5 = 12 units.
constexpr oeUInt WIDE = 7;

// Profile names are read with room for 30 characters (a longer one prints
// empty); other name cells keep at most 35, tracker names 1023.
constexpr oeUInt PROFILE_NAME_BUFFER = 31;
constexpr oeUInt NAME_CELL_BUFFER = 36;
constexpr oeUInt TRACKER_NAME_BUFFER = 1024;
// Pairs of name and count on a row of the count pages.
constexpr oeUInt PAIRS_PER_ROW = 3;
// Runs of blocks the memory page keeps, and shows.
constexpr oeUInt MAX_MEMORY_RUNS = 32;
constexpr oeUInt SHOWN_MEMORY_RUNS = 31;

// Multiplying a profile duration by this gives seconds; the page multiplies by another 1000 for
// milliseconds.
const float UNITS_TO_SECONDS = 1.0f / static_cast<float>(PROFILE_UNITS_PER_SECOND);
// One MiB is 1048576 bytes, so 1572864 bytes print as 1.5. The headings call the unit MB.
const float BYTES_TO_MIB = 1.0f / static_cast<float>(1u << 20);

// Rows alternate green and yellow, starting green.
class CRowColours
{
public:
    // Call it once for each row really printed: a call for a skipped row would put two rows of one
    // colour together.
    oeUInt next()
    {
        const oeUInt colour = m_bYellow ? YELLOW : GREEN;
        m_bYellow = !m_bYellow;
        return colour;
    }

private:
    bool m_bYellow = false;
};

// The text of a handle in a buffer of N; "" when it does not fit.
template <oeUInt N>
void HandleText(oeUInt hText, char (&szText)[N])
{
    // GetStringValue wants a place for the length; only its result matters here. N is deduced from
    // the array, so the size passed always fits the buffer.
    oeUInt length = 0;
    if (OE_FAILED(GetStringValue(hText, szText, N, &length)))
        szText[0] = 0;
}

// Null prints as an empty cell, which keeps the columns after it in place.
void NameCell(IGraphicsDebug& graphics, oeUInt colour, oeUInt width, oeConstStr szName)
{
    char szCell[NAME_CELL_BUFFER];
    std::strncpy(szCell, szName ? szName : "", sizeof szCell - 1);
    // strncpy leaves the buffer without a terminator when the name has 35 characters or more.
    szCell[sizeof szCell - 1] = 0;
    // The name goes through "%s" because a percent sign in it would otherwise be read as a format.
    graphics.printColumn(colour, width, "%s", szCell);
}

// Neighbouring blocks of one chunk size added up, sizes in bytes. The page's total uses the same
// type and leaves chunkSize at 0.
struct MEMORY_RUN
{
    size_t chunkSize;
    oeUInt numBlocks;
    size_t size;
    size_t used;
};

// Every entity of the scene in name order: the core's own scenes by place,
// others through getNextEntity.
template <class VISIT>
void ForEachEntity(IScene* pScene, VISIT&& visit)
{
    // Without a scene nothing is visited, and the callers' counts stay 0.
    if (!pScene)
        return;
    void* pImpl = nullptr;
    if (OE_SUCCEEDED(pScene->getInterface(OE_IID_SCENE_IMPL, &pImpl)) && pImpl)
    {
        // The void pointer is first turned back into IScene, the type the scene handed out, and
        // only then into the class behind it.
        const CScene* const pOwn = CScene::fromInterface(static_cast<IScene*>(pImpl));
        pOwn->forEachEntityByName([&visit](const CEntity* pEntity) { visit(*pEntity); });
        // The entities have all been visited; going on to the loop below would count them twice.
        return;
    }
    // Each step starts from the entity just visited, so a visitor must not remove it or change the
    // scene.
    for (const IEntity* pEntity = pScene->getNextEntity(nullptr); pEntity; pEntity = pScene->getNextEntity(pEntity))
        visit(*pEntity);
}
}

// Each switch is read when its page's turn comes, so a plug-in or a watched getter that changes a
// later one is obeyed in the same frame. A page that throws ends the ones after it; update()
// catches the exception.
void CDiagnostics::drawPages(IGraphicsDebug& graphics)
{
    if (getShowProfiles())
        drawProfilePage(graphics);
    if (m_bShowWatches)
        drawWatchPage(graphics);
    if (m_bShowMemoryTrackers)
        drawMemoryTrackerPage(graphics);
    if (m_bShowMemoryInfo)
        drawMemoryInfoPage(graphics);
    if (m_bShowEntityStats)
        drawEntityPage(graphics);
    if (m_bShowEntityComponentStats)
        drawComponentPage(graphics);
    if (m_bShowEntityComponentFactoryStats)
        drawFactoryPage(graphics);
}

void CDiagnostics::drawProfilePage(IGraphicsDebug& graphics)
{
    // The list is read before the first call to the plug-in, which may change it.
    CArray<PROFILE_NAME> profiles;
    {
        CScopedLock lock(m_ProfileLock);
        // Copying keeps the lock short. Threads in isProfileListed wait for it, so it must not be
        // held while the plug-in draws.
        profiles = m_Profiles;
    }
    graphics.printColumn(TEAL, WIDE, "Profile Table (update interval %g sec):",
                         static_cast<double>(OE::GetProfileInterval()));
    // The two heading rows read downwards: "Num" over "Calls", "Total" over "Time(s)", "Call" over
    // "Avg(ms)". The data columns below must keep this order.
    for (oeConstStr szHeader : {"Num", "Total", "Call", "Min", "Max"})
        graphics.printColumn(RED, NARROW, "%s", szHeader);
    graphics.printLine(RED, "\n");
    graphics.printColumn(RED, WIDE, "Name");
    for (oeConstStr szHeader : {"Calls", "Time(s)", "Avg(ms)", "Time(ms)", "Time(ms)"})
        graphics.printColumn(RED, NARROW, "%s", szHeader);
    graphics.printLine(RED, "\n");

    CArray<oeUInt> threads;
    threads.pushBack(GetMainThreadID());
    // When both ids are the same thread, adding it twice would print its rows twice.
    if (GetGraphicsThreadID() != GetMainThreadID())
        threads.pushBack(GetGraphicsThreadID());
    // Without a runtime application only the threads already added are shown.
    if (IRuntimeApplication* const pApp = GetRuntimeApp())
    {
        for (oeUInt i = 0, count = pApp->getNumThreads(); i < count; ++i)
        {
            const oeUInt threadId = pApp->getThreadID(i);
            // An entry with this id is left out of the table.
            if (threadId != 0xFFFFFFFFu)
                threads.pushBack(threadId);
        }
    }

    CRowColours colours;
    for (oeUInt threadId : threads)
    {
        // Tells whether this thread had any row, and so whether its name is printed.
        bool bPrinted = false;
        for (const PROFILE_NAME& listed : profiles)
        {
            // Ids are looked up per thread: the same listed name can have a different id, or none,
            // on each.
            const oeInt id = GetProfileIDFromName(threadId, listed.szName);
            PROFILE_INFO info;
            // A thread that has no such profile gets no row, and no colour is used up.
            if (id < 0 || OE_FAILED(GetProfileInfo(threadId, id, &info)))
                continue;
            char szName[PROFILE_NAME_BUFFER];
            // The printed name comes from the profile's own record, not from the listed name,
            // which may have been cut.
            HandleText(info.name, szName);
            const oeUInt colour = colours.next();
            // Figures are those of the last interval, so they stand still until the next reset.
            const float seconds = static_cast<float>(info.durationInLastInterval) * UNITS_TO_SECONDS;
            // Guards against dividing by zero for a profile not called in the interval. With 4
            // calls in 0.02 s the average is 0.02 / 4 * 1000 = 5.00 ms.
            const float average =
                info.callsInLastInterval ? seconds / static_cast<float>(info.callsInLastInterval) * 1000.0f : 0.0f;
            graphics.printColumn(colour, WIDE, "%s", szName);
            graphics.printColumn(colour, NARROW, "%" PRIu64, info.callsInLastInterval);
            graphics.printColumn(colour, NARROW, "%2.2f", static_cast<double>(seconds));
            graphics.printColumn(colour, NARROW, "%2.2f", static_cast<double>(average));
            graphics.printColumn(colour, NARROW, "%2.2f",
                                 static_cast<double>(static_cast<float>(info.minimum) * UNITS_TO_SECONDS * 1000.0f));
            graphics.printColumn(colour, NARROW, "%2.2f",
                                 static_cast<double>(static_cast<float>(info.maximum) * UNITS_TO_SECONDS * 1000.0f));
            graphics.printLine(colour, "\n");
            bPrinted = true;
        }
        // The thread's name closes its group of rows; a thread without rows is not mentioned.
        if (bPrinted)
        {
            oeConstStr const szThread = GetThreadName(threadId);
            graphics.printLine(TEAL, "%s\n", szThread ? szThread : "");
        }
    }
    // Tests the copy taken at the start, so the hint agrees with the table above it even if the
    // list has changed since.
    if (profiles.empty())
        graphics.printLine(TEAL, "No Profiles have been added!\nAdd Profiles using Diagnostics.addProfile\n");
}

void CDiagnostics::drawWatchPage(IGraphicsDebug& graphics)
{
    if (m_Watches.empty())
    {
        graphics.printLine(TEAL, "No Watches have been added!\nAdd Watches using Diagnostics.addWatch\n");
        return;
    }
    // A getter may change the list: each expression is read afresh, by place.
    CString expression;
    // The size is asked for on every pass because the list can shrink while it is being drawn.
    for (oeUInt i = 0; i < m_Watches.size(); ++i)
    {
        expression = m_Watches[static_cast<oeInt>(i)];
        IScriptable* pScriptable = nullptr;
        uint16_t index = NULL_PROPERTY_INDEX;
        // An expression that does not resolve is passed over in silence but stays in the list. It
        // is tried again at the next drawing and appears once its object exists.
        if (OE_FAILED(m_Parser.parseProperty(expression.c_str(), nullptr, &pScriptable, &index, nullptr, nullptr,
                                             nullptr)) ||
            !pScriptable)
            continue;
        // Zeroed before use, so that the reset below has a defined value to work on even when
        // getProperty fails.
        PROPERTY_VALUE value = {};
        value.index = index;
        if (OE_SUCCEEDED(pScriptable->getProperty(&value)))
        {
            if (oeConstStr const szText = PropertyValueToString(&value))
            {
                // No line break here: the white value follows on the same line and ends it.
                graphics.printLine(WATCH_NAME, "%s ", expression.c_str());
                graphics.printLine(WHITE, "%s\n", szText);
            }
        }
        // Comes after the printing because szText may depend on the value, and outside the success
        // branch so that a failed read is cleaned up too.
        ResetPropertyValue(&value);
    }
}

void CDiagnostics::drawMemoryTrackerPage(IGraphicsDebug& graphics)
{
    if (m_Trackers.empty())
    {
        graphics.printLine(
            TEAL, "No Memory Trackers have been added!\nAdd Memory Trackers using Diagnostics.addMemoryTracker\n");
        return;
    }
    // Every figure is read, and the totals kept for the next display, before
    // the first call to the plug-in, which may change the list.
    struct TRACKER_ROW
    {
        MEMORY_TRACKER_INFO info;
        DIAG_TRACKER last;
    };
    CArray<TRACKER_ROW> rows;
    // Reserving first means that a lack of memory shows before any baseline in m_Trackers has been
    // changed.
    rows.reserve(m_Trackers.size());
    for (DIAG_TRACKER& entry : m_Trackers)
    {
        const MEMORY_TRACKER_INFO* const pTracker = GetMemoryTrackerInfo(entry.hName);
        // A tracker without a record now gets no row, but its entry and baseline stay for later
        // drawings.
        if (!pTracker)
            continue;
        // The row must take the old totals before the next two lines overwrite them. With 100 kept
        // and 104 now, the row prints a difference of 4 and the entry then holds 104.
        rows.pushBack(TRACKER_ROW{*pTracker, entry});
        // The baseline moves only when the page is drawn, so the first drawing after a pause
        // covers the whole pause.
        entry.totalAllocs = pTracker->totalAllocs;
        entry.totalFrees = pTracker->totalFrees;
    }
    char szName[TRACKER_NAME_BUFFER];
    for (const TRACKER_ROW& row : rows)
    {
        const MEMORY_TRACKER_INFO& tracker = row.info;
        HandleText(row.last.hName, szName);
        // Memory is converted from bytes to MiB, while the other figures are plain counts. The two
        // differences are against the totals at the previous drawing.
        graphics.printLine(WHITE,
                           "===== %s =====\nCurMem:%4.4f\tMaxMem:%4.4f\tCurAlloc:%d\tMaxAlloc:%d\nTotalAlloc:%d\t"
                           "TotalAllocDiff:%d\tTotalDealloc:%d\tTotalDeallocDiff:%d\n",
                           szName, static_cast<double>(static_cast<float>(tracker.curMemory) * BYTES_TO_MIB),
                           static_cast<double>(static_cast<float>(tracker.maxMemory) * BYTES_TO_MIB),
                           tracker.curAllocs, tracker.maxAllocs, tracker.totalAllocs,
                           tracker.totalAllocs - row.last.totalAllocs, tracker.totalFrees,
                           tracker.totalFrees - row.last.totalFrees);
    }
}

void CDiagnostics::drawMemoryInfoPage(IGraphicsDebug& graphics)
{
    for (oeConstStr szHeader : {"Block", "Num", "Size", "Used", "Free"})
        graphics.printColumn(RED, NARROW, "%s", szHeader);
    graphics.printLine(RED, "\n");
    for (oeConstStr szHeader : {"Size(B)", "Blocks", "(MB)", "(MB)", "(MB)"})
        graphics.printColumn(RED, NARROW, "%s", szHeader);
    graphics.printLine(RED, "\n");

    // Consecutive blocks of one requested chunk size make one run; runs past
    // the last place are not shown.
    MEMORY_RUN runs[MAX_MEMORY_RUNS];
    // Only the first numRuns elements of the array hold values; the rest are uninitialised.
    oeUInt numRuns = 0;
    for (oeUInt c = 0, numClasses = GetNumBufferMemoryInfo(); c < numClasses; ++c)
    {
        const BUFFER_MEMORY_INFO* const pInfo = GetBufferMemoryInfo(c);
        for (oeUInt b = 0; pInfo && b < pInfo->numBlocks; ++b)
        {
            const MEM_BLOCK* const pBlock = pInfo->ppBlocks[b];
            // A block that belongs to no class is listed under chunk size 0.
            const size_t chunkSize = pBlock->pClass ? pBlock->pClass->requestedChunkSize : 0;
            // Only the run before is compared, and it may come from the previous class. Blocks of
            // 64, 64, 128 and 64 bytes therefore make three runs, not two.
            if (numRuns && runs[numRuns - 1].chunkSize == chunkSize)
            {
                MEMORY_RUN& run = runs[numRuns - 1];
                ++run.numBlocks;
                run.size += pBlock->size;
                run.used += pBlock->used;
            }
            else if (numRuns < MAX_MEMORY_RUNS)
            {
                // With all 32 places taken, a block of another size is dropped, while one that
                // matches the last run is still added to it.
                runs[numRuns++] = MEMORY_RUN{chunkSize, 1, pBlock->size, pBlock->used};
            }
        }
    }

    // Sums the rows printed below, so blocks of runs that are not shown are missing from it too.
    MEMORY_RUN total = {0, 0, 0, 0};
    // Shows the last 31 runs: with 32 kept the loop starts at 32 - 31 = 1 and run 0 is left out.
    // With 31 or fewer it starts at 0.
    for (oeUInt i = numRuns > SHOWN_MEMORY_RUNS ? numRuns - SHOWN_MEMORY_RUNS : 0; i < numRuns; ++i)
    {
        const MEMORY_RUN& run = runs[i];
        // The colour follows the run's index, so with 32 runs the first row shown is yellow.
        const oeUInt colour = i % 2 ? YELLOW : GREEN;
        // The '0' does nothing beside the '-'; the format is the one plug-ins expect.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
        graphics.printColumn(colour, NARROW, "%-07d", static_cast<int>(run.chunkSize));
#pragma GCC diagnostic pop
        graphics.printColumn(colour, NARROW, "%-3d", static_cast<int>(run.numBlocks));
        graphics.printColumn(colour, NARROW, "%4.2f", static_cast<double>(static_cast<float>(run.size) * BYTES_TO_MIB));
        graphics.printColumn(colour, NARROW, "%4.2f", static_cast<double>(static_cast<float>(run.used) * BYTES_TO_MIB));
        // The sizes are unsigned, so this relies on used never being larger than size.
        graphics.printColumn(colour, NARROW, "%4.2f",
                             static_cast<double>(static_cast<float>(run.size - run.used) * BYTES_TO_MIB));
        graphics.printLine(colour, "\n");
        total.numBlocks += run.numBlocks;
        total.size += run.size;
        total.used += run.used;
    }
    graphics.printColumn(TEAL, NARROW, "Total");
    graphics.printColumn(TEAL, NARROW, "%-3d", static_cast<int>(total.numBlocks));
    graphics.printColumn(TEAL, NARROW, "%4.2f", static_cast<double>(static_cast<float>(total.size) * BYTES_TO_MIB));
    graphics.printColumn(TEAL, NARROW, "%4.2f", static_cast<double>(static_cast<float>(total.used) * BYTES_TO_MIB));
    graphics.printColumn(TEAL, NARROW, "%4.2f",
                         static_cast<double>(static_cast<float>(total.size - total.used) * BYTES_TO_MIB));
    graphics.printLine(TEAL, "\n");
}

// Three pairs of the header, then rows of up to three pairs in alternating
// colours; a marked count has a star.
void CDiagnostics::drawCountTable(IGraphicsDebug& graphics, oeConstStr szNameHeader,
                                  const CArray<CNameCounts::NAME_COUNT>& counts)
{
    for (oeUInt i = 0; i < PAIRS_PER_ROW; ++i)
    {
        graphics.printColumn(RED, NAME, "%s", szNameHeader);
        graphics.printColumn(RED, NARROW, "Count");
    }
    graphics.printLine(RED, "\n");
    CRowColours colours;
    // The last row may be short: 7 entries make rows of 3, 3 and 1. An empty list leaves just the
    // heading.
    for (oeUInt first = 0; first < counts.size(); first += PAIRS_PER_ROW)
    {
        const oeUInt colour = colours.next();
        for (oeUInt i = first; i < counts.size() && i < first + PAIRS_PER_ROW; ++i)
        {
            const CNameCounts::NAME_COUNT& entry = counts[static_cast<oeInt>(i)];
            NameCell(graphics, colour, NAME, entry.szName);
            // The number is padded on the right to four places; the star comes in addition, so a
            // marked cell is one character wider.
            graphics.printColumn(colour, NARROW, entry.bMarked ? "*%-4d" : "%-4d", entry.count);
        }
        graphics.printLine(colour, "\n");
    }
}

void CDiagnostics::drawEntityPage(IGraphicsDebug& graphics)
{
    // Everything is read before the first call to the plug-in, which may
    // change the scene.
    IScene* const pScene = GetActiveScene();
    // Without a scene the page is still drawn, with zeros.
    const oeInt poolSize = static_cast<oeInt>(pScene ? pScene->getEntityPoolSize() : 0);
    oeInt numEntities = 0;
    oeInt numBare = 0;
    // The three count pages share this tally, so each must empty it first or it would show the
    // previous page's names.
    m_Counts.clear();
    ForEachEntity(pScene, [&](const IEntity& entity) {
        const bool bBare = entity.getNumEntityComponents() == 0;
        ++numEntities;
        // The bool adds 1 for an entity without components and 0 otherwise.
        numBare += bBare;
        // Every entity adds one under its template; the last argument says whether this one is
        // bare.
        m_Counts.add(entity.getTemplate(), 1, bBare);
    });
    // finish() may be called only when the last entity has been added.
    drawCountTable(graphics, "Template", m_Counts.finish());
    graphics.printLine(TEAL, "Num Entities: %d\n", numEntities);
    graphics.printLine(TEAL, "Num of Entities with zero components: %d\n", numBare);
    graphics.printLine(TEAL, "Num Entities in Pool: %d\n", poolSize);
}

void CDiagnostics::drawComponentPage(IGraphicsDebug& graphics)
{
    IScene* const pScene = GetActiveScene();
    const oeInt poolSize = static_cast<oeInt>(pScene ? pScene->getEntityComponentPoolSize() : 0);
    oeInt numComponents = 0;
    m_Counts.clear();
    ForEachEntity(pScene, [&](const IEntity& entity) {
        // Every component counts by itself, so an entity with two of one type adds 2 to that type.
        for (uint16_t c = 0, count = entity.getNumEntityComponents(); c < count; ++c)
        {
            // Without an implementation: under "".
            m_Counts.add(entity.getEntityComponentType(c));
            ++numComponents;
        }
    });
    // These counters belong to the class and not to the scene, so the total alive can differ from
    // the number counted above. They are read before any printing.
    const CEntityComponent::COUNTERS counters = CEntityComponent::getCounters();
    drawCountTable(graphics, "Type", m_Counts.finish());
    graphics.printLine(TEAL,
                       "Num Scene Entity Components: %d\nTotal Num Entity Components: %d\n"
                       "Total Num Entity Component Creations: %d\nTotal Num Entity Component Destructions: %d\n"
                       "Num Entity Components in Pool: %d\n",
                       numComponents, static_cast<oeInt>(counters.alive), static_cast<oeInt>(counters.created),
                       static_cast<oeInt>(counters.destroyed), poolSize);
}

// The "Count" column holds each factory's getMemoryUsed() figure here, not a number of components.
void CDiagnostics::drawFactoryPage(IGraphicsDebug& graphics)
{
    oeUInt numFactories = 0;
    IEntityComponentImplFactory* const* const ppFactories = GetEntityComponentImplFactories(&numFactories);
    m_Counts.clear();
    for (oeUInt i = 0; i < numFactories; ++i)
    {
        IEntityComponentImplFactory* const pFactory = ppFactories[i];
        // Asked once, so the test and the printed figure agree. A factory that reports 0 is not
        // listed, and its info is not fetched.
        const oeUInt used = pFactory->getMemoryUsed();
        const ENTITY_COMPONENT_INFO* const pInfo = used ? pFactory->getInfo() : nullptr;
        if (used)
            m_Counts.add(pInfo ? pInfo->szType : nullptr, static_cast<oeInt>(used));
    }
    // Drawn only after every factory has been asked, so plug-in calls do not fall inside the walk
    // over the factory array.
    drawCountTable(graphics, "Type", m_Counts.finish());
}
}
