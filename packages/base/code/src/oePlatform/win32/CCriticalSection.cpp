/*
 * Keeps a Win32 critical section in the object's own byte storage. The constructor builds it
 * there, the enter and leave calls reach it through one cast, and the destructor deletes it.
 */
#include "oePlatform/CCriticalSection.h"

#include <windows.h>

#include <new>

namespace OE
{
namespace
{
CRITICAL_SECTION* Section(unsigned char* storage)
{
    return std::launder(reinterpret_cast<CRITICAL_SECTION*>(storage));
}
}

static_assert(sizeof(CRITICAL_SECTION) <= 64, "CCriticalSection storage too small");

CCriticalSection::CCriticalSection(unsigned spinCount) : m_SpinCount(spinCount)
{
    InitializeCriticalSectionAndSpinCount(new (m_Storage) CRITICAL_SECTION, spinCount);
}

CCriticalSection::~CCriticalSection()
{
    DeleteCriticalSection(Section(m_Storage));
}

void CCriticalSection::enter()
{
    EnterCriticalSection(Section(m_Storage));
}

// Returns at once instead of waiting. A thread that already owns the section succeeds again, and
// each success needs its own leave().
bool CCriticalSection::tryEnter()
{
    return TryEnterCriticalSection(Section(m_Storage)) != 0;
}

void CCriticalSection::leave()
{
    LeaveCriticalSection(Section(m_Storage));
}
}
