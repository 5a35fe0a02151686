// A file manager over files held in memory by name, for tests and harnesses
// that feed a component files of their making: each file can be told to fail
// its size, to fail reading at an offset, or to end early as if it shrank.
// Every file handed out is counted until it is closed.
#pragma once

#include "FileManagerStub.h"

#include <cstddef>
#include <cstring>
#include <map>
#include <string>

namespace OETest
{
class CMemoryFileManager final : public CFileManagerStub
{
public:
    static constexpr size_t NEVER = ~size_t(0);

    struct FILE_ENTRY
    {
        std::string bytes;
        bool bFailSize = false;
        // Reads that start at or past the offset fail.
        size_t failReadAt = NEVER;
        // Reads see no byte at or past the offset; the size stays.
        size_t endAt = NEVER;
    };

    // Names as given, compared exactly.
    std::map<std::string, FILE_ENTRY> files;
    int opened = 0;
    int closed = 0;

    bool allClosed() const { return opened == closed; }

    // FILE_OPEN_READ only: the file must exist.
    oeResult openFile(oeConstStr szName, oeUInt mode, OE::IFile** ppFile) override
    {
        *ppFile = nullptr;
        auto found = files.find(szName ? szName : "");
        if (found == files.end() || mode != OE::FILE_OPEN_READ)
            return OE_F_FAIL;
        *ppFile = new CFile(*this, found->second);
        ++opened;
        return 0;
    }
    bool fileExists(oeConstStr szName) override { return files.count(szName ? szName : "") != 0; }

private:
    // Gone at close: a second close is a use after free.
    class CFile final : public OE::IFile
    {
    public:
        CFile(CMemoryFileManager& owner, const FILE_ENTRY& entry) : m_Owner(owner), m_Entry(entry) {}

        oeResult setPos(oeInt offset, oeUInt origin) override
        {
            const long long base = origin == OE::FILE_POS_START     ? 0
                                   : origin == OE::FILE_POS_CURRENT ? static_cast<long long>(m_Pos)
                                                                    : static_cast<long long>(m_Entry.bytes.size());
            if (base + offset < 0)
                return OE_F_FAIL;
            m_Pos = static_cast<size_t>(base + offset);
            return 0;
        }
        oeResult getPos(oeUInt* pPos) override
        {
            *pPos = static_cast<oeUInt>(m_Pos);
            return 0;
        }
        oeResult getSize(oeUInt* pSize) override
        {
            if (m_Entry.bFailSize)
                return OE_F_FAIL;
            *pSize = static_cast<oeUInt>(m_Entry.bytes.size());
            return 0;
        }
        void close() override
        {
            ++m_Owner.closed;
            delete this;
        }
        oeResult read(void* pDestination, oeUInt size, oeUInt* pRead) override
        {
            *pRead = 0;
            if (m_Pos >= m_Entry.failReadAt)
                return OE_F_FAIL;
            size_t end = m_Entry.bytes.size() < m_Entry.endAt ? m_Entry.bytes.size() : m_Entry.endAt;
            if (m_Entry.failReadAt < end)
                end = m_Entry.failReadAt;
            const size_t count = m_Pos < end ? (end - m_Pos < size ? end - m_Pos : size) : 0;
            if (count == 0)
                return OE_S_EOS;
            std::memcpy(pDestination, m_Entry.bytes.data() + m_Pos, count);
            m_Pos += count;
            *pRead = static_cast<oeUInt>(count);
            return 0;
        }
        oeResult write(const void*, oeUInt) override { return OE_F_FAIL; }

    private:
        ~CFile() = default;

        CMemoryFileManager& m_Owner;
        const FILE_ENTRY& m_Entry;
        size_t m_Pos = 0;
    };
};
}
