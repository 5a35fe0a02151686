#include "oeCore/oeTimer.h"

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/foundation/Milliseconds.h"
#include "oeCore/foundation/Timers.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeTrace.h"

#include <cmath>
#include <cstdio>

namespace OE
{
// The registry and what CTimer leaves to it: names, the walk of UpdateTimers
// and deletion. A timer released while an update or a listener call is on the
// stack leaves the registry at once but is deleted only when the last of them
// returns, so no walk and no caller touches freed memory.
class CTimerRegistry
{
public:
    // The order of the registry: names ignoring case.
    static int compare(const CTimer* a, const CTimer* b) { return StrICmp(a->m_Name.c_str(), b->m_Name.c_str()); }
    static int compare(oeConstStr szName, const CTimer* b) { return StrICmp(szName, b->m_Name.c_str()); }

    static oeResult createNamed(oeConstStr szName, CTimer* pParent, CTimer** ppTimer);
    static void unregister(CTimer* pTimer);
    static void updateAll(oeInt delta);

    // Marks a stretch in which released timers must outlive their release.
    class CBusyScope
    {
    public:
        CBusyScope() { ++s_BusyDepth; }
        ~CBusyScope();
        CBusyScope(const CBusyScope&) = delete;
        CBusyScope& operator=(const CBusyScope&) = delete;
    };

    static bool isBusy() { return s_BusyDepth != 0; }

private:
    static oeUInt s_BusyDepth;
};

namespace
{
typedef CSortedArray<CTimer*, CTimerRegistry> TIMER_LIST;

TIMER_LIST* g_pTimers = nullptr;
oeUInt g_NextUnnamedTimer = 0;
// Released while busy, deleted when the registry is idle again.
CArray<CTimer*> g_ReleasedTimers;
// The outermost walk's copy of the registry; its storage is kept between frames.
CArray<CTimer*> g_WalkedTimers;

constexpr float UNSCALED_TOLERANCE = 0.000001f;
}

oeUInt CTimerRegistry::s_BusyDepth = 0;

CTimerRegistry::CBusyScope::~CBusyScope()
{
    if (--s_BusyDepth != 0)
        return;
    while (!g_ReleasedTimers.empty())
    {
        CTimer* const pTimer = g_ReleasedTimers[static_cast<oeInt>(g_ReleasedTimers.size()) - 1];
        g_ReleasedTimers.erase(g_ReleasedTimers.end() - 1);
        delete pTimer;
    }
}

oeResult CTimerRegistry::createNamed(oeConstStr szName, CTimer* pParent, CTimer** ppTimer)
{
    if (g_pTimers->search(szName) >= 0)
        return OE_F_TIMER_NAME_ALREADY_EXISTS;
    // A child of a timer on its way out would point at freed memory.
    if (pParent && pParent->m_bReleased)
        return OE_F_FAIL;
    CTimer* const pTimer = new CTimer;
    pTimer->m_Name = szName;
    pTimer->m_pParent = pParent;
    g_pTimers->insert(pTimer);
    const oeResult result = pParent ? pParent->addChild(pTimer) : 0;
    if (ppTimer)
        *ppTimer = pTimer;
    return result;
}

// Finds the timer by its name; one that is not registered stays as it is.
void CTimerRegistry::unregister(CTimer* pTimer)
{
    if (!g_pTimers)
        return;
    const oeInt index = g_pTimers->indexOf(pTimer);
    if (index < 0)
        return;
    g_pTimers->eraseAt(index);
    if (CTimer* const pParent = pTimer->m_pParent)
        pParent->removeChild(pTimer);
    pTimer->m_bReleased = true;
    if (isBusy())
        g_ReleasedTimers.pushBack(pTimer);
    else
        delete pTimer;
}

// Walks a copy, so listeners may add and release timers meanwhile: released
// ones are passed over, new ones wait for the next call.
void CTimerRegistry::updateAll(oeInt delta)
{
    CBusyScope busy;
    CArray<CTimer*> nested;
    CArray<CTimer*>& walked = s_BusyDepth == 1 ? g_WalkedTimers : nested;
    walked.assign(*g_pTimers);
    for (CTimer* const pTimer : walked)
        if (!pTimer->m_bReleased)
            pTimer->update(delta);
}

CTimer::CTimer()
    : m_pParent(nullptr),
      m_Scale(1.0f),
      m_State(TIMER_STATE_STOPPED),
      m_Time(0),
      m_Delta(0),
      m_NotifyDepth(0),
      m_bListenersRemoved(false),
      m_bReleased(false)
{
}

CTimer::~CTimer()
{
    // Children are released first, so none should be left; any that is
    // must not point here once this is gone.
    for (CTimer* const pChild : m_Children)
        pChild->m_pParent = nullptr;
}

oeConstStr CTimer::getName() const
{
    return m_Name.c_str();
}

oeUInt CTimer::start()
{
    const oeUInt previous = m_State;
    if (m_State == TIMER_STATE_STOPPED)
    {
        m_Time = 0;
        m_State = TIMER_STATE_RUNNING;
    }
    return previous;
}

void CTimer::pause()
{
    if (m_State == TIMER_STATE_RUNNING)
        m_State = TIMER_STATE_PAUSED;
}

void CTimer::resume()
{
    if (m_State == TIMER_STATE_PAUSED)
        m_State = TIMER_STATE_RUNNING;
}

void CTimer::stop()
{
    if (m_State != TIMER_STATE_STOPPED)
    {
        m_State = TIMER_STATE_STOPPED;
        setTime(0);
    }
}

oeInt CTimer::getTime() const
{
    return m_Time;
}

float CTimer::getTimeSeconds() const
{
    return static_cast<float>(getTime()) * 0.001f;
}

void CTimer::setTime(oeInt time)
{
    if (m_State == TIMER_STATE_STOPPED)
    {
        m_Time = time;
        m_Delta = 0;
    }
}

void CTimer::setTimeSeconds(float seconds)
{
    setTime(TruncateToInt32(seconds * 1000.0f));
}

oeInt CTimer::getDelta() const
{
    return m_Delta;
}

float CTimer::getDeltaSeconds() const
{
    return static_cast<float>(getDelta()) * 0.001f;
}

oeUInt CTimer::getState() const
{
    return m_State;
}

oeResult CTimer::setScale(float scale)
{
    m_Scale = scale;
    return 0;
}

float CTimer::getScale() const
{
    return m_Scale;
}

CTimer* CTimer::getParent() const
{
    return m_pParent;
}

oeResult CTimer::addChild(CTimer* pChild)
{
    if (!pChild || pChild->m_pParent != this)
        return OE_F_FAIL;
    // Listed once: a second entry would be released twice.
    if (!m_Children.contains(pChild))
        m_Children.pushBack(pChild);
    return 0;
}

oeResult CTimer::removeChild(CTimer* pChild)
{
    for (CTimer** ppChild = m_Children.begin(); ppChild != m_Children.end(); ++ppChild)
    {
        if (*ppChild == pChild)
        {
            m_Children.erase(ppChild);
            pChild->m_pParent = nullptr;
            return 0;
        }
    }
    return OE_F_FAIL;
}

void CTimer::addListener(ITimerListener* pListener)
{
    if (!OE_VERIFY(pListener))
        return;
    m_Listeners.pushBack(TIMER_LISTENER{pListener, getTime()});
}

void CTimer::removeListener(ITimerListener* pListener)
{
    if (!pListener)
        return;
    for (oeUInt i = 0; i < m_Listeners.size(); ++i)
    {
        if (m_Listeners[static_cast<oeInt>(i)].pListener != pListener)
            continue;
        // During calls the record is only emptied, so the walk keeps its place.
        if (m_NotifyDepth != 0)
        {
            m_Listeners[static_cast<oeInt>(i)].pListener = nullptr;
            m_bListenersRemoved = true;
        }
        else
        {
            m_Listeners.eraseAt(static_cast<oeInt>(i));
        }
        return;
    }
}

void CTimer::update(oeInt delta)
{
    oeInt effective;
    if (m_pParent && m_pParent->m_State == TIMER_STATE_STOPPED)
    {
        stop();
        effective = 0;
    }
    else if (m_State != TIMER_STATE_RUNNING)
    {
        effective = 0;
    }
    else if (m_pParent && m_pParent->m_State == TIMER_STATE_RUNNING)
    {
        effective = TruncateToInt32(m_pParent->m_Scale * static_cast<float>(delta));
    }
    else
    {
        // No parent, or a paused one, which does not hold its running children back.
        effective = delta;
    }

    if (std::fabs(m_Scale - 1.0f) <= UNSCALED_TOLERANCE)
        m_Delta = effective;
    else
        m_Delta = TruncateToInt32(static_cast<float>(effective) * m_Scale);
    m_Time = WrappingAdd(m_Time, m_Delta);

    if (m_State == TIMER_STATE_RUNNING && !m_Listeners.empty())
        notifyListeners();
}

// A listener is called while less than its interval separates its last call
// from now. Listeners added during the calls wait for the next update.
void CTimer::notifyListeners()
{
    CTimerRegistry::CBusyScope busy;
    const oeInt now = getTime();
    const oeUInt count = m_Listeners.size();
    ++m_NotifyDepth;
    for (oeUInt i = 0; i < count && !m_bReleased; ++i)
    {
        ITimerListener* const pListener = m_Listeners[static_cast<oeInt>(i)].pListener;
        if (!pListener)
            continue;
        if (WrappingAdd(pListener->getInterval(), m_Listeners[static_cast<oeInt>(i)].last) > now)
        {
            m_Listeners[static_cast<oeInt>(i)].last = now;
            pListener->onTimer(now, this);
        }
    }
    if (--m_NotifyDepth == 0 && m_bListenersRemoved)
    {
        m_bListenersRemoved = false;
        TIMER_LISTENER* pKept = m_Listeners.begin();
        for (const TIMER_LISTENER& record : m_Listeners)
            if (record.pListener)
                *pKept++ = record;
        m_Listeners.erase(pKept, m_Listeners.end());
    }
}

void CTimer::release()
{
    if (m_bReleased)
        return;
    // Each child's release takes it out of m_Children.
    for (oeInt i = static_cast<oeInt>(m_Children.size()) - 1; i >= 0; --i)
        if (static_cast<oeUInt>(i) < m_Children.size())
            m_Children[i]->release();
    CTimerRegistry::unregister(this);
}

void InitTimers()
{
    if (!g_pTimers)
        g_pTimers = new TIMER_LIST;
}

void DestroyTimers()
{
    if (!g_pTimers)
        return;
    while (!g_pTimers->empty())
        (*g_pTimers)[static_cast<oeInt>(g_pTimers->size()) - 1]->release();
    delete g_pTimers;
    g_pTimers = nullptr;
}
}

using namespace OE;

OE_C_API oeResult CreateTimer(oeConstStr szName, OE::CTimer* pParent, OE::CTimer** ppTimer)
{
    CTraceScope trace("OE::CreateTimer");
    if (!OE_VERIFY_TEXT(g_pTimers, "g_pTimers"))
        return OE_F_FAIL;
    if (szName)
        return CTimerRegistry::createNamed(szName, pParent, ppTimer);
    oeResult result;
    do
    {
        char szUnnamed[64];
        std::snprintf(szUnnamed, sizeof szUnnamed, "_%u", g_NextUnnamedTimer);
        ++g_NextUnnamedTimer;
        result = CTimerRegistry::createNamed(szUnnamed, pParent, ppTimer);
    } while (result == OE_F_TIMER_NAME_ALREADY_EXISTS);
    return result;
}

OE_C_API OE::CTimer* GetTimer(oeConstStr szName)
{
    if (!OE_VERIFY_TEXT(g_pTimers, "g_pTimers") || !szName)
        return nullptr;
    const oeInt index = g_pTimers->search(szName);
    return index >= 0 ? (*g_pTimers)[index] : nullptr;
}

OE_C_API void UpdateTimers(oeInt delta)
{
    if (!OE_VERIFY_TEXT(g_pTimers, "g_pTimers"))
        return;
    CTimerRegistry::updateAll(delta);
}
