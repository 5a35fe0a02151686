/*
 * Holds the description of an entity component apart from any live one: name, type, priority,
 * flags and a list of properties sorted by name. Each property has a text and may own a typed
 * value, which is copied and freed through its type. States come from a pool, may be attached to
 * an entity state, and go back through release(), which detaches them first. Names and types are
 * handles from the name manager, so copies of a state share them, whereas typed values are
 * duplicated.
 */
#include "oeCore/entities/CEntityComponentState.h"

#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/CEntityState.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/entities/SortedInsert.h"
#include "oeCore/oeAssert.h"

#include <cstring>

namespace OE
{
CEntityComponentStatePool* g_pEntityComponentStatePool = nullptr;

namespace
{
// Overwrites without freeing. A value that may own data has to go through its type's freeValue()
// first.
void ClearValue(PROPERTY_VALUE* pValue)
{
    std::memset(static_cast<void*>(pValue), 0, sizeof *pValue);
    pValue->index = NULL_PROPERTY_INDEX;
}

// The destination starts cleared; a failed copy leaves it so.
oeResult CopyValue(const PROPERTY_VALUE& source, PROPERTY_VALUE* pDestination)
{
    ClearValue(pDestination);
    if (!source.value.pType)
        return 0;
    // The index is copied only after success, so a destination with NULL_PROPERTY_INDEX holds no
    // typed value.
    const oeResult result = source.value.pType->copy(&source.value.data, &pDestination->value);
    if (OE_FAILED(result))
    {
        // A copy that failed midway may have left data behind; it is freed while the type is still
        // known.
        if (pDestination->value.pType)
            pDestination->value.pType->freeValue(&pDestination->value);
        ClearValue(pDestination);
        return result;
    }
    pDestination->index = source.index;
    return 0;
}
}

CEntityComponentState* CEntityComponentState::createInstance()
{
    if (!OE_VERIFY_TEXT(g_pEntityComponentStatePool, "g_pEntityComponentStatePool"))
        return nullptr;
    return GuardedCall(static_cast<CEntityComponentState*>(nullptr), [] { return g_pEntityComponentStatePool->allocate(); });
}

void CEntityComponentState::createAllocator()
{
    if (!g_pEntityComponentStatePool)
        g_pEntityComponentStatePool = new CEntityComponentStatePool();
}

// The global is nulled before the delete, so a release() reached while the pool is being torn down
// does not hand a state back to it.
void CEntityComponentState::destroyAllocator()
{
    CEntityComponentStatePool* const pPool = g_pEntityComponentStatePool;
    g_pEntityComponentStatePool = nullptr;
    delete pPool;
}

CEntityComponentState::~CEntityComponentState()
{
    resetProperties();
}

// An attached state is renamed by its owner, which checks the new name and sets the handle through
// setNameHandle(); only a free state interns the name itself.
oeResult CEntityComponentState::setName(oeConstStr szName)
{
    if (m_pOwner)
        return m_pOwner->renameComponentState(this, szName);
    return GuardedCall(OE_F_OUT_OF_MEMORY,
                       [&] { return g_pEntityNameManager->createEntityComponentName(szName, &m_szName); });
}

oeResult CEntityComponentState::setType(oeConstStr szType)
{
    if (!szType)
    {
        m_szType = nullptr;
        return 0;
    }
    return GuardedCall(OE_F_OUT_OF_MEMORY,
                       [&] { return g_pEntityNameManager->createEntityComponentType(szType, &m_szType); });
}

// Not undone on failure: if the type is refused, the new name stays. Stored properties are not
// touched.
oeResult CEntityComponentState::init(oeConstStr szName, oeConstStr szType, int8_t priority, uint8_t flags)
{
    oeResult result = setName(szName);
    if (OE_FAILED(result))
        return result;
    result = setType(szType);
    if (OE_FAILED(result))
        return result;
    setPriority(priority);
    setFlags(flags);
    return 0;
}

void CEntityComponentState::getInfo(oeConstStr* pszName, oeConstStr* pszType, int8_t* pPriority,
                                    uint8_t* pFlags) const
{
    if (pszName)
        *pszName = m_szName;
    if (pszType)
        *pszType = m_szType;
    if (pPriority)
        *pPriority = m_Priority;
    if (pFlags)
        *pFlags = m_Flags;
}

// The text belongs to the stored property and must not be kept past its change or removal. The
// value is a copy that the caller frees through its type; if copying fails it is left cleared and
// the text is still returned.
oeConstStr CEntityComponentState::readProperty(const COMPONENT_STATE_PROPERTY& property, PROPERTY_VALUE* pValue)
{
    if (pValue)
        CopyValue(property.value, pValue);
    return property.text.c_str();
}

// Whatever pValue held is overwritten, not freed, so pass one that owns nothing. A null return
// means there is no such property.
oeConstStr CEntityComponentState::getProperty(oeConstStr szName, PROPERTY_VALUE* pValue) const
{
    if (pValue)
        ClearValue(pValue);
    const oeInt index = szName ? m_Properties.search(szName) : -1;
    return index >= 0 ? readProperty(m_Properties[index], pValue) : nullptr;
}

// Positions follow the name order, ignoring case, so adding or removing a property can shift them.
// Past the end, pszName is left as it was.
oeConstStr CEntityComponentState::getPropertyFromIndex(uint16_t index, oeConstStr* pszName,
                                                       PROPERTY_VALUE* pValue) const
{
    if (pValue)
        ClearValue(pValue);
    if (index >= m_Properties.size())
        return nullptr;
    const COMPONENT_STATE_PROPERTY& property = m_Properties[index];
    if (pszName)
        *pszName = property.name;
    return readProperty(property, pValue);
}

oeResult CEntityComponentState::setProperty(oeConstStr szName, oeConstStr szText, const PROPERTY_VALUE* pValue)
{
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] { return storeProperty(szName, szText, pValue); });
}

oeResult CEntityComponentState::storeProperty(oeConstStr szName, oeConstStr szText, const PROPERTY_VALUE* pValue)
{
    if (!szName)
        return OE_F_INVALID_ARG;
    // One search finds the record or makes its place: a new record goes in
    // under the given text and takes the interned name once it is checked.
    COMPONENT_STATE_PROPERTY fresh;
    fresh.name = szName;
    ClearValue(&fresh.value);
    bool bHeld = false;
    const oeInt index = InsertUniqueFromBack(m_Properties, fresh, bHeld);
    COMPONENT_STATE_PROPERTY& property = m_Properties[index];
    if (!bHeld)
    {
        // Until interning succeeds the new record borrows the caller's text as its name. It is
        // taken out again on an error or an exception, or it would keep a pointer that may not
        // last.
        oeResult result;
        try
        {
            result = g_pEntityNameManager->createEntityPropertyName(szName, &property.name);
        }
        catch (...)
        {
            m_Properties.eraseAt(index);
            throw;
        }
        if (OE_FAILED(result))
        {
            m_Properties.eraseAt(index);
            return result;
        }
    }
    // A null text keeps the old one, but the typed value is always replaced: after ("Size", "2",
    // &v), a call with ("Size", null, null) leaves "2" and drops the value.
    if (szText)
        property.text = szText;
    // The old value goes before the new one is copied, so pValue must not point at this property's
    // own stored value. If the copy fails, the property stays with its text alone.
    freeValue(property);
    // A value without a type has nothing to copy: only its text is kept.
    return pValue ? CopyValue(*pValue, &property.value) : 0;
}

void CEntityComponentState::freeValue(COMPONENT_STATE_PROPERTY& property)
{
    if (property.value.value.pType)
        property.value.value.pType->freeValue(&property.value.value);
    ClearValue(&property.value);
}

oeResult CEntityComponentState::resetProperty(oeConstStr szName)
{
    const oeInt index = szName ? m_Properties.search(szName) : -1;
    if (index < 0)
        return OE_F_UNKNOWN_ENTITY_PROPERTY_NAME;
    freeValue(m_Properties[index]);
    m_Properties.eraseAt(index);
    return 0;
}

// Later properties move down by one: after removing 1 of 0, 1, 2, the former 2 is found at 1.
// Loops that remove should run from the end.
oeResult CEntityComponentState::resetPropertyFromIndex(uint16_t index)
{
    if (index >= m_Properties.size())
        return OE_F_INVALID_ENTITY_PROPERTY;
    freeValue(m_Properties[index]);
    m_Properties.eraseAt(index);
    return 0;
}

void CEntityComponentState::resetProperties()
{
    // Taken from the end so that no remaining record has to move.
    while (!m_Properties.empty())
    {
        const oeInt last = static_cast<oeInt>(m_Properties.size()) - 1;
        freeValue(m_Properties[last]);
        m_Properties.eraseAt(last);
    }
}

// An attached state keeps its name, because its owner has to take part in a rename. The priority
// is kept in either case.
void CEntityComponentState::clear()
{
    resetProperties();
    m_szType = nullptr;
    m_Flags = 0;
    if (!m_pOwner)
        m_szName = nullptr;
}

CEntityComponentState* CEntityComponentState::cloneState() const
{
    CEntityComponentState* const pCopy = createInstance();
    if (!pCopy)
        return nullptr;
    try
    {
        pCopy->m_szName = m_szName;
        pCopy->m_szType = m_szType;
        pCopy->m_Priority = m_Priority;
        pCopy->m_Flags = m_Flags;
        pCopy->m_Properties.reserve(m_Properties.size());
        for (const COMPONENT_STATE_PROPERTY& property : m_Properties)
        {
            COMPONENT_STATE_PROPERTY copy;
            copy.name = property.name;
            copy.text = property.text;
            ClearValue(&copy.value);
            // Inserted with an empty value and filled in place afterwards, so two records never
            // own the same typed data, even if something throws in between.
            const oeInt index = pCopy->m_Properties.insert(copy);
            // A value its type cannot copy stays behind; the text comes along.
            CopyValue(property.value, &pCopy->m_Properties[index].value);
        }
    }
    catch (...)
    {
        // The copy has no owner yet, so this frees the values copied so far and returns it to the
        // pool.
        pCopy->release();
        throw;
    }
    return pCopy;
}

IEntityComponentState* CEntityComponentState::clone() const
{
    return GuardedCall(static_cast<IEntityComponentState*>(nullptr), [this] { return cloneState(); });
}

const IEntityState* CEntityComponentState::getEntityState() const
{
    return m_pOwner;
}

IEntityState* CEntityComponentState::getEntityState()
{
    return m_pOwner;
}

// A pooled state comes back in its last state, so what clear() keeps on a
// live state is reset here: the next user gets a state as new.
void CEntityComponentState::release()
{
    // Detached before clear(), which would otherwise keep the name, and while the owner can still
    // recognise the state by it.
    if (m_pOwner)
        m_pOwner->removeComponentState(this);
    clear();
    m_Priority = NULL_ENTITY_COMPONENT_PRIORITY;
    if (g_pEntityComponentStatePool)
        g_pEntityComponentStatePool->free(this);
}
}
