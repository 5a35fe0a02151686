// "Diagnostics" as start-up makes it: its lists, its properties and commands
// through the command language, the profiles' questions, and the frame-time
// recording that ends in a benchmark table.
#include "oeCore/foundation/MemoryManager.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeDirectories.h"
#include "oeCore/oeMemory.h"
#include "oeCore/oeProfile.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeStringHandles.h"

#include "DiagnosticsSystem.h"
#include "LogCapture.h"
#include "PropertyText.h"
#include "RecordingGraphicsDebug.h"
#include "VirtualSlot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

using OETest::DIAGNOSTICS_ENVIRONMENT;
// TEST_F takes its first argument both as the suite's name and as the fixture class, so the shared
// fixture needs this plain name without a namespace.
typedef OETest::DiagnosticsSystem Diagnostics;
}

// Start-up makes it from the environment and the configuration, the profiles
// ask it, and shut-down takes it away again.
TEST_F(Diagnostics, LivesFromStartUpToShutDown)
{
    // Both values are set before start(), since start-up is what reads them: the switch and the
    // 0.5 second interval checked below come from here.
    ASSERT_EQ(SetSystemConfigVal("Diagnostics.showProfiles", "true"), 0);
    ASSERT_EQ(SetSystemConfigVal("Diagnostics.profileInterval", "0.5"), 0);
    start();
    EXPECT_TRUE(m_pDiagnostics->getShowProfiles());
    EXPECT_EQ(OE::GetProfileInterval(), 0.5f);
    // These names come from the environment the fixture starts with. Each listed name ends in a
    // newline, the last one too.
    EXPECT_STREQ(m_pDiagnostics->listProfiles(), "Render\nUpdateSystem\n");
    EXPECT_STREQ(m_pDiagnostics->listWatches(), "Core.commandPrefix\n");
    EXPECT_NE(GetProfileStringHandle("Render"), OE::PROFILE_NO_HANDLE);
    EXPECT_EQ(GetProfileStringHandle("Physics"), OE::PROFILE_NO_HANDLE);
    // The main thread's table comes with the next frame.
    const oeUInt hRender = GetProfileStringHandle("Render");
    // The name already has a handle, but no id can be made from it until NewFrame has run.
    EXPECT_EQ(CreateProfile(hRender), OE::PROFILE_NO_ID);
    NewFrame(false);
    EXPECT_EQ(CreateProfile(hRender), 0);
    // Turning the page off also turns profiling off: the same handle that just gave id 0 now gives
    // none.
    m_pDiagnostics->setShowProfiles(false);
    EXPECT_EQ(CreateProfile(hRender), OE::PROFILE_NO_ID);

    stop();
    // After stop() the component is no longer registered, and a name that was listed gets the same
    // answer as an unknown one.
    void* pGone = nullptr;
    EXPECT_EQ(GetComponentInstance("Diagnostics", OE_IID_DIAGNOSTICS, &pGone), OE_F_UNKNOWN_COMPONENT_INSTANCE);
    EXPECT_EQ(GetProfileStringHandle("Render"), OE::PROFILE_NO_HANDLE);
}

// Names keep their first 31 characters and compare ignoring case; the
// commands answer 0 whatever the operation says.
TEST_F(Diagnostics, KeepsAListOfProfileNames)
{
    start();
    // At 40 characters this is 9 over the limit, so the tail that is cut off can be varied without
    // changing the stored name.
    const std::string forty = "ThisProfileNameIsLongerThanThirtyOneChar";
    ASSERT_EQ(forty.size(), 40u);
    // The steps run in order on one list, and each result depends on those before it. The second
    // long name differs from the first only after character 31, so it is refused as a duplicate;
    // "RENDER" removes "Render".
    const struct
    {
        const char* szOperation;
        std::string name;
        oeResult result;
    } steps[] = {
        {"add", "Physics", 0},
        {"add", "physics", OE_F_FAIL},
        {"add", forty, 0},
        {"add", forty.substr(0, 31) + "Different", OE_F_FAIL},
        {"remove", "Audio", OE_F_FAIL},
        {"remove", "RENDER", 0},
    };
    for (const auto& step : steps)
    {
        const char* const szName = step.name.c_str();
        const bool bAdd = std::string(step.szOperation) == "add";
        EXPECT_EQ(bAdd ? m_pDiagnostics->addProfile(szName) : m_pDiagnostics->removeProfile(szName), step.result)
            << step.szOperation << " " << step.name;
    }
    // The question is cut to 31 characters just as a stored name is, so a different tail still
    // matches.
    EXPECT_TRUE(m_pDiagnostics->isProfileListed((forty.substr(0, 31) + "xyz").c_str()));
    EXPECT_TRUE(m_pDiagnostics->isProfileListed("UPDATESYSTEM"));
    EXPECT_FALSE(m_pDiagnostics->isProfileListed("Render"));
    // The list comes out in alphabetical order, not in the order of adding: "Physics" was added
    // after "UpdateSystem" was there, yet stands first.
    EXPECT_EQ(run("Diagnostics.listProfiles"), "Physics\n" + forty.substr(0, 31) + "\nUpdateSystem\n");
    // Physics is already listed and Nothing never was, so both operations fail, and the commands
    // still print no error text.
    EXPECT_EQ(run("Diagnostics.addProfile Physics"), "");
    EXPECT_EQ(run("Diagnostics.removeProfile Nothing"), "");
    // The method returns null here, not an empty string; a direct caller has to allow for that,
    // while the command turns it into empty text.
    EXPECT_EQ(m_pDiagnostics->listPotentialProfiles(), nullptr);
    EXPECT_EQ(run("Diagnostics.listPotentialProfiles"), "");
    run("Diagnostics.removeProfiles");
    EXPECT_STREQ(m_pDiagnostics->listProfiles(), "");
    EXPECT_EQ(GetProfileStringHandle("Physics"), OE::PROFILE_NO_HANDLE);
}

// Unlike profiles, watches may repeat and stay in the order they were added. The environment
// supplies the first Core.commandPrefix, so adding it again gives two; the list left after
// removeWatch shows that the front one went and the later one stayed.
TEST_F(Diagnostics, KeepsWatchesInTheirOrder)
{
    start();
    run("Diagnostics.addWatch Ship.body.speed");
    run("Diagnostics.addWatch Core.commandPrefix");
    EXPECT_EQ(run("Diagnostics.listWatches"), "Core.commandPrefix\nShip.body.speed\nCore.commandPrefix\n");
    // The first one equal ignoring case; none equal is no failure.
    EXPECT_EQ(m_pDiagnostics->removeWatch("core.COMMANDPREFIX"), 0);
    EXPECT_EQ(m_pDiagnostics->removeWatch("Nothing.at.all"), 0);
    EXPECT_STREQ(m_pDiagnostics->listWatches(), "Ship.body.speed\nCore.commandPrefix\n");
    run("Diagnostics.removeWatches");
    EXPECT_EQ(run("Diagnostics.listWatches"), "");
}

// The switches through the command language and the configuration; aged
// memory is refused; the tracing and interval are the process's own.
TEST_F(Diagnostics, ItsPropertiesReachTheirServices)
{
    start();
    OE::IScriptable* const pScriptable = OETest::ScriptableOf(m_pDiagnostics);
    // Exact counts, so adding or removing a scripted property or command means changing these
    // numbers too. Seven of the twelve properties are the switches in the loop below.
    EXPECT_EQ(pScriptable->getScriptingInfo()->numProperties, 12u);
    EXPECT_EQ(pScriptable->getScriptingInfo()->numCommands, 14u);
    for (const char* szSwitch : {"showWatches", "showProfiles", "showMemoryTrackers", "showMemoryInfo",
                                 "showEntityStats", "showEntityComponentStats", "showEntityComponentFactoryStats"})
    {
        // One key serves both routes: the command language turns the switch on and the
        // configuration turns it off, so both must reach the same state. "true" and "false" are
        // accepted, but the value reads back as "1" or "0".
        const std::string key = std::string("Diagnostics.") + szSwitch;
        EXPECT_EQ(OETest::ReadPropertyText(pScriptable, szSwitch), "0") << szSwitch;
        run(key + " true");
        EXPECT_EQ(OETest::ReadPropertyText(pScriptable, szSwitch), "1") << szSwitch;
        EXPECT_EQ(SetSystemConfigVal(key.c_str(), "false"), 0);
        EXPECT_STREQ(GetSystemConfigVal(key.c_str()), "0");
    }

    EXPECT_EQ(OETest::ReadPropertyText(pScriptable, "agedMemoryTimeThreshold"), "10000");
    // The refusal arrives as the result of the write, while reading still works: the threshold
    // gives 10000 and the switch stays "0".
    EXPECT_EQ(OETest::WritePropertyText(pScriptable, "agedMemoryTimeThreshold", "INT", "5"),
              OE_F_AGED_MEMORY_NOT_DEFINED);
    EXPECT_EQ(OETest::WritePropertyText(pScriptable, "logAgedMemory", "BOOL", "true"), OE_F_AGED_MEMORY_NOT_DEFINED);
    EXPECT_EQ(OETest::ReadPropertyText(pScriptable, "logAgedMemory"), "0");

    run("Diagnostics.logFrameMemoryTransactions true");
    EXPECT_TRUE(OE::GetLogFrameMemoryTransactions());
    run("Diagnostics.logFrameMemoryTransactions false");
    EXPECT_FALSE(OE::GetLogFrameMemoryTransactions());
    run("Diagnostics.profileInterval 0.25");
    EXPECT_EQ(OE::GetProfileInterval(), 0.25f);
    // The interval belongs to the process and would outlive this test, so it is put back to 1
    // second.
    run("Diagnostics.profileInterval 1.0");
    EXPECT_EQ(pScriptable->saveProperties(nullptr, nullptr), OE_F_NOT_IMPLEMENTED);
}

// Trackers are the memory manager's, shown by name.
TEST_F(Diagnostics, ShowsTheMemoryManagersTrackers)
{
    ASSERT_TRUE(CreateMemoryManager(false));
    start();
    // The memory tracker methods are not among the interface slots listed at the end of this file,
    // so the test reaches them through the class.
    OE::CDiagnostics* const pDiagnostics = static_cast<OE::CDiagnostics*>(m_pDiagnostics);
    // A tracker can be added only once the memory manager knows its name, which the first
    // TrackMemory call brings about. "Meshes" is never tracked and fails for the same reason.
    EXPECT_EQ(pDiagnostics->addMemoryTracker("Textures"), OE_F_FAIL);
    TrackMemory(GetStringHandle("Textures"), 100);
    TrackMemory(GetStringHandle("Sounds"), 10);
    EXPECT_EQ(pDiagnostics->addMemoryTracker("Textures"), 0);
    EXPECT_EQ(pDiagnostics->addMemoryTracker("Meshes"), OE_F_FAIL);
    // This lists what the manager tracks, not what is shown: Sounds appears although only Textures
    // was added. Removing Sounds on the next line therefore fails.
    EXPECT_EQ(run("Diagnostics.listMemoryTrackers"), "Textures\nSounds\n");
    EXPECT_EQ(pDiagnostics->removeMemoryTracker("Sounds"), OE_F_FAIL);
    EXPECT_EQ(pDiagnostics->removeMemoryTracker("Textures"), 0);
    EXPECT_EQ(pDiagnostics->removeMemoryTracker("Textures"), OE_F_FAIL);
    EXPECT_EQ(run("Diagnostics.addMemoryTracker Sounds"), "");
    run("Diagnostics.removeMemoryTrackers");
    EXPECT_EQ(pDiagnostics->removeMemoryTracker("Sounds"), OE_F_FAIL);
    // Gives back exactly the amounts tracked above, so that the trackers end at zero.
    UnTrackMemory(GetStringHandle("Textures"), 100);
    UnTrackMemory(GetStringHandle("Sounds"), 10);
}

// Each stop writes the next table, oldest frame first, numbered from 1.
TEST_F(Diagnostics, WritesTheRecordedFramesAsTheNextBenchmarkTable)
{
    // A null szSlots leaves the setting alone, so the default-size cases must come before the
    // first "4". With 4 slots and six frames, 625 and 750 replace 125 and 250, and the remaining
    // four are numbered afresh from 1. The times are multiples of 1/8 second, which binary
    // floating point holds exactly.
    const struct
    {
        const char* szSlots;
        std::vector<int> frames;
        int existing;
        const char* szFile;
        std::string rows;
    } cases[] = {
        // The default ring, not filled.
        {nullptr, {125, 250}, 1, "benchmark000002.csv", "1, 125\r\n2, 250\r\n"},
        {nullptr, {}, 0, "benchmark000001.csv", ""},
        // The ring holds the last four; tables 1 to 7 are there.
        {"4", {125, 250, 375, 500, 625, 750}, 7, "benchmark000008.csv", "1, 375\r\n2, 500\r\n3, 625\r\n4, 750\r\n"},
        {"4", {125, 250, 375, 500}, 0, "benchmark000001.csv", "1, 125\r\n2, 250\r\n3, 375\r\n4, 500\r\n"},
    };
    start();
    OETest::CPublishedGraphicsDebug graphics;
    OE::IScene* pYard = nullptr;
    ASSERT_EQ(CreateScene("Yard", &pYard), 0);
    ASSERT_EQ(SetActiveScene(pYard), 0);
    // Uses up the clock's first frame, which has no delta; otherwise the first recorded row would
    // be 0 instead of 125.
    NewFrame(false);
    for (const auto& c : cases)
    {
        fs::remove_all(benchmarks());
        fs::create_directories(benchmarks());
        for (int n = 1; n <= c.existing; ++n)
        {
            char szName[32];
            std::snprintf(szName, sizeof szName, "benchmark%06d.csv", n);
            // The content marks these files, so an overwritten table would show.
            std::ofstream(benchmarks() / szName) << "old";
        }
        // Set before recording starts, because the start is what takes up the ring's size.
        if (c.szSlots)
            SetSystemConfigVal("Diagnostics.numRecordFramesTimes", c.szSlots);
        run("Diagnostics.logFrameTimes true");
        for (int milliseconds : c.frames)
            frame(milliseconds);
        // Drops whatever the recorded frames drew, so the single call counted below is the stop's
        // own message.
        graphics.m_Graphics.m_Calls.clear();
        run("Diagnostics.logFrameTimes false");
        // With no frames recorded the table is still written, as its two header lines alone.
        EXPECT_EQ(ReadFile(benchmarks() / c.szFile), "Scene, Yard\r\nFrame, Time (ms)\r\n" + c.rows) << c.szFile;
        // Not overwritten: the old ones stay.
        if (c.existing)
        {
            EXPECT_EQ(ReadFile(benchmarks() / "benchmark000001.csv"), "old");
        }
        ASSERT_EQ(graphics.m_Graphics.m_Calls.size(), 1u);
        // This refers into the recorder's vector, which another call may move, so every check on
        // it comes before the next frame().
        const OETest::GRAPHICS_CALL& message = graphics.m_Graphics.m_Calls[0];
        EXPECT_EQ(message.kind, "message");
        EXPECT_EQ(message.colour, 0xFF008080u);
        EXPECT_EQ(message.width, 2.0f);
        // rfind with position 0 returning 0 means the text starts with this prefix.
        EXPECT_EQ(message.text.rfind("(wrote frame times: ", 0), 0u) << message.text;
        EXPECT_NE(message.text.find(c.szFile), std::string::npos) << message.text;
        // Recording has stopped: a second stop writes nothing.
        frame(125);
        run("Diagnostics.logFrameTimes false");
        // One new table in all: with 7 existing files the folder holds 8, even after the second
        // stop.
        EXPECT_EQ(std::distance(fs::directory_iterator(benchmarks()), fs::directory_iterator()), c.existing + 1);
    }
}

// A stop that cannot write keeps the frames for the next one; a new start
// begins again in the ring it kept, or in a new one of another size; a count
// of 0 records nothing. Without a scene or "GraphicsDebug" the table is still
// written.
TEST_F(Diagnostics, KeepsTheFramesOfAStopThatCouldNotWrite)
{
    start();
    ASSERT_EQ(SetActiveScene(nullptr), 0);
    NewFrame(false);
    // Keeps the file manager's pointer, so that the same object can be registered again after it
    // has been taken away.
    void* pFiles = nullptr;
    ASSERT_EQ(GetComponentInstance("FileManager", OE_IID_OBJECT, &pFiles), 0);

    SetSystemConfigVal("Diagnostics.numRecordFramesTimes", "8");
    ASSERT_EQ(m_pDiagnostics->setLogFrameTimes(true), 0);
    frame(125);
    frame(250);
    ASSERT_EQ(RemoveComponentInstance("FileManager"), 0);
    // The stop reports the failure but still ends the recording; only the unwritten frames are
    // kept.
    EXPECT_EQ(m_pDiagnostics->setLogFrameTimes(false), OE_F_UNKNOWN_COMPONENT_INSTANCE);
    EXPECT_FALSE(m_pDiagnostics->getLogFrameTimes());
    ASSERT_EQ(AddComponentInstance("FileManager", static_cast<OE::IObject*>(pFiles)), 0);

    // The folder is a file: the table cannot be opened.
    {
        // A plain file at the folder's path makes opening a table fail. It is removed again before
        // the next stop, which needs the folder.
        std::ofstream(benchmarks()) << "in the way";
        OETest::CLogCapture log;
        EXPECT_LT(m_pDiagnostics->setLogFrameTimes(false), 0);
        EXPECT_TRUE(log.contains("_info", "\tUnable to open file: ")) << log.count();
        fs::remove(benchmarks());
    }
    // Recording is already off, yet this stop writes the two kept frames. The table is number 1,
    // so the failed attempts used up no number.
    EXPECT_EQ(m_pDiagnostics->setLogFrameTimes(false), 0);
    EXPECT_EQ(ReadFile(benchmarks() / "benchmark000001.csv"), "Scene, \r\nFrame, Time (ms)\r\n1, 125\r\n2, 250\r\n");

    // Started twice, then again with another size.
    ASSERT_EQ(m_pDiagnostics->setLogFrameTimes(true), 0);
    // This frame and the 250 after it are dropped, each by the start that follows. The last start
    // has a ring of 1, where 500 replaces 375, leaving one row.
    frame(125);
    ASSERT_EQ(m_pDiagnostics->setLogFrameTimes(true), 0);
    frame(250);
    SetSystemConfigVal("Diagnostics.numRecordFramesTimes", "1");
    ASSERT_EQ(m_pDiagnostics->setLogFrameTimes(true), 0);
    frame(375);
    frame(500);
    EXPECT_EQ(m_pDiagnostics->setLogFrameTimes(false), 0);
    EXPECT_EQ(ReadFile(benchmarks() / "benchmark000002.csv"), "Scene, \r\nFrame, Time (ms)\r\n1, 500\r\n");

    // A count of zero or below makes both start and stop succeed without writing;
    // benchmark000003.csv would have been the next table.
    for (const char* szSlots : {"0", "-3"})
    {
        SetSystemConfigVal("Diagnostics.numRecordFramesTimes", szSlots);
        ASSERT_EQ(m_pDiagnostics->setLogFrameTimes(true), 0);
        frame(125);
        EXPECT_EQ(m_pDiagnostics->setLogFrameTimes(false), 0);
        EXPECT_FALSE(fs::exists(benchmarks() / "benchmark000003.csv")) << szSlots;
    }
}

// The tables go where they are opened, under the environment folder that
// "Core.EnvDir" names.
TEST_F(Diagnostics, MakesTheBenchmarkFolderInTheEnvironmentFolder)
{
    const fs::path elsewhere = m_Root / "elsewhere";
    fs::create_directories(elsewhere);
    // start() reads the environment from the folder named by "Core.EnvDir", so both the file and
    // the variable must be in place first.
    std::ofstream(elsewhere / "default.env") << DIAGNOSTICS_ENVIRONMENT;
    const std::string envDir = elsewhere.string() + "/";
    SetBootstrapVariable("Core.EnvDir", envDir.c_str());
    start();
    ASSERT_EQ(m_pDiagnostics->setLogFrameTimes(true), 0);
    frame(125);
    EXPECT_EQ(m_pDiagnostics->setLogFrameTimes(false), 0);
    EXPECT_TRUE(fs::exists(elsewhere / "benchmarks" / "benchmark000001.csv"));
    EXPECT_FALSE(fs::exists(benchmarks()));
}

// A plug-in built against the interface calls its methods by their place in the virtual table, so
// moving or inserting one would make it call the wrong method. These checks pin each place.
TEST(DiagnosticsSlots, KeepTheirOrder)
{
    using OETest::Slot;
    typedef OE::IDiagnostics D;
    // A method's position in this array is its expected slot: getInterface is 0, setShowWatches 2
    // and update 35.
    const ptrdiff_t slots[] = {
        Slot(&D::getInterface),
        Slot(&D::release),
        Slot(&D::setShowWatches),
        Slot(&D::getShowWatches),
        Slot(&D::setShowProfiles),
        Slot(&D::getShowProfiles),
        Slot(&D::setShowMemoryTrackers),
        Slot(&D::getShowMemoryTrackers),
        Slot(&D::setShowMemoryInfo),
        Slot(&D::getShowMemoryInfo),
        Slot(&D::setLogFrameMemoryTransactions),
        Slot(&D::getLogFrameMemoryTransactions),
        Slot(&D::setLogAgedMemory),
        Slot(&D::getLogAgedMemory),
        Slot(&D::setAgedMemoryTimeThreshold),
        Slot(&D::getAgedMemoryTimeThreshold),
        Slot(&D::setShowEntityStats),
        Slot(&D::getShowEntityStats),
        Slot(&D::setShowEntityComponentStats),
        Slot(&D::getShowEntityComponentStats),
        Slot(&D::setShowEntityComponentFactoryStats),
        Slot(&D::getShowEntityComponentFactoryStats),
        Slot(&D::setLogFrameTimes),
        Slot(&D::getLogFrameTimes),
        Slot(&D::addWatch),
        Slot(&D::removeWatch),
        Slot(&D::removeWatches),
        Slot(&D::listWatches),
        Slot(&D::listProfiles),
        Slot(&D::listPotentialProfiles),
        Slot(&D::addProfile),
        Slot(&D::removeProfile),
        Slot(&D::isProfileListed),
        Slot(&D::removeProfiles),
        Slot(&D::resetProfiles),
        Slot(&D::update),
        Slot(&D::loadProperty_NoSet),
        Slot(&D::saveProperty_NoGet),
    };
    for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(std::size(slots)); ++i)
        EXPECT_EQ(slots[i], i);
    // The drawing methods start at 2, after the two slots that getInterface and release take.
    EXPECT_EQ(Slot(&OE::IGraphicsDebug::printColumn), 2);
    EXPECT_EQ(Slot(&OE::IGraphicsDebug::printLine), 3);
    EXPECT_EQ(Slot(&OE::IGraphicsDebug::printMessage), 4);
}
