// Timers: named millisecond counters that UpdateTimers advances once a frame.
// A timer can run, pause and stop, run slower or faster by its scale, follow
// a parent's state and scale, and call listeners. The core owns every timer;
// release one when done with it.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/oeTypes.h"

namespace OE
{
class CTimer;

// Implemented by whoever wants to hear a timer; borrowed by the timer.
class ITimerListener
{
public:
    virtual oeInt getInterval() = 0;
    virtual void onTimer(oeInt time, CTimer* pTimer) = 0;

protected:
    ~ITimerListener() {}
};

struct TIMER_LISTENER
{
    ITimerListener* pListener;
    // The timer's time at the last call, or at registration.
    oeInt last;
};

enum TIMER_STATE : oeUInt
{
    TIMER_STATE_RUNNING = 0,
    TIMER_STATE_PAUSED = 1,
    TIMER_STATE_STOPPED = 2,
};

class CTimerRegistry;

// Made by CreateTimer, stopped at 0 with scale 1.
class CTimer
{
public:
    CTimer();

    virtual oeConstStr getName() const;
    // From stopped only: time 0 and running. The state before the call.
    virtual oeUInt start();
    virtual void pause();
    virtual void resume();
    // Back to 0.
    virtual void stop();
    virtual oeInt getTime() const;
    virtual float getTimeSeconds() const;
    // Only while stopped; the delta becomes 0.
    virtual void setTime(oeInt time);
    virtual void setTimeSeconds(float seconds);
    // What the last update added.
    virtual oeInt getDelta() const;
    virtual float getDeltaSeconds() const;
    virtual oeUInt getState() const;
    virtual oeResult setScale(float scale);
    virtual float getScale() const;
    virtual CTimer* getParent() const;
    // Only timers made with this parent: OE_F_FAIL for any other.
    virtual oeResult addChild(CTimer* pChild);
    // The child no longer follows this timer. OE_F_FAIL when it is not a child.
    virtual oeResult removeChild(CTimer* pChild);
    virtual void addListener(ITimerListener* pListener);
    virtual void removeListener(ITimerListener* pListener);
    // A stopped parent stops this timer; a running parent's scale applies
    // first, then this timer's own. Running timers then call their listeners.
    virtual void update(oeInt delta);
    // Releases the children, the last first, then this timer.
    virtual void release();

protected:
    virtual ~CTimer();

private:
    friend class CTimerRegistry;

    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    void notifyListeners();

    CString m_Name;
    CTimer* m_pParent;
    CArray<CTimer*> m_Children;
    CArray<TIMER_LISTENER> m_Listeners;
    float m_Scale;
    oeUInt m_State;
    oeInt m_Time;
    oeInt m_Delta;
    // Listener calls in progress on this timer; removals wait for the last.
    oeUInt m_NotifyDepth;
    bool m_bListenersRemoved;
    // Out of the registry, its deletion put off until no update is running.
    bool m_bReleased;
};
}

// With a name, OE_F_TIMER_NAME_ALREADY_EXISTS when one of that name exists
// (compared ignoring case); without one, the first free of "_0", "_1", ... A
// parent's children follow its state and scale. The timer goes to *ppTimer
// when ppTimer is given.
OE_C_API oeResult CreateTimer(oeConstStr szName, OE::CTimer* pParent, OE::CTimer** ppTimer);
// The timer of that name, ignoring case; null when there is none.
OE_C_API OE::CTimer* GetTimer(oeConstStr szName);
// Updates every timer once with the delta in milliseconds, in name order.
// Listeners may make and release timers meanwhile.
OE_C_API void UpdateTimers(oeInt delta);
