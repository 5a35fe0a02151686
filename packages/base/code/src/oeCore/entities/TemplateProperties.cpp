/*
 * Keeps the sorted name/text lists of templates at two levels: a list of properties, and a list of
 * components that each own such a property list. Both levels work alike: a search by name, then on
 * a miss a record from a global pool that is put into the array. Removal runs the other way, out
 * of the array first and then back to the pool. The set methods intern their names and pass on a
 * failure, while the setInterned methods take ready handles and can fail only by an exception.
 */
#include "oeCore/entities/TemplateProperties.h"

#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/foundation/StringBufferPool.h"
#include "oeCore/oeResult.h"

namespace OE
{
// Both pools are used without a null check, so they must be set before the first insert.
CTemplatePropertyValuePool* g_pTemplatePropertyValuePool = nullptr;
CTemplateMetaPropertyPool* g_pTemplateMetaPropertyPool = nullptr;

// A null name finds nothing: the empty name is a name of its own ("" is the
// template itself among meta-property components).
namespace
{
// A null text is stored as "", which leaves a null from CTemplateMetaProperties::find to mean
// "absent".
oeConstStr TextOrEmpty(oeConstStr szText)
{
    return szText ? szText : "";
}
}

// The caller has searched already and knows that the name is absent. The handle is stored as a
// pointer, not copied, so it must outlive the record. The value may still hold a former user's
// text until the caller sets it.
TEMPLATE_PROPERTY_VALUE* CTemplatePropertyList::insertNew(oeConstStr szHandle)
{
    TEMPLATE_PROPERTY_VALUE* const pValue = g_pTemplatePropertyValuePool->allocate();
    pValue->name = szHandle;
    try
    {
        // The array sorts by name, so the name has to be in place before this insert.
        m_Values.insert(pValue);
    }
    catch (...)
    {
        // The array did not take the record, so nobody else would return it to the pool.
        g_pTemplatePropertyValuePool->free(pValue);
        throw;
    }
    return pValue;
}

// Pooled values keep their text buffers: templates are loaded again and again
// with texts of the same sizes.
oeResult CTemplatePropertyList::set(oeConstStr szName, oeConstStr szValue)
{
    if (!szName)
        return OE_F_INVALID_PROPERTY_NAME;
    const oeInt index = m_Values.search(szName);
    if (index >= 0)
    {
        // The record keeps the handle it was first stored under; only the text changes.
        SetTextKeepingBuffer(m_Values[index]->value, TextOrEmpty(szValue));
        return 0;
    }
    // Interning waits until the name is known to be new, and its failure leaves the list as it
    // was.
    oeConstStr szHandle = nullptr;
    const oeResult result = g_pEntityNameManager->createTemplateMetaPropertyName(szName, &szHandle);
    if (OE_FAILED(result))
        return result;
    SetTextKeepingBuffer(insertNew(szHandle)->value, TextOrEmpty(szValue));
    return 0;
}

void CTemplatePropertyList::setInterned(oeConstStr szHandle, oeConstStr szValue)
{
    const oeInt index = m_Values.search(szHandle);
    TEMPLATE_PROPERTY_VALUE* const pValue = index >= 0 ? m_Values[index] : insertNew(szHandle);
    SetTextKeepingBuffer(pValue->value, TextOrEmpty(szValue));
}

const TEMPLATE_PROPERTY_VALUE* CTemplatePropertyList::find(oeConstStr szName) const
{
    const oeInt index = szName ? m_Values.search(szName) : -1;
    return index >= 0 ? m_Values[index] : nullptr;
}

// The pointer is read before the erase, since the index then belongs to another record or to none.
bool CTemplatePropertyList::remove(oeConstStr szName)
{
    const oeInt index = szName ? m_Values.search(szName) : -1;
    if (index < 0)
        return false;
    TEMPLATE_PROPERTY_VALUE* const pValue = m_Values[index];
    m_Values.eraseAt(index);
    g_pTemplatePropertyValuePool->free(pValue);
    return true;
}

// Goes from the back so that no remaining pointers have to be shifted.
void CTemplatePropertyList::clear()
{
    while (!m_Values.empty())
    {
        const oeInt last = static_cast<oeInt>(m_Values.size()) - 1;
        TEMPLATE_PROPERTY_VALUE* const pValue = m_Values[last];
        m_Values.eraseAt(last);
        g_pTemplatePropertyValuePool->free(pValue);
    }
}

// A new entry comes back with no properties; the caller must add one or take the entry out again.
TEMPLATE_META_PROPERTY* CTemplateMetaProperties::entryFor(oeConstStr szHandle)
{
    const oeInt index = m_Entries.search(szHandle);
    if (index >= 0)
        return m_Entries[index];
    TEMPLATE_META_PROPERTY* const pEntry = g_pTemplateMetaPropertyPool->allocate();
    pEntry->componentName = szHandle;
    try
    {
        m_Entries.insert(pEntry);
    }
    catch (...)
    {
        g_pTemplateMetaPropertyPool->free(pEntry);
        throw;
    }
    return pEntry;
}

// Both names are interned before either list is touched, so a failure changes no entry.
oeResult CTemplateMetaProperties::set(oeConstStr szComponent, oeConstStr szName, oeConstStr szValue)
{
    oeConstStr szComponentHandle = nullptr;
    oeConstStr szNameHandle = nullptr;
    oeResult result = g_pEntityNameManager->createTemplateMetaPropertyName(szComponent, &szComponentHandle);
    if (OE_SUCCEEDED(result))
        result = g_pEntityNameManager->createTemplateMetaPropertyName(szName, &szNameHandle);
    if (OE_FAILED(result))
        return result;
    setInterned(szComponentHandle, szNameHandle, szValue);
    return 0;
}

void CTemplateMetaProperties::setInterned(oeConstStr szComponent, oeConstStr szName, oeConstStr szValue)
{
    TEMPLATE_META_PROPERTY* const pEntry = entryFor(szComponent);
    // When the insert throws, the entry may have just been made. The remove call in the handler
    // then finds no such property, but its check for an empty list still drops the entry.
    try
    {
        pEntry->properties.setInterned(szName, szValue);
    }
    catch (...)
    {
        // No entry stays empty.
        if (pEntry->properties.empty())
            remove(szComponent, szName);
        throw;
    }
}

const TEMPLATE_META_PROPERTY* CTemplateMetaProperties::findEntry(oeConstStr szComponent) const
{
    const oeInt index = szComponent ? m_Entries.search(szComponent) : -1;
    return index >= 0 ? m_Entries[index] : nullptr;
}

// The result points into the stored text, so a later set or remove of this property can make it
// stale.
oeConstStr CTemplateMetaProperties::find(oeConstStr szComponent, oeConstStr szName) const
{
    const TEMPLATE_META_PROPERTY* const pEntry = findEntry(szComponent);
    const TEMPLATE_PROPERTY_VALUE* const pValue = pEntry ? pEntry->properties.find(szName) : nullptr;
    return pValue ? pValue->value.c_str() : nullptr;
}

bool CTemplateMetaProperties::remove(oeConstStr szComponent, oeConstStr szName)
{
    const oeInt index = szComponent ? m_Entries.search(szComponent) : -1;
    if (index < 0)
        return false;
    TEMPLATE_META_PROPERTY* const pEntry = m_Entries[index];
    const bool bRemoved = pEntry->properties.remove(szName);
    // Checked even when nothing was removed, which setInterned relies on for its clean-up.
    if (pEntry->properties.empty())
    {
        m_Entries.eraseAt(index);
        g_pTemplateMetaPropertyPool->free(pEntry);
    }
    return bRemoved;
}

void CTemplateMetaProperties::clear()
{
    while (!m_Entries.empty())
    {
        const oeInt last = static_cast<oeInt>(m_Entries.size()) - 1;
        TEMPLATE_META_PROPERTY* const pEntry = m_Entries[last];
        m_Entries.eraseAt(last);
        // Returns the property records to their own pool and leaves the list empty for the entry's
        // next user.
        pEntry->properties.clear();
        g_pTemplateMetaPropertyPool->free(pEntry);
    }
}

oeResult CTemplateMetaProperties::get(oeConstStr szComponent, oeConstStr szName, oeConstStr* pszValue) const
{
    const oeConstStr szValue = find(szComponent, szName);
    if (!szValue)
        return OE_F_UNKNOWN_TEMPLATE_META_PROPERTY;
    // A null pszValue asks only whether the property exists.
    if (pszValue)
        *pszValue = szValue;
    return 0;
}

// Indexes follow the sorted order, so adding or removing a component can shift them during an
// enumeration. Either output may be null.
oeResult CTemplateMetaProperties::getComponentFromIndex(uint16_t index, oeConstStr* pszComponent,
                                                        uint16_t* pCount) const
{
    if (index >= m_Entries.size())
        return OE_F_FAIL;
    const TEMPLATE_META_PROPERTY* const pEntry = m_Entries[index];
    if (pszComponent)
        *pszComponent = pEntry->componentName;
    if (pCount)
        *pCount = static_cast<uint16_t>(pEntry->properties.size());
    return 0;
}

oeUInt CTemplateMetaProperties::getNumProperties(oeConstStr szComponent) const
{
    const TEMPLATE_META_PROPERTY* const pEntry = findEntry(szComponent);
    return pEntry ? pEntry->properties.size() : 0;
}

// An unknown component and an index past the end give the same result code.
oeResult CTemplateMetaProperties::getPropertyFromIndex(oeConstStr szComponent, uint16_t index, oeConstStr* pszName,
                                                       oeConstStr* pszValue) const
{
    const TEMPLATE_META_PROPERTY* const pEntry = findEntry(szComponent);
    if (!pEntry || index >= pEntry->properties.size())
        return OE_F_UNKNOWN_TEMPLATE_META_PROPERTY;
    const TEMPLATE_PROPERTY_VALUE* const pValue = pEntry->properties[index];
    if (pszName)
        *pszName = pValue->name;
    if (pszValue)
        *pszValue = pValue->value.c_str();
    return 0;
}
}
