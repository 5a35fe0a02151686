// A file's text from memory for the loading and parsing benchmarks, so that
// neither side waits for the disk: a text stream over a string the caller
// keeps, and a "ResourceManager" that opens that one text under any name.
#pragma once

#include "oeCore/oeFile.h"

#include "ResourceManagerStub.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace OEBench
{
// Hands the text out as a file's text stream does. It holds the text by
// reference: making one inside a timed loop copies nothing.
class CMemoryText final : public OE::ITextStream
{
public:
    explicit CMemoryText(const std::string& text) : m_Text(text) {}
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
        *pSize = static_cast<oeUInt>(m_Text.size());
        return OE_S_SIZE_MAY_BE_SMALLER;
    }
    void close() override {}
    oeResult read(char* szDestination, oeUInt maxCount, oeUInt* pCount) override
    {
        const size_t count = std::min<size_t>(maxCount, m_Text.size() - m_Pos);
        std::memcpy(szDestination, m_Text.data() + m_Pos, count);
        szDestination[count] = 0;
        m_Pos += count;
        *pCount = static_cast<oeUInt>(count);
        return count ? 0 : OE_S_EOS;
    }
    oeResult readLine(char*, oeUInt, oeUInt*) override { return OE_F_NOT_IMPLEMENTED; }
    oeResult writeString(oeConstStr) override { return OE_F_NOT_IMPLEMENTED; }

private:
    const std::string& m_Text;
    size_t m_Pos = 0;
};

// Opens the one text, from its start, whatever the name.
class COneTextFile final : public OETest::CResourceManagerStub
{
public:
    explicit COneTextFile(const std::string& text) : m_Stream(text) {}
    oeResult openTextFile(oeConstStr, oeUInt, OE::ITextStream** ppStream) override
    {
        m_Stream.setPos(0, OE::FILE_POS_START);
        *ppStream = &m_Stream;
        return 0;
    }

private:
    CMemoryText m_Stream;
};
}
