/*
 * Checks the stack of method names that pushes, pops and CTraceScope change and GetStackTrace
 * turns into text. Threads share that stack: a name pushed on one shows in the text read on
 * another. Each test therefore takes off what it pushed, as exact comparisons in the next one
 * count on an empty start.
 */
#include "oeCore/oeTrace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

TEST(Trace, TheStackReadsOldestFirstJoinedByArrows)
{
    EXPECT_STREQ(GetStackTrace(), "");
    PushTraceMethod("A");
    EXPECT_STREQ(GetStackTrace(), "A");
    PushTraceMethod("OE::CScene::update");
    // A null name still takes an entry, read as empty text, so it needs its own pop: the first two
    // pops below remove "C" and this one.
    PushTraceMethod(nullptr);
    PushTraceMethod("C");
    EXPECT_STREQ(GetStackTrace(), "A->\r\nOE::CScene::update->\r\n->\r\nC");
    PopTraceMethod();
    PopTraceMethod();
    EXPECT_STREQ(GetStackTrace(), "A->\r\nOE::CScene::update");
    PopTraceMethod();
    PopTraceMethod();
    EXPECT_STREQ(GetStackTrace(), "");
}

TEST(Trace, PoppingAnEmptyStackDoesNothingAndLeavesTheLockFree)
{
    PopTraceMethod();
    PopTraceMethod();
    std::atomic<bool> bPushed{false};
    std::thread other([&bPushed] {
        PushTraceMethod("OE::CTimer::setName");
        bPushed = true;
    });
    // Bounded, since a lock kept by the pops above would block the push forever and a plain join
    // would hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!bPushed && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    if (!bPushed)
    {
        // Destroying a joinable std::thread terminates the process, so it is let go before FAIL
        // returns.
        other.detach();
        FAIL() << "the push from another thread is still waiting for the lock";
    }
    other.join();
    EXPECT_STREQ(GetStackTrace(), "OE::CTimer::setName");
    PopTraceMethod();
    EXPECT_STREQ(GetStackTrace(), "");
}

namespace
{
// Throws(3) has four scopes open, depths 3 to 0, when it throws.
void Throws(int depth)
{
    OE::CTraceScope trace("OE::Throws");
    if (depth == 0)
        throw std::runtime_error("deep");
    Throws(depth - 1);
}
}

TEST(Trace, AScopeLeftByAnExceptionPopsItsName)
{
    OE::CTraceScope outer("OE::Outer");
    EXPECT_THROW(Throws(3), std::runtime_error);
    EXPECT_STREQ(GetStackTrace(), "OE::Outer");
}

// Another thread's call must not free or change the text this thread still reads.
TEST(Trace, TheTextOfOneThreadOutlivesOtherThreadsCalls)
{
    OE::CTraceScope trace("OE::Main");
    const char* szMine = GetStackTrace();
    std::thread other([] {
        std::vector<std::string> names(200, std::string(40, 'n'));
        for (const std::string& name : names)
            PushTraceMethod(name.c_str());
        for (int i = 0; i < 20; ++i)
            EXPECT_NE(GetStackTrace()[0], 0);
        for (size_t i = 0; i < names.size(); ++i)
            PopTraceMethod();
    });
    other.join();
    EXPECT_STREQ(szMine, "OE::Main");
}

TEST(Trace, ThreadsPushingAndPoppingTogetherLeaveTheStackAsItWas)
{
    OE::CTraceScope trace("OE::Base");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            // 4 threads, 20000 rounds and 2 scopes give 160000 pushes, each needing its pop.
            for (int i = 0; i < 20000; ++i)
            {
                OE::CTraceScope inner("OE::Worker::run");
                OE::CTraceScope deeper("OE::Worker::step");
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_STREQ(GetStackTrace(), "OE::Base");
}
