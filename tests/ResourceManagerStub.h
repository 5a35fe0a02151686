// The "ResourceManager" face with every operation answering "none", for fakes
// that give only texts: a fake writes openTextFile and whatever else it needs.
#pragma once

#include "oeCore/oeResourceManager.h"

#include <string>
#include <vector>

namespace OETest
{
// Leaves openTextFile to the derived class, as the one operation without an answer here.
class CResourceManagerStub : public OE::IResourceManager
{
public:
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        // A refused id leaves *ppInterface untouched; an accepted one gives this same object, with
        // no count taken.
        if (id != OE_IID_RESOURCE_MANAGER && id != OE_IID_OBJECT)
            return OE_F_NO_INTERFACE;
        *ppInterface = static_cast<OE::IResourceManager*>(this);
        return 0;
    }
    // Does nothing, so a fake may live on the stack or as a member and survive its users'
    // releases.
    void release() override {}
    // The three opening calls answer OE_F_NOT_IMPLEMENTED, while the calls that change something
    // answer OE_F_FAIL. None of them writes through its output pointer.
    oeResult openFile(oeConstStr, oeUInt, OE::IFile**) override { return OE_F_NOT_IMPLEMENTED; }
    oeResult createMemoryStream(oeConstStr, OE::IFile**) override { return OE_F_NOT_IMPLEMENTED; }
    oeResult openMemoryFile(oeConstStr, OE::IMemoryFile**) override { return OE_F_NOT_IMPLEMENTED; }
    // The handle is not written; the null name alone says that nothing was found.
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
    // Zero keeps a loop over getArchive from starting.
    oeUInt getNumArchives() override { return 0; }
    OE::IArchive* getArchive(oeUInt) override { return nullptr; }

protected:
    ~CResourceManagerStub() = default;
};

// A "ResourceManager" that opens one text (or nothing, answering
// OE_F_NOT_IMPLEMENTED) and records each name and mode it was asked for.
class COneTextResourceManager final : public CResourceManagerStub
{
public:
    // The name must not be null, as a std::string is built from it.
    oeResult openTextFile(oeConstStr szName, oeUInt mode, OE::ITextStream** ppStream) override
    {
        // Recorded before the stream is looked at, so refused requests are listed too. Name
        // "a.txt" with mode 1 is kept as "a.txt 1".
        m_Opened.push_back(std::string(szName) + " " + std::to_string(mode));
        // On this path *ppStream stays as the caller set it.
        if (!m_pStream)
            return OE_F_NOT_IMPLEMENTED;
        *ppStream = m_pStream;
        return 0;
    }

    // Borrowed: it is never freed or rewound here, and each successful open hands out this same
    // stream. Null makes every open fail.
    OE::ITextStream* m_pStream = nullptr;
    // In the order asked, repeats included.
    std::vector<std::string> m_Opened;
};
}
