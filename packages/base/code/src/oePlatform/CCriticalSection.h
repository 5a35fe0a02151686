// A re-entrant lock, as the core's shared tables need, and its scoped guard.
#pragma once

#include <cstddef>

namespace OE
{
class CCriticalSection
{
public:
    // A thread that finds the lock taken spins this many times before it blocks.
    explicit CCriticalSection(unsigned spinCount = 0);
    ~CCriticalSection();

    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void enter();
    bool tryEnter();
    void leave();

private:
    // Room for the operating system's lock object, which this header must not name.
    alignas(16) unsigned char m_Storage[64];
    unsigned m_SpinCount;
};

class CScopedLock
{
public:
    explicit CScopedLock(CCriticalSection& lock) : m_Lock(lock) { m_Lock.enter(); }
    ~CScopedLock() { m_Lock.leave(); }

    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;

private:
    CCriticalSection& m_Lock;
};
}
