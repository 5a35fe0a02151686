// A re-entrant lock as Windows' critical section is: an owner and a depth for
// re-entry, a word that is taken with one compare-and-swap when free, a short
// spin when it is not, then a sleep on the word (futex) until the holder wakes
// one waiter. Uncontended, entering costs one atomic operation and leaving one.
#include "oePlatform/CCriticalSection.h"
#include "oePlatform/Thread.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <new>

namespace OE
{
namespace
{
// The word: free, taken, or taken with threads that may be asleep on it.
constexpr uint32_t FREE = 0;
constexpr uint32_t TAKEN = 1;
constexpr uint32_t CONTENDED = 2;

struct LOCK
{
    std::atomic<uint32_t> word{FREE};
    // Written by the owner only; read by others, who only compare it with their own id.
    std::atomic<uintptr_t> owner{0};
    // Touched by the owner only.
    uint32_t depth = 0;
};

static_assert(sizeof(LOCK) <= 64, "CCriticalSection storage too small");
static_assert(alignof(LOCK) <= 16, "CCriticalSection storage misaligned");
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "the futex word is a plain 32-bit word");

LOCK& Lock(unsigned char* storage)
{
    return *std::launder(reinterpret_cast<LOCK*>(storage));
}

// Unique among the running threads. With glibc the thread pointer is the
// thread's pthread_t, read from a register without a call.
uintptr_t Self()
{
#if defined(__GLIBC__) && defined(__x86_64__) && defined(__has_builtin)
#  if __has_builtin(__builtin_thread_pointer)
    return reinterpret_cast<uintptr_t>(__builtin_thread_pointer());
#  endif
#endif
    return static_cast<uintptr_t>(pthread_self());
}

void SleepWhile(std::atomic<uint32_t>& word, uint32_t value)
{
    // Returns at once when the word no longer holds the value; spurious wake-ups are looked at again by the caller.
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}

void WakeOne(std::atomic<uint32_t>& word)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void TakeContended(LOCK& lock, unsigned spinCount)
{
    uint32_t seen = lock.word.load(std::memory_order_relaxed);
    for (unsigned spin = 0; spin < spinCount; ++spin)
    {
        if (seen == FREE &&
            lock.word.compare_exchange_weak(seen, TAKEN, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        Platform::SpinPause();
        seen = lock.word.load(std::memory_order_relaxed);
    }
    // From here on the word says that someone may sleep, so the holder's leave wakes one.
    if (seen != CONTENDED)
        seen = lock.word.exchange(CONTENDED, std::memory_order_acquire);
    while (seen != FREE)
    {
        SleepWhile(lock.word, CONTENDED);
        seen = lock.word.exchange(CONTENDED, std::memory_order_acquire);
    }
}
}

CCriticalSection::CCriticalSection(unsigned spinCount) : m_SpinCount(spinCount)
{
    new (m_Storage) LOCK;
}

CCriticalSection::~CCriticalSection()
{
    Lock(m_Storage).~LOCK();
}

void CCriticalSection::enter()
{
    LOCK& lock = Lock(m_Storage);
    const uintptr_t self = Self();
    if (lock.owner.load(std::memory_order_relaxed) == self)
    {
        ++lock.depth;
        return;
    }
    uint32_t expected = FREE;
    if (!lock.word.compare_exchange_strong(expected, TAKEN, std::memory_order_acquire, std::memory_order_relaxed))
        TakeContended(lock, m_SpinCount);
    lock.owner.store(self, std::memory_order_relaxed);
    lock.depth = 1;
}

bool CCriticalSection::tryEnter()
{
    LOCK& lock = Lock(m_Storage);
    const uintptr_t self = Self();
    if (lock.owner.load(std::memory_order_relaxed) == self)
    {
        ++lock.depth;
        return true;
    }
    uint32_t expected = FREE;
    if (!lock.word.compare_exchange_strong(expected, TAKEN, std::memory_order_acquire, std::memory_order_relaxed))
        return false;
    lock.owner.store(self, std::memory_order_relaxed);
    lock.depth = 1;
    return true;
}

void CCriticalSection::leave()
{
    LOCK& lock = Lock(m_Storage);
    if (--lock.depth != 0)
        return;
    lock.owner.store(0, std::memory_order_relaxed);
    if (lock.word.exchange(FREE, std::memory_order_release) == CONTENDED)
        WakeOne(lock.word);
}
}
