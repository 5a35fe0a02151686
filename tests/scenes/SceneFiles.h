// A "ResourceManager" over texts held by name, for scene files: names are
// compared as paths (either separator, any case); with a fallback text every
// unknown name opens that one.
#pragma once

#include "oeCore/Utils/PathUtils.h"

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
    void add(std::string name, std::string text) { m_Files.emplace_back(std::move(name), std::move(text)); }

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

private:
    std::vector<std::pair<std::string, std::string>> m_Files;
    std::string m_Fallback;
    bool m_bFallback = false;
};
}
