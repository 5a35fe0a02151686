// A "ResourceManager" for the loading benchmarks that opens one text from
// memory, from its start, whatever the name: neither side waits for the disk.
#pragma once

#include "ResourceManagerStub.h"
#include "xml/XMLRecorder.h"

#include <string>

namespace OEBench
{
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
    OETest::CStringTextStream m_Stream;
};
}
