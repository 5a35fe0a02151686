#include "oeCore/foundation/Timers.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeTimer.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using OE::CTimer;

namespace
{
// Every test has a registry of its own; what it leaves goes at the end.
class Timers : public ::testing::Test
{
protected:
    void SetUp() override { OE::InitTimers(); }
    void TearDown() override { OE::DestroyTimers(); }

    static CTimer* make(const char* szName, CTimer* pParent = nullptr)
    {
        CTimer* pTimer = nullptr;
        EXPECT_EQ(CreateTimer(szName, pParent, &pTimer), 0);
        return pTimer;
    }
    static CTimer* running(const char* szName, CTimer* pParent = nullptr)
    {
        CTimer* pTimer = make(szName, pParent);
        pTimer->start();
        return pTimer;
    }
};

// Calls back whatever the test gives it, and keeps the times it was called at.
class CListener final : public OE::ITimerListener
{
public:
    explicit CListener(oeInt interval, std::function<void(CTimer*)> onCall = nullptr)
        : m_Interval(interval), m_OnCall(std::move(onCall))
    {
    }
    virtual ~CListener() = default;
    oeInt getInterval() override { return m_Interval; }
    void onTimer(oeInt time, CTimer* pTimer) override
    {
        m_Calls.push_back(time);
        if (m_OnCall)
            m_OnCall(pTimer);
    }

    oeInt m_Interval;
    std::function<void(CTimer*)> m_OnCall;
    std::vector<oeInt> m_Calls;
};
}

TEST_F(Timers, ANewTimerStandsStillUntilStarted)
{
    CTimer* pTimer = make("Game");
    EXPECT_STREQ(pTimer->getName(), "Game");
    EXPECT_EQ(pTimer->getState(), OE::TIMER_STATE_STOPPED);
    EXPECT_EQ(pTimer->getScale(), 1.0f);
    EXPECT_EQ(pTimer->getParent(), nullptr);
    UpdateTimers(16);
    EXPECT_EQ(pTimer->getTime(), 0);

    EXPECT_EQ(pTimer->start(), OE::TIMER_STATE_STOPPED);
    UpdateTimers(16);
    UpdateTimers(17);
    EXPECT_EQ(pTimer->getTime(), 33);
    EXPECT_EQ(pTimer->getDelta(), 17);
    EXPECT_FLOAT_EQ(pTimer->getTimeSeconds(), 0.033f);
    EXPECT_FLOAT_EQ(pTimer->getDeltaSeconds(), 0.017f);
    EXPECT_EQ(pTimer->start(), OE::TIMER_STATE_RUNNING);  // a running timer keeps its time
    EXPECT_EQ(pTimer->getTime(), 33);

    pTimer->pause();
    UpdateTimers(16);
    EXPECT_EQ(pTimer->getTime(), 33);
    EXPECT_EQ(pTimer->getDelta(), 0);
    EXPECT_EQ(pTimer->start(), OE::TIMER_STATE_PAUSED);  // start does not resume
    pTimer->resume();
    UpdateTimers(10);
    EXPECT_EQ(pTimer->getTime(), 43);

    pTimer->setTime(500);  // only while stopped
    EXPECT_EQ(pTimer->getTime(), 43);
    pTimer->stop();
    EXPECT_EQ(pTimer->getState(), OE::TIMER_STATE_STOPPED);
    EXPECT_EQ(pTimer->getTime(), 0);
    EXPECT_EQ(pTimer->getDelta(), 0);
    pTimer->setTimeSeconds(1.5f);
    EXPECT_EQ(pTimer->getTime(), 1500);
    pTimer->setTime(-20);
    EXPECT_EQ(pTimer->getTime(), -20);
}

TEST_F(Timers, ScalesTruncateTheirShare)
{
    struct CASE
    {
        float scale;
        oeInt delta;
        oeInt gained;
    };
    const CASE cases[] = {{0.5f, 33, 16}, {1.0000005f, 33, 33}, {2.0f, 33, 66}, {1.5f, 33, 49},
                          {0.0f, 33, 0},  {-1.0f, 33, -33},     {0.5f, -33, -16}};
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.scale);
        CTimer* pTimer = running(nullptr);
        EXPECT_EQ(pTimer->setScale(c.scale), 0);
        EXPECT_EQ(pTimer->getScale(), c.scale);
        pTimer->update(c.delta);
        EXPECT_EQ(pTimer->getTime(), c.gained);
        EXPECT_EQ(pTimer->getDelta(), c.gained);
        pTimer->release();
    }
}

// Only the direct parent counts: its state, and its scale while it runs.
TEST_F(Timers, ChildrenFollowTheirParent)
{
    CTimer* pParent = running("Parent");
    CTimer* pChild = running("Child", pParent);
    CTimer* pGrandchild = running("Grandchild", pChild);
    EXPECT_EQ(pChild->getParent(), pParent);
    pParent->setScale(2.0f);
    pChild->setScale(0.5f);

    UpdateTimers(33);
    EXPECT_EQ(pParent->getTime(), 66);
    EXPECT_EQ(pChild->getTime(), 33);       // (2 * 33) * 0.5
    EXPECT_EQ(pGrandchild->getTime(), 16);  // 0.5 * 33: the grandparent's 2 does not reach it

    pParent->pause();
    UpdateTimers(10);
    EXPECT_EQ(pParent->getTime(), 66);
    EXPECT_EQ(pChild->getTime(), 38);  // a paused parent does not hold it back

    pParent->stop();
    UpdateTimers(10);
    EXPECT_EQ(pChild->getState(), OE::TIMER_STATE_STOPPED);
    EXPECT_EQ(pChild->getTime(), 0);
    // "Child" comes before "Grandchild": stopped in this walk, it stops its own.
    EXPECT_EQ(pGrandchild->getState(), OE::TIMER_STATE_STOPPED);
    EXPECT_EQ(pGrandchild->getTime(), 0);
}

TEST_F(Timers, NamesAreUniqueIgnoringCase)
{
    CTimer* pClock = make("clock");
    CTimer* pOther = nullptr;
    EXPECT_EQ(CreateTimer("Clock", nullptr, &pOther), OE_F_TIMER_NAME_ALREADY_EXISTS);
    EXPECT_EQ(pOther, nullptr);
    EXPECT_EQ(GetTimer("CLOCK"), pClock);
    EXPECT_EQ(GetTimer("clocks"), nullptr);
    EXPECT_EQ(GetTimer(nullptr), nullptr);
    EXPECT_EQ(CreateTimer("Spare", nullptr, nullptr), 0);  // no place for it: still made
    EXPECT_NE(GetTimer("spare"), nullptr);

    // Unnamed timers count on from "_0" for the whole run, passing over taken names.
    CTimer* pFirst = make(nullptr);
    const std::string first = pFirst->getName();
    ASSERT_EQ(first[0], '_');
    const unsigned n = static_cast<unsigned>(std::stoul(first.substr(1)));
    EXPECT_STREQ(make(nullptr)->getName(), ("_" + std::to_string(n + 1)).c_str());
    make(("_" + std::to_string(n + 2)).c_str());
    EXPECT_STREQ(make(nullptr)->getName(), ("_" + std::to_string(n + 3)).c_str());

    // A released name is free again.
    pClock->release();
    EXPECT_EQ(GetTimer("clock"), nullptr);
    EXPECT_NE(make("Clock"), nullptr);
}

TEST_F(Timers, UpdatesInNameOrder)
{
    std::vector<std::string> order;
    CListener listener(1000, [&order](CTimer* pTimer) { order.push_back(pTimer->getName()); });
    for (const char* szName : {"b", "_x", "A", "c"})
        running(szName)->addListener(&listener);
    UpdateTimers(1);
    // Letters fold to lower case, so '_' comes before them.
    EXPECT_EQ(order, (std::vector<std::string>{"_x", "A", "b", "c"}));
}

// As the rule stands: a listener is called while less than its interval
// separates the last call from now; once a gap reaches it, never again.
TEST_F(Timers, ListenersAreCalledWhileWithinTheirInterval)
{
    CTimer* pTimer = running("T");
    CListener listener(50);
    pTimer->addListener(&listener);
    for (oeInt delta : {16, 16, 60, 1, 1})
        UpdateTimers(delta);
    EXPECT_EQ(listener.m_Calls, (std::vector<oeInt>{16, 32}));

    // Not while paused; the record starts at the time of registration.
    CListener late(10);
    pTimer->addListener(&late);
    pTimer->pause();
    UpdateTimers(5);
    EXPECT_TRUE(late.m_Calls.empty());
    pTimer->resume();
    UpdateTimers(5);
    EXPECT_EQ(late.m_Calls, (std::vector<oeInt>{99}));

    // Duplicates are kept; removal takes the first.
    pTimer->addListener(&late);
    pTimer->removeListener(&late);
    UpdateTimers(1);
    EXPECT_EQ(late.m_Calls, (std::vector<oeInt>{99, 100}));
    pTimer->removeListener(&late);
    pTimer->removeListener(&late);  // absent: nothing
    UpdateTimers(1);
    EXPECT_EQ(late.m_Calls.size(), 2u);
}

// Listeners may make and release timers, themselves included, while the
// registry is walked; under the sanitizers any touch of freed memory fails.
TEST_F(Timers, ListenersMayCreateAndReleaseTimersDuringTheWalk)
{
    CTimer* pA = running("a");
    CTimer* pB = running("b");
    CTimer* pBChild = running("b2", pB);
    CTimer* pD = running("d");
    CTimer* pMade = nullptr;
    CListener onA(1000, [&](CTimer*) {
        if (!pMade)
        {
            pB->release();  // later in the walk, with a child
            pMade = running("c");
        }
    });
    pA->addListener(&onA);
    CListener onD(1000, [](CTimer* pTimer) { pTimer->release(); });  // itself, mid-call
    pD->addListener(&onD);
    CListener second(1000);
    pD->addListener(&second);

    UpdateTimers(10);
    EXPECT_EQ(GetTimer("b"), nullptr);
    EXPECT_EQ(GetTimer("b2"), nullptr);
    EXPECT_EQ(GetTimer("d"), nullptr);
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->getTime(), 0);  // made during the walk: from the next one on
    EXPECT_TRUE(second.m_Calls.empty());  // its timer was released first
    (void)pBChild;

    UpdateTimers(10);
    EXPECT_EQ(pMade->getTime(), 10);
    EXPECT_EQ(pA->getTime(), 20);
}

// A listener that leaves during its call does not make the next one miss its turn.
TEST_F(Timers, AListenerMayRemoveItselfDuringItsCall)
{
    CTimer* pTimer = running("T");
    CListener first(1000);
    first.m_OnCall = [&first](CTimer* pCalled) { pCalled->removeListener(&first); };
    CListener second(1000);
    CListener added(1000);
    second.m_OnCall = [&added](CTimer* pCalled) {
        if (added.m_Calls.empty())
            pCalled->addListener(&added);
    };
    pTimer->addListener(&first);
    pTimer->addListener(&second);
    UpdateTimers(5);
    EXPECT_EQ(first.m_Calls, (std::vector<oeInt>{5}));
    EXPECT_EQ(second.m_Calls, (std::vector<oeInt>{5}));
    EXPECT_TRUE(added.m_Calls.empty());  // added during the calls: the next update
    second.m_OnCall = nullptr;
    UpdateTimers(5);
    EXPECT_EQ(first.m_Calls.size(), 1u);
    EXPECT_EQ(second.m_Calls, (std::vector<oeInt>{5, 10}));
    EXPECT_EQ(added.m_Calls, (std::vector<oeInt>{10}));
}

TEST_F(Timers, ReleasingAParentReleasesItsChildrenFirst)
{
    CTimer* pParent = running("P");
    running("P1", pParent);
    CTimer* pSecond = running("P2", pParent);
    running("P2a", pSecond);
    CTimer* pOther = running("Other");
    pParent->release();
    for (const char* szName : {"P", "P1", "P2", "P2a"})
        EXPECT_EQ(GetTimer(szName), nullptr) << szName;
    EXPECT_EQ(GetTimer("Other"), pOther);
}

// Taken out of its parent, a timer points at it no more and outlives it; it
// cannot be put back, and a child is listed once however often it is added.
TEST_F(Timers, ChildrenTakenOutNoLongerFollow)
{
    CTimer* pParent = running("P");
    CTimer* pChild = running("C", pParent);
    CTimer* pStranger = running("S");
    EXPECT_EQ(pParent->addChild(pChild), 0);  // already there: listed once
    EXPECT_EQ(pParent->addChild(pStranger), OE_F_FAIL);
    EXPECT_EQ(pParent->addChild(nullptr), OE_F_FAIL);
    EXPECT_EQ(pParent->removeChild(pStranger), OE_F_FAIL);

    EXPECT_EQ(pParent->removeChild(pChild), 0);
    EXPECT_EQ(pChild->getParent(), nullptr);
    EXPECT_EQ(pParent->removeChild(pChild), OE_F_FAIL);
    EXPECT_EQ(pParent->addChild(pChild), OE_F_FAIL);
    pParent->stop();
    pParent->release();
    EXPECT_EQ(GetTimer("C"), pChild);
    UpdateTimers(7);
    EXPECT_EQ(pChild->getState(), OE::TIMER_STATE_RUNNING);
    EXPECT_EQ(pChild->getTime(), 7);

    // Added twice, released once.
    CTimer* pTwice = running("Q");
    CTimer* pKid = running("Qk", pTwice);
    EXPECT_EQ(pTwice->addChild(pKid), 0);
    pTwice->release();
    EXPECT_EQ(GetTimer("Qk"), nullptr);
}

// Making a child of a timer released during the walk would leave it
// pointing at freed memory: refused.
TEST_F(Timers, NoChildForATimerOnItsWayOut)
{
    CTimer* pDoomed = running("Doomed");
    oeResult madeUnder = 0;
    CListener listener(1000, [&](CTimer* pTimer) {
        pTimer->release();
        madeUnder = CreateTimer("Orphan", pTimer, nullptr);
    });
    pDoomed->addListener(&listener);
    UpdateTimers(1);
    EXPECT_EQ(madeUnder, OE_F_FAIL);
    EXPECT_EQ(GetTimer("Orphan"), nullptr);
}

TEST_F(Timers, WithoutARegistryEveryExportReports)
{
    OE::DestroyTimers();
    OETest::CAssertCapture asserts;
    CTimer* pTimer = reinterpret_cast<CTimer*>(&asserts);
    EXPECT_EQ(CreateTimer("A", nullptr, &pTimer), OE_F_FAIL);
    EXPECT_EQ(pTimer, reinterpret_cast<CTimer*>(&asserts));  // untouched
    EXPECT_EQ(GetTimer("A"), nullptr);
    UpdateTimers(5);
    ASSERT_EQ(asserts.count(), 3u);
    for (const OETest::ASSERT_REPORT& report : asserts.reports())
        EXPECT_EQ(report.expression, "g_pTimers");
    OE::InitTimers();
}

TEST_F(Timers, DestroyTimersReleasesEveryTimer)
{
    CTimer* pParent = running("P");
    running("P1", pParent);
    running(nullptr);
    running("Z", pParent);
    OE::DestroyTimers();
    {
        OETest::CAssertCapture asserts;
        EXPECT_EQ(GetTimer("P"), nullptr);
        EXPECT_EQ(asserts.count(), 1u);
    }
    OE::InitTimers();
    EXPECT_EQ(GetTimer("P"), nullptr);
    OE::InitTimers();  // when absent only
    EXPECT_NE(make("P"), nullptr);
    OE::InitTimers();
    EXPECT_NE(GetTimer("P"), nullptr);
}
