/*
 * Publishes a text-only graphics component, so that diagnostics pages come out as lines in the
 * log. StartDiagnostics names the main thread and adds the component, UpdateDiagnostics turns the
 * pages on when asked and updates the diagnostics component, and StopDiagnostics withdraws what
 * was added. The print methods share one unfinished line, which reaches the log when a newline
 * arrives.
 */
#include "GameDiagnostics.h"

#include "oeCore/oeCommands.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeDiagnostics.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeThread.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace
{
// Characters of a cell per column unit, so that the pages line up in the log.
constexpr size_t CELL_UNIT = 8;

// Draws nothing: cells and texts gather into the current line, and each line
// that a "\n" ends goes to the log.
class CLogGraphicsDebug final : public OE::IGraphicsDebug
{
public:
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id != OE_IID_GRAPHICS_DEBUG && id != OE_IID_OBJECT)
            return OE_F_NO_INTERFACE;
        *ppInterface = static_cast<OE::IGraphicsDebug*>(this);
        return 0;
    }
    // Nothing to free: the one instance is a global of this file.
    void release() override {}

    void printColumn(oeUInt, oeUInt width, oeConstStr szFormat, ...) override
    {
        va_list args;
        va_start(args, szFormat);
        std::string cell = format(szFormat, args);
        va_end(args);
        const size_t size = width * CELL_UNIT;
        // A width of 2 gives 16 characters, so "abc" gets 13 blanks. Text of 16 or more gets a
        // single blank, which keeps it apart from the next cell.
        cell.resize(cell.size() < size ? size : cell.size() + 1, ' ');
        add(cell);
    }
    void printLine(oeUInt, oeConstStr szFormat, ...) override
    {
        va_list args;
        va_start(args, szFormat);
        add(format(szFormat, args));
        va_end(args);
    }
    void printMessage(float, oeUInt, oeConstStr szFormat, ...) override
    {
        va_list args;
        va_start(args, szFormat);
        add(format(szFormat, args));
        va_end(args);
    }

private:
    // Formats twice, first to measure and then to write. Measuring uses up an argument list, hence
    // the copy. Empty text and a format error both give an empty string.
    static std::string format(oeConstStr szFormat, va_list args)
    {
        va_list copy;
        va_copy(copy, args);
        const int length = std::vsnprintf(nullptr, 0, szFormat, copy);
        va_end(copy);
        if (length <= 0)
            return std::string();
        std::string text(static_cast<size_t>(length), '\0');
        // The extra one is for the terminator, which lands on the string's own.
        std::vsnprintf(&text[0], text.size() + 1, szFormat, args);
        return text;
    }

    void add(const std::string& text)
    {
        for (char c : text)
        {
            if (c != '\n')
            {
                m_Line += c;
                continue;
            }
            // Drops the padding of the last cell, which would only trail in the log.
            while (!m_Line.empty() && m_Line.back() == ' ')
                m_Line.pop_back();
            LogString(OE::LOG_CHANNEL_DEBUG, ("GraphicsDebug: " + m_Line).c_str());
            m_Line.clear();
        }
    }

    std::string m_Line;
};

CLogGraphicsDebug g_Graphics;
bool g_bPublished = false;

// Looked up on each call, so no pointer is kept between frames; null when the component can't be
// had.
OE::IDiagnostics* Diagnostics()
{
    void* pInterface = nullptr;
    return OE_SUCCEEDED(GetComponentInstance("Diagnostics", OE_IID_DIAGNOSTICS, &pInterface))
               ? static_cast<OE::IDiagnostics*>(pInterface)
               : nullptr;
}
}

namespace Game
{
void StartDiagnostics()
{
    // The profile page lists the main thread's profiles under its name.
    SetMainThreadID(GetCurrentThreadID());
    SetThreadName(GetCurrentThreadID(), "Main");
    g_bPublished = OE_SUCCEEDED(AddComponentInstance("GraphicsDebug", &g_Graphics));
}

void UpdateDiagnostics(bool bShowPages)
{
    if (bShowPages)
    {
        // The commands run before the update below, so the pages are already asked for when it
        // starts. Their results are ignored.
        for (const char* szCommand : {"Diagnostics.showProfiles true", "Diagnostics.showWatches true",
                                      "Diagnostics.showEntityStats true", "Diagnostics.showEntityComponentStats true"})
            ExecuteCommand(szCommand, 0, nullptr, nullptr);
    }
    if (OE::IDiagnostics* const pDiagnostics = Diagnostics())
        pDiagnostics->update();
}

void StopDiagnostics()
{
    // Removes the name only if this module's own add succeeded; clearing the flag makes a second
    // stop do nothing.
    if (g_bPublished)
        RemoveComponentInstance("GraphicsDebug");
    g_bPublished = false;
}
}
