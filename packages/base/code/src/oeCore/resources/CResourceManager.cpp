/*
 * Passes file and archive calls on to the file manager, runs file searches across archives and
 * packages, and loads resources through registered providers. File calls and searches fail until
 * componentInit has fetched the file manager. A search is a record behind a 16-bit handle:
 * findFile makes it, findNextFile advances it and endFindFile frees it. loadResource turns a file
 * extension into media types, asks their providers in turn and records which one loaded the
 * resource, so that unloadResource can give it back to the same provider.
 */
#include "oeCore/resources/CResourceManager.h"

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/files/FilePaths.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeDirectories.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeSystem.h"
#include "oeCore/oeTrace.h"
#include "oeCore/system/Components.h"

#include <cstring>
#include <new>

namespace OE
{
namespace
{
const COMPONENT_FACTORY_INFO RESOURCE_MANAGER_INFO = {"ResourceManager", "Resource Manager.",
                                                      CResourceManager::SOURCE_FILE, nullptr};

// At most MAX_EXTENSION_LENGTH characters count, so extensions that differ only after that are
// equal.
int CompareExtensions(oeConstStr a, oeConstStr b)
{
    return StrNICmp(a, b, CResourceManager::MAX_EXTENSION_LENGTH);
}

// Compares instead of subtracting, because an unsigned difference wraps: 1 - 2 would come out as a
// large positive number.
int CompareNumbers(oeUInt a, oeUInt b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Must be checked before a media type is used as an index into m_Providers.
bool IsMediaType(oeUInt mediaType)
{
    return mediaType < NUM_MEDIA_TYPES;
}

// Whether the text ends in a separator.
bool EndsWithSeparator(const CString& text)
{
    return !text.empty() && (text.end()[-1] == '\\' || text.end()[-1] == '/');
}
}

CResourceManager::FACTORY* CResourceManager::s_pFactory = nullptr;

// The order of m_ExtensionsByType. Type and extension together form the key, so adding and
// removing can find one exact pair.
int CResourceManager::ORDER_BY_TYPE::compare(const MEDIA_EXTENSION* a, const MEDIA_EXTENSION* b)
{
    const int c = CompareNumbers(a->mediaType, b->mediaType);
    return c ? c : CompareExtensions(a->szExtension, b->szExtension);
}

// Searches by extension alone: the entries of one extension compare equal here whatever their
// media type, which is why loadResource asks for the first of them.
int CResourceManager::ORDER_BY_EXTENSION::compare(oeConstStr szExtension, const MEDIA_EXTENSION* e)
{
    return CompareExtensions(szExtension, e->szExtension);
}

// The order of m_ExtensionsByName. Entries with the same extension lie side by side, lowest media
// type first, and loadResource tries them in that order.
int CResourceManager::ORDER_BY_EXTENSION::compare(const MEDIA_EXTENSION* a, const MEDIA_EXTENSION* b)
{
    const int c = CompareExtensions(a->szExtension, b->szExtension);
    return c ? c : CompareNumbers(a->mediaType, b->mediaType);
}

// Only the resource pointer takes part in the order; the provider is merely carried along.
int CResourceManager::ORDER_BY_RESOURCE::compare(const void* pResource, const RESOURCE_HANDLE& e)
{
    return OrderByValue<const void*>::compare(pResource, e.pResource);
}

int CResourceManager::ORDER_BY_RESOURCE::compare(const RESOURCE_HANDLE& a, const RESOURCE_HANDLE& b)
{
    return OrderByValue<const void*>::compare(a.pResource, b.pResource);
}

CResourceManager::CResourceManager(FACTORY& factory) : m_pFactory(&factory) {}

CResourceManager::~CResourceManager()
{
    // The file manager is released before this manager at shut-down: its
    // searches are not ended here.
    for (FIND_FILE_SEARCH*& pSearch : m_Searches)
        if (pSearch)
        {
            // The destructor is run by hand before the memory goes back to m_SearchRecords, as
            // endFindFile does.
            pSearch->~FIND_FILE_SEARCH();
            m_SearchRecords.freeObject(pSearch);
            pSearch = nullptr;
        }
    // Both extension tables hold the same pointers, so the records are deleted through one of them
    // only.
    for (MEDIA_EXTENSION* pExtension : m_ExtensionsByType)
        delete pExtension;
    // Providers are not owned: whoever added one has to remove it before the manager goes.
    for (const auto& providers : m_Providers)
        OE_VERIFY_TEXT(providers.size() == 0, "m_Providers[i].size() == 0");
    // Another manager may have taken the name: only this one's entry goes.
    void* pPublished = nullptr;
    if (OE_SUCCEEDED(GetComponentInstance("ResourceManager", OE_IID_RESOURCE_MANAGER, &pPublished)) &&
        pPublished == static_cast<IResourceManager*>(this))
        RemoveComponentInstance("ResourceManager");
}

CResourceManager::FACTORY* CResourceManager::getFactory()
{
    return FactoryOnFirstUse(s_pFactory, [] { return new FACTORY(RESOURCE_MANAGER_INFO); });
}

void CResourceManager::deleteFactory(void* pFactory)
{
    DeleteAdoptedFactory(s_pFactory, pFactory);
}

// The file manager must already be published under its name. If it is not, this manager is not
// published either, and the lookup's error is returned.
oeResult CResourceManager::componentInit()
{
    CTraceScope trace("OE::CResourceManager::componentInit");
    void* pInterface = nullptr;
    const oeResult result = GetComponentInstance("FileManager", OE_IID_FILE_MANAGER, &pInterface);
    if (OE_FAILED(result))
        return result;
    m_pFileManager = static_cast<IFileManager*>(pInterface);
    return AddComponentInstance("ResourceManager", this);
}

// For an unknown id the caller's pointer is left as it was.
oeResult CResourceManager::getInterface(oeUInt id, void** ppInterface)
{
    if (!ppInterface)
        return OE_F_INVALID_ARG;
    if (id == OE_IID_RESOURCE_MANAGER)
        *ppInterface = static_cast<IResourceManager*>(this);
    else if (id == OE_IID_OBJECT)
        *ppInterface = static_cast<IObject*>(this);
    else
        return OE_F_NO_INTERFACE;
    return 0;
}

// No count is kept here: a single call gives the instance back to its factory.
void CResourceManager::release()
{
    m_pFactory->releaseInstance(this);
}

// File operations, passed on

oeResult CResourceManager::openFile(oeConstStr szName, oeUInt mode, IFile** ppFile)
{
    return m_pFileManager ? m_pFileManager->openFile(szName, mode, ppFile) : OE_F_FAIL;
}

oeResult CResourceManager::openTextFile(oeConstStr szName, oeUInt mode, ITextStream** ppStream)
{
    return m_pFileManager ? m_pFileManager->openTextFile(szName, mode, ppStream) : OE_F_FAIL;
}

oeResult CResourceManager::createMemoryStream(oeConstStr szName, IFile** ppFile)
{
    return m_pFileManager ? m_pFileManager->createMemoryStream(szName, ppFile) : OE_F_FAIL;
}

oeResult CResourceManager::openMemoryFile(oeConstStr szName, IMemoryFile** ppFile)
{
    return m_pFileManager ? m_pFileManager->openMemoryFile(szName, ppFile) : OE_F_FAIL;
}

IArchive* CResourceManager::openArchive(oeConstStr szName, oeUInt bLoadIntoMemory, oeConstStr szPath)
{
    return m_pFileManager ? m_pFileManager->openArchive(szName, bLoadIntoMemory, szPath) : nullptr;
}

oeResult CResourceManager::closeArchive(IArchive* pArchive)
{
    return m_pFileManager ? m_pFileManager->closeArchive(pArchive) : OE_F_FAIL;
}

IArchive* CResourceManager::findArchive(oeConstStr szName)
{
    return m_pFileManager ? m_pFileManager->findArchive(szName) : nullptr;
}

oeUInt CResourceManager::getNumArchives()
{
    return m_pFileManager ? m_pFileManager->getNumArchives() : 0;
}

IArchive* CResourceManager::getArchive(oeUInt index)
{
    return m_pFileManager ? m_pFileManager->getArchive(index) : nullptr;
}

// Searches

CResourceManager::FIND_FILE_SEARCH* CResourceManager::searchAt(uint16_t hFind) const
{
    // A handle is an index into m_Searches. An ended search leaves a null slot, and
    // INVALID_FIND_HANDLE is out of range because findFile never lets the table grow past 65535
    // slots.
    return hFind < m_Searches.size() ? m_Searches[hFind] : nullptr;
}

// Returns the first match and a handle for the following ones. When nothing matches, the record is
// already freed and the handle stays INVALID_FIND_HANDLE, so the caller has nothing to end.
oeConstStr CResourceManager::findFile(bool bRecursive, oeConstStr szCriteria, oeConstStr szFolder,
                                      oeConstStr szExcludedFolders, uint16_t* phFind)
{
    CTraceScope trace("OE::CResourceManager::findFile");
    if (!phFind)
        return nullptr;
    *phFind = INVALID_FIND_HANDLE;
    if (!m_pFileManager)
        return nullptr;

    oeUInt index = 0;
    // Takes the lowest free slot: with slots 0 and 2 in use, the new handle is 1.
    while (index < m_Searches.size() && m_Searches[static_cast<oeInt>(index)])
        ++index;
    // A handle is 16-bit and 0xFFFF is none.
    if (index >= INVALID_FIND_HANDLE)
        return nullptr;
    const uint16_t hFind = static_cast<uint16_t>(index);
    try
    {
        // The slot comes before the record, so that a record never exists without a place in the
        // table. If either step throws, endFindFile below finds no record and does nothing.
        if (index == m_Searches.size())
            m_Searches.pushBack(nullptr);
        FIND_FILE_SEARCH* const pSearch = m_SearchRecords.newObject();
        m_Searches[static_cast<oeInt>(index)] = pSearch;

        FIND_FILE_SEARCH& search = *pSearch;
        search.criteria = szCriteria;
        search.folder = szFolder;
        search.excludedFolders = szExcludedFolders;
        search.bRecursive = bRecursive ? 1 : 0;
        // Decides the route of the whole search: a relative folder is looked for in the archives
        // and in each active package, any other only where it points.
        search.bRelative = IsRelativePath(szFolder) ? 1 : 0;
        if (const oeConstStr szName = findFirstFile(search))
        {
            *phFind = hFind;
            return szName;
        }
    }
    catch (...)
    {
        // Out of memory: the search ends with nothing.
    }
    // Reached when nothing matched or something threw. It also ends a file manager search that had
    // been opened before the exception.
    endFindFile(hFind);
    return nullptr;
}

// For a relative folder the archive names come first and the packages follow once these are used
// up. An absolute folder goes straight to the file manager.
oeConstStr CResourceManager::findFirstFile(FIND_FILE_SEARCH& search)
{
    CTraceScope trace("OE::CResourceManager::findFirstFile");
    if (!search.bRelative)
        return m_pFileManager->findFirstFile(search.bRecursive != 0, search.criteria.c_str(), search.folder.c_str(),
                                             search.excludedFolders.c_str(), &search.hFileManagerFind);
    collectArchiveNames(search);
    // The text belongs to the search record, so it is gone once endFindFile has freed the record.
    if (!search.archiveNames.empty())
        return search.archiveNames[static_cast<oeInt>(search.nextArchiveName++)].c_str();
    return nextPackageFile(search);
}

// Archive names are relative to the package they stand for, so the archives
// are matched against the search's own folder, once for the whole search,
// rather than against each package's folder, which they never contain.
void CResourceManager::collectArchiveNames(FIND_FILE_SEARCH& search)
{
    const oeUInt numArchives = m_pFileManager->getNumArchives();
    if (!numArchives)
        return;
    // A folder "maps" becomes the pattern "maps\*", from which the prefix is made; the tail comes
    // from the criteria.
    CString pattern(search.folder);
    pattern += "\\*";
    CString prefix;
    CString tail;
    MakeArchiveSearchPrefix(pattern.c_str(), prefix);
    MakeArchiveSearchTail(search.criteria.c_str(), tail);
    CArray<CString> names;
    for (oeUInt i = 0; i < numArchives; ++i)
    {
        IArchive* const pArchive = m_pFileManager->getArchive(i);
        if (!pArchive)
            continue;
        // One array serves all archives and is emptied for each, so that names of the previous
        // archive are not collected again.
        names.clear();
        pArchive->getFileNames(names);
        for (CString& name : names)
        {
            if (name.empty())
                continue;
            // Lowered in place before the match, so the names are also handed out in lower case. A
            // name found in two archives is collected twice.
            LowerCaseText(name.begin());
            if (MatchArchiveName(name.c_str(), name.length(), prefix, tail))
                search.archiveNames.pushBack(name);
        }
    }
}

// The next package with a match, from the record's package on. Each
// package's search is ended once it has nothing more, before the next begins.
oeConstStr CResourceManager::nextPackageFile(FIND_FILE_SEARCH& search)
{
    while (search.packageIndex < GetNumActivePackages())
    {
        // The index moves on before the package is searched, so the next call starts with the
        // following package whether this one matched, failed or was skipped.
        oeConstStr szPackage = GetActivePackage(search.packageIndex++);
        // A relative package lies under the package folder, as every relative
        // name does.
        char szFolder[PATH_BUFFER_SIZE];
        // A package without a name or a resolvable path is passed over and does not end the
        // search.
        if (!szPackage || !ResolveFilePath(szPackage, szFolder))
            continue;
        // An empty resolved path stands for the package folder itself.
        search.scratchPath = szFolder[0] ? szFolder : GetPackageDir();
        // Adds a separator only where none is present: "data" and "data\" both lead to "data\maps"
        // for the folder "maps".
        if (!EndsWithSeparator(search.scratchPath))
            search.scratchPath += "\\";
        search.scratchPath += search.folder.c_str();
        const oeConstStr szName =
            m_pFileManager->findFirstFile(search.bRecursive != 0, search.criteria.c_str(), search.scratchPath.c_str(),
                                          search.excludedFolders.c_str(), &search.hFileManagerFind);
        if (szName)
            return szName;
    }
    return nullptr;
}

// A null answer does not free the record: the caller still has to call endFindFile with the
// handle.
oeConstStr CResourceManager::findNextFile(uint16_t hFind)
{
    FIND_FILE_SEARCH* const pSearch = searchAt(hFind);
    if (!pSearch || !m_pFileManager)
        return nullptr;
    try
    {
        return nextFile(*pSearch);
    }
    catch (...)
    {
        // Out of memory: the search has nothing more.
        return nullptr;
    }
}

// Continues in the order findFirstFile began: the remaining archive names, then the open file
// manager search, then the packages not yet visited.
oeConstStr CResourceManager::nextFile(FIND_FILE_SEARCH& search)
{
    if (search.nextArchiveName < search.archiveNames.size())
        return search.archiveNames[static_cast<oeInt>(search.nextArchiveName++)].c_str();
    if (search.hFileManagerFind != INVALID_FIND_HANDLE)
    {
        if (const oeConstStr szName = m_pFileManager->findNextFile(search.hFileManagerFind))
            return szName;
        // Ended and forgotten together; otherwise endFindFile would end the same file manager
        // search a second time.
        m_pFileManager->endFind(search.hFileManagerFind);
        search.hFileManagerFind = INVALID_FIND_HANDLE;
    }
    // An absolute search has no packages to go on with.
    return search.bRelative ? nextPackageFile(search) : nullptr;
}

// Accepts an unknown or already ended handle and does nothing. A handle may be reused by a later
// findFile, so it must not be kept after this call.
void CResourceManager::endFindFile(uint16_t hFind)
{
    CTraceScope trace("OE::CResourceManager::endFindFile");
    FIND_FILE_SEARCH* const pSearch = searchAt(hFind);
    if (!pSearch)
        return;
    if (pSearch->hFileManagerFind != INVALID_FIND_HANDLE && m_pFileManager)
        m_pFileManager->endFind(pSearch->hFileManagerFind);
    pSearch->~FIND_FILE_SEARCH();
    m_SearchRecords.freeObject(pSearch);
    // The slot is emptied, not erased, because erasing would shift the later searches and change
    // what their handles mean.
    m_Searches[hFind] = nullptr;
}

// Providers and media types

oeResult CResourceManager::addProvider(IResourceProvider* pProvider, oeUInt mediaType)
{
    if (!IsMediaType(mediaType))
        return OE_F_FAIL;
    if (!pProvider)
        return OE_F_INVALID_ARG;
    bool bExisted = false;
    try
    {
        m_Providers[mediaType].insertUnique(pProvider, bExisted);
    }
    catch (...)
    {
        return OE_F_OUT_OF_MEMORY;
    }
    return bExisted ? OE_F_FAIL : 0;
}

// Resources the provider has loaded stay recorded with its pointer, and unloadResource will still
// call it, so it must outlive them even after its removal.
oeResult CResourceManager::removeProvider(IResourceProvider* pProvider, oeUInt mediaType)
{
    if (!IsMediaType(mediaType))
        return OE_F_FAIL;
    const oeInt index = m_Providers[mediaType].search(pProvider);
    if (index < 0)
        return OE_F_FAIL;
    m_Providers[mediaType].eraseAt(index);
    return 0;
}

oeResult CResourceManager::addMediaTypeExtension(oeUInt mediaType, oeConstStr szExtension)
{
    if (!IsMediaType(mediaType))
        return OE_F_FAIL;
    if (!szExtension)
        return OE_F_INVALID_ARG;
    MEDIA_EXTENSION* const pRecord = new (std::nothrow) MEDIA_EXTENSION;
    if (!pRecord)
        return OE_F_OUT_OF_MEMORY;
    CopyString(pRecord->szExtension, szExtension);
    pRecord->mediaType = mediaType;
    // Compared in its stored form and as a pair: "tex" may be registered for media types 1 and 3,
    // but not twice for type 1.
    if (m_ExtensionsByType.search(pRecord) >= 0)
    {
        delete pRecord;
        return OE_F_FAIL;
    }
    oeInt byType = -1;
    try
    {
        byType = m_ExtensionsByType.insert(pRecord);
        m_ExtensionsByName.insert(pRecord);
    }
    catch (...)
    {
        // In both tables or in neither.
        if (byType >= 0)
            m_ExtensionsByType.eraseAt(byType);
        delete pRecord;
        return OE_F_OUT_OF_MEMORY;
    }
    return 0;
}

oeResult CResourceManager::removeMediaTypeExtension(oeUInt mediaType, oeConstStr szExtension)
{
    if (!IsMediaType(mediaType) || !szExtension)
        return OE_F_FAIL;
    // A temporary key is enough for the search, since the order compares contents and not
    // addresses.
    MEDIA_EXTENSION key;
    CopyString(key.szExtension, szExtension);
    key.mediaType = mediaType;
    const oeInt index = m_ExtensionsByType.search(&key);
    if (index < 0)
        return OE_F_FAIL;
    MEDIA_EXTENSION* const pRecord = m_ExtensionsByType[index];
    m_ExtensionsByType.eraseAt(index);
    // The record leaves the second table too before it is freed.
    const oeInt byName = m_ExtensionsByName.search(pRecord);
    if (byName >= 0)
        m_ExtensionsByName.eraseAt(byName);
    delete pRecord;
    return 0;
}

// Stops at the first provider that succeeds and records the resource with it. Otherwise the answer
// is the failure of the last provider asked, or OE_F_FAIL when there was none to ask.
oeResult CResourceManager::tryMediaType(oeUInt mediaType, oeConstStr szFileName, void* pArgA, void* pArgB,
                                        void** ppResource)
{
    // A provider may add or remove providers, itself included: the walk goes
    // over those present at its start, each asked once at most and none after
    // its removal.
    CArray<IResourceProvider*> providers;
    try
    {
        providers = m_Providers[mediaType];
    }
    catch (...)
    {
        return OE_F_OUT_OF_MEMORY;
    }
    oeResult result = OE_F_FAIL;
    for (IResourceProvider* pProvider : providers)
    {
        // The copy may hold a provider that an earlier one has removed meanwhile, so the live list
        // is consulted before each call.
        if (m_Providers[mediaType].search(pProvider) < 0)
            continue;
        void* pResource = nullptr;
        result = pProvider->loadResource(szFileName, pArgA, pArgB, &pResource);
        if (OE_SUCCEEDED(result))
        {
            try
            {
                m_Resources.insert(RESOURCE_HANDLE{pResource, pProvider});
            }
            catch (...)
            {
                // Not remembered, it could never be unloaded: give it back.
                pProvider->unloadResource(pResource);
                return OE_F_OUT_OF_MEMORY;
            }
            *ppResource = pResource;
            return result;
        }
    }
    return result;
}

// An extension with registered media types is tried with those types only. An unregistered one is
// offered to the providers of every media type in ascending order, and a success that way is
// logged.
oeResult CResourceManager::loadResource(oeConstStr szFileName, void* pArgA, void* pArgB, void** ppResource)
{
    if (!szFileName)
        return OE_F_INVALID_ARG;
    void* pUnused = nullptr;
    // Without ppResource the resource is still loaded and recorded; only its pointer is not handed
    // back.
    void** const ppOut = ppResource ? ppResource : &pUnused;
    oeConstStr szExtension = GetExtension(szFileName);
    // The first entry of the extension: its media types follow in order.
    const oeInt first = m_ExtensionsByName.searchFirst(szExtension);
    if (first < 0)
    {
        oeResult result = OE_F_FAIL;
        for (oeUInt mediaType = 0; mediaType < NUM_MEDIA_TYPES; ++mediaType)
        {
            result = tryMediaType(mediaType, szFileName, pArgA, pArgB, ppOut);
            if (OE_SUCCEEDED(result))
            {
                LogString(LOG_CHANNEL_INFO,
                          "Successfully loaded resource with a provider that isn't designated to handle this media "
                          "type");
                return result;
            }
        }
        return result;
    }
    oeResult result = OE_F_FAIL;
    for (oeUInt i = static_cast<oeUInt>(first); i < m_ExtensionsByName.size(); ++i)
    {
        const MEDIA_EXTENSION* const pEntry = m_ExtensionsByName[static_cast<oeInt>(i)];
        // The entries of one extension are contiguous, so the first different one ends the walk.
        // With (tex,1), (tex,3), (wav,2) and the extension "tex", types 1 and 3 are tried and the
        // walk stops at "wav".
        if (CompareExtensions(szExtension, pEntry->szExtension) != 0)
            break;
        result = tryMediaType(pEntry->mediaType, szFileName, pArgA, pArgB, ppOut);
        if (OE_SUCCEEDED(result))
            break;
    }
    return result;
}

// Accepts only pointers that are recorded in m_Resources; others, null included unless a provider
// returned it, give OE_F_FAIL.
oeResult CResourceManager::unloadResource(void* pResource)
{
    const oeInt index = m_Resources.search(static_cast<const void*>(pResource));
    if (index < 0)
        return OE_F_FAIL;
    // Copied, because a reference into m_Resources could be invalidated when the provider loads or
    // unloads during the call.
    const RESOURCE_HANDLE handle = m_Resources[index];
    const oeResult result = handle.pProvider->unloadResource(pResource);
    // The entry is kept on failure, so the caller can try again. The provider's own error code is
    // replaced by OE_F_FAIL.
    if (OE_FAILED(result))
        return OE_F_FAIL;
    // The provider may have loaded or unloaded others meanwhile.
    const oeInt current = m_Resources.search(static_cast<const void*>(pResource));
    if (current >= 0)
        m_Resources.eraseAt(current);
    return result;
}
}
