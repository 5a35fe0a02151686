/*
 * Keeps entity templates sorted by name and hands out compiled forms of them from a cache. While a
 * file loads, templates that belong before the last one wait in a pending set, and settle() merges
 * them into the array before lookups and removals rely on it. Removed templates are cleared and
 * kept on a free list for later creations. Changes only set a flag; the next request for a
 * compiled template sees it and empties the cache first. The records live in global pools, which
 * create() makes before the manager and destroy() deletes after it.
 */
#include "oeCore/entities/CEntityTemplateManager.h"

#include "oeCore/Utils/PathUtils.h"
#include "oeCore/Utils/TextCompare.h"
#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/CTemplatesInFileResult.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeResourceManager.h"
#include "oeCore/oeTrace.h"

#include <cstring>

namespace OE
{
CEntityTemplateManager* g_pEntityTemplateManager = nullptr;

namespace
{
template<class POOL>
void CreatePool(POOL*& pPool)
{
    // A pool that exists is kept, so create() can be called again after it failed half way.
    if (!pPool)
        pPool = new POOL();
}

template<class POOL>
void DeletePool(POOL*& pPool)
{
    POOL* const p = pPool;
    pPool = nullptr;
    delete p;
}
}

int CEntityTemplateManager::OrderFileNames::compare(oeConstStr szPath, const FILE_NAME* p)
{
    return ComparePaths(szPath, p->path.c_str());
}

int CEntityTemplateManager::OrderFileNames::compare(const FILE_NAME* a, const FILE_NAME* b)
{
    return ComparePaths(a->path.c_str(), b->path.c_str());
}

oeResult CEntityTemplateManager::create()
{
    CTraceScope trace("OE::CEntityTemplateManager::create");
    // A second call succeeds and keeps the existing manager with its templates.
    if (g_pEntityTemplateManager)
        return 0;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [] {
        CreatePool(g_pTemplatePropertyValuePool);
        CreatePool(g_pTemplateMetaPropertyPool);
        CreatePool(g_pEntityTemplateComponentPool);
        CreatePool(g_pCompiledEntityTemplateComponentPool);
        CreatePool(g_pCompiledEntityTemplatePool);
        // The manager comes last, so a non-null global means that the pools exist too.
        g_pEntityTemplateManager = new CEntityTemplateManager();
        return 0;
    });
}

void CEntityTemplateManager::destroy()
{
    CTraceScope trace("OE::CEntityTemplateManager::destroy");
    CEntityTemplateManager* const pManager = g_pEntityTemplateManager;
    // With the global emptied first, markModified() does nothing while the manager is being torn
    // down.
    g_pEntityTemplateManager = nullptr;
    delete pManager;
    // The pools must outlive the manager, because its destructor gives records back to them.
    DeletePool(g_pCompiledEntityTemplatePool);
    DeletePool(g_pCompiledEntityTemplateComponentPool);
    DeletePool(g_pEntityTemplateComponentPool);
    DeletePool(g_pTemplateMetaPropertyPool);
    DeletePool(g_pTemplatePropertyValuePool);
}

void CEntityTemplateManager::markModified()
{
    if (g_pEntityTemplateManager)
        g_pEntityTemplateManager->m_Modified = 1;
}

// The records go back to the pools, which still exist here.
CEntityTemplateManager::~CEntityTemplateManager()
{
    settle();
    dropCompiledTemplates();
    // Each round moves a template to the free list, so this loop has to run before the one that
    // deletes that list. Taking the last one each time leaves no pointers to shift.
    while (!m_Templates.empty())
        destroyTemplateAt(static_cast<oeInt>(m_Templates.size()) - 1);
    for (CEntityTemplate* pTemplate : m_FreeTemplates)
        m_Templates.deleteObject(pTemplate);
}

const CEntityTemplateManager::FILE_NAME* CEntityTemplateManager::findFileName(oeConstStr szFile) const
{
    // The same text is the same path; only another spelling needs the comparison of paths.
    if (!m_pLastFileName || std::strcmp(m_pLastFileName->path.c_str(), szFile) != 0)
    {
        const FILE_NAME* const pName = m_FileNames.find(szFile);
        if (!pName)
            return nullptr;
        // Only a hit replaces the remembered name; a miss leaves the previous one in place.
        m_pLastFileName = pName;
    }
    return m_pLastFileName;
}

// Gives one stored copy per path, so equal files mean equal pointers. unloadTemplateFile() relies
// on this when it compares pointers instead of texts.
oeConstStr CEntityTemplateManager::shareFileName(oeConstStr szFile)
{
    const FILE_NAME* pName = findFileName(szFile);
    if (!pName)
    {
        FILE_NAME* const pNew = m_FileNames.newObject();
        try
        {
            pNew->path = szFile;
            m_FileNames.insertPointer(pNew);
        }
        catch (...)
        {
            // The array does not hold the record yet, so nothing else would free it.
            m_FileNames.deleteObject(pNew);
            throw;
        }
        pName = pNew;
    }
    return pName->path.c_str();
}

oeResult CEntityTemplateManager::createTemplate(oeConstStr szName, oeConstStr szFile, oeUInt sourceLine,
                                                CEntityTemplate** ppTemplate)
{
    CTraceScope trace("OE::CEntityTemplateManager::createTemplate");
    if (!szName)
        return OE_F_INVALID_ARG;
    // Outside a load the array has to be complete before the search. During a load, merging for
    // each template would defeat the holding back.
    if (!m_bHoldingBack)
        settle();
    bool bExists = false;
    // A file mostly lists its templates in name order: one compare with the
    // last places those.
    const oeInt count = static_cast<oeInt>(m_Templates.size());
    // With "a" and "c" in the array, "d" gets position 2 without a search and "b" gets 1 from the
    // search. A name equal to the last one is not less, so it reaches the search, which reports it
    // as existing.
    const oeInt at = count != 0 && StrICmp(m_Templates[count - 1]->getName(), szName) < 0
                         ? count
                         : m_Templates.findInsertPos(szName, bExists);
    if (bExists)
        return OE_F_ENTITY_TEMPLATE_NAME_ALREADY_EXISTS;
    // Pending templates all come before the last one.
    const bool bPending = m_bHoldingBack && at < count;
    // The array search cannot see pending templates, so a duplicate among them needs its own
    // lookup. A name that sorts after the last template cannot be among them.
    PENDING_TEMPLATES::CIterator pending;
    if (bPending && m_Pending.find(pending, PENDING_NAME{NameKeys::NameKey(szName), szName}))
        return OE_F_ENTITY_TEMPLATE_NAME_ALREADY_EXISTS;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        oeConstStr szHandle = nullptr;
        const oeResult result = g_pEntityNameManager->createEntityTemplateName(szName, &szHandle);
        if (OE_FAILED(result))
            return result;
        const oeConstStr szShared = szFile ? shareFileName(szFile) : nullptr;
        CEntityTemplate* pTemplate;
        if (m_FreeTemplates.empty())
            pTemplate = m_Templates.newObject(szHandle, szShared, sourceLine);
        else
        {
            // A recycled template leaves the free list before it is reused, so it can never be
            // handed out twice.
            pTemplate = m_FreeTemplates.end()[-1];
            m_FreeTemplates.erase(m_FreeTemplates.end() - 1);
            pTemplate->reuse(szHandle, szShared, sourceLine);
        }
        try
        {
            // The merge needs room for every pending template, and templates
            // placed after the last take room too.
            if (!m_Pending.empty() || bPending)
                m_Templates.reservePointers(m_Templates.size() + m_Pending.size() + 1);
            // A tree that cannot grow deeper leaves the template to the array.
            if (!bPending || !m_Pending.insert(PENDING_TEMPLATE{NameKeys::NameKey(szName), pTemplate}))
                m_Templates.insertPointerAt(at, pTemplate);
        }
        catch (...)
        {
            // A recycled template ends here too: it is already off the free list and would
            // otherwise be lost.
            m_Templates.deleteObject(pTemplate);
            throw;
        }
        m_Modified = 1;
        if (ppTemplate)
            *ppTemplate = pTemplate;
        return 0;
    });
}

// Merges the pending templates into the array in one go: "a", "d" with pending "b", "c" becomes
// "a", "b", "c", "d". It is const because the const lookups need it as well.
void CEntityTemplateManager::settle() const
{
    if (m_Pending.empty())
        return;
    // Without room (the merge has reported it) the pending ones stay pending
    // rather than leave the order.
    if (m_Templates.mergeSet(m_Pending, [](const PENDING_TEMPLATE& pending) { return pending.pItem; }))
        m_Pending.removeAll();
}

void CEntityTemplateManager::destroyTemplateAt(oeInt index)
{
    CEntityTemplate* const pTemplate = m_Templates[index];
    // The template leaves the array before it is cleared, so the array never holds an emptied one.
    // The index must be valid.
    m_Templates.erasePointerAt(index);
    keepFreeTemplate(pTemplate);
    m_Modified = 1;
}

void CEntityTemplateManager::keepFreeTemplate(CEntityTemplate* pTemplate)
{
    pTemplate->clear();
    try
    {
        m_FreeTemplates.pushBack(pTemplate);
    }
    catch (...)
    {
        // If the free list cannot grow, the template is deleted instead, so callers have no
        // failure to handle.
        m_Templates.deleteObject(pTemplate);
    }
}

oeResult CEntityTemplateManager::destroyTemplate(oeConstStr szName)
{
    CTraceScope trace("OE::CEntityTemplateManager::destroyTemplate");
    if (!szName)
        return OE_F_INVALID_ARG;
    // The search covers only the array, so a template still pending would be reported as unknown.
    settle();
    const oeInt index = m_Templates.search(szName);
    if (index < 0)
        return OE_F_UNKNOWN_ENTITY_TEMPLATE;
    destroyTemplateAt(index);
    return 0;
}

oeResult CEntityTemplateManager::destroyTemplates()
{
    CTraceScope trace("OE::CEntityTemplateManager::destroyTemplates");
    settle();
    // The compiled templates go at once here; removing a single template leaves them until the
    // next compiled request.
    dropCompiledTemplates();
    while (!m_Templates.empty())
        destroyTemplateAt(static_cast<oeInt>(m_Templates.size()) - 1);
    // The loop sets the flag only when there was a template to destroy; this sets it for an empty
    // manager too.
    m_Modified = 1;
    return 0;
}

oeResult CEntityTemplateManager::loadTemplates(oeConstStr szLocation, oeConstStr szSymbols)
{
    CTraceScope trace("OE::CEntityTemplateManager::loadTemplates");
    void* pInterface = nullptr;
    const oeResult result = GetComponentInstance("ResourceManager", OE_IID_RESOURCE_MANAGER, &pInterface);
    if (OE_FAILED(result))
        return result;
    IResourceManager* const pResources = static_cast<IResourceManager*>(pInterface);
    uint16_t hFind = 0;
    // A file that fails does not stop the search, and its result is not passed on to the caller.
    for (oeConstStr szFile = pResources->findFile(true, "*.template", szLocation, nullptr, &hFind); szFile;
         szFile = pResources->findNextFile(hFind))
        loadTemplateFile(szFile, szSymbols);
    pResources->endFindFile(hFind);
    return 0;
}

oeResult CEntityTemplateManager::loadTemplateFile(oeConstStr szFile, oeConstStr szSymbols)
{
    CTraceScope trace("OE::CEntityTemplateManager::loadTemplateFile");
    // Loading a file again replaces its templates; if the old ones stayed, their names would be
    // refused as already existing.
    const oeResult result = unloadTemplateFile(szFile);
    if (OE_FAILED(result))
        return result;
    // A load inside another's (from code the load calls) joins it.
    if (m_bHoldingBack)
        return m_Loader.loadTemplates(szFile, szSymbols);
    // Ends the holding back on every way out, an exception included, and then merges what was
    // held.
    struct CHoldBack
    {
        explicit CHoldBack(CEntityTemplateManager& manager) : m_Manager(manager) { m_Manager.m_bHoldingBack = true; }
        ~CHoldBack()
        {
            m_Manager.m_bHoldingBack = false;
            m_Manager.settle();
        }
        CHoldBack(const CHoldBack&) = delete;
        CHoldBack& operator=(const CHoldBack&) = delete;
        CEntityTemplateManager& m_Manager;
    };
    // It lives until the load has returned, so the merge follows the last template created.
    const CHoldBack hold(*this);
    return m_Loader.loadTemplates(szFile, szSymbols);
}

oeResult CEntityTemplateManager::unloadTemplateFile(oeConstStr szFile)
{
    CTraceScope trace("OE::CEntityTemplateManager::unloadTemplateFile");
    if (!szFile)
        return OE_F_INVALID_ARG;
    settle();
    // Every template holds the manager's one copy of its file's path.
    const FILE_NAME* const pName = findFileName(szFile);
    // A path the manager has no copy of cannot belong to any template, so there is nothing to
    // unload and that counts as success.
    if (!pName)
        return 0;
    // One pass, the last first: a file's templates lie among other files' in
    // name order, and erasing them one at a time would move the rest for each.
    const oeConstStr szPath = pName->path.c_str();
    const oeUInt count = m_Templates.erasePointersIf([this, szPath](CEntityTemplate* pTemplate) {
        // Comparing pointers is enough, as both come from shareFileName(). Templates without a
        // file hold null and never match.
        if (pTemplate->getFileName() != szPath)
            return false;
        // The template is recycled while the pass is still running, so this function must be
        // called just once for each template.
        keepFreeTemplate(pTemplate);
        return true;
    });
    if (count)
        m_Modified = 1;
    return 0;
}

CTemplatesInFileResult* CEntityTemplateManager::getTemplatesInFile(oeConstStr szFile) const
{
    CTraceScope trace("OE::CEntityTemplateManager::getTemplatesInFile");
    settle();
    return GuardedCall(static_cast<CTemplatesInFileResult*>(nullptr), [&] {
        CTemplatesInFileResult* const pResult = new CTemplatesInFileResult();
        try
        {
            for (const CEntityTemplate* pTemplate : m_Templates)
            {
                const oeConstStr szTemplateFile = pTemplate->getFileName();
                // This compares paths, not pointers, because the caller's text is not the
                // manager's copy. A null file matches nothing and gives an empty result rather
                // than null.
                if (szFile && szTemplateFile && ComparePaths(szTemplateFile, szFile) == 0)
                    pResult->add(pTemplate->getName(), pTemplate->getSourceLine());
            }
        }
        catch (...)
        {
            // The half-filled result would otherwise leak, since the caller never gets to see it.
            pResult->release();
            throw;
        }
        return pResult;
    });
}

void CEntityTemplateManager::dropCompiledTemplates()
{
    while (!m_CompiledTemplates.empty())
    {
        const oeInt last = static_cast<oeInt>(m_CompiledTemplates.size()) - 1;
        CCompiledEntityTemplate* const pCompiled = m_CompiledTemplates[last];
        // The entry leaves the cache before it is emptied and goes back to its pool.
        m_CompiledTemplates.eraseAt(last);
        pCompiled->clear();
        g_pCompiledEntityTemplatePool->free(pCompiled);
    }
}

// The cache keeps the returned template. It goes back to the pool at the first request after a
// change, so callers must not rely on the pointer beyond that.
CCompiledEntityTemplate* CEntityTemplateManager::getCompiledEntityTemplate(oeConstStr szName, oeInt sceneMode,
                                                                           oeInt networkMode)
{
    CTraceScope trace("OE::CEntityTemplateManager::getCompiledEntityTemplate");
    if (!szName)
        return nullptr;
    if (m_Modified)
    {
        dropCompiledTemplates();
        // Cleared before compiling, so a change made during the compile sets it again and the next
        // request starts afresh.
        m_Modified = 0;
    }
    else
    {
        // The modes are part of the key: one name asked for with scene modes 0 and 1 gives two
        // separate entries.
        const oeInt index = m_CompiledTemplates.search(COMPILED_TEMPLATE_KEY{szName, sceneMode, networkMode});
        if (index >= 0)
            return m_CompiledTemplates[index];
    }
    const CEntityTemplate* const pTemplate = findTemplate(szName);
    if (!pTemplate)
        return nullptr;
    return GuardedCall(static_cast<CCompiledEntityTemplate*>(nullptr), [&] {
        CCompiledEntityTemplate* const pCompiled = g_pCompiledEntityTemplatePool->allocate();
        oeResult result;
        try
        {
            // Only a successful compile enters the cache; a failed one goes back to the pool and
            // is tried anew at the next request.
            result = pCompiled->init(*pTemplate, sceneMode, networkMode);
            if (OE_SUCCEEDED(result))
                m_CompiledTemplates.insert(pCompiled);
        }
        catch (...)
        {
            pCompiled->clear();
            g_pCompiledEntityTemplatePool->free(pCompiled);
            throw;
        }
        if (OE_FAILED(result))
        {
            pCompiled->clear();
            g_pCompiledEntityTemplatePool->free(pCompiled);
            return static_cast<CCompiledEntityTemplate*>(nullptr);
        }
        return pCompiled;
    });
}

CEntityTemplate* CEntityTemplateManager::getTemplateFromIndex(oeUInt index) const
{
    settle();
    // Indices follow name order, so creating or destroying a template can shift them.
    return index < m_Templates.size() ? m_Templates[static_cast<oeInt>(index)] : nullptr;
}

CEntityTemplate* CEntityTemplateManager::findTemplate(oeConstStr szName) const
{
    settle();
    return szName ? m_Templates.find(szName) : nullptr;
}
}
