#include "oeCore/oeTimer.h"

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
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
struct TIMER_LISTENER
{
    ITimerListener* pListener;
    // The timer's time at the last call, or at registration.
    oeInt last;
};

// Every CTimer is one of these: plug-ins see the operations only, so the
// class's type information stays with each library that uses it.
class CTimerImpl final : public CTimer
{
public:
    CTimerImpl();

    oeConstStr getName() const override;
    oeUInt start() override;
    void pause() override;
    void resume() override;
    void stop() override;
    oeInt getTime() const override;
    float getTimeSeconds() const override;
    void setTime(oeInt time) override;
    void setTimeSeconds(float seconds) override;
    oeInt getDelta() const override;
    float getDeltaSeconds() const override;
    oeUInt getState() const override;
    oeResult setScale(float scale) override;
    float getScale() const override;
    CTimer* getParent() const override;
    oeResult addChild(CTimer* pChild) override;
    oeResult removeChild(CTimer* pChild) override;
    void addListener(ITimerListener* pListener) override;
    void removeListener(ITimerListener* pListener) override;
    void update(oeInt delta) override;
    void release() override;

private:
    friend class CTimerRegistry;

    ~CTimerImpl() override;
    CTimerImpl(const CTimerImpl&) = delete;
    CTimerImpl& operator=(const CTimerImpl&) = delete;

    void notifyListeners();

    // What every update reads comes first, to share a cache line.
    CTimerImpl* m_pParent;
    float m_Scale;
    oeUInt m_State;
    oeInt m_Time;
    oeInt m_Delta;
    CArray<TIMER_LISTENER> m_Listeners;
    // Out of the registry, its deletion put off until no update is running.
    bool m_bReleased;
    bool m_bListenersRemoved;
    // Listener calls in progress on this timer; removals wait for the last.
    oeUInt m_NotifyDepth;
    CString m_Name;
    CArray<CTimerImpl*> m_Children;
    // The next timer waiting for deletion: the list needs no allocation.
    CTimerImpl* m_pNextReleased;
};

// The registry and what a timer leaves to it: names, the walk of UpdateTimers
// and deletion. A timer released while an update or a listener call is on the
// stack leaves the registry at once but is deleted only when the last of them
// returns, so no walk and no caller touches freed memory.
class CTimerRegistry
{
public:
    // The order of the registry: names ignoring case.
    static int compare(const CTimerImpl* a, const CTimerImpl* b) { return StrICmp(a->m_Name.c_str(), b->m_Name.c_str()); }
    static int compare(oeConstStr szName, const CTimerImpl* b) { return StrICmp(szName, b->m_Name.c_str()); }

    static oeResult createNamed(oeConstStr szName, CTimerImpl* pParent, CTimer** ppTimer);
    static void unregister(CTimerImpl* pTimer);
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
typedef CSortedArray<CTimerImpl*, CTimerRegistry> TIMER_LIST;

TIMER_LIST* g_pTimers = nullptr;
oeUInt g_NextUnnamedTimer = 0;
// Released while busy, deleted when the registry is idle again.
CTimerImpl* g_pReleasedTimers = nullptr;
// The outermost walk's copy of the registry; its storage is kept between frames.
CArray<CTimerImpl*> g_WalkedTimers;
// Listener records of every timer. Without any, an update runs no code but
// the timers' own, so the registry cannot change while it is walked.
oeUInt g_ListenerRecords = 0;

constexpr float UNSCALED_TOLERANCE = 0.000001f;

// Every timer comes from CreateTimer.
CTimerImpl* Impl(CTimer* pTimer)
{
    return static_cast<CTimerImpl*>(pTimer);
}
}

oeUInt CTimerRegistry::s_BusyDepth = 0;

CTimerRegistry::CBusyScope::~CBusyScope()
{
    if (--s_BusyDepth != 0)
        return;
    while (CTimerImpl* const pTimer = g_pReleasedTimers)
    {
        g_pReleasedTimers = pTimer->m_pNextReleased;
        delete pTimer;
    }
}

oeResult CTimerRegistry::createNamed(oeConstStr szName, CTimerImpl* pParent, CTimer** ppTimer)
{
    if (g_pTimers->search(szName) >= 0)
        return OE_F_TIMER_NAME_ALREADY_EXISTS;
    // A child of a timer on its way out would point at freed memory.
    if (pParent && pParent->m_bReleased)
        return OE_F_FAIL;
    CTimerImpl* const pTimer = new CTimerImpl;
    try
    {
        pTimer->m_Name = szName;
        g_pTimers->insert(pTimer);
    }
    catch (...)
    {
        delete pTimer;
        throw;
    }
    pTimer->m_pParent = pParent;
    const oeResult result = pParent ? pParent->addChild(pTimer) : 0;
    if (OE_FAILED(result))
    {
        // Not among the parent's children, it must not stay behind pointing at it.
        unregister(pTimer);
        return result;
    }
    if (ppTimer)
        *ppTimer = pTimer;
    return result;
}

// Finds the timer by its name; one that is not registered stays as it is.
void CTimerRegistry::unregister(CTimerImpl* pTimer)
{
    if (!g_pTimers)
        return;
    const oeInt index = g_pTimers->indexOf(pTimer);
    if (index < 0)
        return;
    g_pTimers->eraseAt(index);
    if (CTimerImpl* const pParent = pTimer->m_pParent)
        pParent->removeChild(pTimer);
    pTimer->m_bReleased = true;
    if (isBusy())
    {
        pTimer->m_pNextReleased = g_pReleasedTimers;
        g_pReleasedTimers = pTimer;
    }
    else
    {
        delete pTimer;
    }
}

// Walks a copy, so listeners may add and release timers meanwhile: released
// ones are passed over, new ones wait for the next call.
void CTimerRegistry::updateAll(oeInt delta)
{
    if (g_ListenerRecords == 0)
    {
        for (CTimerImpl* const pTimer : *g_pTimers)
            pTimer->update(delta);
        return;
    }
    CBusyScope busy;
    CArray<CTimerImpl*> nested;
    CArray<CTimerImpl*>& walked = s_BusyDepth == 1 ? g_WalkedTimers : nested;
    walked.assign(*g_pTimers);
    for (CTimerImpl* const pTimer : walked)
        if (!pTimer->m_bReleased)
            pTimer->update(delta);
}

CTimerImpl::CTimerImpl()
    : m_pParent(nullptr),
      m_Scale(1.0f),
      m_State(TIMER_STATE_STOPPED),
      m_Time(0),
      m_Delta(0),
      m_bReleased(false),
      m_bListenersRemoved(false),
      m_NotifyDepth(0),
      m_pNextReleased(nullptr)
{
}

CTimerImpl::~CTimerImpl()
{
    // Children are released first, so none should be left; any that is
    // must not point here once this is gone.
    for (CTimerImpl* const pChild : m_Children)
        pChild->m_pParent = nullptr;
    for (const TIMER_LISTENER& record : m_Listeners)
        if (record.pListener)
            --g_ListenerRecords;
}

oeConstStr CTimerImpl::getName() const
{
    return m_Name.c_str();
}

oeUInt CTimerImpl::start()
{
    const oeUInt previous = m_State;
    if (m_State == TIMER_STATE_STOPPED)
    {
        m_Time = 0;
        m_State = TIMER_STATE_RUNNING;
    }
    return previous;
}

void CTimerImpl::pause()
{
    if (m_State == TIMER_STATE_RUNNING)
        m_State = TIMER_STATE_PAUSED;
}

void CTimerImpl::resume()
{
    if (m_State == TIMER_STATE_PAUSED)
        m_State = TIMER_STATE_RUNNING;
}

void CTimerImpl::stop()
{
    if (m_State != TIMER_STATE_STOPPED)
    {
        m_State = TIMER_STATE_STOPPED;
        setTime(0);
    }
}

oeInt CTimerImpl::getTime() const
{
    return m_Time;
}

float CTimerImpl::getTimeSeconds() const
{
    return static_cast<float>(getTime()) * 0.001f;
}

void CTimerImpl::setTime(oeInt time)
{
    if (m_State == TIMER_STATE_STOPPED)
    {
        m_Time = time;
        m_Delta = 0;
    }
}

void CTimerImpl::setTimeSeconds(float seconds)
{
    setTime(TruncateToInt32(seconds * 1000.0f));
}

oeInt CTimerImpl::getDelta() const
{
    return m_Delta;
}

float CTimerImpl::getDeltaSeconds() const
{
    return static_cast<float>(getDelta()) * 0.001f;
}

oeUInt CTimerImpl::getState() const
{
    return m_State;
}

oeResult CTimerImpl::setScale(float scale)
{
    m_Scale = scale;
    return 0;
}

float CTimerImpl::getScale() const
{
    return m_Scale;
}

CTimer* CTimerImpl::getParent() const
{
    return m_pParent;
}

oeResult CTimerImpl::addChild(CTimer* pChild)
{
    if (!pChild || pChild->getParent() != this)
        return OE_F_FAIL;
    // Listed once: a second entry would be released twice.
    if (m_Children.contains(Impl(pChild)))
        return 0;
    try
    {
        m_Children.pushBack(Impl(pChild));
    }
    catch (...)
    {
        return OE_F_OUT_OF_MEMORY;
    }
    return 0;
}

oeResult CTimerImpl::removeChild(CTimer* pChild)
{
    for (CTimerImpl** ppChild = m_Children.begin(); ppChild != m_Children.end(); ++ppChild)
    {
        if (*ppChild == pChild)
        {
            CTimerImpl* const pRemoved = *ppChild;
            m_Children.erase(ppChild);
            pRemoved->m_pParent = nullptr;
            return 0;
        }
    }
    return OE_F_FAIL;
}

void CTimerImpl::addListener(ITimerListener* pListener)
{
    if (!OE_VERIFY(pListener))
        return;
    try
    {
        m_Listeners.pushBack(TIMER_LISTENER{pListener, getTime()});
        ++g_ListenerRecords;
    }
    catch (...)
    {
        // Out of memory: the listener is not added.
    }
}

void CTimerImpl::removeListener(ITimerListener* pListener)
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
        --g_ListenerRecords;
        return;
    }
}

void CTimerImpl::update(oeInt delta)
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
void CTimerImpl::notifyListeners()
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

void CTimerImpl::release()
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
    try
    {
        if (szName)
            return CTimerRegistry::createNamed(szName, Impl(pParent), ppTimer);
        oeResult result;
        do
        {
            char szUnnamed[64];
            std::snprintf(szUnnamed, sizeof szUnnamed, "_%u", g_NextUnnamedTimer);
            ++g_NextUnnamedTimer;
            result = CTimerRegistry::createNamed(szUnnamed, Impl(pParent), ppTimer);
        } while (result == OE_F_TIMER_NAME_ALREADY_EXISTS);
        return result;
    }
    catch (...)
    {
        return OE_F_OUT_OF_MEMORY;
    }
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
    try
    {
        CTimerRegistry::updateAll(delta);
    }
    catch (...)
    {
        // Out of memory for the copy of the registry: this frame's update is lost.
    }
}
