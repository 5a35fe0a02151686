// The component instance "Diagnostics": page switches, the profile display
// list, watches, memory trackers and the frame-time recording that ends in a
// benchmark table.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/Utils/ScriptableTable.h"
#include "oeCore/commands/CCommandParser.h"
#include "oeCore/diagnostics/CNameCounts.h"
#include "oeCore/oeDiagnostics.h"
#include "oePlatform/CCriticalSection.h"

#include <atomic>

namespace OE
{
class CDiagnostics final : public IDiagnostics, public CScriptable<CDiagnostics>
{
public:
    typedef CSingletonComponentFactory<CDiagnostics> FACTORY;
    // What aged-memory reads give: the memory manager does not track it.
    static constexpr oeInt AGED_MEMORY_TIME_THRESHOLD = 10000;
    // Slots of the frame-time ring without "Diagnostics.numRecordFramesTimes".
    static constexpr oeInt DEFAULT_NUM_FRAME_TIMES = 0x40000;
    // Characters of a profile name that are kept and compared.
    static constexpr oeUInt PROFILE_NAME_LENGTH = 31;
    // Benchmark tables are numbered from 1; the search for the last one
    // looks no further.
    static constexpr oeInt MAX_BENCHMARK_NUMBER = 100000;
    static constexpr oeUInt TEAL = 0xFF008080;

    explicit CDiagnostics(FACTORY& factory);
    ~CDiagnostics();
    CDiagnostics(const CDiagnostics&) = delete;
    CDiagnostics& operator=(const CDiagnostics&) = delete;

    // The factory's set-up step: the environment's profiles and watches,
    // then the object published as "Diagnostics".
    oeResult setUp() { return init(); }
    oeResult init();

    oeResult getInterface(oeUInt id, void** ppInterface) override;
    void release() override;

    oeResult setShowWatches(bool bShow) override;
    bool getShowWatches() const override { return m_bShowWatches; }
    oeResult setShowProfiles(bool bShow) override;
    bool getShowProfiles() const override { return m_bShowProfiles.load(std::memory_order_relaxed); }
    oeResult setShowMemoryTrackers(bool bShow) override;
    bool getShowMemoryTrackers() const override { return m_bShowMemoryTrackers; }
    oeResult setShowMemoryInfo(bool bShow) override;
    bool getShowMemoryInfo() const override { return m_bShowMemoryInfo; }
    oeResult setLogFrameMemoryTransactions(bool bLog) override;
    bool getLogFrameMemoryTransactions() const override;
    oeResult setLogAgedMemory(bool bLog) override;
    bool getLogAgedMemory() const override { return false; }
    oeResult setAgedMemoryTimeThreshold(oeInt threshold) override;
    oeInt getAgedMemoryTimeThreshold() const override { return AGED_MEMORY_TIME_THRESHOLD; }
    oeResult setShowEntityStats(bool bShow) override;
    bool getShowEntityStats() const override { return m_bShowEntityStats; }
    oeResult setShowEntityComponentStats(bool bShow) override;
    bool getShowEntityComponentStats() const override { return m_bShowEntityComponentStats; }
    oeResult setShowEntityComponentFactoryStats(bool bShow) override;
    bool getShowEntityComponentFactoryStats() const override { return m_bShowEntityComponentFactoryStats; }
    oeResult setLogFrameTimes(bool bLog) override;
    bool getLogFrameTimes() const override { return m_bLogFrameTimes; }

    oeResult addWatch(oeConstStr szExpression) override;
    oeResult removeWatch(oeConstStr szExpression) override;
    void removeWatches() override;
    oeConstStr listWatches() override;
    oeConstStr listProfiles() override;
    oeConstStr listPotentialProfiles() override { return nullptr; }
    oeResult addProfile(oeConstStr szName) override;
    oeResult removeProfile(oeConstStr szName) override;
    bool isProfileListed(oeConstStr szName) override;
    void removeProfiles() override;
    void resetProfiles() override;
    oeResult update() override;
    oeResult loadProperty_NoSet(PROPERTY_VALUE* pValue) override;
    oeResult saveProperty_NoGet(PROPERTY_VALUE* pValue) override;

    // IScriptable's, where the table's generated ones do not fit.
    oeResult loadProperties(uint16_t count, PROPERTY_VALUE* values) override;
    oeResult saveProperties(uint16_t* pNumProperties, PROPERTY_VALUE* values) override;

    // The memory manager's trackers by name: OE_F_FAIL for a name no tracker
    // has (and for every name without the manager's tracker table).
    oeResult addMemoryTracker(oeConstStr szName);
    oeResult removeMemoryTracker(oeConstStr szName);
    void removeMemoryTrackers();
    // The names of all the manager's trackers, each followed by "\n".
    oeConstStr listMemoryTrackers();

    static const CScriptingTable<CDiagnostics>& scriptingTable();

    // The factory of "Diagnostics", made on first use; the core module
    // adopts it with deleteFactory, which also forgets it.
    static FACTORY* getFactory();
    static void deleteFactory(void* pFactory);

private:
    struct PROFILE_NAME
    {
        char szName[PROFILE_NAME_LENGTH + 1];
    };
    struct ORDER_PROFILE_NAME
    {
        static int compare(oeConstStr szName, const PROFILE_NAME& name);
        static int compare(const PROFILE_NAME& a, const PROFILE_NAME& b);
    };
    struct DIAG_TRACKER
    {
        // The tracker's name: the manager's record is looked up by it.
        oeUInt hName;
        // The totals at the last display.
        oeInt totalAllocs;
        oeInt totalFrees;
    };

    float getProfileInterval() const;
    oeResult setProfileInterval(float seconds);

    // The command rows' entries: an operation on the name given, one without
    // arguments, one that gives a list's text.
    template <auto OPERATION>
    oeResult cmdNamed(oeUInt numArgs, const SCRIPT_VALUE* args, SCRIPT_VALUE* pResult);
    template <auto OPERATION>
    oeResult cmdPlain(oeUInt numArgs, const SCRIPT_VALUE* args, SCRIPT_VALUE* pResult);
    template <auto LIST>
    oeResult cmdList(oeUInt numArgs, const SCRIPT_VALUE* args, SCRIPT_VALUE* pResult);

    // The frame-time recording (CDiagnosticsFrameTimes.cpp).
    void startFrameTimes();
    oeResult writeFrameTimes();
    void freeFrameTimes();
    // Stores the last frame delta and, with a "GraphicsDebug", says so.
    void recordFrameTime(IGraphicsDebug* pGraphics);

    // The published "GraphicsDebug", or null.
    IGraphicsDebug* graphicsDebug();

    // The pages (CDiagnosticsPages.cpp), each switched on.
    void drawPages(IGraphicsDebug& graphics);
    void drawProfilePage(IGraphicsDebug& graphics);
    void drawWatchPage(IGraphicsDebug& graphics);
    void drawMemoryTrackerPage(IGraphicsDebug& graphics);
    void drawMemoryInfoPage(IGraphicsDebug& graphics);
    void drawEntityPage(IGraphicsDebug& graphics);
    void drawComponentPage(IGraphicsDebug& graphics);
    void drawFactoryPage(IGraphicsDebug& graphics);
    void drawCountTable(IGraphicsDebug& graphics, oeConstStr szNameHeader,
                        const CArray<CNameCounts::NAME_COUNT>& counts);

    FACTORY* m_pFactory;
    bool m_bRegistered = false;

    bool m_bShowWatches = false;
    // Read by the profiles from any thread.
    std::atomic<bool> m_bShowProfiles{false};
    bool m_bShowMemoryTrackers = false;
    bool m_bShowMemoryInfo = false;
    bool m_bShowEntityStats = false;
    bool m_bShowEntityComponentStats = false;
    bool m_bShowEntityComponentFactoryStats = false;
    bool m_bLogFrameTimes = false;

    // The profile display list: asked by any thread that profiles a block for
    // the first time, changed by commands on the frame's thread.
    CCriticalSection m_ProfileLock{10};
    CSortedArray<PROFILE_NAME, ORDER_PROFILE_NAME> m_Profiles;
    CArray<CString> m_Watches;
    CArray<DIAG_TRACKER> m_Trackers;
    // The list commands' texts, each valid until the same command runs again.
    CString m_WatchList;
    CString m_ProfileList;
    CString m_TrackerList;

    // Resolves the watch expressions.
    CCommandParser m_Parser;
    // The count pages' tallies, kept for their storage.
    CNameCounts m_Counts;

    // The ring of frame times in milliseconds, the next slot to write and
    // how many slots were never written.
    oeInt* m_pFrameTimes = nullptr;
    oeUInt m_NumFrameTimes = 0;
    oeUInt m_FrameTimePos = 0;
    oeUInt m_UnwrittenFrameTimes = 0;
};
}
