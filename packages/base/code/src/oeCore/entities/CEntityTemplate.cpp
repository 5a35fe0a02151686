/*
 * Keeps what an entity template describes: parents, tags, components, meta properties and a few
 * plain values. Names given to the setters are interned by g_pEntityNameManager and kept as
 * handles in sorted lists, and components come from g_pEntityTemplateComponentPool and must go
 * back there. Edits mark the template manager modified, whereas clear() and reuse() do not. Those
 * two work as a pair: clear() gives up the contents but keeps some storage, then reuse() sets the
 * object up under a new name.
 */
#include "oeCore/entities/CEntityTemplate.h"

#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/foundation/StringBufferPool.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeEntityStates.h"

namespace OE
{
namespace
{
// A description's buffer kept by a cleared template holds at most this many characters.
const oeUInt LONG_TEXT = 256;

// A change that went through marks the manager modified.
oeResult Changed(oeResult result)
{
    // Passes the result through, so that a setter can end with it; a failed change leaves the mark
    // alone.
    if (OE_SUCCEEDED(result))
        CEntityTemplateManager::markModified();
    return result;
}

// Interns the name with the rule, then inserts the handle unless held.
template<class INTERN>
oeResult InsertHandle(NAME_HANDLES& handles, oeConstStr szName, INTERN intern)
{
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        oeConstStr szHandle = nullptr;
        const oeResult result = intern(szName, &szHandle);
        if (OE_FAILED(result))
            return result;
        // A name held already is left as it is, and the call still succeeds and marks the manager
        // modified.
        handles.insertUnique(szHandle);
        return Changed(0);
    });
}

// Removing a name that is null or not held counts as success, but then nothing is marked modified.
oeResult RemoveHandle(NAME_HANDLES& handles, oeConstStr szName)
{
    const oeInt index = szName ? handles.search(szName) : -1;
    if (index >= 0)
    {
        handles.eraseAt(index);
        CEntityTemplateManager::markModified();
    }
    return 0;
}
}

// The starting priority, layer and completeness are repeated in reuse(); a change to one has to be
// made in the other.
CEntityTemplate::CEntityTemplate(oeConstStr szName, oeConstStr szFile, oeUInt sourceLine)
    : m_szName(szName), m_SourceLine(sourceLine), m_szFile(szFile), m_Priority(NULL_ENTITY_PRIORITY),
      m_szLayer(nullptr), m_CompleteEntity(1)
{
}

void CEntityTemplate::setDescription(oeConstStr szDescription)
{
    // There is no result to report a failure with, and the manager is marked modified in either
    // case. The text goes into the buffer that clear() may have left.
    GuardedCall([&] { SetTextKeepingBuffer(m_Description, szDescription); });
    CEntityTemplateManager::markModified();
}

oeResult CEntityTemplate::setCompleteEntity(uint8_t complete)
{
    m_CompleteEntity = complete;
    // Marks the manager even when the value is the same, unlike setPriority().
    return Changed(0);
}

oeResult CEntityTemplate::setPriority(int16_t priority)
{
    // Setting the priority it already has is no change and leaves the manager unmarked.
    if (priority != m_Priority)
    {
        m_Priority = priority;
        CEntityTemplateManager::markModified();
    }
    return 0;
}

// Parents are held by name alone; whether a template of that name exists is not checked here.
oeResult CEntityTemplate::addParent(oeConstStr szName)
{
    return InsertHandle(m_Parents, szName, [](oeConstStr szText, oeConstStr* pHandle) {
        return g_pEntityNameManager->createEntityTemplateName(szText, pHandle);
    });
}

oeResult CEntityTemplate::removeParent(oeConstStr szName)
{
    return RemoveHandle(m_Parents, szName);
}

// The index follows the sorted order of the names, so adding or removing a parent can shift it.
// Null past the end.
oeConstStr CEntityTemplate::getParent(oeUInt index) const
{
    return index < m_Parents.size() ? m_Parents[static_cast<oeInt>(index)] : nullptr;
}

oeResult CEntityTemplate::createComponent(oeConstStr szName, IEntityTemplateComponent** ppComponent)
{
    if (!OE_VERIFY_TEXT(szName, "szName"))
        return OE_F_INVALID_ARG;
    // Checked before a component is taken from the pool, so a clash costs no allocation and has
    // nothing to undo.
    if (m_Components.search(szName) >= 0)
        return OE_F_ENTITY_COMPONENT_TEMPLATE_NAME_ALREADY_EXISTS;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        CEntityTemplateComponent* const pComponent = g_pEntityTemplateComponentPool->allocate();
        // The name has to be there before the insert below, as the components are searched by
        // name.
        const oeResult result = pComponent->setName(szName);
        if (OE_FAILED(result))
        {
            // Emptied before it goes back, because the pool can hand the same object out again.
            pComponent->clear();
            g_pEntityTemplateComponentPool->free(pComponent);
            return result;
        }
        pComponent->setOwner(this);
        // Until the insert succeeds, this function alone knows of the component; it must go back
        // to the pool here before the exception travels on to GuardedCall.
        try
        {
            m_Components.insert(pComponent);
        }
        catch (...)
        {
            pComponent->clear();
            g_pEntityTemplateComponentPool->free(pComponent);
            throw;
        }
        // The caller may pass null; the component belongs to the template either way.
        if (ppComponent)
            *ppComponent = pComponent;
        return Changed(0);
    });
}

// An unknown or null name is success without a change. The component leaves the array before it is
// cleared, so the array never holds an emptied one, and any pointer a caller got from
// createComponent() is dead afterwards.
oeResult CEntityTemplate::removeComponent(oeConstStr szName)
{
    const oeInt index = szName ? m_Components.search(szName) : -1;
    if (index >= 0)
    {
        CEntityTemplateComponent* const pComponent = m_Components[index];
        m_Components.eraseAt(index);
        pComponent->clear();
        g_pEntityTemplateComponentPool->free(pComponent);
        CEntityTemplateManager::markModified();
    }
    return 0;
}

oeResult CEntityTemplate::setLayer(oeConstStr szName)
{
    // The name manager writes the handle straight into m_szLayer, and its result decides whether
    // the manager is marked.
    return GuardedCall(OE_F_OUT_OF_MEMORY,
                       [&] { return Changed(g_pEntityNameManager->createLayerName(szName, &m_szLayer)); });
}

oeResult CEntityTemplate::addTag(oeConstStr szName)
{
    return InsertHandle(m_Tags, szName, [](oeConstStr szText, oeConstStr* pHandle) {
        return g_pEntityNameManager->createEntityTagName(szText, pHandle);
    });
}

// Null is never a tag, and the test keeps it out of the search.
bool CEntityTemplate::hasTag(oeConstStr szName) const
{
    return szName && m_Tags.search(szName) >= 0;
}

oeResult CEntityTemplate::removeTag(oeConstStr szName)
{
    return RemoveHandle(m_Tags, szName);
}

oeConstStr CEntityTemplate::getTag(uint16_t index) const
{
    // Tags come in sorted order, not in the order they were added; null past the end.
    return index < m_Tags.size() ? m_Tags[index] : nullptr;
}

oeResult CEntityTemplate::setMetaProperty(oeConstStr szComponent, oeConstStr szName, oeConstStr szValue)
{
    // The mark depends on what set() answers, so a refused property leaves the manager as it was.
    return GuardedCall(OE_F_OUT_OF_MEMORY,
                       [&] { return Changed(m_MetaProperties.set(szComponent, szName, szValue)); });
}

oeResult CEntityTemplate::getMetaProperty(oeConstStr szComponent, oeConstStr szName, oeConstStr* pszValue) const
{
    return m_MetaProperties.get(szComponent, szName, pszValue);
}

oeResult CEntityTemplate::removeMetaProperty(oeConstStr szComponent, oeConstStr szName)
{
    // Marked when something was really removed; the caller gets success in both cases.
    if (m_MetaProperties.remove(szComponent, szName))
        CEntityTemplateManager::markModified();
    return 0;
}

oeResult CEntityTemplate::getMetaPropertyComponentFromIndex(uint16_t index, oeConstStr* pszComponent,
                                                            uint16_t* pCount) const
{
    return m_MetaProperties.getComponentFromIndex(index, pszComponent, pCount);
}

oeUInt CEntityTemplate::getNumMetaProperties(oeConstStr szComponent) const
{
    return m_MetaProperties.getNumProperties(szComponent);
}

oeResult CEntityTemplate::getMetaPropertyFromIndex(oeConstStr szComponent, uint16_t index, oeConstStr* pszName,
                                                   oeConstStr* pszValue) const
{
    return m_MetaProperties.getPropertyFromIndex(szComponent, index, pszName, pszValue);
}

// Null for a null or unknown name. The pointer stays the template's and ends with
// removeComponent() or clear().
CEntityTemplateComponent* CEntityTemplate::findComponent(oeConstStr szName) const
{
    const oeInt index = szName ? m_Components.search(szName) : -1;
    return index >= 0 ? m_Components[index] : nullptr;
}

CEntityTemplateComponent* CEntityTemplate::componentAt(oeUInt index) const
{
    return index < m_Components.size() ? m_Components[static_cast<oeInt>(index)] : nullptr;
}

// Returns the components to their pool, last first so that none has to move up. A description
// buffer with a capacity of 300 is given up, while one of 200 stays with its length set to zero.
// Name, file, priority, layer and completeness keep their old values until reuse().
void CEntityTemplate::clear()
{
    while (!m_Components.empty())
    {
        const oeInt last = static_cast<oeInt>(m_Components.size()) - 1;
        CEntityTemplateComponent* const pComponent = m_Components[last];
        m_Components.eraseAt(last);
        pComponent->clear();
        g_pEntityTemplateComponentPool->free(pComponent);
    }
    m_MetaProperties.clear();
    // The description and the lists keep their storage for reuse() (a long
    // text's goes); the destructor frees it.
    if (m_Description.capacity() > LONG_TEXT)
        m_Description = static_cast<oeConstStr>(nullptr);
    else
        m_Description.resize(0);
    m_Parents.erase(m_Parents.begin(), m_Parents.end());
    m_Tags.erase(m_Tags.begin(), m_Tags.end());
}

// Expects clear() to have run: it resets the plain members alone, so leftover components, parents,
// tags, meta properties or description would pass to the new template. Like the constructor, it
// does not mark the manager modified.
void CEntityTemplate::reuse(oeConstStr szName, oeConstStr szFile, oeUInt sourceLine)
{
    m_szName = szName;
    m_SourceLine = sourceLine;
    m_szFile = szFile;
    m_Priority = NULL_ENTITY_PRIORITY;
    m_szLayer = nullptr;
    m_CompleteEntity = 1;
}
}
