/*
 * Holds the pooled state of one entity: names, flags, tags and the component states it owns. A
 * state comes from the pool through createInstance(), is filled by setters, cloneInto() or
 * copyAsReferenceEntity(), and goes back through release(), which leaves the scene state first.
 * Component states sit in an array sorted by name without regard to case, so a name may change
 * only through code that keeps that order. Template, layer, tag and component names are handles
 * interned by g_pEntityNameManager, while the entity's own name is a string of its own.
 */
#include "oeCore/entities/CEntityState.h"

#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/CSceneState.h"
#include "oeCore/entities/EntityTags.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/entities/SortedInsert.h"
#include "oeCore/oeAssert.h"
#include "oePlatform/Text.h"

namespace OE
{
// Null before createAllocator() and after destroyAllocator(); createInstance() and release() both
// test for that.
CEntityStatePool* g_pEntityStatePool = nullptr;

// Answers null when the pool is missing and when the allocation fails, so callers have one case to
// check.
CEntityState* CEntityState::createInstance()
{
    if (!OE_VERIFY_TEXT(g_pEntityStatePool, "g_pEntityStatePool"))
        return nullptr;
    return GuardedCall(static_cast<CEntityState*>(nullptr), [] { return g_pEntityStatePool->allocate(); });
}

void CEntityState::createAllocator()
{
    // A second call keeps the pool there is, since states handed out from it are still in use.
    if (!g_pEntityStatePool)
        g_pEntityStatePool = new CEntityStatePool();
}

void CEntityState::destroyAllocator()
{
    // The global is cleared before the delete, so that a release() reached while the pool goes
    // down finds no pool and does not free into it.
    CEntityStatePool* const pPool = g_pEntityStatePool;
    g_pEntityStatePool = nullptr;
    delete pPool;
}

// Asks the object itself by interface id instead of casting blindly: another implementation of
// IEntityState fails the query and gives null.
CEntityState* CEntityState::fromInterface(const IEntityState* pState)
{
    void* pInterface = nullptr;
    if (!pState || OE_FAILED(const_cast<IEntityState*>(pState)->getInterface(OE_IID_ENTITY_STATE, &pInterface)))
        return nullptr;
    // getInterface() stored an IEntityState pointer in the void pointer, so it must be cast back
    // to that type before the step down to the class.
    return static_cast<CEntityState*>(static_cast<IEntityState*>(pInterface));
}

// While a scene state owns this one, the owner does the renaming, as it has to check the name
// against its other states; the new text then arrives through setNameText(). A free state has
// nothing to clash with and takes the text directly.
oeResult CEntityState::setName(oeConstStr szName)
{
    if (m_pOwner)
        return m_pOwner->renameEntityState(this, szName);
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        m_Name = szName;
        return 0;
    });
}

oeResult CEntityState::setTemplate(oeConstStr szTemplate)
{
    // Null means no template and is not put to the name manager.
    if (!szTemplate)
    {
        m_szTemplate = nullptr;
        return 0;
    }
    return GuardedCall(OE_F_OUT_OF_MEMORY,
                       [&] { return g_pEntityNameManager->createEntityTemplateName(szTemplate, &m_szTemplate); });
}

oeResult CEntityState::setLayer(oeConstStr szLayer)
{
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] { return g_pEntityNameManager->createLayerName(szLayer, &m_szLayer); });
}

// Stops at the first failure: when the template is refused, the new name stays, while priority and
// flags keep their old values.
oeResult CEntityState::init(oeConstStr szName, oeConstStr szTemplate, int16_t priority, uint8_t flags)
{
    oeResult result = setName(szName);
    if (OE_FAILED(result))
        return result;
    result = setTemplate(szTemplate);
    if (OE_FAILED(result))
        return result;
    setPriority(priority);
    setFlags(flags);
    return 0;
}

// Any of the pointers may be null for a value the caller does not want. The texts are not copied
// out; they point to what this state holds.
void CEntityState::getInfo(oeConstStr* pszName, oeConstStr* pszTemplate, int16_t* pPriority, uint8_t* pFlags) const
{
    if (pszName)
        *pszName = getName();
    if (pszTemplate)
        *pszTemplate = m_szTemplate;
    if (pPriority)
        *pPriority = m_Priority;
    if (pFlags)
        *pFlags = m_Flags;
}

// A binary search by name, ignoring case; a negative index means absent, and a null name counts as
// absent.
CEntityComponentState* CEntityState::findComponentState(oeConstStr szName) const
{
    const oeInt index = szName ? m_ComponentStates.search(szName) : -1;
    return index >= 0 ? m_ComponentStates[index] : nullptr;
}

// Indices follow name order, not order of creation, so creating, renaming or removing a component
// state can shift the others. The index is unsigned, which leaves the upper bound as the one
// check.
CEntityComponentState* CEntityState::componentStateAt(oeUInt index) const
{
    return index < m_ComponentStates.size() ? m_ComponentStates[static_cast<oeInt>(index)] : nullptr;
}

// Takes the state over even on failure: if the array cannot grow, the state is released here and
// the exception goes on to the caller. The owner is unset before that release, because the state
// never got into the array.
void CEntityState::adoptComponentState(CEntityComponentState* pState)
{
    pState->setOwner(this);
    try
    {
        m_ComponentStates.insert(pState);
    }
    catch (...)
    {
        pState->setOwner(nullptr);
        pState->release();
        throw;
    }
}

// One search finds a holder of the name or makes the new state's place: it
// goes in under the given text, then takes the interned name once checked.
oeResult CEntityState::createEntityComponentState(oeConstStr szName, oeConstStr szType,
                                                  IEntityComponentState** ppState)
{
    if (!szName)
        return OE_F_INVALID_ENTITY_COMPONENT_NAME;
    CEntityComponentState* const pState = CEntityComponentState::createInstance();
    if (!pState)
        return OE_F_FAIL;
    // The array compares by name, so the state needs one before the search. This borrows the
    // caller's text for the time being.
    pState->setNameHandle(szName);
    // Declared outside the guarded call so that the cleanup knows whether the state got into the
    // array: -1 means it did not.
    oeInt index = -1;
    const oeResult result = GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        bool bHeld = false;
        index = InsertUniqueFromBack(m_ComponentStates, pState, bHeld);
        if (bHeld)
        {
            // With the name taken nothing was inserted, and the cleanup must not erase the holder.
            index = -1;
            return OE_F_ENTITY_COMPONENT_NAME_ALREADY_EXISTS;
        }
        oeConstStr szHandle = nullptr;
        oeResult named = g_pEntityNameManager->createEntityComponentName(szName, &szHandle);
        if (OE_SUCCEEDED(named))
        {
            // The handle replaces the text without moving the state, so it has to sort at the same
            // place as the text did.
            pState->setNameHandle(szHandle);
            named = pState->setType(szType);
        }
        return named;
    });
    if (OE_FAILED(result))
    {
        if (index >= 0)
            m_ComponentStates.eraseAt(index);
        // The name may still be the caller's text, which must not be kept beyond this call.
        pState->setNameHandle(nullptr);
        pState->release();
        return result;
    }
    // Set last: up to here a failed state is taken off by index and released without an owner to
    // call back.
    pState->setOwner(this);
    if (ppState)
        *ppState = pState;
    return 0;
}

oeResult CEntityState::destroyEntityComponentState(oeConstStr szName)
{
    CEntityComponentState* const pState = findComponentState(szName);
    if (!pState)
        return OE_F_UNKNOWN_ENTITY_COMPONENT_NAME;
    // No erase here: the state takes itself off its owner's array through removeComponentState().
    pState->release();
    return 0;
}

oeResult CEntityState::destroyEntityComponentStateFromIndex(uint16_t index)
{
    CEntityComponentState* const pState = componentStateAt(index);
    if (!pState)
        return OE_F_INVALID_ENTITY_COMPONENT_INDEX;
    pState->release();
    return 0;
}

// Each is taken off here, so that its release has no owner to look it up in.
void CEntityState::destroyEntityComponentStates()
{
    while (!m_ComponentStates.empty())
    {
        // Taking from the end spares moving the remaining states at each step.
        const oeInt last = static_cast<oeInt>(m_ComponentStates.size()) - 1;
        CEntityComponentState* const pState = m_ComponentStates[last];
        m_ComponentStates.eraseAt(last);
        pState->setOwner(nullptr);
        pState->release();
    }
}

oeResult CEntityState::renameComponentState(CEntityComponentState* pState, oeConstStr szName)
{
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        oeConstStr szHandle = nullptr;
        const oeResult result = g_pEntityNameManager->createEntityComponentName(szName, &szHandle);
        if (OE_FAILED(result))
            return result;
        const CEntityComponentState* const pHolder = findComponentState(szHandle);
        // Finding the state itself is no clash, so a change of case alone, such as "Body" to
        // "body", goes through.
        if (pHolder && pHolder != pState)
            return OE_F_ENTITY_COMPONENT_NAME_ALREADY_EXISTS;
        // Out and in again at the new name's place; the storage has room for it.
        const oeInt index = m_ComponentStates.indexOf(pState);
        if (index >= 0)
            m_ComponentStates.eraseAt(index);
        // The name changes while the state is out of the array; changed in place, it could break
        // the order that searches rely on.
        pState->setNameHandle(szHandle);
        m_ComponentStates.insert(pState);
        return 0;
    });
}

// A state that is not in the array just loses its owner.
void CEntityState::removeComponentState(CEntityComponentState* pState)
{
    const oeInt index = m_ComponentStates.indexOf(pState);
    if (index >= 0)
        m_ComponentStates.eraseAt(index);
    pState->setOwner(nullptr);
}

void CEntityState::copyComponentStates(const CEntityState& source)
{
    for (const CEntityComponentState* pState : source.m_ComponentStates)
    {
        // A component state that cannot be cloned is left out and the rest are still copied.
        CEntityComponentState* const pCopy = pState->cloneState();
        if (!pCopy)
            continue;
        // Two states of one name would break the name order: the copy wins.
        if (CEntityComponentState* const pHeld = findComponentState(pCopy->getName()))
            pHeld->release();
        adoptComponentState(pCopy);
    }
}

// The entity's name, network ID and tags are not taken over. The reference flag is added to the
// source's flags, which all stay set.
void CEntityState::copyAsReferenceEntity(const CEntityState& source)
{
    m_szTemplate = source.m_szTemplate;
    m_Flags = static_cast<uint8_t>(source.m_Flags | ENTITY_FLAG_REFERENCE);
    m_Priority = source.m_Priority;
    m_szLayer = source.m_szLayer;
    m_ReferenceScene = source.m_ReferenceScene;
    copyComponentStates(source);
}

CEntityState* CEntityState::cloneInto(CEntityState* pTarget) const
{
    // Copying onto itself would have copyComponentStates() change the very array it is walking.
    if (pTarget == this)
        return pTarget;
    CEntityState* const pCopy = pTarget ? pTarget : createInstance();
    if (!pCopy)
        return nullptr;
    try
    {
        // Attached to a scene state, a taken name keeps the target's own.
        pCopy->setName(getName());
        pCopy->m_szTemplate = m_szTemplate;
        pCopy->m_Flags = m_Flags;
        pCopy->m_Priority = m_Priority;
        pCopy->m_NetworkID = m_NetworkID;
        pCopy->m_szLayer = m_szLayer;
        pCopy->m_ReferenceScene = m_ReferenceScene;
        pCopy->copyComponentStates(*this);
    }
    catch (...)
    {
        // A state made here would be lost, so it is released; a target given by the caller stays
        // the caller's, with whatever was copied so far.
        if (!pTarget)
            pCopy->release();
        throw;
    }
    return pCopy;
}

IEntityState* CEntityState::clone(IEntityState* pTarget) const
{
    CEntityState* const pInto = fromInterface(pTarget);
    // A null target asks for a new state, but a target that is not a CEntityState is refused
    // rather than quietly replaced by a new one.
    if (pTarget && !pInto)
        return nullptr;
    return GuardedCall(static_cast<IEntityState*>(nullptr), [&] { return cloneInto(pInto); });
}

oeResult CEntityState::addTag(oeConstStr szTag)
{
    CEntityTagPool* const pPool = GetEntityTagPool();
    if (!pPool)
        return OE_F_INVALID_ARG;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        oeConstStr szHandle = nullptr;
        const oeResult result = g_pEntityNameManager->createEntityTagName(szTag, &szHandle);
        if (OE_FAILED(result))
            return result;
        // Walks the links rather than the nodes, so that it ends on the null link where the new
        // node belongs, be it m_pTags or the last node's next. With tags a and b, adding "B" stops
        // at b and answers OE_S_ENTITY_ALREADY_HAS_TAG.
        ENTITY_TAG** ppLink = &m_pTags;
        for (; *ppLink; ppLink = &(*ppLink)->next)
            if (Platform::StrICmp((*ppLink)->name, szHandle) == 0)
                return OE_S_ENTITY_ALREADY_HAS_TAG;
        ENTITY_TAG* const pNode = pPool->allocate();
        pNode->name = szHandle;
        pNode->next = nullptr;
        *ppLink = pNode;
        return 0;
    });
}

oeResult CEntityState::removeTag(oeConstStr szTag)
{
    CEntityTagPool* const pPool = GetEntityTagPool();
    if (!szTag || !pPool)
        return 0;
    // Holding the link to the node lets the first tag be cut out like any other. The loop must end
    // after a removal: the link may be null by then, and the step would read through it.
    for (ENTITY_TAG** ppLink = &m_pTags; *ppLink; ppLink = &(*ppLink)->next)
    {
        ENTITY_TAG* const pNode = *ppLink;
        if (Platform::StrICmp(pNode->name, szTag) == 0)
        {
            *ppLink = pNode->next;
            pPool->free(pNode);
            break;
        }
    }
    return 0;
}

bool CEntityState::hasTag(oeConstStr szTag) const
{
    if (!szTag)
        return false;
    for (const ENTITY_TAG* pNode = m_pTags; pNode; pNode = pNode->next)
        if (Platform::StrICmp(pNode->name, szTag) == 0)
            return true;
    return false;
}

void CEntityState::releaseTags()
{
    CEntityTagPool* const pPool = GetEntityTagPool();
    while (m_pTags)
    {
        ENTITY_TAG* const pNode = m_pTags;
        // The next node is read before this one goes back to the pool. Without a pool the list is
        // still emptied.
        m_pTags = pNode->next;
        if (pPool)
            pPool->free(pNode);
    }
}

void CEntityState::clear()
{
    m_Priority = NULL_ENTITY_PRIORITY;
    destroyEntityComponentStates();
    m_szTemplate = nullptr;
    m_Flags = 0;
    m_szLayer = DEFAULT_LAYER_NAME;
    m_NetworkID = 0xFFFFFFFFu;
    releaseTags();
    // An attached state keeps its name, since that may change only through the owner, as in
    // setName().
    if (!m_pOwner)
        m_Name = nullptr;
}

void CEntityState::setReferenceScene(oeConstStr szName)
{
    GuardedCall([&] { m_ReferenceScene = szName; });
}

const ISceneState* CEntityState::getSceneState() const
{
    return m_pOwner;
}

ISceneState* CEntityState::getSceneState()
{
    return m_pOwner;
}

// On failure the caller's pointer is not written, so callers set it to null beforehand, as
// fromInterface() does.
oeResult CEntityState::getInterface(oeUInt id, void** ppInterface)
{
    if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
        return OE_F_INVALID_ARG;
    if (id != OE_IID_ENTITY_STATE)
        return OE_F_NO_INTERFACE;
    *ppInterface = static_cast<IEntityState*>(this);
    return 0;
}

// The reference scene name, which clear() keeps on a live state, is emptied
// here: a state from the pool must not put its next entity into the last
// one's reference scene.
void CEntityState::release()
{
    // Comes first, while the name is still there; once out of the scene state there is no owner,
    // and clear() drops the name too.
    if (m_pOwner)
        m_pOwner->removeEntityState(this);
    clear();
    m_ReferenceScene = nullptr;
    if (g_pEntityStatePool)
        g_pEntityStatePool->free(this);
}
}
