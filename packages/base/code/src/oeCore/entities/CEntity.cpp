/*
 * Runs the life of an entity record: taken from a pool, filled from a template and a state, given
 * components, tags and a place in its scene, then torn down and returned. Live components sit in
 * m_Components; m_PendingComponents holds records that are referenced without being live, either
 * named before they exist or already destroyed. A destroyed entity stays until its reference count
 * is zero and the pending list is empty, which deleteIfReady checks. createAllocator must run
 * before the first createInstance. The IEntity members at the end forward to CEntity, many of them
 * through a guard that turns exceptions into result codes.
 */
#include "oeCore/entities/CEntity.h"

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/entities/CCompiledEntityTemplate.h"
#include "oeCore/entities/CCompiledEntityTemplateComponent.h"
#include "oeCore/entities/CEntityComponentState.h"
#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/EntitySceneSeam.h"
#include "oeCore/entities/EntityTags.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/events/CEvent_EntityComponentAdded.h"
#include "oeCore/events/CEvent_EntityComponentRemoved.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeProfile.h"
#include "oeCore/oeTrace.h"

namespace OE
{
CEntityPool* g_pEntityPool = nullptr;

namespace
{
typedef CObjectPool<PRIORITY_COMPONENT_LIST, 4> PRIORITY_LIST_POOL;
PRIORITY_LIST_POOL* g_pPriorityListPool = nullptr;
// The entity pools own the tag nodes that entities and entity states link.
CEntityTagPool* g_pOwnTagPool = nullptr;

// An empty list with room for the count, so that filling it cannot fail
// half way with references taken.
PRIORITY_COMPONENT_LIST* TakeComponentList(oeUInt count)
{
    PRIORITY_COMPONENT_LIST* const pList = g_pPriorityListPool->allocate();
    pList->erase(pList->begin(), pList->end());
    try
    {
        pList->reserve(count);
    }
    catch (...)
    {
        // The list goes back before the exception leaves, as the caller has no pointer to return
        // it by.
        g_pPriorityListPool->free(pList);
        throw;
    }
    return pList;
}

void LogComponentError(oeResult code, oeConstStr szHeading, oeConstStr szComponent, oeConstStr szEntity,
                       oeConstStr szFile, oeUInt line)
{
    LogTexts(code, 1, szFile, line, {szHeading, szComponent, " in entity: ", szEntity});
}
}

// Keeps the live components sorted by ascending priority and rebuilds the order only after
// m_bByPriorityValid was dropped, which has to accompany each insert into and erase from
// m_Components. The flag is set last, so a throw on the way leaves the list to be rebuilt.
const CArray<CEntityComponent*>& CEntity::getComponentsByPriority()
{
    if (m_bByPriorityValid)
        return m_ByPriority;
    // The list's own bisection: the element met on an equal priority, else
    // the first of a higher one.
    CArray<CEntityComponent*>& list = m_ByPriority;
    list.erase(list.begin(), list.end());
    list.reserve(m_Components.size());
    for (CEntityComponent* pComponent : m_Components)
    {
        const int priority = pComponent->getPriorityValue();
        const oeInt count = static_cast<oeInt>(list.size());
        CEntityComponent** const p = list.begin();
        // The bisection stops at the first equal priority it meets, and the new component goes in
        // front of that one. Putting 3 into 1, 3, 3, 7 tests position 1 first, finds a 3 and
        // inserts there; putting 5 into 1, 3, 7 runs out with lo at 2, ahead of the 7. Equal
        // priorities therefore need not keep the order of m_Components: a, b, c of one priority
        // come out as c, b, a.
        oeInt lo = 0;
        oeInt hi = count - 1;
        oeInt at = -1;
        while (hi >= lo)
        {
            const oeInt mid = lo + (hi - lo) / 2;
            const int other = p[mid]->getPriorityValue();
            if (priority == other)
            {
                at = mid;
                break;
            }
            if (priority < other)
                hi = mid - 1;
            else
                lo = mid + 1;
        }
        if (at < 0)
            at = lo;
        list.pushBack(pComponent);
        CEntityComponent** const q = list.begin();
        for (oeInt i = count; i > at; --i)
            q[i] = q[i - 1];
        q[at] = pComponent;
    }
    m_bByPriorityValid = true;
    return list;
}

// The order is the entity's kept one: every walk of a frame would otherwise
// sort the same components again.
PRIORITY_COMPONENT_LIST* EnityCreateCmptsByPriority(CEntity* pEntity)
{
    CProfileScope profile("EnityCreateCmptsByPriority");
    if (!pEntity || !OE_VERIFY_TEXT(g_pPriorityListPool, "g_pPriorityListPool"))
        return nullptr;
    const CArray<CEntityComponent*>& order = pEntity->getComponentsByPriority();
    // The copy carries a reference for each component, so a walk over it survives components being
    // removed or destroyed by the calls it makes. It must be handed back through
    // EnityFreeCmptsByPriority.
    PRIORITY_COMPONENT_LIST* const pList = TakeComponentList(order.size());
    CArray<CEntityComponent*>& list = *pList;
    for (CEntityComponent* pComponent : order)
    {
        pComponent->acquire();
        list.pushBack(pComponent);
    }
    return pList;
}

// Gives the same kind of referenced copy in the order of getComponents, without building the
// priority order; it goes back through EnityFreeCmptsByPriority as well.
PRIORITY_COMPONENT_LIST* EntityCmptsInNameOrder(CEntity* pEntity)
{
    if (!pEntity || !OE_VERIFY_TEXT(g_pPriorityListPool, "g_pPriorityListPool"))
        return nullptr;
    PRIORITY_COMPONENT_LIST* const pList = TakeComponentList(pEntity->getComponents().size());
    // Appended as they come: the list is walked, never searched.
    CArray<CEntityComponent*>& components = *pList;
    for (CEntityComponent* pComponent : pEntity->getComponents())
    {
        pComponent->acquire();
        components.pushBack(pComponent);
    }
    return pList;
}

// Gives back the references first, then the emptied list. A reference released here can be the
// last one, so component pointers read from the list must not be used after this call.
void EnityFreeCmptsByPriority(PRIORITY_COMPONENT_LIST* pList)
{
    CProfileScope profile("EnityFreeCmptsByPriority");
    if (!pList)
        return;
    for (CEntityComponent* pComponent : *pList)
        pComponent->release();
    pList->erase(pList->begin(), pList->end());
    if (g_pPriorityListPool)
        g_pPriorityListPool->free(pList);
}

// A pool made here is made only while its pointer is null, so a repeated call keeps it and the
// records in it. The tag pool is also registered through SetEntityTagPool, because destroy reaches
// it through GetEntityTagPool.
void CEntity::createAllocator()
{
    CTraceScope trace("OE::CEntity::createAllocator");
    if (!g_pEntityPool)
        g_pEntityPool = new CEntityPool();
    if (!g_pPriorityListPool)
        g_pPriorityListPool = new PRIORITY_LIST_POOL();
    createValuePools();
    if (!g_pOwnTagPool)
    {
        g_pOwnTagPool = new CEntityTagPool();
        SetEntityTagPool(g_pOwnTagPool);
    }
}

void CEntity::destroyAllocator()
{
    CTraceScope trace("OE::CEntity::destroyAllocator");
    destroyValuePools();
    delete g_pEntityPool;
    g_pEntityPool = nullptr;
    delete g_pPriorityListPool;
    g_pPriorityListPool = nullptr;
    // Unregistered only if it is still the pool made here; another one set meanwhile stays. This
    // has to come before the delete, or GetEntityTagPool would hand out a dead pointer.
    if (GetEntityTagPool() == g_pOwnTagPool)
        SetEntityTagPool(nullptr);
    delete g_pOwnTagPool;
    g_pOwnTagPool = nullptr;
}

// The pool may hand out a record that served an earlier entity, so it is cleared before use. The
// reference count starts at 0: the caller gets no reference of its own.
CEntity* CEntity::createInstance()
{
    CTraceScope trace("OE::CEntity::createInstance");
    if (!OE_VERIFY_TEXT(g_pEntityPool, "g_pEntityPool"))
        return nullptr;
    CEntity* const pEntity = g_pEntityPool->allocate();
    pEntity->clearRecord();
    return pEntity;
}

// A recycled record still holds its last name buffer: it goes back here.
void CEntity::clearRecord()
{
    if (m_szName && g_pEntityNameManager)
        g_pEntityNameManager->freeEntityName(&m_szName);
    m_szName = nullptr;
    m_szTemplate = nullptr;
    m_Components.erase(m_Components.begin(), m_Components.end());
    m_bByPriorityValid = false;
    m_PendingComponents.erase(m_PendingComponents.begin(), m_PendingComponents.end());
    m_pScene = nullptr;
    m_pTags = nullptr;
    m_pReferenceScene = nullptr;
    m_pLayer = nullptr;
    m_RefCount = 0;
    m_Priority = 0;
    m_Flags = 0;
    m_State = 0;
    // This value stands for no network id: init takes over the state's id only if it differs from
    // it, and destroy puts it back.
    m_NetworkID = 0xFFFFFFFFu;
    m_KeptSlot = NO_SLOT;
    m_DestroySlot = NO_SLOT;
    m_SceneOrders = 0;
}

// A name that cannot be stored leaves the entity without one.
void CEntity::setName(oeConstStr szName)
{
    if (!g_pEntityNameManager)
        return;
    if (m_szName)
        g_pEntityNameManager->freeEntityName(&m_szName);
    g_pEntityNameManager->createEntityName(szName, &m_szName);
}

// Fills the record in a fixed order: own fields, then scene, layer, reference scene and tags, then
// components. Components come last, so an implementation called during their load finds the entity
// in its place. Only a refusal by the scene's addEntity fails the call; a component that cannot be
// made is logged and left out.
oeResult CEntity::init(IScene* pScene, oeConstStr szName, CCompiledEntityTemplate* pTemplate,
                       const IEntityState* pState)
{
    CTraceScope trace("OE::CEntity::init");
    IEntitySceneSeam& scenes = EntityScenes();
    m_pScene = pScene;
    setName(szName);
    // The state's priority wins, then the template's, and 0 is used when neither sets one. With a
    // state at NULL_ENTITY_PRIORITY and a template at 5 the entity gets 5.
    m_Priority = pState ? pState->getPriority() : NULL_ENTITY_PRIORITY;
    // Pre-caching is the one earlier state bit kept, since createComponent tests it below.
    m_State = static_cast<uint8_t>((m_State & STATE_PRE_CACHING) | STATE_INITIALISED);
    m_Flags = static_cast<uint8_t>((pState ? pState->getFlags() : 0) | ENTITY_FLAG_PVS);
    m_szTemplate = pTemplate ? pTemplate->getName() : nullptr;
    if (m_Priority == NULL_ENTITY_PRIORITY)
    {
        m_Priority = pTemplate ? pTemplate->getPriority() : NULL_ENTITY_PRIORITY;
        if (m_Priority == NULL_ENTITY_PRIORITY)
            m_Priority = 0;
    }

    // The networked bit in the state's flags is not taken over. It comes from the template's
    // "networked" meta-property or from a network id in the state, and only the latter sets
    // m_NetworkID here.
    m_Flags &= static_cast<uint8_t>(~ENTITY_FLAG_NETWORKED);
    oeConstStr szNetworked = nullptr;
    if (pTemplate && OE_SUCCEEDED(pTemplate->getMetaProperty("", "networked", &szNetworked)) &&
        StringToBool(szNetworked))
        m_Flags |= ENTITY_FLAG_NETWORKED;
    if (pState && pState->getNetworkID() != 0xFFFFFFFFu)
    {
        m_Flags |= ENTITY_FLAG_NETWORKED;
        m_NetworkID = pState->getNetworkID();
    }

    if (pScene)
    {
        const oeResult result = scenes.addEntity(pScene, this);
        if (OE_FAILED(result))
            return result;
        // A scene that maps no network ids in its mode still has the entity.
        if (m_Flags & ENTITY_FLAG_NETWORKED)
            scenes.addEntityToNetwork(pScene, this);

        // The state's layer is tried first, then the template's, then the default one. A name for
        // which the scene gives no layer counts as not given, so an entity naming a missing layer
        // lands in the template's or the default layer.
        ISceneLayer* pLayer = nullptr;
        if (oeConstStr szLayer = pState ? pState->getLayer() : nullptr)
            pLayer = scenes.getLayer(pScene, szLayer);
        if (!pLayer && pTemplate && pTemplate->getLayer())
            pLayer = scenes.getLayer(pScene, pTemplate->getLayer());
        if (!pLayer)
            pLayer = scenes.getLayer(pScene, DEFAULT_LAYER_NAME);
        if (OE_VERIFY_TEXT(pLayer, "p_layer"))
            scenes.addEntityToLayer(pLayer, this);

        if (oeConstStr szReferenceScene = pState ? pState->getReferenceScene() : nullptr)
        {
            if (IReferenceScene* pReferenceScene = scenes.getReferenceScene(pScene, szReferenceScene))
                scenes.addEntityToReferenceScene(pReferenceScene, this);
        }

        // Tags sit inside this block because addTag fails without a scene. Their results are
        // ignored: a tag that cannot be added does not stop the entity.
        if (pTemplate)
        {
            for (oeUInt i = 0; i < pTemplate->getNumTags(); ++i)
                addTag(pTemplate->getTag(static_cast<uint16_t>(i)));
        }
        for (const ENTITY_TAG* pTag = pState ? pState->getTagList() : nullptr; pTag; pTag = pTag->next)
            addTag(pTag->name);
    }

    if (pTemplate)
    {
        // A component's calls may destroy the entity: no more are made then.
        for (oeUInt i = 0; i < pTemplate->getNumComponents() && !isDestroyed(); ++i)
        {
            CCompiledEntityTemplateComponent* const pComponent = pTemplate->componentAt(i);
            if (!pComponent || !pComponent->getType())
                continue;
            const IEntityComponentState* const pComponentState =
                pState ? pState->getEntityComponentState(pComponent->getName()) : nullptr;
            createComponent(pComponent->getName(), pComponent->getType(), pComponent, pComponentState, true);
        }
    }
    // The second pass makes the components that only the state has. Those the template also names
    // were handled above, together with their state, and are skipped.
    const oeUInt numStates = pState ? pState->getNumEntityComponentStates() : 0;
    for (oeUInt i = 0; i < numStates && !isDestroyed(); ++i)
    {
        const IEntityComponentState* const pComponentState =
            pState->getEntityComponentStateFromIndex(static_cast<uint16_t>(i));
        if (!pComponentState || (pTemplate && pTemplate->findComponent(pComponentState->getName())))
            continue;
        createComponent(pComponentState->getName(), pComponentState->getType(), nullptr, pComponentState, false);
    }
    return 0;
}

// Makes one component for init and returns no error, so the entity goes on with the rest after a
// failure. pState may be null, which leaves the priority unset and the flags at 0.
void CEntity::createComponent(oeConstStr szName, oeConstStr szType,
                              CCompiledEntityTemplateComponent* pTemplateComponent,
                              const IEntityComponentState* pState, bool bFromTemplate)
{
    const int8_t priority = pState ? pState->getPriority() : NULL_ENTITY_COMPONENT_PRIORITY;
    const uint8_t flags = pState ? pState->getFlags() : 0;
    // While pre-caching only the types that ask for it are made.
    if (m_State & STATE_PRE_CACHING)
    {
        IEntityComponentImplFactory* const pFactory = GetEntityComponentImplFactory(szType);
        const ENTITY_COMPONENT_INFO* const pInfo = pFactory ? pFactory->getInfo() : nullptr;
        if (!pInfo || !(pInfo->flags & ENTITY_COMPONENT_INFO_PRECACHE))
            return;
    }
    CEntityComponent* pComponent = nullptr;
    const oeResult result = createEntityComponent(szName, szType, priority, flags, &pComponent,
                                                  bFromTemplate ? pTemplateComponent : nullptr);
    if (OE_FAILED(result))
    {
        LogComponentError(result, "Error creating entity component: ", szName, m_szName, __FILE__, __LINE__);
        return;
    }
    // Logging differs by origin: a template component whose load answers
    // OE_F_IGNORE_ENTITY_COMPONENT is dropped without a log entry, while one that only the state
    // asks for is logged.
    loadNewComponent(pComponent, szType, pTemplateComponent, pState, !bFromTemplate, __FILE__, __LINE__);
}

// Builds the component's values in layers: type defaults, then the template's, then the instance
// state's, and hands the result to loadComponentProperties. The first failing step picks the
// heading for the log and skips the rest. On failure the component is taken off the entity and
// destroyed, so a caller must not use pComponent after an error.
oeResult CEntity::loadNewComponent(CEntityComponent* pComponent, oeConstStr szType,
                                   CCompiledEntityTemplateComponent* pTemplateComponent,
                                   const IEntityComponentState* pState, bool bLogIgnore, oeConstStr szSourceFile,
                                   oeUInt sourceLine)
{
    PROPERTY_VALUE_ARRAY* pValues = nullptr;
    PROPERTY_VALUE_ARRAY* pInstance = nullptr;
    oeConstStr szHeading = nullptr;
    // Its load calls the implementation, which may destroy the component or
    // the entity: the record is held until the end.
    pComponent->acquire();
    oeResult result = createDefaultComponentPropVals(
        szType, &pValues, pTemplateComponent ? &pTemplateComponent->defaultsLink() : nullptr);
    if (OE_FAILED(result))
        szHeading = "Error creating default properties for entity component: ";
    if (OE_SUCCEEDED(result) && pTemplateComponent)
    {
        result = mergeTemplatePropVals(pTemplateComponent, pValues);
        if (OE_FAILED(result))
            szHeading = "Error creating template properties for entity component: ";
    }
    if (OE_SUCCEEDED(result) && pState)
    {
        result = mergeInstancePropVals(pComponent, pValues, pState, &pInstance);
        if (OE_FAILED(result))
            szHeading = "Error generating instance properties for entity component: ";
    }
    if (OE_SUCCEEDED(result))
    {
        result = loadComponentProperties(pValues, pComponent);
        if (OE_FAILED(result) && (result != OE_F_IGNORE_ENTITY_COMPONENT || bLogIgnore))
            szHeading = "Error loading entity component: ";
    }
    freePropertyValueArray(pValues, false);
    freePropertyValueArray(pInstance, true);
    // Destroyed during its load: the destruction did the rest.
    const bool bGone = !pComponent->isExisting();
    if (bGone)
        result = OE_F_INVALID_ENTITY_COMPONENT;
    else if (OE_FAILED(result))
    {
        if (szHeading)
            LogComponentError(result, szHeading, pComponent->getNameHandle(), m_szName, szSourceFile, sourceLine);
        // The component leaves the entity's lists before it is destroyed. The hold is given back
        // in between, because a record destroyed while someone still refers to it is kept as
        // pending instead of being freed.
        removeEntityComponentInternal(pComponent);
    }
    pComponent->release();
    if (!bGone && OE_FAILED(result))
        pComponent->destroy();
    return result;
}

// Sets up a record that has a name and a scene but no components. STATE_PRE_CACHED lets
// deleteIfReady free it when the last reference goes, without a call to destroy.
oeResult CEntity::initAsReference(oeConstStr szName, IScene* pScene)
{
    CTraceScope trace("OE::CEntity::initAsReference");
    m_pScene = pScene;
    m_State = STATE_INITIALISED | STATE_PRE_CACHED;
    setName(szName);
    return 0;
}

CEntityComponent* CEntity::findEntityComponent(oeConstStr szName) const
{
    const oeInt index = szName ? m_Components.search(szName) : -1;
    return index >= 0 ? m_Components[index] : nullptr;
}

// Makes a component and puts it in the live list without loading its properties; loadNewComponent
// has to follow. No reference is taken for *ppComponent, which is null on failure.
oeResult CEntity::createEntityComponent(oeConstStr szName, oeConstStr szType, int8_t priority, uint8_t flags,
                                        CEntityComponent** ppComponent,
                                        CCompiledEntityTemplateComponent* pTemplateComponent)
{
    CTraceScope trace("OE::CEntity::createEntityComponent");
    if (ppComponent)
        *ppComponent = nullptr;
    if (!szType)
        return OE_F_UNKNOWN_ENTITY_COMPONENT_TYPE;
    if (findEntityComponent(szName))
        return OE_F_ENTITY_COMPONENT_NAME_ALREADY_EXISTS;
    if (!OE_VERIFY_TEXT(g_pEntityNameManager, "g_pEntityNameManager"))
        return OE_F_FAIL;
    CEntityComponent* pComponent = nullptr;
    const oeInt pending = szName ? m_PendingComponents.search(szName) : -1;
    if (pending >= 0)
    {
        // A pending record of this name is brought to life instead of making a second one, so
        // pointers that others already hold to it now refer to the live component.
        pComponent = m_PendingComponents[pending];
        m_PendingComponents.eraseAt(pending);
    }
    else
    {
        if (!pTemplateComponent || !szName)
        {
            // The name is interned before a record is taken, so a name that cannot be stored
            // returns with nothing to undo. A named component that comes from a template skips
            // this.
            oeConstStr szHandle = nullptr;
            const oeResult interned = g_pEntityNameManager->createEntityComponentName(szName, &szHandle);
            if (OE_FAILED(interned))
                return interned;
        }
        pComponent = CEntityComponent::createInstance();
        if (!pComponent)
            return OE_F_FAIL;
    }
    const oeResult result = pComponent->init(this, szName, szType, priority, flags, pTemplateComponent);
    if (OE_FAILED(result))
    {
        pComponent->destroy();
        return result;
    }
    m_Components.insert(pComponent);
    m_bByPriorityValid = false;
    if (ppComponent)
        *ppComponent = pComponent;
    return result;
}

// Gives the pending record for a name, making one if there is none, so that others can hold a
// component that does not exist yet. It does not look at the live list and takes no reference:
// acquireEntityComponent does both.
oeResult CEntity::createReferenceComponent(oeConstStr szName, CEntityComponent** ppComponent)
{
    CTraceScope trace("OE::CEntity::createReferenceComponent");
    *ppComponent = nullptr;
    const oeInt pending = szName ? m_PendingComponents.search(szName) : -1;
    if (pending >= 0)
    {
        *ppComponent = m_PendingComponents[pending];
        return 0;
    }
    if (!OE_VERIFY_TEXT(g_pEntityNameManager, "g_pEntityNameManager"))
        return OE_F_FAIL;
    oeConstStr szHandle = nullptr;
    oeResult result = g_pEntityNameManager->createEntityComponentName(szName, &szHandle);
    if (OE_FAILED(result))
        return result;
    CEntityComponent* const pComponent = CEntityComponent::createInstance();
    if (!pComponent)
        return OE_F_FAIL;
    result = pComponent->initAsReference(this, szName);
    if (OE_FAILED(result))
    {
        pComponent->destroy();
        return result;
    }
    m_PendingComponents.insert(pComponent);
    *ppComponent = pComponent;
    return 0;
}

// The live component comes first. Without bCreate a name that is only pending answers
// OE_F_UNKNOWN_ENTITY_COMPONENT_NAME, so a caller interested in live components alone passes
// false. On success the caller owns one reference and must release it.
oeResult CEntity::acquireEntityComponent(oeConstStr szName, bool bCreate, CEntityComponent** ppComponent)
{
    *ppComponent = nullptr;
    if (CEntityComponent* const pLive = findEntityComponent(szName))
    {
        pLive->acquire();
        *ppComponent = pLive;
        return 0;
    }
    if (!bCreate)
        return OE_F_UNKNOWN_ENTITY_COMPONENT_NAME;
    CEntityComponent* pReference = nullptr;
    const oeResult result = createReferenceComponent(szName, &pReference);
    if (OE_FAILED(result))
        return result;
    pReference->acquire();
    *ppComponent = pReference;
    return result;
}

// Puts a record on the pending list, where it keeps the entity's own record from being freed until
// removeEntityComponentInternal takes it off again.
oeResult CEntity::addEntityComponentReference(CEntityComponent* pComponent)
{
    CTraceScope trace("OE::CEntity::addEntityComponentReference");
    // One bisection finds both a record of the name and the place for this one.
    bool bExisted = false;
    m_PendingComponents.insertUnique(pComponent, bExisted);
    return bExisted ? OE_F_ENTITY_COMPONENT_NAME_ALREADY_EXISTS : 0;
}

// Looks in the pending list first, then in the live one, and for the record itself rather than its
// name. deleteIfReady comes last, because an entity that waited only for this pending record is
// freed there; callers must reckon with the entity being gone on return.
oeResult CEntity::removeEntityComponentInternal(CEntityComponent* pComponent)
{
    CTraceScope trace("OE::CEntity::removeEntityComponentInternal");
    const oeInt pending = m_PendingComponents.indexOf(pComponent);
    if (pending >= 0)
    {
        m_PendingComponents.eraseAt(pending);
    }
    else
    {
        const oeInt live = m_Components.indexOf(pComponent);
        if (live < 0)
            return OE_F_UNKNOWN_ENTITY_COMPONENT_NAME;
        m_Components.eraseAt(live);
        m_bByPriorityValid = false;
    }
    deleteIfReady();
    return 0;
}

// Adds a component from a state, then announces it. The entity is held throughout, as the
// implementation's load and the event handlers may release or destroy it. On success the caller
// owns a reference to *ppComponent.
oeResult CEntity::addEntityComponent(const IEntityComponentState* pState, CEntityComponent** ppComponent)
{
    CTraceScope trace("OE::CEntity::addEntityComponent");
    CHold hold(*this);
    if (ppComponent)
        *ppComponent = nullptr;
    if (!pState)
        return OE_F_INVALID_ARG;
    oeConstStr szName = nullptr;
    oeConstStr szType = nullptr;
    int8_t priority = NULL_ENTITY_COMPONENT_PRIORITY;
    uint8_t flags = 0;
    pState->getInfo(&szName, &szType, &priority, &flags);
    CEntityComponent* pComponent = nullptr;
    oeResult result = createEntityComponent(szName, szType, priority, flags, &pComponent);
    if (OE_FAILED(result))
        return result;
    result = loadNewComponent(pComponent, szType, nullptr, pState, true, __FILE__, __LINE__);
    if (OE_FAILED(result))
        return result;
    if (ppComponent)
    {
        // The caller's reference is taken before the event, so a handler that removes the
        // component cannot free the record under the caller.
        pComponent->acquire();
        *ppComponent = pComponent;
    }
    if (CEventManager* const pManager = CEventManager::getInstance())
    {
        CEvent_EntityComponentAdded event(pComponent);
        pManager->raiseEntityEvent(&event, this, EVENT_RAISE_LOCAL, nullptr);
    }
    return result;
}

// Announces the removal, then takes the component off the live list and destroys it, at once or
// through the scene. The event goes out first, so handlers can still find the component by name.
oeResult CEntity::removeEntityComponent(oeConstStr szName, bool bDeferred)
{
    CTraceScope trace("OE::CEntity::removeEntityComponent");
    CHold hold(*this);
    CEntityComponent* const pComponent = findEntityComponent(szName);
    if (!pComponent)
        return OE_F_UNKNOWN_ENTITY_COMPONENT_NAME;
    // The event holds its own reference until it goes.
    CEvent_EntityComponentRemoved event(pComponent);
    if (CEventManager* const pManager = CEventManager::getInstance())
        pManager->raiseEntityEvent(&event, this, EVENT_RAISE_LOCAL, nullptr);
    // A handler that removed it already has done the rest.
    const oeInt live = m_Components.indexOf(pComponent);
    if (live < 0)
        return 0;
    m_Components.eraseAt(live);
    m_bByPriorityValid = false;
    if (IEntityComponentImpl* const pImpl = pComponent->getImpl())
        pImpl->preDestroyEntityComponent();
    if (bDeferred && m_pScene)
    {
        pComponent->markToBeDestroyed();
        // Held until the scene destroys it, so that the destruction never
        // reaches a record that went back to the pool meanwhile.
        acquire();
        // The flag records the reference just taken. If the scene refuses, both are undone and the
        // component is destroyed below as if the removal were not deferred.
        pComponent->m_bHoldsEntity = true;
        if (OE_SUCCEEDED(EntityScenes().deferEntityComponentDestroy(m_pScene, pComponent)))
            return 0;
        pComponent->m_bHoldsEntity = false;
        release();
    }
    pComponent->destroy();
    return 0;
}

oeResult CEntity::removeEntityComponent(CEntityComponent* pComponent, bool bDeferred)
{
    if (!pComponent)
        return OE_F_INVALID_ENTITY_COMPONENT;
    return removeEntityComponent(pComponent->getNameHandle(), bDeferred);
}

void CEntity::release()
{
    CTraceScope trace("OE::CEntity::release");
    // The count stops at 0 instead of wrapping round. The record may be gone once this method
    // returns.
    if (m_RefCount > 0)
        --m_RefCount;
    deleteIfReady();
}

// Frees the record once three things hold: no references, a destroyed or pre-cached state, and an
// empty pending list. release and removeEntityComponentInternal both call it, so whichever
// condition is met last sets it off: with a count of 0 and one pending component left on a
// destroyed entity, removing that component frees the entity. No member may be touched afterwards.
void CEntity::deleteIfReady()
{
    CTraceScope trace("OE::CEntity::deleteIfReady");
    if (m_RefCount != 0 || !(m_State & (STATE_DESTROYED | STATE_PRE_CACHED)) || !m_PendingComponents.empty())
        return;
    // The scene must let go of the entity before the record returns to the pool, or it would keep
    // a pointer to a record that can be reused.
    if (m_pScene)
        EntityScenes().removePreCachedEntity(m_pScene, this);
    if (OE_VERIFY_TEXT(g_pEntityPool, "g_pEntityPool"))
        g_pEntityPool->free(this);
}

// Takes the entity apart: components, tags, layer, reference scene, network, scene. The record
// goes back to the pool here only if it has no references and no pending components; otherwise it
// stays, marked destroyed, until deleteIfReady frees it. With bSceneTearDown the link to the scene
// is dropped instead of asking the scene to remove the entity.
oeResult CEntity::destroy(bool bSceneTearDown)
{
    CTraceScope trace("OE::CEntity::destroy");
    IEntitySceneSeam& scenes = EntityScenes();
    if (!bSceneTearDown && m_pScene && (m_Flags & ENTITY_FLAG_REFERENCE))
        scenes.removeReferenceScene(m_pScene, m_szName);

    // The list's references send every destroyed record to the pending list.
    PRIORITY_COMPONENT_LIST* const pList = EnityCreateCmptsByPriority(this);
    if (pList)
    {
        // Components are destroyed against the priority order: priorities 1, 3, 7 go as 7, 3, 1.
        for (oeInt i = static_cast<oeInt>(pList->size()) - 1; i >= 0; --i)
            (*pList)[i]->destroy();
    }
    // The storage stays with the pooled record for its next entity.
    m_Components.erase(m_Components.begin(), m_Components.end());
    m_bByPriorityValid = false;
    // These references must be given back before m_PendingComponents is tested below, or the
    // records they keep there would hold back the entity.
    EnityFreeCmptsByPriority(pList);

    // Each round must move m_pTags on or the loop would not end, hence three attempts: through the
    // scene's tag entry, then straight from the list, and at last by stepping over the node. pHead
    // is read again only while it is still the head.
    while (m_pTags)
    {
        const ENTITY_TAG* const pHead = m_pTags;
        removeTag(pHead->name);
        // A node that no scene entry holds is unlinked all the same.
        if (m_pTags == pHead && GetEntityTagPool())
            RemoveEntityTag(&m_pTags, pHead->name, *GetEntityTagPool());
        if (m_pTags == pHead)
            m_pTags = pHead->next;
    }
    if (m_pLayer)
    {
        scenes.removeEntityFromLayer(m_pLayer, this);
        m_pLayer = nullptr;
    }
    if (m_pReferenceScene)
    {
        scenes.removeEntityFromReferenceScene(m_pReferenceScene, this);
        m_pReferenceScene = nullptr;
    }
    if ((m_Flags & ENTITY_FLAG_NETWORKED) && m_pScene)
    {
        scenes.removeEntityFromNetwork(m_pScene, this);
        m_Flags &= static_cast<uint8_t>(~ENTITY_FLAG_NETWORKED);
        m_NetworkID = 0xFFFFFFFFu;
    }
    // With the link null, both removeEntity and the pre-cached list are passed over below. The
    // network removal above still needs the link, so it has to come first.
    if (bSceneTearDown)
        m_pScene = nullptr;
    if (m_pScene)
        scenes.removeEntity(m_pScene, this);

    // Someone still refers to the entity or to one of its components, so the record has to stay.
    // The scene is asked to keep it as pre-cached; if that fails, STATE_DESTROYED alone is still
    // enough for deleteIfReady.
    if (m_RefCount != 0 || !m_PendingComponents.empty())
    {
        m_State |= STATE_DESTROYED;
        if (m_pScene)
        {
            m_State |= STATE_PRE_CACHED;
            if (OE_FAILED(scenes.addPreCachedEntity(m_pScene, this)))
                m_State &= static_cast<uint8_t>(~STATE_PRE_CACHED);
        }
        return 0;
    }
    if (OE_VERIFY_TEXT(g_pEntityPool, "g_pEntityPool"))
        g_pEntityPool->free(this);
    return 0;
}

// Frees the record and its pending components without looking at reference counts, so pointers to
// them must not be used afterwards. Each implementation is shut down before its component record
// goes back.
void CEntity::freeToPool()
{
    for (CEntityComponent* pComponent : m_PendingComponents)
    {
        pComponent->shutDownImpl();
        pComponent->addState(CEntityComponent::STATE_DESTROYED);
        if (g_pEntityComponentPool)
            g_pEntityComponentPool->free(pComponent);
    }
    m_PendingComponents.erase(m_PendingComponents.begin(), m_PendingComponents.end());
    if (OE_VERIFY_TEXT(g_pEntityPool, "g_pEntityPool"))
        g_pEntityPool->free(this);
}

void CEntity::detachFromScene()
{
    m_pScene = nullptr;
    // Walks backwards because eraseAt closes the gap: erasing position 2 shifts only the entries
    // above it, which were already visited. A pending record with references or an implementation
    // stays; the others go straight to the pool.
    for (oeInt i = static_cast<oeInt>(m_PendingComponents.size()) - 1; i >= 0; --i)
    {
        CEntityComponent* const pComponent = m_PendingComponents[i];
        if (pComponent->getRefCount() != 0 || pComponent->getImpl())
            continue;
        m_PendingComponents.eraseAt(i);
        pComponent->addState(CEntityComponent::STATE_DESTROYED);
        if (g_pEntityComponentPool)
            g_pEntityComponentPool->free(pComponent);
    }
}

oeResult CEntity::addTag(oeConstStr szTag)
{
    CTraceScope trace("OE::CEntity::addTag");
    // Tag entries belong to a scene.
    if (!m_pScene)
        return OE_F_FAIL;
    IEntitySceneSeam& scenes = EntityScenes();
    SCENE_TAG* pTag = scenes.findEntityTag(m_pScene, szTag);
    if (!pTag)
    {
        const oeResult result = scenes.createEntityTag(m_pScene, szTag, &pTag);
        if (OE_FAILED(result))
            return result;
        if (!pTag)
            return OE_F_FAIL;
    }
    const oeResult result = pTag->addEntity(this);
    // An entry without entities must not stay: this drops one just made when the entity could not
    // be added, while an entry that others use is left alone.
    if (OE_FAILED(result) && pTag->entities.empty())
        scenes.dropEntityTag(m_pScene, pTag);
    return result;
}

oeResult CEntity::removeTag(oeConstStr szTag)
{
    CTraceScope trace("OE::CEntity::removeTag");
    IEntitySceneSeam& scenes = EntityScenes();
    SCENE_TAG* const pTag = m_pScene ? scenes.findEntityTag(m_pScene, szTag) : nullptr;
    if (!pTag)
        return OE_F_UNKNOWN_ENTITY_TAG;
    // Taking the tag off may release the last reference: keep the scene.
    IScene* const pScene = m_pScene;
    pTag->removeEntity(this);
    if (pTag->entities.empty())
        scenes.dropEntityTag(pScene, pTag);
    return 0;
}

bool CEntity::hasTag(oeConstStr szTag) const
{
    CTraceScope trace("OE::CEntity::hasTag");
    // A plain walk over the entity's own list that ignores case, so "Door" finds a tag "door". It
    // needs no scene, unlike addTag and removeTag.
    for (const ENTITY_TAG* pTag = m_pTags; pTag; pTag = pTag->next)
        if (StrICmp(pTag->name, szTag) == 0)
            return true;
    return false;
}
}

using namespace OE;

// The exported face: each member reads the record or forwards to it. Those
// that can run out of memory answer OE_F_OUT_OF_MEMORY instead of throwing.

void IEntity::acquire()
{
    CEntity::fromInterface(this)->acquire();
}

void IEntity::release()
{
    CEntity::fromInterface(this)->release();
}

oeConstStr IEntity::getName() const
{
    return CEntity::fromInterface(this)->getNameText();
}

oeConstStr IEntity::getTemplate() const
{
    return CEntity::fromInterface(this)->getTemplateName();
}

IScene* IEntity::getScene() const
{
    return CEntity::fromInterface(this)->getSceneLink();
}

ISceneLayer* IEntity::getLayer()
{
    return CEntity::fromInterface(this)->getLayerLink();
}

const ISceneLayer* IEntity::getLayer() const
{
    return CEntity::fromInterface(this)->getLayerLink();
}

IReferenceScene* IEntity::getReferenceScene()
{
    return CEntity::fromInterface(this)->getReferenceSceneLink();
}

const IReferenceScene* IEntity::getReferenceScene() const
{
    return CEntity::fromInterface(this)->getReferenceSceneLink();
}

int16_t IEntity::getPriority() const
{
    return CEntity::fromInterface(this)->getPriorityValue();
}

oeUInt IEntity::getNetworkID() const
{
    return CEntity::fromInterface(this)->getNetworkIDValue();
}

uint8_t IEntity::getFlags() const
{
    return CEntity::fromInterface(this)->getFlagsByte();
}

bool IEntity::getCompile() const
{
    return (CEntity::fromInterface(this)->getFlagsByte() & ENTITY_FLAG_COMPILE) != 0;
}

void IEntity::setCompile(bool bCompile)
{
    CEntity* const pEntity = CEntity::fromInterface(this);
    const uint8_t flags = pEntity->getFlagsByte();
    pEntity->setFlagsByte(static_cast<uint8_t>(bCompile ? flags | ENTITY_FLAG_COMPILE : flags & ~ENTITY_FLAG_COMPILE));
}

bool IEntity::getPVS() const
{
    return (CEntity::fromInterface(this)->getFlagsByte() & ENTITY_FLAG_PVS) != 0;
}

void IEntity::setPVS(bool bPVS)
{
    CEntity* const pEntity = CEntity::fromInterface(this);
    const uint8_t flags = pEntity->getFlagsByte();
    pEntity->setFlagsByte(static_cast<uint8_t>(bPVS ? flags | ENTITY_FLAG_PVS : flags & ~ENTITY_FLAG_PVS));
}

bool IEntity::exists() const
{
    return CEntity::fromInterface(this)->isExisting();
}

bool IEntity::isToBeDestroyed() const
{
    return (CEntity::fromInterface(this)->getStateByte() & CEntity::STATE_TO_BE_DESTROYED) != 0;
}

bool IEntity::isWarmedUp() const
{
    return (CEntity::fromInterface(this)->getStateByte() & CEntity::STATE_WARMED_UP) != 0;
}

bool IEntity::isPreCaching() const
{
    return (CEntity::fromInterface(this)->getStateByte() & CEntity::STATE_PRE_CACHING) != 0;
}

uint16_t IEntity::getNumEntityComponents() const
{
    // Counts the live components; pending records are not included.
    return static_cast<uint16_t>(CEntity::fromInterface(this)->getComponents().size());
}

namespace
{
// Reads a live component by its place in name order and gives null past the end. An index holds
// only until a component is added or removed: with a and c at 0 and 1, adding b moves c to 2.
CEntityComponent* ComponentAt(const CEntity* pEntity, uint16_t index)
{
    const CEntity::COMPONENTS& components = pEntity->getComponents();
    return index < components.size() ? components[index] : nullptr;
}
}

oeConstStr IEntity::getEntityComponentName(uint16_t index) const
{
    CEntityComponent* const pComponent = ComponentAt(CEntity::fromInterface(this), index);
    // A component that has no implementation reads as null, the same as an index out of range.
    return pComponent && pComponent->getImpl() ? pComponent->getNameHandle() : nullptr;
}

oeConstStr IEntity::getEntityComponentType(uint16_t index) const
{
    CEntityComponent* const pComponent = ComponentAt(CEntity::fromInterface(this), index);
    const ENTITY_COMPONENT_INFO* const pInfo = pComponent ? pComponent->getInfo() : nullptr;
    return pInfo ? pInfo->szType : nullptr;
}

oeResult IEntity::acquireEntityComponentFromIndex(uint16_t index, IEntityComponent** ppComponent)
{
    if (!OE_VERIFY_TEXT(ppComponent, "ppComponent"))
        return OE_F_INVALID_ARG;
    *ppComponent = nullptr;
    CEntityComponent* const pComponent = ComponentAt(CEntity::fromInterface(this), index);
    if (!pComponent)
        return OE_F_INVALID_ENTITY_COMPONENT;
    pComponent->acquire();
    *ppComponent = pComponent;
    return 0;
}

oeResult IEntity::acquireEntityComponentFromIndex(uint16_t index, const IEntityComponent** ppComponent) const
{
    if (!OE_VERIFY_TEXT(ppComponent, "ppComponent"))
        return OE_F_INVALID_ARG;
    IEntityComponent* pComponent = nullptr;
    const oeResult result = const_cast<IEntity*>(this)->acquireEntityComponentFromIndex(index, &pComponent);
    *ppComponent = pComponent;
    return result;
}

oeResult IEntity::acquireEntityComponent(oeConstStr szName, IEntityComponent** ppComponent, bool bCreate)
{
    if (!OE_VERIFY_TEXT(ppComponent, "ppComponent"))
        return OE_F_INVALID_ARG;
    *ppComponent = nullptr;
    CEntity* const pEntity = CEntity::fromInterface(this);
    // The out pointer was cleared outside the guard, so it is still null if the call throws and
    // the guard's code is returned.
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        CEntityComponent* pComponent = nullptr;
        const oeResult result = pEntity->acquireEntityComponent(szName, bCreate, &pComponent);
        *ppComponent = pComponent;
        return result;
    });
}

// A reference component made here changes the record's pending list only.
oeResult IEntity::acquireEntityComponent(oeConstStr szName, const IEntityComponent** ppComponent, bool bCreate) const
{
    if (!OE_VERIFY_TEXT(ppComponent, "ppComponent"))
        return OE_F_INVALID_ARG;
    IEntityComponent* pComponent = nullptr;
    const oeResult result = const_cast<IEntity*>(this)->acquireEntityComponent(szName, &pComponent, bCreate);
    *ppComponent = pComponent;
    return result;
}

oeResult IEntity::addEntityComponent(const IEntityComponentState* pState, IEntityComponent** ppComponent)
{
    CEntity* const pEntity = CEntity::fromInterface(this);
    if (ppComponent)
        *ppComponent = nullptr;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        CEntityComponent* pComponent = nullptr;
        // Without an out pointer none is passed on, so no reference is taken that nobody could
        // release.
        const oeResult result = pEntity->addEntityComponent(pState, ppComponent ? &pComponent : nullptr);
        if (ppComponent)
            *ppComponent = pComponent;
        return result;
    });
}

// The temporary state is the scene's to lend.
oeResult IEntity::addEntityComponent(oeConstStr szName, oeConstStr szType, int8_t priority, uint8_t flags,
                                     IEntityComponent** ppComponent)
{
    if (ppComponent)
        *ppComponent = nullptr;
    // The arguments are packed into a state so that the overload above does the adding. An entity
    // without a scene cannot borrow such a state and fails here.
    IScene* const pScene = CEntity::fromInterface(this)->getSceneLink();
    IEntityComponentState* const pState = pScene ? EntityScenes().createEntityComponentState(pScene) : nullptr;
    if (!pState)
        return OE_F_FAIL;
    oeResult result = pState->init(szName, szType, priority, flags);
    if (OE_SUCCEEDED(result))
        result = addEntityComponent(pState, ppComponent);
    pState->release();
    // Success codes are all reported as plain 0.
    return OE_FAILED(result) ? result : 0;
}

oeResult IEntity::removeEntityComponent(oeConstStr szName, bool bDeferred)
{
    CEntity* const pEntity = CEntity::fromInterface(this);
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] { return pEntity->removeEntityComponent(szName, bDeferred); });
}

oeResult IEntity::removeEntityComponent(IEntityComponent* pComponent, bool bDeferred)
{
    CEntity* const pEntity = CEntity::fromInterface(this);
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        return pEntity->removeEntityComponent(CEntityComponent::fromInterface(pComponent), bDeferred);
    });
}

const ENTITY_TAG* IEntity::getTagList() const
{
    return CEntity::fromInterface(this)->getTags();
}

oeResult IEntity::addTag(oeConstStr szTag)
{
    CEntity* const pEntity = CEntity::fromInterface(this);
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] { return pEntity->addTag(szTag); });
}

oeResult IEntity::removeTag(oeConstStr szTag)
{
    CEntity* const pEntity = CEntity::fromInterface(this);
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] { return pEntity->removeTag(szTag); });
}

bool IEntity::hasTag(oeConstStr szTag) const
{
    return CEntity::fromInterface(this)->hasTag(szTag);
}

oeResult IEntity::registerForEvent(oeUInt eventTypeId, IEventHandler* pHandler, int16_t priority)
{
    if (!OE_VERIFY_TEXT(pHandler, "pHandler"))
        return OE_F_INVALID_ARG;
    CEventManager* const pManager = CEventManager::getInstance();
    // Without an event manager there is nothing to register with, and the caller gets OE_F_FAIL.
    return pManager ? pManager->registerForEntityEvent(this, eventTypeId, pHandler, priority) : OE_F_FAIL;
}

oeResult IEntity::unregisterForEvent(oeUInt eventTypeId, IEventHandler* pHandler)
{
    if (!OE_VERIFY_TEXT(pHandler, "pHandler"))
        return OE_F_INVALID_ARG;
    CEventManager* const pManager = CEventManager::getInstance();
    return pManager ? pManager->unregisterForEntityEvent(this, eventTypeId, pHandler) : OE_F_FAIL;
}

void IEntity::setPriority(int16_t priority)
{
    CEntity* const pEntity = CEntity::fromInterface(this);
    // This member has no result, so a failure caught by the guard is not reported to the caller.
    GuardedCall([&] { pEntity->setPriority(priority); });
}

oeResult IEntity::warmUp()
{
    CEntity* const pEntity = CEntity::fromInterface(this);
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] { return pEntity->warmUp(); });
}

oeResult IEntity::activateScene()
{
    CEntity* const pEntity = CEntity::fromInterface(this);
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] { return pEntity->activateScene(); });
}

oeResult IEntity::deactivateScene()
{
    CEntity* const pEntity = CEntity::fromInterface(this);
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] { return pEntity->deactivateScene(); });
}

oeResult IEntity::cache(uint8_t mode, float value)
{
    CEntity* const pEntity = CEntity::fromInterface(this);
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] { return pEntity->cache(mode, value); });
}

// A handler's exception stops here, as it does for RaiseEvent.
oeResult IEntity::sendEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions)
{
    CEntity* const pEntity = CEntity::fromInterface(this);
    // The guard's code is OE_F_FAIL here and in raiseEvent, as a handler may throw for reasons
    // other than memory.
    return GuardedCall(OE_F_FAIL, [&] { return pEntity->sendEvent(pEvent, flags, pOptions); });
}

oeResult IEntity::raiseEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions)
{
    CEntity* const pEntity = CEntity::fromInterface(this);
    return GuardedCall(OE_F_FAIL, [&] { return pEntity->raiseEvent(pEvent, flags, pOptions); });
}

oeResult IEntity::sync()
{
    CEntity* const pEntity = CEntity::fromInterface(this);
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] { return pEntity->sync(); });
}

IEntity& IEntity::operator=(const IEntity&)
{
    // Assigning through the interface leaves the target unchanged: the name buffer, component
    // lists and scene links belong to one record and must not be copied into another.
    return *this;
}
