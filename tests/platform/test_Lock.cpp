/*
 * Checks that CCriticalSection keeps other threads out while its owner may enter it again. The
 * tests go from one thread to several, using CScopedLock for most levels and plain enter, tryEnter
 * and leave where a level has to be counted by hand. Each level entered needs its own leave before
 * another thread gets in.
 */
#include "oePlatform/CCriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

TEST(PlatformLock, IsReentrant)
{
    OE::CCriticalSection lock(10);
    OE::CScopedLock outer(lock);
    OE::CScopedLock inner(lock);
    // This is the third level on one thread. It needs the leave below, since the scoped locks give
    // back only their own two.
    EXPECT_TRUE(lock.tryEnter());
    lock.leave();
}

TEST(PlatformLock, ExcludesOtherThreads)
{
    OE::CCriticalSection lock(10);
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
            {
                OE::CScopedLock guard(lock);
                // The counter is a plain long, so two threads inside at once could lose a step; 4
                // threads of 20000 steps must give exactly 80000.
                ++counter;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
}

TEST(PlatformLock, TryEnterFailsWhileAnotherThreadHoldsIt)
{
    OE::CCriticalSection lock;
    std::atomic<bool> held{false}, release{false};
    std::thread owner([&] {
        OE::CScopedLock guard(lock);
        held = true;
        while (!release)
            std::this_thread::yield();
    });
    // Trying before the owner is inside could succeed and prove nothing.
    while (!held)
        std::this_thread::yield();
    EXPECT_FALSE(lock.tryEnter());
    release = true;
    // Setting release only asks the owner to go; after the join its guard is surely gone, so the
    // next try must succeed.
    owner.join();
    EXPECT_TRUE(lock.tryEnter());
    lock.leave();
}

// Waiters that outlast the spin sleep on the lock; each leave of the last
// level wakes one, and a re-entered lock stays closed until its outermost leave.
TEST(PlatformLock, SleepingWaitersAreWokenInTurn)
{
    OE::CCriticalSection lock(10);
    std::atomic<int> started{0};
    long counter = 0;
    std::vector<std::thread> threads;
    lock.enter();
    lock.enter();
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            ++started;
            for (int i = 0; i < 1000; ++i)
            {
                OE::CScopedLock outer(lock);
                OE::CScopedLock inner(lock);
                ++counter;
            }
        });
    while (started < 3)
        std::this_thread::yield();
    // This gives the threads time to get past spinning and fall asleep on the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    lock.leave();
    // One of the two levels is still held, so no thread can have counted and the read does not
    // race with them.
    EXPECT_EQ(counter, 0);
    lock.leave();
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 3000);
}
