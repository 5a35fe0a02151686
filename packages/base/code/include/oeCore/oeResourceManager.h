// The "ResourceManager" component (interface id 34): the file manager's calls
// passed on, file searches over the active packages, and resources loaded by
// the providers that plug-ins register per media type.
#pragma once

#include "oeCore/oeFile.h"
#include "oeCore/oeFileManager.h"
#include "oeCore/oeObject.h"

#include <cstdint>

namespace OE
{
// Media types are the numbers 0 to NUM_MEDIA_TYPES - 1; what each stands for
// is the plug-ins' business.
constexpr oeUInt NUM_MEDIA_TYPES = 8;

// A loader of one kind of resource. The core calls the two operations below
// and neither getInterface nor release: the provider is borrowed until its
// plug-in removes it.
class IResourceProvider : public IObject
{
public:
    // pArgA and pArgB come from the caller of the resource manager unchanged.
    // Not negative, with the resource in *ppResource, when it loaded the file.
    virtual oeResult loadResource(oeConstStr szFileName, void* pArgA, void* pArgB, void** ppResource) = 0;
    // Not negative when it released the resource.
    virtual oeResult unloadResource(void* pResource) = 0;

protected:
    ~IResourceProvider() = default;
};

class IResourceManager : public IObject
{
public:
    // The file manager's operations of the same names.
    virtual oeResult openFile(oeConstStr szName, oeUInt mode, IFile** ppFile) = 0;
    virtual oeResult openTextFile(oeConstStr szName, oeUInt mode, ITextStream** ppStream) = 0;
    virtual oeResult createMemoryStream(oeConstStr szName, IFile** ppFile) = 0;
    virtual oeResult openMemoryFile(oeConstStr szName, IMemoryFile** ppFile) = 0;

    // The first name matching the wildcard criteria. An absolute folder is
    // searched as the file manager searches it; a relative one ("templates")
    // in the open archives first (their lower-cased names), then under each
    // active package in turn. Null when nothing matches; the handle then is
    // of no search. A name stays valid until the next call on the handle.
    virtual oeConstStr findFile(bool bRecursive, oeConstStr szCriteria, oeConstStr szFolder,
                                oeConstStr szExcludedFolders, uint16_t* phFind) = 0;
    // Null after the last name.
    virtual oeConstStr findNextFile(uint16_t hFind) = 0;
    // Frees the handle for the next search.
    virtual void endFindFile(uint16_t hFind) = 0;

    // OE_F_FAIL when the provider is listed already (or not listed, for
    // remove), or the media type is out of range.
    virtual oeResult addProvider(IResourceProvider* pProvider, oeUInt mediaType) = 0;
    virtual oeResult removeProvider(IResourceProvider* pProvider, oeUInt mediaType) = 0;
    // The extension without its dot, compared ignoring case; OE_F_FAIL when
    // the pair exists already (or not, for remove), or the media type is out
    // of range.
    virtual oeResult addMediaTypeExtension(oeUInt mediaType, oeConstStr szExtension) = 0;
    virtual oeResult removeMediaTypeExtension(oeUInt mediaType, oeConstStr szExtension) = 0;
    // Asks the providers of the media types that the file's extension maps
    // to, in the order of the interface; an extension that none maps tries
    // every media type from 0. The first provider that answers a success
    // loads it, and is remembered for unloadResource. Otherwise the last
    // failure (OE_F_FAIL when no provider was asked).
    virtual oeResult loadResource(oeConstStr szFileName, void* pArgA, void* pArgB, void** ppResource) = 0;
    // OE_F_FAIL for a resource not loaded here, or when its provider refuses.
    virtual oeResult unloadResource(void* pResource) = 0;

    // The file manager's operations of the same names.
    virtual IArchive* openArchive(oeConstStr szName, oeUInt bLoadIntoMemory, oeConstStr szPath) = 0;
    virtual oeResult closeArchive(IArchive* pArchive) = 0;
    virtual IArchive* findArchive(oeConstStr szName) = 0;
    virtual oeUInt getNumArchives() = 0;
    virtual IArchive* getArchive(oeUInt index) = 0;

protected:
    virtual ~IResourceManager() = default;
};
}
