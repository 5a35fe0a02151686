/*
 * Stores the names that entities, components and templates refer to, and hands out pointers to the
 * stored text. The create calls for interned names go through intern, which looks the name up
 * first and checks and inserts it only when it is new; they differ in the set, the rule and the
 * error code. Entity names are copied into fixed-size buffers chosen by length, and freeing finds
 * the buffer's size class again from the text. File paths share one counted record each, so every
 * acquireFileName needs its own releaseFileName.
 */
#include "oeCore/entities/CEntityNameManager.h"

#include "oeCore/entities/Entities.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeTrace.h"
#include "oeCore/Utils/PathUtils.h"
#include "oeCore/Utils/TextUtils.h"

#include <cstring>

namespace OE
{
CEntityNameManager* g_pEntityNameManager = nullptr;

namespace
{
// The length of szText, or `limit` + 1 when it is longer than limit.
size_t BoundedLength(oeConstStr szText, size_t limit)
{
    // Searching `limit` + 1 characters lets a text of exactly `limit` characters still show its
    // terminator. With limit 127, a text of 127 characters has its zero at index 127 and gives
    // 127, while a longer one gives 128.
    const void* const pEnd = std::memchr(szText, 0, limit + 1);
    return pEnd ? static_cast<size_t>(static_cast<const char*>(pEnd) - szText) : limit + 1;
}

auto Identifier(oeUInt maxLength)
{
    return [maxLength](oeConstStr szName) { return IsValidIdentifier(szName, maxLength, nullptr); };
}

bool IsTagName(oeConstStr szName)
{
    // The length is tested first, so the search for ',' stays inside the text.
    const size_t length = BoundedLength(szName, 127);
    return length <= 127 && std::memchr(szName, ',', length) == nullptr;
}

bool IsMetaPropertyName(oeConstStr szName)
{
    return BoundedLength(szName, 255) <= 255;
}

bool IsTemplateName(oeConstStr szName)
{
    return CheckEntityTemplateName(szName, nullptr) == 0;
}

// A trace scope for the sets whose operations are traced; none for null.
class CLabelScope
{
public:
    explicit CLabelScope(oeConstStr szLabel) : m_szLabel(szLabel)
    {
        if (m_szLabel)
            PushTraceMethod(m_szLabel);
    }
    ~CLabelScope()
    {
        if (m_szLabel)
            PopTraceMethod();
    }
    CLabelScope(const CLabelScope&) = delete;
    CLabelScope& operator=(const CLabelScope&) = delete;

private:
    const oeConstStr m_szLabel;
};
}

// The search by path and the ordering of two records must agree, or a held path would not be
// found; both therefore use ComparePaths.
int OrderSharedFileNames::compare(oeConstStr szPath, const SHARED_FILE_NAME* p)
{
    return ComparePaths(szPath, p->path.c_str());
}

int OrderSharedFileNames::compare(const SHARED_FILE_NAME* a, const SHARED_FILE_NAME* b)
{
    return ComparePaths(a->path.c_str(), b->path.c_str());
}

// The null test comes first: the search cannot take a null name. A name
// already held is only looked up; the trace label is pushed when a name is
// checked and interned, the only work here that can go wrong.
template<oeUInt N, class RULE>
oeResult CEntityNameManager::intern(CNameSet<N>& names, oeConstStr szName, oeConstStr* pHandle, RULE isValid,
                                    oeResult failure, oeConstStr szTraceLabel)
{
    if (!szName)
        return failure;
    // A hit returns the stored spelling, which may differ in case from szName.
    oeConstStr szHandle = names.find(szName);
    if (!szHandle)
    {
        CLabelScope trace(szTraceLabel);
        if (!isValid(szName))
            return failure;
        // Every rule bounds the length below N.
        char record[N] = {};
        // The copy leaves at least one zero of the cleared record as terminator. In a set of 64
        // whose rule allows 63 characters, the longest name fills bytes 0 to 62 and byte 63 stays
        // zero. A rule that let through N characters or more would leave no terminator.
        std::memcpy(record, szName, BoundedLength(szName, N - 1));
        // The handle is read back from the set, because the local record ends with this block.
        szHandle = names[names.insert(record)];
    }
    if (pHandle)
        *pHandle = szHandle;
    return 0;
}

oeResult CEntityNameManager::createLayerName(oeConstStr szName, oeConstStr* pHandle)
{
    // Null has to be handled before intern, which would answer it with the failure code.
    if (!szName)
    {
        if (pHandle)
            *pHandle = nullptr;
        return 0;
    }
    return intern(m_LayerNames, szName, pHandle, Identifier(127), OE_F_INVALID_LAYER_NAME,
                  "OE::CEntityNameManager::createLayerName");
}

oeResult CEntityNameManager::createEntityTagName(oeConstStr szName, oeConstStr* pHandle)
{
    return intern(m_TagNames, szName, pHandle, IsTagName, OE_F_INVALID_ENTITY_TAG_NAME,
                  "OE::CEntityNameManager::createEntityTagName");
}

oeResult CEntityNameManager::createEntityComponentType(oeConstStr szName, oeConstStr* pHandle)
{
    return intern(m_ComponentTypes, szName, pHandle, Identifier(255), OE_F_INVALID_ENTITY_COMPONENT_TYPE,
                  "OE::CEntityNameManager::createEntityComponentType");
}

oeResult CEntityNameManager::createEntityComponentName(oeConstStr szName, oeConstStr* pHandle)
{
    return intern(m_ComponentNames, szName, pHandle, Identifier(63), OE_F_INVALID_ENTITY_COMPONENT_NAME,
                  "OE::CEntityNameManager::createEntityComponentName");
}

oeResult CEntityNameManager::createEntityPropertyName(oeConstStr szName, oeConstStr* pHandle)
{
    return intern(m_PropertyNames, szName, pHandle, Identifier(63), OE_F_INVALID_ENTITY_PROPERTY_NAME,
                  "OE::CEntityNameManager::createEntityPropertyName");
}

oeResult CEntityNameManager::createEntityTemplateName(oeConstStr szName, oeConstStr* pHandle)
{
    return intern(m_TemplateNames, szName, pHandle, IsTemplateName, OE_F_INVALID_ENTITY_TEMPLATE_NAME,
                  "OE::CEntityNameManager::createEntityTemplateName");
}

oeResult CEntityNameManager::createTemplateMetaPropertyName(oeConstStr szName, oeConstStr* pHandle)
{
    return intern(m_MetaPropertyNames, szName, pHandle, IsMetaPropertyName, OE_F_INVALID_PROPERTY_NAME,
                  "OE::CEntityNameManager::createTemplateMetaPropertyName");
}

oeResult CEntityNameManager::createReferenceSceneID(oeConstStr szName, oeConstStr* pHandle)
{
    // The null label makes CLabelScope push nothing, so this set's insertions are not traced.
    return intern(m_ReferenceSceneIDs, szName, pHandle, Identifier(31), OE_F_INVALID_REFERENCE_SCENE_ID, nullptr);
}

oeResult CEntityNameManager::createEntityName(oeConstStr szName, oeStr* ppBuffer)
{
    if (!ppBuffer)
        return OE_F_INVALID_ARG;
    if (!szName)
        return OE_F_INVALID_ENTITY_NAME;
    const size_t length = BoundedLength(szName, 255);
    if (length > 255)
        return OE_F_INVALID_ENTITY_NAME;
    char* pBuffer;
    // The terminator needs room too: 15 characters fit the 16-byte class, 16 characters go to the
    // 32-byte class, and 32 to 255 go to the largest.
    if (length < 16)
        pBuffer = m_EntityNames16.allocate()->sz;
    else if (length < 32)
        pBuffer = m_EntityNames32.allocate()->sz;
    else
        pBuffer = m_EntityNames256.allocate()->sz;
    // The extra character is the terminator, which freeEntityName needs to measure the text again.
    std::memcpy(pBuffer, szName, length + 1);
    *ppBuffer = pBuffer;
    return 0;
}

void CEntityNameManager::freeEntityName(oeStr* ppBuffer)
{
    if (!ppBuffer || !*ppBuffer)
        return;
    char* const pBuffer = *ppBuffer;
    // No size is stored with the buffer, so these limits must stay equal to those in
    // createEntityName; otherwise a buffer would go back to the wrong allocator.
    const size_t length = BoundedLength(pBuffer, 255);
    if (length < 16)
        m_EntityNames16.freeObject(reinterpret_cast<ENTITY_NAME_BUFFER<16>*>(pBuffer));
    else if (length < 32)
        m_EntityNames32.freeObject(reinterpret_cast<ENTITY_NAME_BUFFER<32>*>(pBuffer));
    else
        m_EntityNames256.freeObject(reinterpret_cast<ENTITY_NAME_BUFFER<256>*>(pBuffer));
    *ppBuffer = nullptr;
}

oeResult CEntityNameManager::acquireFileName(oeConstStr szPath, oeConstStr* pszPath)
{
    if (!szPath)
        return OE_F_INVALID_ARG;
    SHARED_FILE_NAME* pRecord = m_FileNames.find(szPath);
    if (pRecord)
        ++pRecord->refCount;
    else
    {
        pRecord = m_FileNames.newObject();
        pRecord->refCount = 1;
        pRecord->path = szPath;
        m_FileNames.insertPointer(pRecord);
    }
    // Callers sharing a path get the first caller's spelling, since the text comes from the record
    // and not from szPath.
    if (pszPath)
        *pszPath = pRecord->path.empty() ? "" : pRecord->path.c_str();
    return 0;
}

void CEntityNameManager::releaseFileName(oeConstStr szPath)
{
    if (!szPath)
        return;
    // szPath is not read after this search, so a caller may pass the very text acquireFileName
    // gave it, even when the record goes.
    const oeInt index = m_FileNames.search(szPath);
    if (index < 0)
        return;
    SHARED_FILE_NAME* const pRecord = m_FileNames[index];
    // A new record starts at 1, so a path acquired twice goes from 2 to 1 on the first release and
    // is erased on the second.
    if (--pRecord->refCount <= 0)
        m_FileNames.eraseAt(index);
}
}
