// The resource manager: the file manager's calls passed on, file searches over
// the open archives and the active packages, and resources loaded through the
// providers of each media type.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CFixedAllocator.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/Utils/PathUtils.h"
#include "oeCore/oeResourceManager.h"

#include <cstdint>

namespace OE
{
class CResourceManager final : public IResourceManager
{
public:
    typedef CSingletonComponentFactory<CResourceManager> FACTORY;
    static constexpr oeConstStr SOURCE_FILE = __FILE__;
    // The handle of no search.
    static constexpr uint16_t INVALID_FIND_HANDLE = 0xFFFF;
    static constexpr oeUInt MAX_EXTENSION_LENGTH = 256;

    explicit CResourceManager(FACTORY& factory);
    ~CResourceManager() override;
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;

    // The factory's set-up step: takes the "FileManager" and publishes itself
    // as "ResourceManager".
    oeResult setUp() { return componentInit(); }
    oeResult componentInit();

    oeResult getInterface(oeUInt id, void** ppInterface) override;
    void release() override;
    oeResult openFile(oeConstStr szName, oeUInt mode, IFile** ppFile) override;
    oeResult openTextFile(oeConstStr szName, oeUInt mode, ITextStream** ppStream) override;
    oeResult createMemoryStream(oeConstStr szName, IFile** ppFile) override;
    oeResult openMemoryFile(oeConstStr szName, IMemoryFile** ppFile) override;
    oeConstStr findFile(bool bRecursive, oeConstStr szCriteria, oeConstStr szFolder, oeConstStr szExcludedFolders,
                        uint16_t* phFind) override;
    oeConstStr findNextFile(uint16_t hFind) override;
    void endFindFile(uint16_t hFind) override;
    oeResult addProvider(IResourceProvider* pProvider, oeUInt mediaType) override;
    oeResult removeProvider(IResourceProvider* pProvider, oeUInt mediaType) override;
    oeResult addMediaTypeExtension(oeUInt mediaType, oeConstStr szExtension) override;
    oeResult removeMediaTypeExtension(oeUInt mediaType, oeConstStr szExtension) override;
    oeResult loadResource(oeConstStr szFileName, void* pArgA, void* pArgB, void** ppResource) override;
    oeResult unloadResource(void* pResource) override;
    IArchive* openArchive(oeConstStr szName, oeUInt bLoadIntoMemory, oeConstStr szPath) override;
    oeResult closeArchive(IArchive* pArchive) override;
    IArchive* findArchive(oeConstStr szName) override;
    oeUInt getNumArchives() override;
    IArchive* getArchive(oeUInt index) override;

    // The factory of "ResourceManager", made on first use; the core module
    // adopts it with deleteFactory, which also forgets it.
    static FACTORY* getFactory();
    static void deleteFactory(void* pFactory);

private:
    struct FIND_FILE_SEARCH
    {
        CString criteria;
        CString folder;
        CString excludedFolders;
        CString scratchPath;
        uint8_t bRecursive = 0;
        uint8_t bRelative = 0;
        uint16_t hFileManagerFind = INVALID_FIND_HANDLE;
        // The next active package to search (not 8-bit: 256 packages would
        // wrap it round to the first one).
        oeUInt packageIndex = 0;
        // A relative folder's matches in the open archives, taken once when
        // the search starts, and the next one to hand out.
        CArray<CString> archiveNames;
        oeUInt nextArchiveName = 0;
    };

    struct MEDIA_EXTENSION
    {
        char szExtension[MAX_EXTENSION_LENGTH + 1];
        oeUInt mediaType;
    };

    struct RESOURCE_HANDLE
    {
        void* pResource;
        IResourceProvider* pProvider;
    };

    // The first table: media type, then extension.
    struct ORDER_BY_TYPE
    {
        static int compare(const MEDIA_EXTENSION* a, const MEDIA_EXTENSION* b);
    };
    // The second: extension, then media type, so that a load tries the media
    // types of one extension in their order; looked up by the extension.
    struct ORDER_BY_EXTENSION
    {
        static int compare(oeConstStr szExtension, const MEDIA_EXTENSION* e);
        static int compare(const MEDIA_EXTENSION* a, const MEDIA_EXTENSION* b);
    };
    struct ORDER_BY_RESOURCE
    {
        static int compare(const void* pResource, const RESOURCE_HANDLE& e);
        static int compare(const RESOURCE_HANDLE& a, const RESOURCE_HANDLE& b);
    };

    FIND_FILE_SEARCH* searchAt(uint16_t hFind) const;
    oeConstStr findFirstFile(FIND_FILE_SEARCH& search);
    void collectArchiveNames(FIND_FILE_SEARCH& search);
    oeConstStr nextPackageFile(FIND_FILE_SEARCH& search);
    oeConstStr nextFile(FIND_FILE_SEARCH& search);
    oeResult tryMediaType(oeUInt mediaType, oeConstStr szFileName, void* pArgA, void* pArgB, void** ppResource);

    FACTORY* m_pFactory;
    CFixedAllocator<FIND_FILE_SEARCH, 4> m_SearchRecords;
    CArray<FIND_FILE_SEARCH*> m_Searches;
    IFileManager* m_pFileManager = nullptr;
    CSortedArray<IResourceProvider*, OrderByValue<IResourceProvider*>> m_Providers[NUM_MEDIA_TYPES];
    CSortedArray<MEDIA_EXTENSION*, ORDER_BY_TYPE> m_ExtensionsByType;
    CSortedArray<MEDIA_EXTENSION*, ORDER_BY_EXTENSION> m_ExtensionsByName;
    CSortedArray<RESOURCE_HANDLE, ORDER_BY_RESOURCE> m_Resources;

    static FACTORY* s_pFactory;
};
}
