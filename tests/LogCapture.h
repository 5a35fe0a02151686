// Records the log lines sent while it lives, as channel and text.
#pragma once

#include "oeCore/oeLog.h"

#include <string>
#include <utility>
#include <vector>

namespace OETest
{
// Channel, then text; a null text is kept as "".
typedef std::pair<std::string, std::string> LOG_LINE;

class CLogCapture final : public OE::ILogListener
{
public:
    CLogCapture() { RegisterLog(this); }
    ~CLogCapture() { UnregisterLog(this); }
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    oeResult logString(oeConstStr szChannel, oeConstStr szText) override
    {
        m_Lines.emplace_back(szChannel ? szChannel : "", szText ? szText : "");
        return 0;
    }

    const std::vector<LOG_LINE>& lines() const { return m_Lines; }
    size_t count() const { return m_Lines.size(); }

    // A line of exactly that channel and text.
    bool has(const std::string& channel, const std::string& text) const
    {
        for (const LOG_LINE& line : m_Lines)
            if (line.first == channel && line.second == text)
                return true;
        return false;
    }

    // A line on that channel whose text holds the part.
    bool contains(const std::string& channel, const std::string& part) const
    {
        for (const LOG_LINE& line : m_Lines)
            if (line.first == channel && line.second.find(part) != std::string::npos)
                return true;
        return false;
    }

    // The texts sent on that channel, in order.
    std::vector<std::string> on(const std::string& channel) const
    {
        std::vector<std::string> texts;
        for (const LOG_LINE& line : m_Lines)
            if (line.first == channel)
                texts.push_back(line.second);
        return texts;
    }

private:
    std::vector<LOG_LINE> m_Lines;
};
}
