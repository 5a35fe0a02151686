// The pages "Diagnostics" draws once a frame through "GraphicsDebug", read
// back from a recording one: their cells, widths, formats and colours, the
// empty lists' notices, and an update without "GraphicsDebug".
#include "oeCore/diagnostics/CNameCounts.h"
#include "oeCore/entities/CEntityComponent.h"
#include "oeCore/entities/CEntityTemplate.h"
#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/oeApplication.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeMemory.h"
#include "oeCore/oeProfile.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeStringHandles.h"
#include "oeCore/oeThread.h"

#include "DiagnosticsSystem.h"
#include "RecordingGraphicsDebug.h"
#include "entities/EntityWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using OETest::Render;

const std::string COUNT_HEADER = "R5[Template]R1[Count]R5[Template]R1[Count]R5[Template]R1[Count]R[\n]";
const std::string TYPE_HEADER = "R5[Type]R1[Count]R5[Type]R1[Count]R5[Type]R1[Count]R[\n]";

class DiagnosticsPages : public OETest::DiagnosticsSystem
{
protected:
    // The system with the entity types of EntityWorld.h and a recording
    // "GraphicsDebug"; every switch off.
    void startWithGraphics()
    {
        start();
        ASSERT_EQ(RegisterModule(&m_World), 0);
        m_pGraphics = std::make_unique<OETest::CPublishedGraphicsDebug>();
    }
    void TearDown() override
    {
        m_pGraphics.reset();
        DiagnosticsSystem::TearDown();
    }

    // What one update draws with only these switches on.
    std::string draw(std::initializer_list<const char*> switches)
    {
        for (const char* szSwitch : switches)
            run(std::string("Diagnostics.") + szSwitch + " true");
        m_pGraphics->m_Graphics.m_Calls.clear();
        EXPECT_EQ(m_pDiagnostics->update(), 0);
        for (const char* szSwitch : switches)
            run(std::string("Diagnostics.") + szSwitch + " false");
        return Render(m_pGraphics->m_Graphics.m_Calls);
    }

    static void makeTemplate(oeConstStr szName, oeConstStr szComponentType)
    {
        OE::CEntityTemplate* pTemplate = nullptr;
        ASSERT_EQ(OE::g_pEntityTemplateManager->createTemplate(szName, nullptr, 0, &pTemplate), 0);
        OE::IEntityTemplateComponent* pComponent = nullptr;
        ASSERT_EQ(pTemplate->createComponent("drift", &pComponent), 0);
        ASSERT_EQ(pComponent->setType(szComponentType), 0);
    }
    static OE::IEntity* create(const std::string& name, oeConstStr szTemplate)
    {
        OE::IEntity* pEntity = nullptr;
        EXPECT_EQ(GetActiveScene()->createEntity(name.c_str(), szTemplate, OE::NULL_ENTITY_PRIORITY, 0, false, 0,
                                                 false, &pEntity),
                  0)
            << name;
        if (pEntity)
            pEntity->release();
        return pEntity;
    }

    OETest::CWorldModule m_World;
    std::unique_ptr<OETest::CPublishedGraphicsDebug> m_pGraphics;
};
}

// Three of a template, one of them bare, count as *3; names alike but for
// case count together; an entity without a template counts under "".
TEST_F(DiagnosticsPages, EntityPageCountsByTemplate)
{
    startWithGraphics();
    const auto pool = [] {
        return "T[Num Entities in Pool: " + std::to_string(GetActiveScene()->getEntityPoolSize()) + "\n]";
    };
    EXPECT_EQ(draw({"showEntityStats"}),
              COUNT_HEADER + "T[Num Entities: 0\n]T[Num of Entities with zero components: 0\n]" + pool());

    makeTemplate("Rock", "Probe");
    for (const char* szName : {"Rock_0", "Rock_1", "Rock_2"})
        create(szName, "Rock");
    OE::IEntity* pEntity = nullptr;
    ASSERT_EQ(GetActiveScene()->acquireEntity("Rock_1", &pEntity, false), 0);
    ASSERT_EQ(pEntity->removeEntityComponent("drift", false), 0);
    pEntity->release();
    EXPECT_EQ(draw({"showEntityStats"}), COUNT_HEADER + "G5[Rock]G1[*3   ]G[\n]T[Num Entities: 3\n]" +
                                             "T[Num of Entities with zero components: 1\n]" + pool());
}

// Names alike but for case count as one, under one of their spellings; a
// null name counts under ""; marks and amounts add up.
TEST(DiagnosticsNameCounts, MergeNamesIgnoringCase)
{
    const std::string rock = "Rock";
    const std::string loud = "ROCK";
    OE::CNameCounts counts;
    for (int i = 0; i < 3; ++i)
        counts.add(rock.c_str());
    counts.add(loud.c_str(), 2, true);
    counts.add(nullptr);
    counts.add("");
    const OE::CArray<OE::CNameCounts::NAME_COUNT>& merged = counts.finish();
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_STRCASEEQ(merged[0].szName, "rock");
    EXPECT_EQ(merged[0].count, 5);
    EXPECT_TRUE(merged[0].bMarked);
    EXPECT_STREQ(merged[1].szName, "");
    EXPECT_EQ(merged[1].count, 2);
    EXPECT_FALSE(merged[1].bMarked);
    counts.clear();
    EXPECT_EQ(counts.finish().size(), 0u);
}

// Ten templates make four rows of 3, 3, 3 and 1 pairs, green and yellow in
// turn, the largest count first.
TEST_F(DiagnosticsPages, EntityPageRowsHoldThreePairs)
{
    startWithGraphics();
    for (int t = 0; t < 10; ++t)
    {
        const std::string name = "T" + std::to_string(t);
        makeTemplate(name.c_str(), "Plain");
        for (int i = 0; i <= t; ++i)
            create(name + "_" + std::to_string(i), name.c_str());
    }
    const std::string page = draw({"showEntityStats"});
    EXPECT_EQ(page.substr(0, page.find("T[Num")),
              COUNT_HEADER +
                  "G5[T9]G1[10  ]G5[T8]G1[9   ]G5[T7]G1[8   ]G[\n]"
                  "Y5[T6]Y1[7   ]Y5[T5]Y1[6   ]Y5[T4]Y1[5   ]Y[\n]"
                  "G5[T3]G1[4   ]G5[T2]G1[3   ]G5[T1]G1[2   ]G[\n]"
                  "Y5[T0]Y1[1   ]Y[\n]");
}

// Components by their implementation's type, the scene's total and the
// counters of every component made and destroyed.
TEST_F(DiagnosticsPages, ComponentPageCountsByType)
{
    startWithGraphics();
    makeTemplate("Rock", "Probe");
    makeTemplate("Flag", "Plain");
    const OE::CEntityComponent::COUNTERS before = OE::CEntityComponent::getCounters();
    for (const char* szName : {"Rock_0", "Rock_1", "Rock_2"})
        create(szName, "Rock");
    create("Flag_0", "Flag");
    OE::IEntity* pEntity = nullptr;
    ASSERT_EQ(GetActiveScene()->acquireEntity("Rock_2", &pEntity, false), 0);
    ASSERT_EQ(pEntity->removeEntityComponent("drift", false), 0);
    pEntity->release();
    const OE::CEntityComponent::COUNTERS& after = OE::CEntityComponent::getCounters();
    EXPECT_EQ(after.created - before.created, 4u);
    EXPECT_EQ(after.destroyed - before.destroyed, 1u);
    EXPECT_EQ(after.alive - before.alive, 3u);
    EXPECT_EQ(draw({"showEntityComponentStats"}),
              TYPE_HEADER + "G5[Probe]G1[2   ]G5[Plain]G1[1   ]G[\n]T[Num Scene Entity Components: 3\n" +
                  "Total Num Entity Components: " + std::to_string(after.alive) +
                  "\nTotal Num Entity Component Creations: " + std::to_string(after.created) +
                  "\nTotal Num Entity Component Destructions: " + std::to_string(after.destroyed) +
                  "\nNum Entity Components in Pool: " +
                  std::to_string(GetActiveScene()->getEntityComponentPoolSize()) + "\n]");
}

// Implementation factories by the memory they use; idle ones are left out.
TEST_F(DiagnosticsPages, FactoryPageShowsTheFactoriesInUse)
{
    startWithGraphics();
    EXPECT_EQ(draw({"showEntityComponentFactoryStats"}), TYPE_HEADER);
    makeTemplate("Rock", "Probe");
    makeTemplate("Flag", "Plain");
    for (const char* szName : {"Rock_0", "Rock_1"})
        create(szName, "Rock");
    create("Flag_0", "Flag");
    const oeUInt probes = m_World.probe.getMemoryUsed();
    const oeUInt plains = m_World.plain.getMemoryUsed();
    ASSERT_GT(probes, plains);
    char szCounts[64];
    std::snprintf(szCounts, sizeof szCounts, "G5[Probe]G1[%-4u]G5[Plain]G1[%-4u]G[\n]", probes, plains);
    EXPECT_EQ(draw({"showEntityComponentFactoryStats"}), TYPE_HEADER + szCounts);
}

// Each watch's value as text; one that does not resolve shows nothing and
// stops nothing.
TEST_F(DiagnosticsPages, WatchPageShowsEachWatchedValue)
{
    startWithGraphics();
    run("Diagnostics.removeWatches");
    EXPECT_EQ(draw({"showWatches"}), "T[No Watches have been added!\nAdd Watches using Diagnostics.addWatch\n]");
    makeTemplate("Rock", "Probe");
    create("Rock_0", "Rock");
    run("Diagnostics.addWatch Nothing.here.at.all");
    run("Diagnostics.addWatch Rock_0.drift.label");
    run("Diagnostics.addWatch Diagnostics.showWatches");
    run("Diagnostics.addWatch Rock_0.drift.none");
    EXPECT_EQ(draw({"showWatches"}), "B[Rock_0.drift.label ]W[plain\n]B[Diagnostics.showWatches ]W[1\n]");
}

// Each tracker's block; the differences count since the last display.
TEST_F(DiagnosticsPages, MemoryTrackerPageShowsEachTracker)
{
    ASSERT_TRUE(CreateMemoryManager(false));
    startWithGraphics();
    EXPECT_EQ(draw({"showMemoryTrackers"}), "T[No Memory Trackers have been added!\nAdd Memory Trackers using "
                                            "Diagnostics.addMemoryTracker\n]");
    const oeUInt hTextures = GetStringHandle("Textures");
    TrackMemory(hTextures, 1 << 20);
    run("Diagnostics.addMemoryTracker Textures");
    TrackMemory(hTextures, 1 << 20);
    UnTrackMemory(hTextures, 1 << 19);
    EXPECT_EQ(draw({"showMemoryTrackers"}),
              "W[===== Textures =====\nCurMem:1.5000\tMaxMem:2.0000\tCurAlloc:1\tMaxAlloc:2\n"
              "TotalAlloc:2\tTotalAllocDiff:1\tTotalDealloc:1\tTotalDeallocDiff:1\n]");
    EXPECT_NE(draw({"showMemoryTrackers"}).find("TotalAllocDiff:0\tTotalDealloc:1\tTotalDeallocDiff:0\n"),
              std::string::npos);
    UnTrackMemory(hTextures, 1 << 20);
}

namespace
{
const std::string MEMORY_HEADER =
    "R1[Block]R1[Num]R1[Size]R1[Used]R1[Free]R[\n]R1[Size(B)]R1[Blocks]R1[(MB)]R1[(MB)]R1[(MB)]R[\n]";
}

// Without a memory manager: the headers and a total of zeros.
TEST_F(DiagnosticsPages, MemoryInfoPageWithoutAManager)
{
    startWithGraphics();
    EXPECT_EQ(draw({"showMemoryInfo"}), MEMORY_HEADER + "T1[Total]T1[0  ]T1[0.00]T1[0.00]T1[0.00]T[\n]");
}

// A run a chunk size; of 40 only the last 31 of the 32 kept are shown, and
// the total is theirs.
TEST_F(DiagnosticsPages, MemoryInfoPageShowsRunsOfBlocks)
{
    ASSERT_TRUE(CreateMemoryManager(false));
    for (int i = 1; i <= 40; ++i)
        ASSERT_TRUE(CreateMemoryBlock(1 << 20, 1 << 20, static_cast<size_t>(16 * i)));
    startWithGraphics();
    const std::string page = draw({"showMemoryInfo"});
    ASSERT_EQ(page.rfind(MEMORY_HEADER, 0), 0u) << page;
    std::vector<std::string> rows;
    for (size_t at = MEMORY_HEADER.size(); at < page.size();)
    {
        const size_t end = page.find("[\n]", at) + 3;
        rows.push_back(page.substr(at, end - at));
        at = end;
    }
    ASSERT_EQ(rows.size(), 32u) << page;
    // The runs are those of the first 32 classes; places 1 to 31 are shown.
    const OE::BUFFER_MEMORY_INFO* pFirst = GetBufferMemoryInfo(1);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(rows.front().rfind("Y1[", 0), 0u) << rows.front();
    EXPECT_NE(rows.front().find("]Y1[1  ]Y1[1.00]"), std::string::npos) << rows.front();
    EXPECT_EQ(rows[1].rfind("G1[", 0), 0u) << rows[1];
    EXPECT_EQ(rows.back(), "T1[Total]T1[31 ]T1[31.00]T1[0.00]T1[31.00]T[\n]");
}

// The listed profiles of the main thread, its name after its rows; a name of
// 31 characters prints empty.
TEST_F(DiagnosticsPages, ProfilePageShowsTheListedProfiles)
{
    ASSERT_EQ(SetSystemConfigVal("Diagnostics.showProfiles", "true"), 0);
    startWithGraphics();
    SetMainThreadID(GetCurrentThreadID());
    SetThreadName(GetCurrentThreadID(), "Main");
    const std::string thirtyOne(31, 'p');
    run("Diagnostics.addProfile " + thirtyOne);
    const oeUInt hLong = GetProfileStringHandle(thirtyOne.c_str());
    ASSERT_NE(hLong, OE::PROFILE_NO_HANDLE);
    // The thread's table comes with a frame; then UpdateSystem profiles itself
    // (its name is asked for at the first UpdateSystem of the process: this test's).
    UpdateSystem();
    NewFrame(false);
    UpdateSystem();
    const oeInt id = CreateProfile(hLong);
    BeginProfile(id);
    EndProfile(id);
    const std::string header = "T7[Profile Table (update interval 1 sec):]R1[Num]R1[Total]R1[Call]R1[Min]R1[Max]R[\n]"
                               "R7[Name]R1[Calls]R1[Time(s)]R1[Avg(ms)]R1[Time(ms)]R1[Time(ms)]R[\n]";
    const std::string page = draw({});
    ASSERT_EQ(page.rfind(header, 0), 0u) << page;
    const std::string rows = page.substr(header.size());
    EXPECT_EQ(rows.rfind("G7[]G1[0]G1[0.00]G1[0.00]G1[", 0), 0u) << rows;
    EXPECT_NE(rows.find("G[\n]Y7[UpdateSystem]Y1[0]Y1[0.00]Y1[0.00]Y1["), std::string::npos) << rows;
    const std::string main = "Y[\n]T[Main\n]";
    EXPECT_EQ(rows.substr(rows.size() - main.size()), main) << rows;

    run("Diagnostics.removeProfiles");
    EXPECT_EQ(draw({}), header + "T[No Profiles have been added!\nAdd Profiles using Diagnostics.addProfile\n]");
    SetThreadName(GetCurrentThreadID(), nullptr);
    SetMainThreadID(0);
}

// A plug-in that changes a list from its calls, from the first row on: the
// page shows the list as it began, and the change holds from the next.
TEST_F(DiagnosticsPages, PagesShowTheirListsAsTheyBegan)
{
    ASSERT_TRUE(CreateMemoryManager(false));
    ASSERT_EQ(SetSystemConfigVal("Diagnostics.showProfiles", "true"), 0);
    startWithGraphics();
    SetMainThreadID(GetCurrentThreadID());
    for (const char* szName : {"Alpha", "Beta"})
        run(std::string("Diagnostics.addProfile ") + szName);
    UpdateSystem();
    NewFrame(false);
    for (const char* szName : {"Alpha", "Beta"})
    {
        const oeInt id = CreateProfile(GetProfileStringHandle(szName));
        BeginProfile(id);
        EndProfile(id);
    }
    run("Diagnostics.showProfiles false");
    const oeUInt hTextures = GetStringHandle("Textures");
    const oeUInt hSounds = GetStringHandle("Sounds");
    TrackMemory(hTextures, 1 << 20);
    TrackMemory(hSounds, 1 << 10);

    // Enough to move the list.
    std::vector<std::string> adding;
    for (int i = 0; i < 40; ++i)
        adding.push_back("Diagnostics.addProfile Extra" + std::to_string(i));
    const struct
    {
        const char* szSwitch;
        std::vector<std::string> listing;
        std::vector<std::string> commands;
        std::vector<std::string> shown;
        std::string nextPage;
    } cases[] = {
        {"showProfiles",
         {"Diagnostics.addProfile Alpha", "Diagnostics.addProfile Beta"},
         {"Diagnostics.removeProfiles"},
         {"G7[Alpha]", "Y7[Beta]"},
         "T[No Profiles have been added!"},
        {"showProfiles",
         {"Diagnostics.addProfile Alpha", "Diagnostics.addProfile Beta"},
         adding,
         {"G7[Alpha]", "Y7[Beta]"},
         "Y7[Beta]"},
        {"showMemoryTrackers",
         {"Diagnostics.addMemoryTracker Textures", "Diagnostics.addMemoryTracker Sounds"},
         {"Diagnostics.removeMemoryTrackers"},
         {"W[===== Textures =====", "W[===== Sounds ====="},
         "T[No Memory Trackers have been added!"},
        {"showMemoryTrackers",
         {"Diagnostics.addMemoryTracker Textures", "Diagnostics.addMemoryTracker Sounds"},
         std::vector<std::string>(40, "Diagnostics.addMemoryTracker Textures"),
         {"W[===== Textures =====", "W[===== Sounds ====="},
         "W[===== Sounds ====="},
    };
    for (const auto& c : cases)
    {
        run("Diagnostics.removeProfiles");
        run("Diagnostics.removeMemoryTrackers");
        for (const std::string& command : c.listing)
            run(command);
        // From the first row's first call on, which is green or white.
        bool bRan = false;
        m_pGraphics->m_Graphics.m_OnCall = [&](const OETest::GRAPHICS_CALL& call) {
            if (bRan || (call.colour != 0xFF00FF00 && call.colour != 0xFFFFFFFF))
                return;
            bRan = true;
            for (const std::string& command : c.commands)
                run(command);
        };
        const std::string page = draw({c.szSwitch});
        m_pGraphics->m_Graphics.m_OnCall = nullptr;
        EXPECT_TRUE(bRan) << c.commands.front();
        for (const std::string& shown : c.shown)
            EXPECT_NE(page.find(shown), std::string::npos) << c.commands.front() << " " << page;
        EXPECT_EQ(page.find("have been added!"), std::string::npos) << c.commands.front() << " " << page;
        const std::string next = draw({c.szSwitch});
        EXPECT_NE(next.find(c.nextPage), std::string::npos) << c.commands.front() << " " << next;
    }
    UnTrackMemory(hTextures, 1 << 20);
    UnTrackMemory(hSounds, 1 << 10);
    SetMainThreadID(0);
}

// The pages in their order, then the frame-time line; without
// "GraphicsDebug" nothing is drawn and the frame times are still kept.
TEST_F(DiagnosticsPages, UpdateDrawsThePagesInOrder)
{
    startWithGraphics();
    run("Diagnostics.logFrameTimes true");
    const std::string page = draw({"showProfiles", "showWatches", "showMemoryTrackers", "showMemoryInfo",
                                   "showEntityStats", "showEntityComponentStats", "showEntityComponentFactoryStats"});
    std::vector<size_t> places;
    // The component page's summary follows its header; the factory page has
    // no rows, and the frame-time line follows its header.
    for (const std::string& start : {std::string("T7[Profile Table"), std::string("B[Core.commandPrefix ]"),
                                     std::string("T[No Memory Trackers"), std::string("R1[Block]"),
                                     std::string("R5[Template]"), TYPE_HEADER + "T[", TYPE_HEADER + "T[(logging"})
        places.push_back(page.find(start));
    for (size_t i = 0; i < places.size(); ++i)
    {
        EXPECT_NE(places[i], std::string::npos) << i << " " << page;
        if (i)
        {
            EXPECT_LT(places[i - 1], places[i]) << i;
        }
    }
    const std::string logging = "T[(logging frame times...)\n]";
    EXPECT_EQ(page.substr(page.size() - logging.size()), logging);

    m_pGraphics.reset();
    run("Diagnostics.showEntityStats true");
    // The clock's first frame has no delta.
    frame(125);
    frame(250);
    run("Diagnostics.logFrameTimes false");
    const std::string table = ReadFile(benchmarks() / "benchmark000001.csv");
    EXPECT_NE(table.find("\r\n1, 0\r\n2, 0\r\n3, 250\r\n"), std::string::npos) << table;
}
