// Timers: named millisecond counters that UpdateTimers advances once a frame.
// A timer can run, pause and stop, run slower or faster by its scale, follow
// a parent's state and scale, and call listeners. The core owns every timer;
// release one when done with it.
#pragma once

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

enum TIMER_STATE : oeUInt
{
    TIMER_STATE_RUNNING = 0,
    TIMER_STATE_PAUSED = 1,
    TIMER_STATE_STOPPED = 2,
};

// Made by CreateTimer, stopped at 0 with scale 1, and owned by the core.
class CTimer
{
public:
    virtual oeConstStr getName() const = 0;
    // From stopped only: time 0 and running. The state before the call.
    virtual oeUInt start() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Back to 0.
    virtual void stop() = 0;
    virtual oeInt getTime() const = 0;
    virtual float getTimeSeconds() const = 0;
    // Only while stopped; the delta becomes 0.
    virtual void setTime(oeInt time) = 0;
    virtual void setTimeSeconds(float seconds) = 0;
    // What the last update added.
    virtual oeInt getDelta() const = 0;
    virtual float getDeltaSeconds() const = 0;
    virtual oeUInt getState() const = 0;
    virtual oeResult setScale(float scale) = 0;
    virtual float getScale() const = 0;
    virtual CTimer* getParent() const = 0;
    // Only timers made with this parent: OE_F_FAIL for any other.
    virtual oeResult addChild(CTimer* pChild) = 0;
    // The child no longer follows this timer. OE_F_FAIL when it is not a child.
    virtual oeResult removeChild(CTimer* pChild) = 0;
    virtual void addListener(ITimerListener* pListener) = 0;
    virtual void removeListener(ITimerListener* pListener) = 0;
    // A stopped parent stops this timer; a running parent's scale applies
    // first, then this timer's own. Running timers then call their listeners.
    virtual void update(oeInt delta) = 0;
    // Releases the children, the last first, then this timer.
    virtual void release() = 0;

protected:
    // Timers go through release.
    virtual ~CTimer() {}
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
