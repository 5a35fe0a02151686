#include "oeCore/foundation/Profiles.h"

#include "oeCore/oeProfile.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeStringHandles.h"
#include "oeCore/oeSystem.h"
#include "oeCore/oeThread.h"
#include "oeCore/oeTrace.h"
#include "oePlatform/Clock.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace
{
// The counter runs at a million ticks a second, moved by the tests only.
std::atomic<int64_t> g_Now{5000000};

bool FakeFrequency(int64_t* pFrequency)
{
    *pFrequency = 1000000;
    return true;
}

int64_t FakeCounter()
{
    // The worker thread may read the clock while the test thread moves it, which is why the
    // counter is atomic.
    return g_Now.load();
}

// Installed by address, so it lives at namespace scope and stays valid until TearDown passes null.
const OE::Platform::CLOCK_OVERRIDE g_FakeClock = {FakeFrequency, FakeCounter, nullptr};

// Negative steps are allowed; CallsAddUpInProfileUnits uses one to turn the clock back.
void Advance(int64_t microseconds)
{
    g_Now += microseconds;
}

// What the profiles ask of "Diagnostics".
struct FAKE_DIAGNOSTICS
{
    // Guards the fields in SetUp and in the callbacks, which a worker thread may run as well.
    // Tests that change fields directly do so while no worker is running.
    std::mutex lock;
    std::set<std::string> listed;
    bool bShowProfiles = true;
    bool bPresent = true;
    int fetches = 0;
};
FAKE_DIAGNOSTICS g_Diagnostics;

void* FetchDiagnostics()
{
    std::lock_guard<std::mutex> guard(g_Diagnostics.lock);
    // Failed fetches count too, so a test can tell a kept instance from one that is asked for
    // again.
    ++g_Diagnostics.fetches;
    return g_Diagnostics.bPresent ? &g_Diagnostics : nullptr;
}

bool IsListed(void* pDiagnostics, oeConstStr szName)
{
    FAKE_DIAGNOSTICS* const p = static_cast<FAKE_DIAGNOSTICS*>(pDiagnostics);
    // The mutex is not recursive. This works because FetchDiagnostics has released it by the time
    // it returns the pointer.
    std::lock_guard<std::mutex> guard(p->lock);
    return p->listed.count(szName) != 0;
}

bool ShowsProfiles(void* pDiagnostics)
{
    FAKE_DIAGNOSTICS* const p = static_cast<FAKE_DIAGNOSTICS*>(pDiagnostics);
    std::lock_guard<std::mutex> guard(p->lock);
    return p->bShowProfiles;
}

class Profiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeStringHandles();
        InitThreads();
        {
            // The inner block frees the lock before the callbacks are installed; a callback run
            // during InitProfiles would otherwise wait for it forever.
            std::lock_guard<std::mutex> guard(g_Diagnostics.lock);
            g_Diagnostics.listed = {"Render", "Physics", "Audio", "UpdateSystem"};
            g_Diagnostics.bShowProfiles = true;
            g_Diagnostics.bPresent = true;
            g_Diagnostics.fetches = 0;
        }
        m_PreviousAccess = OE::SetProfileDiagnosticsAccess({FetchDiagnostics, IsListed, ShowsProfiles});
        // The fake clock goes in before InitProfiles, so that start times and later readings come
        // from the same counter.
        OE::Platform::SetClockOverride(&g_FakeClock);
        OE::InitProfiles();
        m_Thread = GetCurrentThreadID();
    }
    void TearDown() override
    {
        OE::ShutdownProfiles();
        // One second is the interval the tests count on; AnIntervalRollsOverOnceItHasPassed
        // shortens it.
        OE::SetProfileInterval(1.0f);
        OE::Platform::SetClockOverride(nullptr);
        OE::SetProfileDiagnosticsAccess(m_PreviousAccess);
        ShutdownThreads();
    }

    // The id of a listed name on this thread, its table made first.
    oeInt profile(oeConstStr szName)
    {
        // On a thread without a table the first CreateProfile only asks for one and returns a
        // negative id. The frame then makes the table and the second call gets the id. Once the
        // table exists, a further listed name gets its id without another frame.
        const oeUInt hName = GetProfileStringHandle(szName);
        oeInt id = CreateProfile(hName);
        if (id < 0)
        {
            OE::UpdateProfiles();
            id = CreateProfile(hName);
        }
        return id;
    }

    void call(oeInt id, int64_t microseconds)
    {
        BeginProfile(id);
        Advance(microseconds);
        EndProfile(id);
    }

    OE::PROFILE_INFO info(oeInt id)
    {
        // Reads the fixture's thread only. If the lookup fails, the test is marked as failed and
        // the caller gets zeroed figures.
        OE::PROFILE_INFO result = {};
        EXPECT_EQ(GetProfileInfo(m_Thread, id, &result), 0);
        return result;
    }

    OE::PROFILE_DIAGNOSTICS_ACCESS m_PreviousAccess = {};
    oeUInt m_Thread = 0;
};

// Shared by the test and its worker without a lock: the two events order their steps, and the test
// reads the ids after the thread has ended.
struct WORKER
{
    oeInt firstId = 0;
    oeInt secondId = 0;
    oeUInt threadId = 0;
    void* hAsked = nullptr;
    void* hGo = nullptr;
};

oeUInt ProfileTwice(void* pArgument)
{
    WORKER* const pWorker = static_cast<WORKER*>(pArgument);
    pWorker->threadId = GetCurrentThreadID();
    const oeUInt hName = GetProfileStringHandle("Physics");
    // This request fails but registers the thread. The signal must follow it, because the frame
    // the test then runs is what makes the table.
    pWorker->firstId = CreateProfile(hName);
    SetThreadEvent(pWorker->hAsked);
    WaitForSingleThreadEvent(pWorker->hGo, OE::THREAD_WAIT_INFINITE);
    pWorker->secondId = CreateProfile(hName);
    for (int i = 0; i < 100; ++i)
    {
        BeginProfile(pWorker->secondId);
        EndProfile(pWorker->secondId);
    }
    return 0;
}
}

TEST_F(Profiles, NothingIsMeasuredUnlessListedAndShown)
{
    EXPECT_EQ(GetProfileStringHandle("Unlisted"), OE::PROFILE_NO_HANDLE);
    EXPECT_EQ(CreateProfile(OE::PROFILE_NO_HANDLE), OE::PROFILE_NO_ID);
    const oeUInt hRender = GetProfileStringHandle("Render");
    EXPECT_NE(hRender, OE::PROFILE_NO_HANDLE);
    EXPECT_EQ(hRender, GetStringHandle("Render"));

    g_Diagnostics.bShowProfiles = false;
    // The handle is still valid here; CreateProfile looks at the display switch as well. A refused
    // call does not ask for a table, so the frame that follows makes none.
    EXPECT_EQ(CreateProfile(hRender), OE::PROFILE_NO_ID);
    OE::UpdateProfiles();
    EXPECT_EQ(CreateProfile(hRender), OE::PROFILE_NO_ID);
    // Nobody asked while profiles were hidden: this thread has no table.
    EXPECT_EQ(GetNumProfiles(m_Thread), 0u);

    // Ids of -1 and ids that are no records are ignored.
    BeginProfile(-1);
    EndProfile(-1);
    BeginProfile(5);
    EndProfile(5);
    OE::PROFILE_INFO result;
    EXPECT_EQ(GetProfileInfo(m_Thread, 0, &result), OE_F_FAIL);
    EXPECT_EQ(GetProfileIDFromName(m_Thread, "Render"), OE::PROFILE_NO_ID);
}

TEST_F(Profiles, WithoutDiagnosticsEveryHandleIsMinusOne)
{
    // An empty access has no functions to call. Even a valid string handle then gets no id.
    OE::SetProfileDiagnosticsAccess({});
    EXPECT_EQ(GetProfileStringHandle("Render"), OE::PROFILE_NO_HANDLE);
    EXPECT_EQ(CreateProfile(GetStringHandle("Render")), OE::PROFILE_NO_ID);
}

TEST_F(Profiles, OnlyAnInstanceIsKeptUntilDiagnosticsGoes)
{
    g_Diagnostics.bPresent = false;
    EXPECT_EQ(GetProfileStringHandle("Render"), OE::PROFILE_NO_HANDLE);
    EXPECT_EQ(GetProfileStringHandle("Render"), OE::PROFILE_NO_HANDLE);
    // A null answer is not kept, so both calls fetched. Once an instance is found, the "Render"
    // call makes the third fetch and "Audio" uses the kept one; forgetting it forces the fourth.
    EXPECT_EQ(g_Diagnostics.fetches, 2);

    g_Diagnostics.bPresent = true;
    EXPECT_NE(GetProfileStringHandle("Render"), OE::PROFILE_NO_HANDLE);
    EXPECT_NE(GetProfileStringHandle("Audio"), OE::PROFILE_NO_HANDLE);
    EXPECT_EQ(g_Diagnostics.fetches, 3);

    OE::ForgetProfileDiagnostics();
    g_Diagnostics.bPresent = false;
    EXPECT_EQ(GetProfileStringHandle("Render"), OE::PROFILE_NO_HANDLE);
    EXPECT_EQ(g_Diagnostics.fetches, 4);
}

TEST_F(Profiles, AThreadsFirstCallWaitsForTheNextFrame)
{
    const oeUInt hRender = GetProfileStringHandle("Render");
    EXPECT_EQ(CreateProfile(hRender), OE::PROFILE_NO_ID);
    // Asking again within the same frame does not help; only UpdateProfiles makes the table.
    EXPECT_EQ(CreateProfile(hRender), OE::PROFILE_NO_ID);
    OE::UpdateProfiles();
    EXPECT_EQ(CreateProfile(hRender), 0);
    EXPECT_EQ(CreateProfile(hRender), 0);
    EXPECT_EQ(CreateProfile(GetProfileStringHandle("Audio")), 1);
    EXPECT_EQ(GetNumProfiles(m_Thread), 2u);
    EXPECT_EQ(GetProfileIDFromName(m_Thread, "Audio"), 1);
    EXPECT_EQ(GetNumProfiles(m_Thread + 1), 0u);

    const OE::PROFILE_INFO fresh = info(0);
    EXPECT_EQ(fresh.name, hRender);
    EXPECT_EQ(fresh.calls, 0u);
    EXPECT_EQ(fresh.minimum, OE::PROFILE_MINIMUM_AT_RESET);
    EXPECT_EQ(fresh.maximum, 0);
}

TEST_F(Profiles, CallsAddUpInProfileUnits)
{
    const oeInt id = profile("Render");
    ASSERT_EQ(id, 0);
    OE::UpdateProfiles();  // the reset asked for at start-up
    call(id, 1234);        // 123 units: whole units only
    call(id, 50);
    const OE::PROFILE_INFO figures = info(id);
    EXPECT_EQ(figures.calls, 2u);
    EXPECT_EQ(figures.callsInInterval, 2u);
    // 1234 microseconds count as 123 units and 50 as 5, which adds up to 128.
    EXPECT_EQ(figures.duration, 128u);
    EXPECT_EQ(figures.durationInInterval, 128u);
    EXPECT_EQ(figures.minimum, 5);
    EXPECT_EQ(figures.maximum, 123);

    // A clock read before the start counts as no time.
    BeginProfile(id);
    // Ten microseconds backwards would be -1 unit. It is taken as 0, which becomes the new minimum
    // in place of 5.
    Advance(-10);
    EndProfile(id);
    EXPECT_EQ(info(id).minimum, 0);
}

TEST_F(Profiles, LongCallsKeepTheMinimumAtItsStartValue)
{
    const oeInt id = profile("Render");
    OETest::CLogCapture log;
    call(id, 150000);
    call(id, 200000);
    // The calls last 15000 and 20000 units. The minimum starts no higher than that and a call can
    // only lower it, so it does not move.
    EXPECT_EQ(info(id).minimum, OE::PROFILE_MINIMUM_AT_RESET);
    EXPECT_EQ(info(id).maximum, 20000);
    EXPECT_EQ(log.on("_warning").size(), 2u);
}

TEST_F(Profiles, ACallOver20msIsReportedOnceWithTheTraceStack)
{
    const oeInt id = profile("Render");
    OETest::CLogCapture log;
    {
        OE::CTraceScope outer("OE::CScene::update");
        OE::CTraceScope inner("OE::CEntity::update");
        // The limit itself passes without a report; 20010 microseconds, 2001 units, is the first
        // step above it and prints as 20.01. The scopes must still be open when the call ends,
        // since the message lists them from the outermost inwards.
        call(id, 20000);  // 2000 units: exactly 20 ms
        EXPECT_EQ(log.count(), 0u);
        call(id, 20010);
        EXPECT_EQ(log.count(), 1u);
        call(id, 30000);
    }
    const std::vector<std::string> warnings = log.on("_warning");
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "===> Profile took a long time: Render Time: 20.01 [OE::CScene::update->\r\nOE::CEntity::update]");
    EXPECT_EQ(warnings[1], "===> Profile took a long time: Render Time: 30 [OE::CScene::update->\r\nOE::CEntity::update]");
    EXPECT_EQ(log.count(), 2u);
}

TEST_F(Profiles, AnIntervalRollsOverOnceItHasPassed)
{
    const oeInt id = profile("Render");
    OE::UpdateProfiles();  // the first frame resets
    call(id, 100);
    Advance(500000);
    // 500100 microseconds have passed, less than the one-second interval, so the call stays in the
    // running interval. The next frame comes at 1000200 and moves both calls, 10 units each, into
    // the last interval. The totals are not touched by that.
    OE::UpdateProfiles();
    EXPECT_EQ(info(id).callsInLastInterval, 0u);
    EXPECT_EQ(info(id).callsInInterval, 1u);

    call(id, 100);
    Advance(500000);
    OE::UpdateProfiles();
    OE::PROFILE_INFO figures = info(id);
    EXPECT_EQ(figures.callsInLastInterval, 2u);
    EXPECT_EQ(figures.durationInLastInterval, 20u);
    EXPECT_EQ(figures.callsInInterval, 0u);
    EXPECT_EQ(figures.durationInInterval, 0u);
    EXPECT_EQ(figures.calls, 2u);

    // A shorter interval rolls over at its own pace.
    OE::SetProfileInterval(0.25f);
    call(id, 100);
    Advance(250000);
    OE::UpdateProfiles();
    EXPECT_EQ(info(id).callsInLastInterval, 1u);
}

TEST_F(Profiles, AResetZeroesEveryFigureOnTheNextFrame)
{
    const oeInt id = profile("Render");
    OE::UpdateProfiles();
    call(id, 300);
    // Lets an interval roll over, so that the last-interval figures are not zero already when the
    // reset comes.
    Advance(1000000);
    OE::UpdateProfiles();
    call(id, 300);
    ResetProfiles();
    // ResetProfiles only leaves a request; the figures stand until the next frame.
    EXPECT_EQ(info(id).calls, 2u);
    OE::UpdateProfiles();
    const OE::PROFILE_INFO figures = info(id);
    EXPECT_EQ(figures.calls, 0u);
    EXPECT_EQ(figures.callsInLastInterval, 0u);
    EXPECT_EQ(figures.callsInInterval, 0u);
    EXPECT_EQ(figures.duration, 0u);
    EXPECT_EQ(figures.durationInLastInterval, 0u);
    EXPECT_EQ(figures.durationInInterval, 0u);
    EXPECT_EQ(figures.minimum, OE::PROFILE_MINIMUM_AT_RESET);
    EXPECT_EQ(figures.maximum, 0);
}

// A freed id goes to the next new name, which alone is found by name then.
TEST_F(Profiles, AFreedRecordIsReusedUnderItsNewName)
{
    const oeInt render = profile("Render");
    const oeInt audio = profile("Audio");
    ASSERT_EQ(render, 0);
    ASSERT_EQ(audio, 1);
    call(render, 100);
    DestroyProfile(m_Thread, render);
    DestroyProfile(m_Thread + 1, audio);  // another thread: nothing
    DestroyProfile(m_Thread, 7);
    // Until reused, a freed record is still found by its name and stays freed.
    EXPECT_EQ(CreateProfile(GetProfileStringHandle("Render")), render);

    // "Physics" takes over record 0 with its figures cleared, and the count stays at 2. "Render"
    // has lost its record by then, so it gets the new id 2.
    EXPECT_EQ(CreateProfile(GetProfileStringHandle("Physics")), render);
    EXPECT_EQ(GetNumProfiles(m_Thread), 2u);
    EXPECT_EQ(GetProfileIDFromName(m_Thread, "Physics"), render);
    EXPECT_EQ(GetProfileIDFromName(m_Thread, "Render"), OE::PROFILE_NO_ID);
    EXPECT_EQ(GetProfileIDFromName(m_Thread, "Audio"), audio);
    EXPECT_EQ(info(render).name, GetStringHandle("Physics"));
    EXPECT_EQ(info(render).calls, 0u);
    // The old name comes back as a record of its own.
    EXPECT_EQ(CreateProfile(GetProfileStringHandle("Render")), 2);
}

// Each thread measures its own records; one thread's ids mean nothing on another.
TEST_F(Profiles, ThreadsKeepTablesOfTheirOwn)
{
    const oeInt mine = profile("Render");
    WORKER worker;
    worker.hAsked = CreateThreadEvent(true, false, nullptr);
    worker.hGo = CreateThreadEvent(true, false, nullptr);
    void* const hThread = BeginThread(ProfileTwice, 0, &worker);
    ASSERT_NE(hThread, nullptr);
    ASSERT_EQ(WaitForSingleThreadEvent(worker.hAsked, OE::THREAD_WAIT_INFINITE), OE::THREAD_WAIT_SIGNALED);
    // Has to run between the two events: after the worker has asked for its table and before it
    // asks for its id again.
    OE::UpdateProfiles();
    SetThreadEvent(worker.hGo);
    // Frames go on while the worker measures.
    for (int i = 0; i < 50; ++i)
    {
        // This also moves the clock the worker measures with, so the test checks the worker's
        // number of calls and not its durations.
        call(mine, 10);
        OE::UpdateProfiles();
    }
    ASSERT_EQ(WaitForSingleThreadEvent(hThread, OE::THREAD_WAIT_INFINITE), OE::THREAD_WAIT_SIGNALED);
    CloseThreadHandle(hThread);
    CloseThreadHandle(worker.hAsked);
    CloseThreadHandle(worker.hGo);

    EXPECT_EQ(worker.firstId, OE::PROFILE_NO_ID);
    EXPECT_EQ(worker.secondId, 0);
    OE::PROFILE_INFO figures = {};
    ASSERT_EQ(GetProfileInfo(worker.threadId, 0, &figures), 0);
    EXPECT_EQ(figures.name, GetStringHandle("Physics"));
    EXPECT_EQ(figures.calls, 100u);
    EXPECT_EQ(GetProfileIDFromName(worker.threadId, "Render"), OE::PROFILE_NO_ID);
    EXPECT_EQ(GetProfileIDFromName(m_Thread, "Physics"), OE::PROFILE_NO_ID);
    EXPECT_EQ(info(mine).name, GetStringHandle("Render"));
}

TEST_F(Profiles, TheLogShowsEveryThreadAndItsLiveProfiles)
{
    const oeInt render = profile("Render");
    const oeInt audio = profile("Audio");
    OE::UpdateProfiles();
    call(render, 25);
    call(render, 25);
    // The two calls already took 50 microseconds; taking them off makes the interval exactly 2
    // seconds. Each call of 25 counts as 2 whole units, so the log shows 4e-05 seconds and not
    // 5e-05.
    Advance(2000000 - 50);
    OE::UpdateProfiles();
    DestroyProfile(m_Thread, audio);

    OETest::CLogCapture log;
    OE::LogProfiles();
    // One line for the thread and one for "Render". The freed "Audio" gets no line but is still
    // part of "Num Profiles: 2".
    ASSERT_EQ(log.count(), 2u);
    // This thread was never named.
    EXPECT_EQ(log.lines()[0].second, "Thread: \tNum Profiles: 2\tLast Interval Time: 2");
    EXPECT_EQ(log.lines()[1].second,
              "Profile: Render\tNumCalls = 2\tNumcallsInLastInterval = 2\tDuration = 4e-05\tDurationInLastInterval = 4e-05");

    SetThreadName(m_Thread, "Main");
    OETest::CLogCapture named;
    OE::LogProfiles();
    ASSERT_FALSE(named.lines().empty());
    EXPECT_EQ(named.lines()[0].second, "Thread: Main\tNum Profiles: 2\tLast Interval Time: 2");
}

TEST_F(Profiles, NamesOf31CharactersOrMorePrintEmpty)
{
    const std::string longName(31, 'L');
    g_Diagnostics.listed.insert(longName);
    const oeInt id = profile(longName.c_str());
    ASSERT_GE(id, 0);
    OETest::CLogCapture log;
    // 25 milliseconds is over the reporting limit, so the name goes through the warning as well as
    // the profile line. The record is measured as usual; just the printed name is empty.
    call(id, 25000);
    OE::LogProfiles();
    ASSERT_EQ(log.on("_warning").size(), 1u);
    EXPECT_EQ(log.on("_warning")[0].rfind("===> Profile took a long time:  Time: 25 [", 0), 0u);
    EXPECT_EQ(log.on("_info")[1].rfind("Profile: \tNumCalls = 1", 0), 0u);
}

// UpdateSystem measures itself under "UpdateSystem".
TEST_F(Profiles, UpdateSystemIsProfiled)
{
    OE::UpdateProfiles();
    EXPECT_EQ(UpdateSystem(), 0);  // asks for this thread's table
    OE::UpdateProfiles();
    EXPECT_EQ(UpdateSystem(), 0);
    EXPECT_EQ(UpdateSystem(), 0);
    const oeInt id = GetProfileIDFromName(m_Thread, "UpdateSystem");
    ASSERT_GE(id, 0);
    // The first of the three calls had no table yet and is not counted.
    EXPECT_EQ(info(id).calls, 2u);
}

namespace
{
void ProfiledBlock(int64_t microseconds)
{
    OE::CProfileScope profile("Audio");
    Advance(microseconds);
}

void ThrowingBlock()
{
    OE::CProfileScope profile("Audio");
    Advance(50);
    // Leaves the block by an exception, so the scope's destructor is what ends the measurement.
    throw 7;
}

void LateBlock()
{
    OE::CProfileScope profile("Late");
}

// A name an object keeps, as an updater keeps its own.
struct NAMED_STEP
{
    std::string name;
    void run()
    {
        OE::CProfileScope profile(name.c_str());
        Advance(100);
    }
};
}

TEST_F(Profiles, TheScopeTimesItsBlockOnEveryWayOut)
{
    ProfiledBlock(0);  // asks for this thread's table
    OE::UpdateProfiles();
    ProfiledBlock(300);
    EXPECT_THROW(ThrowingBlock(), int);
    const oeInt id = GetProfileIDFromName(m_Thread, "Audio");
    ASSERT_GE(id, 0);
    EXPECT_EQ(info(id).calls, 2u);
    // 300 and 50 microseconds give 30 + 5 units. The first run had no table and adds nothing.
    EXPECT_EQ(info(id).duration, 35u);

    // Both objects run the same block under different names, and each name must get a record of
    // its own.
    NAMED_STEP steps[2] = {{"Physics"}, {"Render"}};
    for (NAMED_STEP& step : steps)
        step.run();
    EXPECT_EQ(info(GetProfileIDFromName(m_Thread, "Physics")).calls, 1u);
    EXPECT_EQ(info(GetProfileIDFromName(m_Thread, "Render")).duration, 10u);
}

// The block asks once: listed later, it stays unmeasured for the whole run.
TEST_F(Profiles, ABlockUnlistedOnItsFirstRunStaysUnmeasured)
{
    OE::UpdateProfiles();
    LateBlock();
    g_Diagnostics.listed.insert("Late");
    LateBlock();
    // This frame would have made the thread's table if the second run had asked for one; the count
    // of 0 below shows that it did not.
    OE::UpdateProfiles();
    LateBlock();
    EXPECT_EQ(GetProfileIDFromName(m_Thread, "Late"), OE::PROFILE_NO_ID);
    EXPECT_EQ(GetNumProfiles(m_Thread), 0u);
}

// Uses no fixture, so nothing is initialised here and shutting down must work even then. Apart
// from the count, the test passes if the calls simply return.
TEST(ProfilesShutDown, CallsAfterShutdownAreIgnored)
{
    OE::ShutdownProfiles();
    EXPECT_EQ(GetNumProfiles(GetCurrentThreadID()), 0u);
    BeginProfile(0);
    EndProfile(0);
    OE::UpdateProfiles();
    OE::LogProfiles();
    ResetProfiles();
}
