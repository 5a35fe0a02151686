// Creations queued with the deferred flag, from this thread and another, and
// their drain after the scene's thread-synchronisation event.
#include "SceneWorld.h"

#include "oePlatform/Event.h"
#include "oePlatform/Thread.h"

#include <atomic>
#include <cstdio>

using namespace OETest;

namespace
{
// The argument of QueueCreations. It lives on the stack of the test that starts the thread, so
// that test has to join the thread before it returns.
struct QUEUER
{
    OE::IScene* pScene;
    int count;
};

// Queues the creations queued_0 to queued_(count - 1) from whichever thread runs it. The seventh
// argument, true, defers each one, so no entity exists until the scene's own thread drains the
// queue. No out place is given: the test finds the entities by name afterwards.
uint32_t QueueCreations(void* pArgument)
{
    QUEUER& queuer = *static_cast<QUEUER*>(pArgument);
    for (int i = 0; i < queuer.count; ++i)
    {
        char szName[32];
        std::snprintf(szName, sizeof szName, "queued_%d", i);
        queuer.pScene->createEntity(szName, "Thing", OE::NULL_ENTITY_PRIORITY, 0, false, 0, true, nullptr);
    }
    return 0;
}

// Waits for the thread to end and then closes its handle. A failed ASSERT in here leaves only this
// function, not the test that called it.
void Join(void* hThread)
{
    ASSERT_NE(hThread, nullptr);
    EXPECT_EQ(OE::Platform::WaitForHandle(hThread, OE::Platform::WAIT_FOREVER), OE::Platform::WAIT_RESULT_SIGNALED);
    OE::Platform::CloseWaitHandle(hThread);
}
}

class SceneQueue : public SceneWorld
{
protected:
    void SetUp() override
    {
        SceneWorld::SetUp();
        makeTemplate("Thing", {{"body", "Probe"}});
    }

    // Queues one creation and returns at once: 0 means accepted, not created. Priority 4, the
    // compile flag and the warm-up are set so that a test can see them survive the stay in the
    // queue. The place ppEntity points to has to stay valid until the drain.
    oeResult queue(oeConstStr szName, OE::IEntity** ppEntity = nullptr, uintptr_t reserved = 0)
    {
        return m_pScene->createEntity(szName, "Thing", 4, OE::ENTITY_FLAG_COMPILE, true, reserved, true, ppEntity);
    }
};

TEST_F(SceneQueue, CreatesQueuedEntitiesInOrderAfterTheSynchEvent)
{
    listen(OE::EVENT_TYPE_SCENE_THREAD_SYNCH);
    listen(OE::EVENT_TYPE_ENTITY_CREATED);
    OE::IEntity* pFirst = nullptr;
    ASSERT_EQ(queue("first", &pFirst), 0);
    ASSERT_EQ(queue("second"), 0);
    EXPECT_EQ(pFirst, nullptr);
    EXPECT_FALSE(live("first"));
    EXPECT_EQ(m_pScene->getNumQueuedCreations(), 2u);

    ASSERT_EQ(m_pScene->threadSynchCreateEntities(), 0);
    // An entry is the event's number, followed by the entity's name where there is one. The synch
    // event comes first, although both creations were queued before it was sent.
    EXPECT_EQ(m_Handler.heard, (std::vector<std::string>{"10", "11:first", "11:second"}));
    // Switched off while the queue drains, back on after.
    EXPECT_EQ(m_Handler.graphicsAssertAllowed, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(GetAllowGraphicsThreadAssert());
    ASSERT_NE(pFirst, nullptr);
    EXPECT_STREQ(pFirst->getName(), "first");
    EXPECT_EQ(pFirst->getPriority(), 4);
    EXPECT_TRUE(pFirst->getCompile());
    EXPECT_TRUE(pFirst->isWarmedUp());
    // The drain hands out a reference along with the pointer, and the test gives it back. "second"
    // was queued without an out place and leaves nothing to release.
    pFirst->release();
    EXPECT_EQ(m_pScene->getNumQueuedCreations(), 0u);
}

TEST_F(SceneQueue, HandlersOfTheSynchEventJoinThisDrainOthersTheNext)
{
    listen(OE::EVENT_TYPE_SCENE_THREAD_SYNCH);
    listen(OE::EVENT_TYPE_ENTITY_CREATED);
    // What the synch event's handler queues is still taken by the running drain; what a creation's
    // handler queues waits for the next one. The check by live() does not see queued names, so
    // "fromCreated" is queued for "asked" and again for "fromSynch".
    m_Handler.action = [this](oeUInt eventTypeId, const void*, const OE::IEvent*) {
        if (eventTypeId == OE::EVENT_TYPE_SCENE_THREAD_SYNCH && !live("fromSynch"))
            queue("fromSynch");
        if (eventTypeId == OE::EVENT_TYPE_ENTITY_CREATED && !live("fromCreated"))
            queue("fromCreated");
    };
    ASSERT_EQ(queue("asked"), 0);
    ASSERT_EQ(m_pScene->threadSynchCreateEntities(), 0);
    EXPECT_TRUE(live("asked"));
    EXPECT_TRUE(live("fromSynch"));
    EXPECT_FALSE(live("fromCreated"));
    // Without the action the second drain queues nothing new and just works off what the first one
    // left.
    m_Handler.action = nullptr;
    ASSERT_EQ(m_pScene->threadSynchCreateEntities(), 0);
    EXPECT_TRUE(live("fromCreated"));
}

TEST_F(SceneQueue, FailuresInTheQueueAreQuietAndNamesAreBounded)
{
    const std::string longName(300, 'q');
    // All three requests are accepted with 0, the unknown template and the missing name included:
    // a request is judged when it is drained, not when it is queued.
    ASSERT_EQ(queue(longName.c_str()), 0);
    ASSERT_EQ(m_pScene->createEntity("bad", "Missing", 0, 0, false, 0, true, nullptr), 0);
    ASSERT_EQ(queue(nullptr), 0);
    CLogCapture log;
    ASSERT_EQ(m_pScene->threadSynchCreateEntities(), 0);
    // The name was cut to 255 characters, the unknown template logged.
    EXPECT_TRUE(live(longName.substr(0, 255).c_str()));
    EXPECT_FALSE(live("bad"));
    EXPECT_TRUE(log.contains("_error", "Missing"));
    // The cut name and the creation queued without a name make two; only "bad" failed, and it did
    // not stop the one behind it.
    EXPECT_EQ(m_pScene->getNumEntities(), 2u);
}

TEST_F(SceneQueue, AnotherThreadQueuesWhileTheSceneDrains)
{
    constexpr int COUNT = 200;
    QUEUER queuer{m_pScene, COUNT};
    void* const hThread = OE::Platform::StartThread(&QueueCreations, 0, &queuer);
    // Drains race the other thread's appends; none is lost, none waits.
    for (int i = 0; i < 50 && m_pScene->getNumEntities() < static_cast<oeUInt>(COUNT); ++i)
    {
        m_pScene->threadSynchCreateEntities();
        OE::Platform::SleepFor(1);
    }
    Join(hThread);
    // After the join no append can come any more, so this drain takes whatever the bounded loop
    // left over and the count is exact.
    m_pScene->threadSynchCreateEntities();
    ASSERT_EQ(m_pScene->getNumEntities(), static_cast<oeUInt>(COUNT));
    for (int i = 0; i < COUNT; ++i)
    {
        char szName[32];
        std::snprintf(szName, sizeof szName, "queued_%d", i);
        EXPECT_TRUE(live(szName)) << szName;
    }
}

TEST_F(SceneQueue, TheOutPlaceIsWrittenOnTheDrainingThread)
{
    OE::IEntity* pCreated = nullptr;
    // The thread reads this struct, and the queue keeps the address of pCreated beyond the
    // thread's end, so both stay in the test's frame until the drain is done.
    struct ASKER
    {
        OE::IScene* pScene;
        OE::IEntity** ppEntity;
    } asker{m_pScene, &pCreated};
    void* const hThread = OE::Platform::StartThread(
        [](void* p) -> uint32_t {
            ASKER& a = *static_cast<ASKER*>(p);
            return static_cast<uint32_t>(
                a.pScene->createEntity("ordered", "Thing", OE::NULL_ENTITY_PRIORITY, 0, false, 0, true, a.ppEntity));
        },
        0, &asker);
    // Joining first makes sure that the request is queued before the drain, and that no other
    // thread runs when pCreated is written and read.
    Join(hThread);
    ASSERT_EQ(m_pScene->threadSynchCreateEntities(), 0);
    ASSERT_NE(pCreated, nullptr);
    EXPECT_STREQ(pCreated->getName(), "ordered");
    pCreated->release();
}
