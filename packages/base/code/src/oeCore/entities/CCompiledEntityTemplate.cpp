/*
 * Flattens a template and the templates it builds on into one record for a given scene and network
 * mode. init resets the record and starts a depth-first walk, in which createCompiledComponents
 * calls foldSelector and foldParents, and these call it again for each template they find. The
 * whole walk writes into the same members, so the order of the steps decides which text survives.
 * The list of processed templates is shared too and ends the walk when a template turns up again.
 * clear hands the component records back to their pool.
 */
#include "oeCore/entities/CCompiledEntityTemplate.h"

#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/entities/EntityModes.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeTrace.h"
#include "oePlatform/Text.h"

namespace OE
{
CCompiledEntityTemplatePool* g_pCompiledEntityTemplatePool = nullptr;

namespace
{
const oeConstStr WHEN_COMPILING = " when compiling template: ";

// The scene mode decides first and the network mode only breaks ties, so (1, 9) comes before (2,
// 0).
int CompareModes(oeInt sceneA, oeInt networkA, oeInt sceneB, oeInt networkB)
{
    if (sceneA != sceneB)
        return sceneA < sceneB ? -1 : 1;
    if (networkA != networkB)
        return networkA < networkB ? -1 : 1;
    return 0;
}

// Meta-properties of the template itself that choose whether and how it is
// compiled; they describe the template, not what it compiles to.
bool StaysWithTemplate(const TEMPLATE_META_PROPERTY& entry, const TEMPLATE_PROPERTY_VALUE& property)
{
    // An entry for a named component is copied even when its property is called "sceneModes" or
    // "networkModes"; only the template's own entries are held back.
    if (entry.componentName[0] != 0)
        return false;
    return Platform::StrICmp(property.name, "sceneModes") == 0 ||
           Platform::StrICmp(property.name, "networkModes") == 0 ||
           Platform::StrICmp(property.name, "SuggestInheritTemplates") == 0;
}
}

int CompareCompiledEntityTemplates(const CCompiledEntityTemplate* pA, const CCompiledEntityTemplate* pB)
{
    const int c = Platform::StrICmp(pA->getName(), pB->getName());
    return c ? c : CompareModes(pA->getSceneMode(), pA->getNetworkMode(), pB->getSceneMode(), pB->getNetworkMode());
}

// Must order exactly as CompareCompiledEntityTemplates does, because the sorted array is built
// with one and searched by key with the other.
int CompareCompiledEntityTemplateKey(const COMPILED_TEMPLATE_KEY& key, const CCompiledEntityTemplate* p)
{
    const int c = Platform::StrICmp(key.szName, p->getName());
    return c ? c : CompareModes(key.sceneMode, key.networkMode, p->getSceneMode(), p->getNetworkMode());
}

oeConstStr CCompiledEntityTemplate::getTag(uint16_t index) const
{
    return index < m_Tags.size() ? m_Tags[index] : nullptr;
}

bool CCompiledEntityTemplate::hasTag(oeConstStr szName) const
{
    return szName && m_Tags.search(szName) >= 0;
}

oeResult CCompiledEntityTemplate::getMetaProperty(oeConstStr szComponent, oeConstStr szName,
                                                  oeConstStr* pszValue) const
{
    return m_MetaProperties.get(szComponent, szName, pszValue);
}

oeResult CCompiledEntityTemplate::getMetaPropertyComponentFromIndex(uint16_t index, oeConstStr* pszComponent,
                                                                    uint16_t* pCount) const
{
    return m_MetaProperties.getComponentFromIndex(index, pszComponent, pCount);
}

oeUInt CCompiledEntityTemplate::getNumMetaProperties(oeConstStr szComponent) const
{
    return m_MetaProperties.getNumProperties(szComponent);
}

oeResult CCompiledEntityTemplate::getMetaPropertyFromIndex(oeConstStr szComponent, uint16_t index,
                                                           oeConstStr* pszName, oeConstStr* pszValue) const
{
    return m_MetaProperties.getPropertyFromIndex(szComponent, index, pszName, pszValue);
}

// Finds by name ignoring case; a null or unknown name gives null.
CCompiledEntityTemplateComponent* CCompiledEntityTemplate::findComponent(oeConstStr szName) const
{
    const oeInt index = szName ? m_Components.search(szName) : -1;
    return index >= 0 ? m_Components[index] : nullptr;
}

// Indexes follow the name order of the sorted array, so adding a component can shift those after
// it. Past the end the result is null.
CCompiledEntityTemplateComponent* CCompiledEntityTemplate::componentAt(oeUInt index) const
{
    return index < m_Components.size() ? m_Components[static_cast<oeInt>(index)] : nullptr;
}

// The name and modes are set before the mode test, so they are filled in even when the modes are
// refused. After a failure further down, whatever was folded so far stays in the record until the
// next clear or init.
oeResult CCompiledEntityTemplate::init(const CEntityTemplate& source, oeInt sceneMode, oeInt networkMode)
{
    CTraceScope trace("OE::CCompiledEntityTemplate::init");
    clear();
    m_SceneMode = sceneMode;
    m_NetworkMode = networkMode;
    m_pTemplate = &source;
    m_szName = source.getName();
    m_Priority = source.getPriority();
    if (!ModesMatch(source.getMetaProperties(), "", sceneMode, networkMode))
        return OE_F_ENTITY_UNSUPPORTED_MODE;
    // Priorities are taken from the chain only when the template has none of its own. With none
    // here and parents at 5 and 9 the result is 9; with 3 here it stays 3, whatever the parents
    // say. If the whole chain has none, it becomes 0 below.
    const oeResult result = createCompiledComponents(source, source.getPriority() == NULL_ENTITY_PRIORITY);
    if (m_Priority == NULL_ENTITY_PRIORITY)
        m_Priority = 0;
    return result;
}

// The name and both modes keep their values, so the record still compares as before in an array
// ordered by them.
void CCompiledEntityTemplate::clear()
{
    CTraceScope trace("OE::CCompiledEntityTemplate::clear");
    m_MetaProperties.clear();
    while (!m_Components.empty())
    {
        // Working from the end means no remaining entry has to move, and each record leaves the
        // array before it is freed, so the array never points at a freed one.
        const oeInt last = static_cast<oeInt>(m_Components.size()) - 1;
        CCompiledEntityTemplateComponent* const pComponent = m_Components[last];
        m_Components.eraseAt(last);
        pComponent->clear();
        g_pCompiledEntityTemplateComponentPool->free(pComponent);
    }
    m_Processed.erase(m_Processed.begin(), m_Processed.end());
    m_Tags.erase(m_Tags.begin(), m_Tags.end());
    m_szLayer = nullptr;
    m_Priority = NULL_ENTITY_PRIORITY;
    m_pTemplate = nullptr;
}

bool CCompiledEntityTemplate::isProcessed(const CEntityTemplate* pTemplate) const
{
    return m_Processed.contains(pTemplate);
}

// The template itself, then its selector and parents with everything below
// them, then its own priority, meta-properties, tags and components, so that
// the texts of the deriving template win.
oeResult CCompiledEntityTemplate::createCompiledComponents(const CEntityTemplate& source, bool bTakePriority)
{
    CTraceScope trace("OE::CCompiledEntityTemplate::createCompiledComponents");
    // Taken before the chain is walked, so the first layer met wins: the template's own, else the
    // selector's, else that of the earliest parent to supply one.
    if (!m_szLayer)
        m_szLayer = source.getLayer();
    // Recorded before descending, so that a template which names itself further down is
    // recognised. Entries are not removed on the way back up, so a shared ancestor counts as a
    // repeat too: if D has parents B and C, and both have parent A, the order is D, B, A, C, and
    // the second A fails the compilation.
    m_Processed.pushBack(&source);

    // Asked again for each template in the walk. Once a component named "Selector" has been folded
    // in, the selectors of templates reached later are left alone.
    if (m_SceneMode == SCENE_MODE_EDIT_STUDIO && !findComponent("Selector"))
    {
        const oeResult result = foldSelector(source, bTakePriority);
        if (OE_FAILED(result))
            return result;
    }
    const oeResult result = foldParents(source, bTakePriority);
    if (OE_FAILED(result))
        return result;

    // The highest priority of the chain wins.
    const int16_t priority = source.getPriority();
    if (bTakePriority && (m_Priority == NULL_ENTITY_PRIORITY || (priority != NULL_ENTITY_PRIORITY && priority > m_Priority)))
        m_Priority = priority;

    // Entries for components are copied even if the mode check below leaves the component itself
    // out.
    for (const TEMPLATE_META_PROPERTY* pEntry : source.getMetaProperties().entries())
        for (const TEMPLATE_PROPERTY_VALUE* pProperty : pEntry->properties.values())
            if (!StaysWithTemplate(*pEntry, *pProperty))
                m_MetaProperties.setInterned(pEntry->componentName, pProperty->name, pProperty->value.c_str());

    for (oeConstStr szTag : source.getTags())
        m_Tags.insertUnique(szTag);

    for (oeUInt i = 0; i < source.getNumComponents(); ++i)
    {
        const CEntityTemplateComponent& component = *source.componentAt(i);
        // Only a component with a type is tested, against the modes given by this template and not
        // the merged ones. One skipped here still remains if a selector or parent has already
        // supplied it, without the texts from this template.
        if (component.getType() &&
            !ModesMatch(source.getMetaProperties(), component.getName(), m_SceneMode, m_NetworkMode))
            continue;
        const oeResult added = addComponent(source, component);
        if (OE_FAILED(added))
            return added;
    }
    return 0;
}

// Every selector is tested against the templates already folded in, whatever
// its modes, so that a selector naming itself (directly or through others)
// ends the compilation instead of recursing without end.
oeResult CCompiledEntityTemplate::foldSelector(const CEntityTemplate& source, bool bTakePriority)
{
    const oeConstStr szSelector = source.getMetaProperties().find("", "selector");
    if (!szSelector)
        return 0;
    const CEntityTemplate* const pSelector = g_pEntityTemplateManager->findTemplate(szSelector);
    if (!pSelector)
    {
        LogTexts(OE_F_UNKNOWN_ENTITY_TEMPLATE, 1, __FILE__, __LINE__,
                 {"Could not find selector template: ", szSelector, WHEN_COMPILING, source.getName()});
        return OE_F_UNKNOWN_ENTITY_TEMPLATE;
    }
    if (isProcessed(pSelector))
    {
        LogTexts(OE_F_ENTITY_TEMPLATE_PARENT_ALREADY_PROCESSED, 1, __FILE__, __LINE__,
                 {"Already processed selector : ", pSelector->getName(), WHEN_COMPILING, source.getName()});
        return OE_F_ENTITY_TEMPLATE_PARENT_ALREADY_PROCESSED;
    }
    return createCompiledComponents(*pSelector, bTakePriority);
}

// In name order; a later parent overrides an earlier one.
oeResult CCompiledEntityTemplate::foldParents(const CEntityTemplate& source, bool bTakePriority)
{
    for (oeConstStr szParent : source.getParents())
    {
        const CEntityTemplate* const pParent = g_pEntityTemplateManager->findTemplate(szParent);
        if (!pParent)
        {
            LogTexts(OE_F_UNKNOWN_ENTITY_TEMPLATE, 1, __FILE__, __LINE__,
                     {"Could not find parent template: ", szParent, WHEN_COMPILING, source.getName()});
            return OE_F_UNKNOWN_ENTITY_TEMPLATE;
        }
        // Tested before the check for repeats, so a parent ruled out by its modes is passed over
        // with all its ancestors and cannot fail as already processed.
        if (!ModesMatch(pParent->getMetaProperties(), "", m_SceneMode, m_NetworkMode))
            continue;
        if (isProcessed(pParent))
        {
            LogTexts(OE_F_ENTITY_TEMPLATE_PARENT_ALREADY_PROCESSED, 1, __FILE__, __LINE__,
                     {"Already processed parent: ", szParent, WHEN_COMPILING, source.getName()});
            return OE_F_ENTITY_TEMPLATE_PARENT_ALREADY_PROCESSED;
        }
        const oeResult result = createCompiledComponents(*pParent, bTakePriority);
        if (OE_FAILED(result))
            return result;
    }
    return 0;
}

// Merges one component by name. A new name gets a record from the pool; a known one keeps its
// record and takes the new texts. A missing type on either side is filled by the other, while two
// types that differ by more than case fail.
oeResult CCompiledEntityTemplate::addComponent(const CEntityTemplate& source, const CEntityTemplateComponent& component)
{
    CCompiledEntityTemplateComponent* pCompiled = findComponent(component.getName());
    if (!pCompiled)
    {
        pCompiled = g_pCompiledEntityTemplateComponentPool->allocate();
        // The name has to be set before the insert, since the array places the record by it.
        pCompiled->init(component.getName(), component.getType(), this);
        try
        {
            m_Components.insert(pCompiled);
        }
        catch (...)
        {
            // Until the insert succeeds nothing else holds the record, so it must go back to the
            // pool here or be lost.
            pCompiled->clear();
            g_pCompiledEntityTemplateComponentPool->free(pCompiled);
            throw;
        }
    }
    else if (!pCompiled->getType())
        pCompiled->setType(component.getType());
    else if (component.getType() && Platform::StrICmp(component.getType(), pCompiled->getType()) != 0)
    {
        LogTexts(OE_F_UNKNOWN_ENTITY_TEMPLATE, 1, __FILE__, __LINE__,
                 {"Unable to compile template component : ", component.getName(),
                  " with different type from parent when compiling template: ", source.getName()});
        return OE_F_FAIL;
    }
    // Texts are set one by one, so a property this component does not mention keeps its inherited
    // text. If a parent gives "a" and "b" and this one only "b", "a" stays as the parent had it.
    for (const TEMPLATE_PROPERTY_VALUE* pText : component.getProperties().values())
        pCompiled->setPropertyHandle(pText->name, pText->value.c_str());
    return 0;
}
}
