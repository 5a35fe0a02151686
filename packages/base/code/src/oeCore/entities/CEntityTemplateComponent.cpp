/*
 * Edits one component of a template and reports the edits to the template manager. Names and types
 * go through the name manager, which hands back the handle that is kept, while property texts go
 * to the component's own list. An edit that takes effect marks the manager modified, since
 * otherwise it would go on handing out compiled templates made from the old values.
 */
#include "oeCore/entities/CEntityTemplateComponent.h"

#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/CEntityTemplate.h"
#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/entities/GuardedCall.h"

namespace OE
{
CEntityTemplateComponentPool* g_pEntityTemplateComponentPool = nullptr;

oeResult CEntityTemplateComponent::setType(oeConstStr szType)
{
    oeConstStr szHandle = nullptr;
    if (szType)
    {
        // The handle lands in a local first, so a failure leaves the old type and the modified
        // mark as they were. A null type skips this and empties the type.
        const oeResult result =
            GuardedCall(OE_F_OUT_OF_MEMORY, [&] { return g_pEntityNameManager->createEntityComponentType(szType, &szHandle); });
        if (OE_FAILED(result))
            return result;
    }
    m_szType = szHandle;
    CEntityTemplateManager::markModified();
    return 0;
}

const IEntityTemplate* CEntityTemplateComponent::getTemplate() const
{
    return m_pOwner;
}

IEntityTemplate* CEntityTemplateComponent::getTemplate()
{
    return m_pOwner;
}

oeResult CEntityTemplateComponent::setProperty(oeConstStr szName, oeConstStr szValue)
{
    const oeResult result = GuardedCall(OE_F_OUT_OF_MEMORY, [&] { return m_Properties.set(szName, szValue); });
    if (OE_SUCCEEDED(result))
        CEntityTemplateManager::markModified();
    return result;
}

oeConstStr CEntityTemplateComponent::getProperty(oeConstStr szName) const
{
    const TEMPLATE_PROPERTY_VALUE* const pValue = m_Properties.find(szName);
    // The pointer leads into the stored record, so it must not be kept across a change or removal
    // of that property.
    return pValue ? pValue->value.c_str() : nullptr;
}

oeResult CEntityTemplateComponent::removeProperty(oeConstStr szName)
{
    // Removing a property that is not there also succeeds, but leaves the compiled templates
    // valid.
    if (m_Properties.remove(szName))
        CEntityTemplateManager::markModified();
    return 0;
}

oeResult CEntityTemplateComponent::getPropertyFromIndex(uint16_t index, oeConstStr* pszName,
                                                        oeConstStr* pszValue) const
{
    // With three properties, 0 to 2 pass and 3 fails before either output is written.
    if (index >= m_Properties.size())
        return OE_F_UNKNOWN_ENTITY_TEMPLATE_PROPERTY;
    const TEMPLATE_PROPERTY_VALUE* const pValue = m_Properties[index];
    if (pszName)
        *pszName = pValue->name;
    if (pszValue)
        *pszValue = pValue->value.c_str();
    return 0;
}

oeResult CEntityTemplateComponent::setName(oeConstStr szName)
{
    const oeResult result = g_pEntityNameManager->createEntityComponentName(szName, &m_szName);
    if (OE_SUCCEEDED(result))
        CEntityTemplateManager::markModified();
    return result;
}

void CEntityTemplateComponent::clear()
{
    m_Properties.clear();
    m_szName = nullptr;
    m_szType = nullptr;
    m_pOwner = nullptr;
}
}
