// Logging: every message goes to each registered sink as a channel and a text.
// Nothing is filtered here; each sink decides by channel what to show or keep.
#pragma once

#include "oeCore/oeResult.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace OE
{
constexpr oeConstStr LOG_CHANNEL_CRITICAL_ERROR = "_criticalError";
constexpr oeConstStr LOG_CHANNEL_ERROR = "_error";
constexpr oeConstStr LOG_CHANNEL_WARNING = "_warning";
constexpr oeConstStr LOG_CHANNEL_INFO = "_info";
constexpr oeConstStr LOG_CHANNEL_DEBUG = "_debug";
constexpr oeConstStr LOG_CHANNEL_EVENT = "_event";
constexpr oeConstStr LOG_CHANNEL_COMMAND = "_command";
constexpr oeConstStr LOG_CHANNEL_NETWORK = "_network";
// For the log file only, never for an on-screen console.
constexpr oeConstStr LOG_CHANNEL_NO_CONSOLE = "_noConsole";

class ILogListener
{
public:
    // Both texts are valid only for the length of the call; the result is ignored.
    virtual oeResult logString(oeConstStr szChannel, oeConstStr szText) = 0;

protected:
    // Sinks are borrowed: the core never deletes one.
    ~ILogListener() = default;
};

enum LOG_ARG_TYPE : oeUInt
{
    LOG_ARG_BOOL = 1,
    LOG_ARG_UINT = 2,
    LOG_ARG_UINT64 = 3,
    LOG_ARG_INT = 4,
    LOG_ARG_INT64 = 5,
    LOG_ARG_FLOAT = 6,
    LOG_ARG_DOUBLE = 7,
    LOG_ARG_TEXT = 8,
};

// One typed value of a log call; values are written one after the other with
// no separator.
struct LOG_ARG
{
    oeUInt type;
    union
    {
        bool b;
        oeUInt u;
        uint64_t u64;
        oeInt i;
        int64_t i64;
        float f;
        double d;
        oeConstStr sz;
    } value;
};
}

// Appends a sink; a sink registered twice receives every message twice. Always 0.
OE_C_API oeResult RegisterLog(OE::ILogListener* pListener);
// Removes the first occurrence of the sink; OE_F_FAIL when it is not registered.
OE_C_API oeResult UnregisterLog(OE::ILogListener* pListener);

// The three entry points below refuse a message with OE_F_FAIL while another one
// is being delivered (from any thread, or from inside a sink); it is dropped.
OE_C_API oeResult LogString(oeConstStr szChannel, oeConstStr szText);
OE_C_API oeResult Log(oeConstStr szChannel, oeUInt count, const OE::LOG_ARG* pArgs);
// "[code:name" and, for severity 0 only, ":file:line", then "] " and the values,
// on the channel of the severity: 0 critical error, 1 error, 2 warning, else info.
OE_C_API oeResult LogResult(oeResult code, oeUInt severity, oeConstStr szFile, oeUInt line, oeUInt count,
                            const OE::LOG_ARG* pArgs);

namespace OE
{
// Builds a message on the caller's stack and sends it with Log. Inline, so that
// plug-ins use it through the exported Log alone.
class CLogMessage
{
public:
    // The result, severity, file and line are kept but are not part of the message.
    CLogMessage(oeResult result, oeUInt severity, oeConstStr szFile, oeUInt line)
        : m_szChannel(LOG_CHANNEL_INFO), m_pBegin(new (std::nothrow) char[INITIAL_SIZE]), m_pEnd(m_pBegin),
          m_pAllocationEnd(m_pBegin ? m_pBegin + INITIAL_SIZE : nullptr), m_Result(result), m_Severity(severity),
          m_szFile(szFile), m_Line(line)
    {
        if (m_pBegin)
            *m_pBegin = 0;
    }
    ~CLogMessage() { delete[] m_pBegin; }

    CLogMessage(const CLogMessage&) = delete;
    CLogMessage& operator=(const CLogMessage&) = delete;

    // Set before appending; the event manager uses LOG_CHANNEL_NO_CONSOLE.
    void setChannel(oeConstStr szChannel) { m_szChannel = szChannel; }

    CLogMessage& operator<<(oeConstStr szText)
    {
        append(szText ? szText : "(null)");
        return *this;
    }

    CLogMessage& operator<<(oeUInt value)
    {
        char szNumber[16];
        std::snprintf(szNumber, sizeof szNumber, "%u", value);
        append(szNumber);
        return *this;
    }

    // Sends the text as one value, then empties it; the allocation is kept.
    CLogMessage& flush()
    {
        LOG_ARG arg;
        arg.type = LOG_ARG_TEXT;
        arg.value.sz = m_pBegin ? m_pBegin : "";
        Log(m_szChannel, 1, &arg);
        m_pEnd = m_pBegin;
        if (m_pBegin)
            *m_pBegin = 0;
        return *this;
    }

private:
    static constexpr size_t INITIAL_SIZE = 257;
    static constexpr size_t MIN_SIZE = 64;

    void append(oeConstStr szText)
    {
        const size_t count = std::strlen(szText);
        const size_t used = static_cast<size_t>(m_pEnd - m_pBegin);
        const size_t room = m_pBegin ? static_cast<size_t>(m_pAllocationEnd - m_pBegin) - 1 : 0;
        if (used + count > room)
        {
            size_t size = room + room / 2;
            if (size < used + count + 1)
                size = used + count + 1;
            if (size < MIN_SIZE)
                size = MIN_SIZE;
            char* pGrown = new (std::nothrow) char[size];
            if (!pGrown)
                return;
            if (used)
                std::memcpy(pGrown, m_pBegin, used);
            delete[] m_pBegin;
            m_pBegin = pGrown;
            m_pEnd = pGrown + used;
            m_pAllocationEnd = pGrown + size;
        }
        std::memcpy(m_pEnd, szText, count);
        m_pEnd += count;
        *m_pEnd = 0;
    }

    oeConstStr m_szChannel;
    char* m_pBegin;
    char* m_pEnd;
    char* m_pAllocationEnd;
    // Kept with the builder; no part of the message.
    [[maybe_unused]] oeResult m_Result;
    [[maybe_unused]] oeUInt m_Severity;
    [[maybe_unused]] oeConstStr m_szFile;
    [[maybe_unused]] oeUInt m_Line;
};
}
