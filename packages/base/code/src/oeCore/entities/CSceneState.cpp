/*
 * Holds the description of a scene: its layers, its reference scenes and its entity states, all
 * looked up by name without regard to case. New entity states go either into the sorted array or
 * into a pending set; lookups by name search both, while work by index or position calls settle
 * first to join them. Each reference scene record points at an entity state of this scene and owns
 * one acquired file name, which must be released with it. Entity states leave through their own
 * release, which the destroying loops rely on to shrink the array. Scene states come from a global
 * pool and are emptied before they return to it.
 */
#include "oeCore/entities/CSceneState.h"

#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/Entities.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeTrace.h"
#include "oePlatform/Text.h"

namespace OE
{
CSceneStatePool* g_pSceneStatePool = nullptr;

namespace
{
bool IsDefaultLayer(oeConstStr szName)
{
    return Platform::StrICmp(szName, DEFAULT_LAYER_NAME) == 0;
}
}

CSceneState* CSceneState::createInstance()
{
    // The pool has to exist first; createAllocator makes it. Callers must be ready for null.
    if (!OE_VERIFY_TEXT(g_pSceneStatePool, "g_pSceneStatePool"))
        return nullptr;
    return GuardedCall(static_cast<CSceneState*>(nullptr), [] { return g_pSceneStatePool->allocate(); });
}

void CSceneState::createAllocator()
{
    if (!g_pSceneStatePool)
        g_pSceneStatePool = new CSceneStatePool();
}

void CSceneState::destroyAllocator()
{
    CSceneStatePool* const pPool = g_pSceneStatePool;
    // Cleared before the delete, so that a release running during the pool's destruction finds no
    // pool to return to.
    g_pSceneStatePool = nullptr;
    delete pPool;
}

CSceneState::CSceneState()
{
    addDefaultLayer();
}

void CSceneState::addDefaultLayer()
{
    // This layer is present throughout: the constructor and clear add it, and destroyLayer refuses
    // to remove it. Its name is the constant itself, so no handle from the name manager is needed.
    m_Layers.insert(LAYER_STATE{DEFAULT_LAYER_NAME, 0});
}

void CSceneState::setName(oeConstStr szName)
{
    GuardedCall([&] { m_Name = szName; });
}

oeResult CSceneState::setReferenceID(oeConstStr szID)
{
    // A saved scene without a reference ID writes it as the empty text.
    if (!szID || !*szID)
    {
        m_szReferenceID = nullptr;
        return 0;
    }
    // The member receives the name manager's handle, not the caller's pointer.
    return GuardedCall(OE_F_OUT_OF_MEMORY,
                       [&] { return g_pEntityNameManager->createReferenceSceneID(szID, &m_szReferenceID); });
}

// Layers

oeConstStr CSceneState::getLayerFromIndex(oeUInt index, uint8_t* pFlags) const
{
    // Past the end the flags are left unwritten, so the returned name has to be checked before
    // they are used.
    if (index >= m_Layers.size())
        return nullptr;
    const LAYER_STATE& layer = m_Layers[static_cast<oeInt>(index)];
    if (pFlags)
        *pFlags = layer.flags;
    return layer.name;
}

// A layer without a name is refused: nothing could name it again.
oeResult CSceneState::createLayer(oeConstStr szName, uint8_t flags)
{
    if (!szName)
        return OE_F_INVALID_LAYER_NAME;
    const oeInt index = m_Layers.search(szName);
    if (index >= 0)
    {
        // Creating the default layer again is no error but sets its flags. This lets cloneState
        // copy every layer with the same call, although a new scene state already has the default
        // one.
        if (!IsDefaultLayer(szName))
            return OE_F_LAYER_NAME_ALREADY_EXISTS;
        m_Layers[index].flags = flags;
        return 0;
    }
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        oeConstStr szHandle = nullptr;
        // The record keeps only a pointer, so it is given the manager's handle; the caller's text
        // may be gone after the call.
        const oeResult result = g_pEntityNameManager->createLayerName(szName, &szHandle);
        if (OE_FAILED(result))
            return result;
        m_Layers.insert(LAYER_STATE{szHandle, flags});
        return 0;
    });
}

oeResult CSceneState::getLayerFlags(oeConstStr szName, uint8_t* pFlags) const
{
    // A null name counts as unknown, and the output is then left as it was.
    const oeInt index = szName ? m_Layers.search(szName) : -1;
    if (index < 0)
        return OE_F_UNKNOWN_LAYER_NAME;
    if (pFlags)
        *pFlags = m_Layers[index].flags;
    return 0;
}

oeResult CSceneState::setLayerFlags(oeConstStr szName, uint8_t flags)
{
    const oeInt index = szName ? m_Layers.search(szName) : -1;
    if (index < 0)
        return OE_F_UNKNOWN_LAYER_NAME;
    m_Layers[index].flags = flags;
    return 0;
}

void CSceneState::setActiveLayer(oeConstStr szName)
{
    // Null means no active layer. Any other name is taken without a look at the layers, so it need
    // not exist among them.
    if (!szName)
    {
        m_szActiveLayer = nullptr;
        return;
    }
    GuardedCall([&] { g_pEntityNameManager->createLayerName(szName, &m_szActiveLayer); });
}

oeResult CSceneState::destroyLayer(oeConstStr szName)
{
    // A missing name gets the same answer as the default layer.
    if (!szName || IsDefaultLayer(szName))
        return OE_F_UNABLE_TO_DESTROY_DEFAULT_LAYER;
    const oeInt index = m_Layers.search(szName);
    if (index < 0)
        return OE_F_UNKNOWN_LAYER_NAME;
    m_Layers.eraseAt(index);
    return 0;
}

// Reference scenes

oeInt CSceneState::findReferenceScene(oeConstStr szName, oeResult* pResult) const
{
    // The result is written on every path, so callers can return it as it stands whenever the
    // index is negative.
    if (!szName)
    {
        *pResult = OE_F_INVALID_ENTITY_NAME;
        return -1;
    }
    const oeInt index = m_ReferenceScenes.search(szName);
    *pResult = index >= 0 ? 0 : OE_F_UNKNOWN_REFERENCE_SCENE_NAME;
    return index;
}

void CSceneState::eraseReferenceSceneAt(oeInt index)
{
    // The record's hold on the file name has to be given up while its pointer can still be read.
    g_pEntityNameManager->releaseFileName(m_ReferenceScenes[index].location);
    m_ReferenceScenes.eraseAt(index);
}

oeResult CSceneState::makeReferenceScene(oeConstStr szID, oeConstStr szLocation, uint8_t flags,
                                         oeConstStr szEntityName, CEntityState** ppState)
{
    if (!szEntityName)
        return OE_F_INVALID_ENTITY_NAME;
    if (m_ReferenceScenes.search(szEntityName) >= 0)
        return OE_F_REFERENCE_SCENE_NAME_ALREADY_EXISTS;
    // Refused before anything changes: a reference scene is always somewhere.
    if (!szLocation)
        return OE_F_INVALID_ARG;
    // The ID handle is obtained before any entity state is touched, so a refused ID leaves the
    // scene as it was.
    oeConstStr szIDHandle = nullptr;
    if (szID)
    {
        const oeResult result = g_pEntityNameManager->createReferenceSceneID(szID, &szIDHandle);
        if (OE_FAILED(result))
            return result;
    }
    // An entity state that already has this name becomes the reference entity; otherwise a new one
    // is made without a template.
    CEntityState* pState = findEntityState(szEntityName);
    if (!pState)
    {
        const oeResult result = makeEntityState(szEntityName, nullptr, NULL_ENTITY_PRIORITY, &pState);
        if (OE_FAILED(result))
            return result;
    }
    // Added to the flags that are there, since the state may have existed before with its own.
    pState->setFlags(static_cast<uint8_t>(pState->getFlags() | ENTITY_FLAG_REFERENCE));
    oeConstStr szShared = nullptr;
    g_pEntityNameManager->acquireFileName(szLocation, &szShared);
    // Until the insert succeeds no record owns the acquired file name, so a throw in between must
    // give it back here.
    try
    {
        m_ReferenceScenes.insert(REFERENCE_SCENE_STATE{szIDHandle, szShared, flags, pState});
    }
    catch (...)
    {
        g_pEntityNameManager->releaseFileName(szShared);
        throw;
    }
    if (ppState)
        *ppState = pState;
    return 0;
}

oeResult CSceneState::createReferenceScene(oeConstStr szID, oeConstStr szLocation, uint8_t flags,
                                           oeConstStr szEntityName, IEntityState** ppState)
{
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        CEntityState* pState = nullptr;
        const oeResult result = makeReferenceScene(szID, szLocation, flags, szEntityName, &pState);
        // The caller's pointer is written only on success.
        if (OE_SUCCEEDED(result) && ppState)
            *ppState = pState;
        return result;
    });
}

oeResult CSceneState::createReferenceSceneFromEntityState(oeConstStr szID, oeConstStr szLocation, uint8_t flags,
                                                          const IEntityState* pState, IEntityState** ppState)
{
    if (!pState)
        return OE_F_INVALID_ENTITY_NAME;
    const CEntityState* const pSource = CEntityState::fromInterface(pState);
    if (!pSource)
        return OE_F_FAIL;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        CEntityState* pReference = nullptr;
        const oeResult result = makeReferenceScene(szID, szLocation, flags, pSource->getName(), &pReference);
        if (OE_FAILED(result))
            return result;
        // The source may be this scene's own state of that name, which makeReferenceScene has then
        // taken over; there is nothing to copy onto itself.
        if (pReference != pSource)
            pReference->copyAsReferenceEntity(*pSource);
        if (ppState)
            *ppState = pReference;
        return 0;
    });
}

oeConstStr CSceneState::getReferenceSceneFromIndex(oeUInt index, oeConstStr* pszID, oeConstStr* pszLocation,
                                                   uint8_t* pFlags, IEntityState** ppState)
{
    // Each output is optional, and none is written when the index is past the end.
    if (index >= m_ReferenceScenes.size())
        return nullptr;
    const REFERENCE_SCENE_STATE& reference = m_ReferenceScenes[static_cast<oeInt>(index)];
    if (pszID)
        *pszID = reference.id;
    if (pszLocation)
        *pszLocation = reference.location;
    if (pFlags)
        *pFlags = reference.flags;
    if (ppState)
        *ppState = reference.pEntityState;
    // The name is the entity state's own, since the record stores none; renaming that state
    // renames the reference scene.
    return reference.pEntityState->getName();
}

oeResult CSceneState::setReferenceSceneID(oeConstStr szName, oeConstStr szID)
{
    // Unlike the scene's own ID, this one cannot be cleared with null; a record has a null ID only
    // when it was created without one.
    if (!szID)
        return OE_F_INVALID_REFERENCE_SCENE_ID;
    oeResult result = 0;
    const oeInt index = findReferenceScene(szName, &result);
    if (index < 0)
        return result;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        return g_pEntityNameManager->createReferenceSceneID(szID, &m_ReferenceScenes[index].id);
    });
}

oeResult CSceneState::getReferenceSceneID(oeConstStr szName, oeConstStr* pszID) const
{
    oeResult result = 0;
    const oeInt index = findReferenceScene(szName, &result);
    // Written only when the name was found; a null output just asks whether the reference scene
    // exists.
    if (index >= 0 && pszID)
        *pszID = m_ReferenceScenes[index].id;
    return result;
}

oeResult CSceneState::setReferenceSceneLocation(oeConstStr szName, oeConstStr szLocation)
{
    oeResult result = 0;
    const oeInt index = findReferenceScene(szName, &result);
    if (index < 0)
        return result;
    if (!szLocation)
        return OE_F_INVALID_ARG;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        // The new one first: both may be the same record.
        REFERENCE_SCENE_STATE& reference = m_ReferenceScenes[index];
        oeConstStr szShared = nullptr;
        g_pEntityNameManager->acquireFileName(szLocation, &szShared);
        g_pEntityNameManager->releaseFileName(reference.location);
        reference.location = szShared;
        return 0;
    });
}

oeResult CSceneState::getReferenceSceneLocation(oeConstStr szName, oeConstStr* pszLocation) const
{
    oeResult result = 0;
    const oeInt index = findReferenceScene(szName, &result);
    if (index >= 0 && pszLocation)
        *pszLocation = m_ReferenceScenes[index].location;
    return result;
}

oeResult CSceneState::setReferenceSceneFlags(oeConstStr szName, uint8_t flags)
{
    oeResult result = 0;
    const oeInt index = findReferenceScene(szName, &result);
    if (index >= 0)
        m_ReferenceScenes[index].flags = flags;
    return result;
}

oeResult CSceneState::getReferenceSceneFlags(oeConstStr szName, uint8_t* pFlags) const
{
    oeResult result = 0;
    const oeInt index = findReferenceScene(szName, &result);
    if (index >= 0 && pFlags)
        *pFlags = m_ReferenceScenes[index].flags;
    return result;
}

oeResult CSceneState::destroyReferenceScene(oeConstStr szName)
{
    oeResult result = 0;
    if (findReferenceScene(szName, &result) < 0)
        return result;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        // The loop below goes through the array alone, so pending states have to be merged into it
        // first.
        settle();
        // The name may live in the reference entity's state, which goes below.
        const CString name(szName);
        for (oeInt i = static_cast<oeInt>(m_EntityStates.size()) - 1; i >= 0; --i)
        {
            // A release may take out more than one state. If releasing index 4 of 5 leaves two,
            // indices 3 and 2 are skipped and the loop goes on at 1.
            if (i >= static_cast<oeInt>(m_EntityStates.size()))
                continue;
            CEntityState* const pState = m_EntityStates[i];
            const oeConstStr szReferenceScene = pState->getReferenceScene();
            if (szReferenceScene && Platform::StrICmp(szReferenceScene, name.c_str()) == 0)
                pState->release();
        }
        // Looked up afresh, because the releases above can remove records and move this one.
        const oeInt index = m_ReferenceScenes.search(name.c_str());
        if (index >= 0)
            eraseReferenceSceneAt(index);
        // Released after the record is gone, so that removeEntityState finds no record for it and
        // the file name is released once.
        if (CEntityState* const pReferenceEntity = findEntityState(name.c_str()))
            pReferenceEntity->release();
        return 0;
    });
}

// Entity states

// Both places, without a merge: a load asks for each new name.
CEntityState* CSceneState::findEntityState(oeConstStr szName) const
{
    // Null finds nothing, so callers such as destroyEntityState can pass their name on unchecked.
    if (!szName)
        return nullptr;
    const oeInt index = m_EntityStates.search(szName);
    if (index >= 0)
        return m_EntityStates[index];
    PENDING_STATES::CIterator it;
    return m_PendingStates.find(it, PENDING_NAME{NameKeys::NameKey(szName), szName}) ? it.get().pItem : nullptr;
}

CEntityState* CSceneState::entityStateAt(oeUInt index) const
{
    // An index means a place in the full name order, so pending states must be in the array before
    // it is used. Adding or removing a state can shift it.
    settle();
    return index < m_EntityStates.size() ? m_EntityStates[static_cast<oeInt>(index)] : nullptr;
}

void CSceneState::settle() const
{
    if (m_PendingStates.empty())
        return;
    // The pending set is emptied only when the merge succeeded; otherwise its states stay where
    // findEntityState still finds them.
    if (m_EntityStates.mergeSet(m_PendingStates, [](const PENDING_STATE& pending) { return pending.pItem; }))
        m_PendingStates.removeAll();
}

// Takes the state over whatever happens: when no place can be made for it, the state is released
// before the exception goes on, so the caller must not release it again. Its name must be set and
// known to be unused, because the name decides its place.
void CSceneState::adoptEntityState(CEntityState* pState)
{
    pState->setOwner(this);
    try
    {
        // The merge needs room for every pending state; states placed after
        // the last take room too. Pending states all come before the last.
        const oeUInt count = m_EntityStates.size();
        // With "a" and "z" in the array, "zz" goes straight to the end, while "m" becomes pending
        // and moves nothing.
        const bool bAfterLast =
            count == 0 || ENTITY_STATES_ORDER::compare(m_EntityStates[static_cast<oeInt>(count) - 1], pState) < 0;
        // Room is taken now, while a failure can still be undone. With two states in the array and
        // one pending, another state asks for 2 + 1 + 1 = 4 places.
        if (!bAfterLast || !m_PendingStates.empty())
            m_EntityStates.reserveForMerge(count + m_PendingStates.size() + 1);
        // A state the pending set does not take goes into the array directly, at the cost of
        // moving those after it.
        if (bAfterLast || !m_PendingStates.insert(PENDING_STATE{NameKeys::NameKey(pState->getName()), pState}))
            m_EntityStates.insert(pState);
    }
    catch (...)
    {
        // Detached first, so that the release does not treat the state as one of this scene's.
        pState->setOwner(nullptr);
        pState->release();
        throw;
    }
}

oeResult CSceneState::makeEntityState(oeConstStr szName, oeConstStr szTemplate, int16_t priority,
                                      CEntityState** ppState)
{
    char szGenerated[ENTITY_NAME_SIZE];
    if (!szName)
    {
        // The counter moves on at each try, so names found taken are not tried again by the next
        // call. If 4 and 5 give names in use, 6 is used and 7 comes next.
        do
            MakeDefaultEntityName(szTemplate, szGenerated, m_NextDefaultNameID++);
        while (findEntityState(szGenerated));
        szName = szGenerated;
    }
    else if (findEntityState(szName))
        return OE_F_ENTITY_NAME_ALREADY_EXISTS;
    CEntityState* const pState = CEntityState::createInstance();
    if (!pState)
        return OE_F_FAIL;
    oeResult result = pState->setName(szName);
    if (OE_SUCCEEDED(result))
        result = pState->setTemplate(szTemplate);
    // The state has not been adopted yet, so it has to be released here or it would be lost.
    if (OE_FAILED(result))
    {
        pState->release();
        return result;
    }
    pState->setPriority(priority);
    // Comes after the name is set, since the order is by name; from here on the scene owns the
    // state.
    adoptEntityState(pState);
    if (ppState)
        *ppState = pState;
    return 0;
}

oeResult CSceneState::createEntityState(oeConstStr szName, oeConstStr szTemplate, int16_t priority,
                                        IEntityState** ppState)
{
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        CEntityState* pState = nullptr;
        const oeResult result = makeEntityState(szName, szTemplate, priority, &pState);
        if (OE_SUCCEEDED(result) && ppState)
            *ppState = pState;
        return result;
    });
}

oeResult CSceneState::addEntityState(const IEntityState* pState, IEntityState** ppState)
{
    const CEntityState* const pSource = CEntityState::fromInterface(pState);
    if (!pSource)
        return OE_F_FAIL;
    // Tested before copying, since the copy would carry the same name.
    if (findEntityState(pSource->getName()))
        return OE_F_ENTITY_NAME_ALREADY_EXISTS;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        CEntityState* const pCopy = pSource->cloneInto(nullptr);
        if (!pCopy)
            return OE_F_FAIL;
        // The copy has no owner until this call; the source is left as it is.
        adoptEntityState(pCopy);
        if (ppState)
            *ppState = pCopy;
        return 0;
    });
}

oeResult CSceneState::destroyEntityState(oeConstStr szName)
{
    CEntityState* const pState = findEntityState(szName);
    if (!pState)
        return OE_F_UNKNOWN_ENTITY_NAME;
    pState->release();
    return 0;
}

oeResult CSceneState::destroyEntityStateFromIndex(oeUInt index)
{
    CEntityState* const pState = entityStateAt(index);
    if (!pState)
        return OE_F_INVALID_ENTITY;
    pState->release();
    return 0;
}

void CSceneState::destroyEntityStates()
{
    settle();
    // The loop ends because each release takes its state out of the array. Starting from the last
    // means no others have to move, and removeEntityState finds it without a search.
    while (!m_EntityStates.empty())
        m_EntityStates[static_cast<oeInt>(m_EntityStates.size()) - 1]->release();
}

oeResult CSceneState::renameEntityState(CEntityState* pState, oeConstStr szName)
{
    const oeConstStr szNew = szName ? szName : "";
    // A change of case alone counts as the same name and is not stored: renaming "Mesh" to "MESH"
    // leaves "Mesh".
    if (Platform::StrICmp(szNew, pState->getName()) == 0)
        return 0;
    if (findEntityState(szNew))
        return OE_F_ENTITY_NAME_ALREADY_EXISTS;
    // A pending state is filed under a key made from its old name, so it must be in the array
    // before the name changes.
    settle();
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        // Copied before either array is touched, so running out of memory here leaves everything
        // in place.
        const CString name(szNew);
        const oeInt index = m_EntityStates.indexOf(pState);
        // Reference scenes are ordered by their entity's name, so this state's record has to move
        // along. The pointer test makes sure the record found belongs to this state.
        oeInt reference = m_ReferenceScenes.search(pState->getName());
        if (reference >= 0 && m_ReferenceScenes[reference].pEntityState != pState)
            reference = -1;
        // Kept by value because its slot is erased below. The hold on the file name travels with
        // the copy, which is why the record is erased directly and not through
        // eraseReferenceSceneAt, which would release it.
        const REFERENCE_SCENE_STATE record = reference >= 0 ? m_ReferenceScenes[reference] : REFERENCE_SCENE_STATE{};
        // Both arrays keep their order: out under the old name, in under the
        // new one. The storage has room, so the inserts cannot fail.
        if (index >= 0)
            m_EntityStates.eraseAt(index);
        if (reference >= 0)
            m_ReferenceScenes.eraseAt(reference);
        try
        {
            pState->setNameText(name.c_str());
        }
        catch (...)
        {
            // Both entries go back before the exception travels on, so a failed rename does not
            // drop the state or its reference scene.
            if (index >= 0)
                m_EntityStates.insert(pState);
            if (reference >= 0)
                m_ReferenceScenes.insert(record);
            throw;
        }
        if (index >= 0)
            m_EntityStates.insert(pState);
        if (reference >= 0)
            m_ReferenceScenes.insert(record);
        return 0;
    });
}

// A reference scene is known by its reference entity, so it ends with that
// entity's state rather than keep a state that went back to the pool.
void CSceneState::removeEntityState(CEntityState* pState)
{
    settle();
    // A state is emptied from its last entity state first.
    const oeInt last = static_cast<oeInt>(m_EntityStates.size()) - 1;
    // Checking the last place first spares a search when a whole scene is emptied.
    const oeInt index = last >= 0 && m_EntityStates[last] == pState ? last : m_EntityStates.indexOf(pState);
    if (index >= 0)
        m_EntityStates.eraseAt(index);
    // Compared by pointer, and one hit is enough: names are unique, so a state serves at most one
    // reference scene.
    for (oeInt i = 0; i < static_cast<oeInt>(m_ReferenceScenes.size()); ++i)
        if (m_ReferenceScenes[i].pEntityState == pState)
        {
            eraseReferenceSceneAt(i);
            break;
        }
    // Only the tie to the scene is cut; the state itself is not released here.
    pState->setOwner(nullptr);
}

// Copies and lifecycle

CSceneState* CSceneState::cloneState() const
{
    CSceneState* const pCopy = createInstance();
    if (!pCopy)
        return nullptr;
    try
    {
        pCopy->m_Name = m_Name;
        // A handle from the name manager, so copying the pointer is enough.
        pCopy->m_szReferenceID = m_szReferenceID;
        // Lets generated names go on from the same number in the copy.
        pCopy->m_NextDefaultNameID = m_NextDefaultNameID;
        for (const LAYER_STATE& layer : m_Layers)
            pCopy->createLayer(layer.name, layer.flags);
        // Done before the plain entity states: this makes the reference entities with their fuller
        // copy, and the loop below then skips them by name.
        for (const REFERENCE_SCENE_STATE& reference : m_ReferenceScenes)
            pCopy->createReferenceSceneFromEntityState(reference.id, reference.location, reference.flags,
                                                       reference.pEntityState, nullptr);
        // The other entity states come over as descriptions only: no
        // component priorities or flags, typed values, layers, network ids,
        // tags or reference scene names.
        settle();
        for (const CEntityState* pState : m_EntityStates)
        {
            if (pCopy->findEntityState(pState->getName()))
                continue;
            CEntityState* pNew = nullptr;
            // A state that cannot be made is left out, and the copy goes on with the next;
            // components below are treated the same way.
            if (OE_FAILED(pCopy->makeEntityState(pState->getName(), pState->getTemplate(), pState->getPriority(), &pNew)))
                continue;
            pNew->setFlags(pState->getFlags());
            for (oeUInt i = 0; i < pState->getNumEntityComponentStates(); ++i)
            {
                const CEntityComponentState* const pComponent = pState->componentStateAt(i);
                IEntityComponentState* pNewComponent = nullptr;
                if (OE_FAILED(pNew->createEntityComponentState(pComponent->getName(), pComponent->getType(),
                                                               &pNewComponent)))
                    continue;
                for (uint16_t p = 0; p < pComponent->getNumProperties(); ++p)
                {
                    oeConstStr szProperty = nullptr;
                    // Properties are carried over as text, with the property name fetched by the
                    // same call.
                    const oeConstStr szText = pComponent->getPropertyFromIndex(p, &szProperty, nullptr);
                    pNewComponent->setProperty(szProperty, szText, nullptr);
                }
            }
        }
    }
    catch (...)
    {
        // The half-filled copy goes back to the pool before the exception is passed on.
        pCopy->release();
        throw;
    }
    return pCopy;
}

ISceneState* CSceneState::clone() const
{
    CTraceScope trace("OE::CSceneState::clone");
    return GuardedCall(static_cast<ISceneState*>(nullptr), [this] { return cloneState(); });
}

void CSceneState::clear()
{
    m_szActiveLayer = DEFAULT_LAYER_NAME;
    // Records go before the entity states they point at, each giving back its file name. Taken
    // from the end, they leave the others unmoved, and removeEntityState then has no records left
    // to look through.
    while (!m_ReferenceScenes.empty())
        eraseReferenceSceneAt(static_cast<oeInt>(m_ReferenceScenes.size()) - 1);
    m_Layers.erase(m_Layers.begin(), m_Layers.end());
    destroyEntityStates();
    m_Name = nullptr;
    m_szReferenceID = nullptr;
    m_NextDefaultNameID = 0;
    // The layers were emptied above, so the default one has to be put back for the state to be
    // usable again.
    addDefaultLayer();
}

// The compiled byte, which clear() keeps on a live state, starts again at 0
// for the pool's next user.
void CSceneState::release()
{
    // Empties the state while it is still in use, so that its entity states and file names are
    // given back before the pool takes the object.
    clear();
    m_Compiled = 0;
    if (g_pSceneStatePool)
        g_pSceneStatePool->free(this);
}
}
