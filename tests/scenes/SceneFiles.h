// A "ResourceManager" over texts held by name, for scene files: names are
// compared as paths (either separator, any case); with a fallback text every
// unknown name opens that one.
#pragma once

#include "oeCore/Utils/PathUtils.h"
#include "oeCore/oeResourceManager.h"

#include "xml/XMLRecorder.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OETest
{
class CSceneFiles final : public OE::IResourceManager
{
public:
    void add(std::string name, std::string text) { m_Files.emplace_back(std::move(name), std::move(text)); }

    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id != OE_IID_RESOURCE_MANAGER && id != OE_IID_OBJECT)
            return OE_F_NO_INTERFACE;
        *ppInterface = static_cast<OE::IResourceManager*>(this);
        return 0;
    }
    void release() override {}
    oeResult openFile(oeConstStr, oeUInt, OE::IFile**) override { return OE_F_NOT_IMPLEMENTED; }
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
    oeResult createMemoryStream(oeConstStr, OE::IFile**) override { return OE_F_NOT_IMPLEMENTED; }
    oeResult openMemoryFile(oeConstStr, OE::IMemoryFile**) override { return OE_F_NOT_IMPLEMENTED; }
    oeConstStr findFile(bool, oeConstStr, oeConstStr, oeConstStr, uint16_t*) override { return nullptr; }
    oeConstStr findNextFile(uint16_t) override { return nullptr; }
    void endFindFile(uint16_t) override {}
    oeResult addProvider(OE::IResourceProvider*, oeUInt) override { return OE_F_FAIL; }
    oeResult removeProvider(OE::IResourceProvider*, oeUInt) override { return OE_F_FAIL; }
    oeResult addMediaTypeExtension(oeUInt, oeConstStr) override { return OE_F_FAIL; }
    oeResult removeMediaTypeExtension(oeUInt, oeConstStr) override { return OE_F_FAIL; }
    oeResult loadResource(oeConstStr, void*, void*, void**) override { return OE_F_FAIL; }
    oeResult unloadResource(void*) override { return OE_F_FAIL; }
    OE::IArchive* openArchive(oeConstStr, oeUInt, oeConstStr) override { return nullptr; }
    oeResult closeArchive(OE::IArchive*) override { return OE_F_FAIL; }
    OE::IArchive* findArchive(oeConstStr) override { return nullptr; }
    oeUInt getNumArchives() override { return 0; }
    OE::IArchive* getArchive(oeUInt) override { return nullptr; }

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

private:
    std::vector<std::pair<std::string, std::string>> m_Files;
    std::string m_Fallback;
    bool m_bFallback = false;
};
}
