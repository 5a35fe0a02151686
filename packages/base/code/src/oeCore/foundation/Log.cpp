#include "oeCore/oeLog.h"

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oePlatform/CCriticalSection.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace OE
{
// Plug-ins built by other compilers fill these records.
static_assert(sizeof(LOG_ARG) == 16, "a 32-bit type and a 64-bit value");

namespace
{
struct LOG_STATE
{
    // Guards the sinks during delivery and the two texts from the start of
    // formatting to the end of delivery; re-entrant for its owner.
    CCriticalSection logLock{10};
    CCriticalSection flagLock{10};
    bool bDelivering = false;
    CArray<ILogListener*> sinks;
    // The text of LogResult and the formatted values; emptied, not freed, between messages.
    CString resultText;
    CString valueText;
    // While a delivery runs (under the log lock): the next sink to be called
    // and the end of those registered when the message arrived. A sink may
    // change the list from inside its call; UnregisterLog moves both.
    bool bInDelivery = false;
    oeUInt nextSink = 0;
    oeUInt endSink = 0;
    // The last sink left during a delivery: the texts go once it is over.
    bool bFreeTextsAfterDelivery = false;
};

// Never destroyed: assertions and late messages may come from other objects'
// destructors at exit.
LOG_STATE& State()
{
    static LOG_STATE* s_pState = new LOG_STATE;
    return *s_pState;
}

bool IsDelivering(LOG_STATE& state)
{
    CScopedLock lock(state.flagLock);
    return state.bDelivering;
}

// Tested and set in one step, so that two threads cannot both pass.
bool BeginDelivery(LOG_STATE& state)
{
    CScopedLock lock(state.flagLock);
    if (state.bDelivering)
        return false;
    state.bDelivering = true;
    return true;
}

class CDeliveryScope
{
public:
    explicit CDeliveryScope(LOG_STATE& state) : m_State(state) {}
    ~CDeliveryScope()
    {
        CScopedLock lock(m_State.flagLock);
        m_State.bDelivering = false;
    }

    CDeliveryScope(const CDeliveryScope&) = delete;
    CDeliveryScope& operator=(const CDeliveryScope&) = delete;

private:
    LOG_STATE& m_State;
};

void FreeTexts(LOG_STATE& state)
{
    state.sinks.clear();
    state.resultText = CString();
    state.valueText = CString();
}

// Ends the walk over the sinks on every path, and frees the texts that the
// last sink left behind once nobody reads them any more.
class CSinkWalk
{
public:
    explicit CSinkWalk(LOG_STATE& state) : m_State(state)
    {
        m_State.bInDelivery = true;
        m_State.nextSink = 0;
        m_State.endSink = m_State.sinks.size();
    }
    ~CSinkWalk()
    {
        m_State.bInDelivery = false;
        if (m_State.bFreeTextsAfterDelivery && m_State.sinks.empty())
            FreeTexts(m_State);
        m_State.bFreeTextsAfterDelivery = false;
    }

    CSinkWalk(const CSinkWalk&) = delete;
    CSinkWalk& operator=(const CSinkWalk&) = delete;

private:
    LOG_STATE& m_State;
};

oeResult Deliver(LOG_STATE& state, oeConstStr szChannel, oeConstStr szText)
{
    if (!BeginDelivery(state))
        return OE_F_FAIL;
    CDeliveryScope delivery(state);
    CScopedLock lock(state.logLock);
    CSinkWalk walk(state);
    // Sinks added meanwhile wait for the next message.
    while (state.nextSink < state.endSink)
        state.sinks[static_cast<oeInt>(state.nextSink++)]->logString(szChannel, szText);
    return 0;
}

// Called with the log lock held.
oeConstStr FormatLogArgs(LOG_STATE& state, oeUInt count, const LOG_ARG* pArgs)
{
    CString& text = state.valueText;
    text.resize(0);
    char szNumber[32];
    for (oeUInt i = 0; pArgs && i < count; ++i)
    {
        const LOG_ARG& arg = pArgs[i];
        szNumber[0] = 0;
        switch (arg.type)
        {
        case LOG_ARG_BOOL:
        {
            // The byte itself: a plug-in may store any non-zero value.
            unsigned char byte;
            std::memcpy(&byte, &arg.value, 1);
            text += byte ? "1" : "0";
            break;
        }
        case LOG_ARG_UINT:
            std::snprintf(szNumber, sizeof szNumber, "%u", arg.value.u);
            break;
        case LOG_ARG_UINT64:
            std::snprintf(szNumber, sizeof szNumber, "%" PRIu64, arg.value.u64);
            break;
        case LOG_ARG_INT:
            std::snprintf(szNumber, sizeof szNumber, "%i", arg.value.i);
            break;
        case LOG_ARG_INT64:
            std::snprintf(szNumber, sizeof szNumber, "%" PRIi64, arg.value.i64);
            break;
        case LOG_ARG_FLOAT:
            std::snprintf(szNumber, sizeof szNumber, "%g", static_cast<double>(arg.value.f));
            break;
        case LOG_ARG_DOUBLE:
            std::snprintf(szNumber, sizeof szNumber, "%g", arg.value.d);
            break;
        case LOG_ARG_TEXT:
            text += arg.value.sz;
            break;
        default:
            break;
        }
        if (szNumber[0])
            text += szNumber;
    }
    return text.c_str();
}

oeConstStr ChannelOfSeverity(oeUInt severity)
{
    switch (severity)
    {
    case 0:
        return LOG_CHANNEL_CRITICAL_ERROR;
    case 1:
        return LOG_CHANNEL_ERROR;
    case 2:
        return LOG_CHANNEL_WARNING;
    default:
        return LOG_CHANNEL_INFO;
    }
}
}
}

using namespace OE;

oeResult RegisterLog(ILogListener* pListener)
{
    try
    {
        LOG_STATE& state = State();
        CScopedLock lock(state.logLock);
        state.sinks.pushBack(pListener);
        return 0;
    }
    catch (...)
    {
        return OE_F_OUT_OF_MEMORY;
    }
}

oeResult UnregisterLog(ILogListener* pListener)
{
    LOG_STATE& state = State();
    CScopedLock lock(state.logLock);
    for (oeUInt i = 0; i < state.sinks.size(); ++i)
    {
        if (state.sinks[static_cast<oeInt>(i)] != pListener)
            continue;
        state.sinks.eraseAt(static_cast<oeInt>(i));
        if (state.bInDelivery)
        {
            // Only a sink of this thread's delivery gets here (the lock is
            // held): the walk goes on with the sinks behind the removed one.
            if (i < state.nextSink)
                --state.nextSink;
            if (i < state.endSink)
                --state.endSink;
        }
        if (state.sinks.empty())
        {
            // The text being delivered lives in these buffers.
            if (state.bInDelivery)
                state.bFreeTextsAfterDelivery = true;
            else
                FreeTexts(state);
        }
        return 0;
    }
    return OE_F_FAIL;
}

oeResult LogString(oeConstStr szChannel, oeConstStr szText)
{
    try
    {
        return Deliver(State(), szChannel, szText);
    }
    catch (...)
    {
        // A sink that throws must not unwind into the caller.
        return OE_F_FAIL;
    }
}

oeResult Log(oeConstStr szChannel, oeUInt count, const LOG_ARG* pArgs)
{
    try
    {
        LOG_STATE& state = State();
        // Refused before formatting: a sink logging from inside a delivery would
        // otherwise overwrite the text being delivered.
        if (IsDelivering(state))
            return OE_F_FAIL;
        CScopedLock lock(state.logLock);
        return Deliver(state, szChannel, FormatLogArgs(state, count, pArgs));
    }
    catch (...)
    {
        return OE_F_FAIL;
    }
}

oeResult LogResult(oeResult code, oeUInt severity, oeConstStr szFile, oeUInt line, oeUInt count, const LOG_ARG* pArgs)
{
    try
    {
        LOG_STATE& state = State();
        if (IsDelivering(state))
            return OE_F_FAIL;
        CScopedLock lock(state.logLock);
        oeConstStr szValues = FormatLogArgs(state, count, pArgs);

        CString& text = state.resultText;
        text.resize(0);
        char szNumber[16];
        std::snprintf(szNumber, sizeof szNumber, "%u", static_cast<oeUInt>(code));
        text += "[";
        text += szNumber;
        text += ":";
        if (const RESULT_INFO* pInfo = GetResultInfo(code))
            text += pInfo->szName;
        if (severity == 0)
        {
            text += ":";
            text += szFile;
            text += ":";
            std::snprintf(szNumber, sizeof szNumber, "%u", line);
            text += szNumber;
        }
        text += "] ";
        text += szValues;
        return Deliver(state, ChannelOfSeverity(severity), text.c_str());
    }
    catch (...)
    {
        return OE_F_FAIL;
    }
}
