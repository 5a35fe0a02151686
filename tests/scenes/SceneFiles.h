// A "ResourceManager" over texts held by name, for scene files: names are
// compared as paths (either separator, any case); with a fallback text every
// unknown name opens that one. Files opened for writing are made or emptied
// and take the bytes written; CSceneFilesManager is the "FileManager" that
// moves and deletes them.
#pragma once

#include "oeCore/Utils/PathUtils.h"
#include "oeCore/oeFile.h"

#include "FileManagerStub.h"
#include "ResourceManagerStub.h"
#include "xml/XMLRecorder.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OETest
{
class CSceneFiles final : public OETest::CResourceManagerStub
{
public:
    static constexpr size_t NEVER = ~size_t(0);

    void add(std::string name, std::string text)
    {
        if (std::string* pText = find(name.c_str()))
            *pText = std::move(text);
        else
            m_Files.emplace_back(std::move(name), std::move(text));
    }
    std::string* find(oeConstStr szName)
    {
        for (auto& file : m_Files)
            if (OE::ComparePaths(file.first.c_str(), szName) == 0)
                return &file.second;
        return nullptr;
    }
    bool remove(oeConstStr szName)
    {
        for (auto it = m_Files.begin(); it != m_Files.end(); ++it)
            if (OE::ComparePaths(it->first.c_str(), szName) == 0)
            {
                m_Files.erase(it);
                return true;
            }
        return false;
    }
    // The names held, in the order they were made.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& file : m_Files)
            out.push_back(file.first);
        return out;
    }

    // FILE_OPEN_WRITE only: the file is made or emptied.
    oeResult openFile(oeConstStr szName, oeUInt mode, OE::IFile** ppFile) override
    {
        *ppFile = nullptr;
        if (!(mode & OE::FILE_OPEN_WRITE) || failOpens)
            return static_cast<oeResult>(0x80000032u);
        add(szName, std::string());
        *ppFile = new CWrittenFile(*this, szName);
        ++openWrites;
        return 0;
    }

    oeResult openTextFile(oeConstStr szName, oeUInt mode, OE::ITextStream** ppStream) override
    {
        opened.push_back(std::string(szName) + " " + std::to_string(mode));
        const std::string* pText = m_bFallback ? &m_Fallback : nullptr;
        for (const auto& file : m_Files)
            if (OE::ComparePaths(file.first.c_str(), szName) == 0)
                pText = &file.second;
        if (!pText)
            return static_cast<oeResult>(0x80000033u);
        streams.push_back(std::make_unique<CStringTextStream>(*pText, chunk));
        *ppStream = streams.back().get();
        return 0;
    }

    void setFallback(std::string text)
    {
        m_Fallback = std::move(text);
        m_bFallback = true;
    }
    bool allClosed() const
    {
        for (const auto& pStream : streams)
            if (!pStream->m_bClosed)
                return false;
        return true;
    }

    std::vector<std::string> opened;
    std::vector<std::unique_ptr<CStringTextStream>> streams;
    // Characters a read hands out at most.
    oeUInt chunk = 0xFFFFFFFFu;
    // A write that would make a file longer than this fails.
    size_t failWriteAt = NEVER;
    bool failOpens = false;
    // Files open for writing.
    int openWrites = 0;

private:
    // Appends to its file as it is written; gone at close.
    class CWrittenFile final : public OE::IFile
    {
    public:
        CWrittenFile(CSceneFiles& owner, std::string name) : m_Owner(owner), m_Name(std::move(name)) {}
        oeResult setPos(oeInt, oeUInt) override { return OE_F_NOT_IMPLEMENTED; }
        oeResult getPos(oeUInt*) override { return OE_F_NOT_IMPLEMENTED; }
        oeResult getSize(oeUInt*) override { return OE_F_NOT_IMPLEMENTED; }
        void close() override
        {
            --m_Owner.openWrites;
            delete this;
        }
        oeResult read(void*, oeUInt, oeUInt*) override { return OE_F_NOT_IMPLEMENTED; }
        oeResult write(const void* pSource, oeUInt size) override
        {
            std::string* const pText = m_Owner.find(m_Name.c_str());
            if (!pText || pText->size() + size > m_Owner.failWriteAt)
                return OE_F_FAIL;
            pText->append(static_cast<const char*>(pSource), size);
            return 0;
        }

    private:
        ~CWrittenFile() = default;
        CSceneFiles& m_Owner;
        std::string m_Name;
    };

    std::vector<std::pair<std::string, std::string>> m_Files;
    std::string m_Fallback;
    bool m_bFallback = false;
};

// The "FileManager" of those files: moves, deletions and the question
// whether a file is there, each noted as "move A B R", "delete A".
class CSceneFilesManager final : public CFileManagerStub
{
public:
    explicit CSceneFilesManager(CSceneFiles& files) : m_Files(files) {}

    oeResult moveFile(oeConstStr szExisting, oeConstStr szNew, oeUInt bReplace) override
    {
        calls.push_back(std::string("move ") + szExisting + " " + szNew + " " + std::to_string(bReplace));
        std::string* const pText = m_Files.find(szExisting);
        if (!pText || failMoves || (!bReplace && m_Files.find(szNew)))
            return OE_F_FAIL;
        std::string text = std::move(*pText);
        m_Files.remove(szExisting);
        m_Files.add(szNew, std::move(text));
        return 0;
    }
    oeResult deleteFile(oeConstStr szName) override
    {
        calls.push_back(std::string("delete ") + szName);
        return m_Files.remove(szName) ? 0 : OE_F_FAIL;
    }
    bool fileExists(oeConstStr szName) override { return m_Files.find(szName) != nullptr; }

    std::vector<std::string> calls;
    bool failMoves = false;

private:
    CSceneFiles& m_Files;
};
}
