// Test helpers of the XML parser: a text stream over a string that hands out
// at most a given number of characters a read, and a handler that writes
// every report as one line of text.
#pragma once

#include "oeCore/oeFile.h"
#include "oeCore/oeXMLParser.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace OETest
{
class CStringTextStream final : public OE::ITextStream
{
public:
    explicit CStringTextStream(std::string text, oeUInt chunk = 0xFFFFFFFFu) : m_Text(std::move(text)), m_Chunk(chunk) {}

    oeResult setPos(oeInt offset, oeUInt) override
    {
        m_Pos = static_cast<size_t>(offset);
        return 0;
    }
    oeResult getPos(oeUInt* pPos) override
    {
        *pPos = static_cast<oeUInt>(m_Pos);
        return OE_F_NOT_IMPLEMENTED;
    }
    oeResult getSize(oeUInt* pSize) override
    {
        *pSize = static_cast<oeUInt>(m_ToldSize ? m_ToldSize : m_Text.size());
        return OE_S_SIZE_MAY_BE_SMALLER;
    }
    void close() override { m_bClosed = true; }
    oeResult read(char* szDestination, oeUInt maxCount, oeUInt* pCount) override
    {
        ++m_Reads;
        if (m_OnRead)
            m_OnRead(m_Reads);
        if (m_FailAt && m_Pos >= m_FailAt)
            return OE_F_FAIL;
        const size_t count = std::min<size_t>({maxCount, m_Chunk, m_Text.size() - m_Pos});
        std::memcpy(szDestination, m_Text.data() + m_Pos, count);
        szDestination[count] = 0;
        m_Pos += count;
        *pCount = static_cast<oeUInt>(count);
        return count ? 0 : OE_S_EOS;
    }
    oeResult readLine(char*, oeUInt, oeUInt*) override { return OE_F_NOT_IMPLEMENTED; }
    oeResult writeString(oeConstStr) override { return OE_F_NOT_IMPLEMENTED; }

    // Reads fail once this many characters are read (0: never).
    size_t m_FailAt = 0;
    // The size getSize tells, when not 0: a stream may be longer.
    size_t m_ToldSize = 0;
    bool m_bClosed = false;
    int m_Reads = 0;
    // Runs at the start of each read, given its number from 1.
    std::function<void(int)> m_OnRead;

private:
    std::string m_Text;
    size_t m_Pos = 0;
    oeUInt m_Chunk;
};

// "start NAME @LINE k=v k=v", "end NAME @LINE", "chars TEXT", "ws TEXT".
class CXMLRecorder final : public OE::IXMLHandler
{
public:
    oeResult startElement(oeConstStr szName, oeUInt line, oeUInt count,
                          const OE::KEY_VALUE_PAIR* pAttributes) override
    {
        std::string event = "start " + std::string(szName) + at(line);
        if (count && !pAttributes)
            event += " (no pairs)";
        for (oeUInt i = 0; pAttributes && i < count; ++i)
            event += " " + std::string(pAttributes[i].szKey) + "=" + pAttributes[i].szValue;
        return answer(event);
    }
    oeResult endElement(oeConstStr szName, oeUInt line) override
    {
        return answer("end " + std::string(szName) + at(line));
    }
    oeResult characters(oeConstStr szText) override { return answer("chars " + std::string(szText)); }
    oeResult whitespace(oeConstStr szText) override { return answer("ws " + std::string(szText)); }

    std::vector<std::string> m_Events;
    // Without lines, "start NAME k=v" and "end NAME".
    bool m_bLines = true;
    // Decides each answer from the event; 0 without one.
    std::function<oeResult(const std::string&)> m_Answer;

private:
    std::string at(oeUInt line) const { return m_bLines ? " @" + std::to_string(line) : std::string(); }

    oeResult answer(const std::string& event)
    {
        m_Events.push_back(event);
        return m_Answer ? m_Answer(event) : 0;
    }
};
}
