#include "oePlatform/CCriticalSection.h"

#include <pthread.h>
#include <sched.h>

#include <new>

namespace OE
{
namespace
{
pthread_mutex_t* Mutex(unsigned char* storage)
{
    return std::launder(reinterpret_cast<pthread_mutex_t*>(storage));
}
}

static_assert(sizeof(pthread_mutex_t) <= 64, "CCriticalSection storage too small");
static_assert(alignof(pthread_mutex_t) <= 16, "CCriticalSection storage misaligned");

CCriticalSection::CCriticalSection(unsigned spinCount) : m_SpinCount(spinCount)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(new (m_Storage) pthread_mutex_t, &attr);
    pthread_mutexattr_destroy(&attr);
}

CCriticalSection::~CCriticalSection()
{
    pthread_mutex_destroy(Mutex(m_Storage));
}

void CCriticalSection::enter()
{
    pthread_mutex_t* mutex = Mutex(m_Storage);
    for (unsigned spin = 0; spin < m_SpinCount; ++spin)
    {
        if (pthread_mutex_trylock(mutex) == 0)
            return;
        sched_yield();
    }
    pthread_mutex_lock(mutex);
}

bool CCriticalSection::tryEnter()
{
    return pthread_mutex_trylock(Mutex(m_Storage)) == 0;
}

void CCriticalSection::leave()
{
    pthread_mutex_unlock(Mutex(m_Storage));
}
}
