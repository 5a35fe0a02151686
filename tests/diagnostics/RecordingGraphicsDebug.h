// A "GraphicsDebug" that draws nothing: it formats each call and keeps its
// kind, colour, width (or seconds) and text, in order, and hands each to
// m_OnCall, as a plug-in may run commands from its calls. Written against the
// public tree alone, as a graphics plug-in would be.
#pragma once

#include "oeCore/oeComponents.h"
#include "oeCore/oeDiagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace OETest
{
struct GRAPHICS_CALL
{
    // "column", "line" or "message".
    std::string kind;
    oeUInt colour;
    // The column width; the message's seconds; 0 for a line.
    float width;
    std::string text;

    bool operator==(const GRAPHICS_CALL& other) const
    {
        return kind == other.kind && colour == other.colour && width == other.width && text == other.text;
    }
};

inline std::ostream& operator<<(std::ostream& out, const GRAPHICS_CALL& call)
{
    char szColour[16];
    std::snprintf(szColour, sizeof szColour, "%08X", call.colour);
    return out << "{" << call.kind << " " << szColour << " " << call.width << " \"" << call.text << "\"}";
}

class CRecordingGraphicsDebug final : public OE::IGraphicsDebug
{
public:
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id != OE_IID_GRAPHICS_DEBUG && id != OE_IID_OBJECT)
            return OE_F_NO_INTERFACE;
        *ppInterface = static_cast<OE::IGraphicsDebug*>(this);
        return 0;
    }
    void release() override {}

    void printColumn(oeUInt colour, oeUInt width, oeConstStr szFormat, ...) override
    {
        va_list args;
        va_start(args, szFormat);
        record("column", colour, static_cast<float>(width), szFormat, args);
        va_end(args);
    }
    void printLine(oeUInt colour, oeConstStr szFormat, ...) override
    {
        va_list args;
        va_start(args, szFormat);
        record("line", colour, 0.0f, szFormat, args);
        va_end(args);
    }
    void printMessage(float seconds, oeUInt colour, oeConstStr szFormat, ...) override
    {
        va_list args;
        va_start(args, szFormat);
        record("message", colour, seconds, szFormat, args);
        va_end(args);
    }

    std::vector<GRAPHICS_CALL> m_Calls;
    std::function<void(const GRAPHICS_CALL&)> m_OnCall;

private:
    void record(const char* szKind, oeUInt colour, float width, oeConstStr szFormat, va_list args)
    {
        va_list copy;
        va_copy(copy, args);
        const int length = std::vsnprintf(nullptr, 0, szFormat, copy);
        va_end(copy);
        std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
        if (length > 0)
            std::vsnprintf(&text[0], text.size() + 1, szFormat, args);
        m_Calls.push_back(GRAPHICS_CALL{szKind, colour, width, text});
        if (m_OnCall)
            m_OnCall(m_Calls.back());
    }
};

// The calls as one text a test can read: a cell as its colour's letter, its
// width and [text]; a line as the letter and [text]; a message as the letter,
// (seconds) and [text]. Red R, green G, yellow Y, teal T, white W, the watch
// names' blue B, any other ?.
inline std::string Render(const std::vector<GRAPHICS_CALL>& calls)
{
    std::string text;
    for (const GRAPHICS_CALL& call : calls)
    {
        switch (call.colour)
        {
        case 0xFFFF0000: text += 'R'; break;
        case 0xFF00FF00: text += 'G'; break;
        case 0xFFFFFF00: text += 'Y'; break;
        case 0xFF008080: text += 'T'; break;
        case 0xFFFFFFFF: text += 'W'; break;
        case 0xFF55AAFF: text += 'B'; break;
        default: text += '?'; break;
        }
        if (call.kind == "column")
            text += std::to_string(static_cast<int>(call.width));
        else if (call.kind == "message")
            text += "(" + std::to_string(call.width) + ")";
        text += "[" + call.text + "]";
    }
    return text;
}

// Publishes the fake as "GraphicsDebug" while it lives.
class CPublishedGraphicsDebug
{
public:
    CPublishedGraphicsDebug() { m_bPublished = AddComponentInstance("GraphicsDebug", &m_Graphics) == 0; }
    ~CPublishedGraphicsDebug()
    {
        if (m_bPublished)
            RemoveComponentInstance("GraphicsDebug");
    }
    CPublishedGraphicsDebug(const CPublishedGraphicsDebug&) = delete;
    CPublishedGraphicsDebug& operator=(const CPublishedGraphicsDebug&) = delete;

    CRecordingGraphicsDebug m_Graphics;
    bool m_bPublished;
};
}
