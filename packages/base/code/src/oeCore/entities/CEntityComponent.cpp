/*
 * Runs the life of a pooled component record and carries events and queries between callers and
 * the implementation object behind it. A record goes from createInstance() to init(), which makes
 * the implementation, or to initAsReference(), which leaves a placeholder without one. destroy()
 * shuts the implementation down and gives the record back once no references are left.
 * createAllocator() has to run before the first record is made. Changes to a referenced record
 * move a shared counter that tells holders to read it again. The IEntityComponent members at the
 * end cast back to the same record.
 */
#include "oeCore/entities/CEntityComponent.h"

#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/entities/CCompiledEntityTemplateComponent.h"
#include "oeCore/entities/CEntity.h"
#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeEntityComponentFactory.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeProfile.h"
#include "oeCore/oeTrace.h"
#include "oeCore/scenes/CSceneCallMark.h"

#include <cstring>

namespace OE
{
CEntityComponentPool* g_pEntityComponentPool = nullptr;
// Moved only by noteChange(), which skips records with a reference count of 0: an unreferenced
// component can be made, initialised and destroyed without a change here.
uint64_t CEntityComponent::s_ReferencedChanges = 0;

namespace
{
// Made and freed with the component pool; nothing uses it.
CObjectPool<CArray<CEntityComponent*>, 8>* g_pComponentPointerArrayPool = nullptr;

constexpr uint8_t EVENT_SEND_FLAGS = EVENT_SEND_TO_SERVER | EVENT_SEND_TO_PEERS;

// Counts implementations, not records, so placeholders are left out. Three made and one shut down
// give created 3, destroyed 1, alive 2.
CEntityComponent::COUNTERS g_Counters = {};
}

void CEntityComponent::createAllocator()
{
    CTraceScope trace("OE::CEntityComponent::createAllocator");
    if (!g_pEntityComponentPool)
        g_pEntityComponentPool = new CEntityComponentPool();
    if (!g_pComponentPointerArrayPool)
        g_pComponentPointerArrayPool = new CObjectPool<CArray<CEntityComponent*>, 8>();
}

// Both pointers are nulled after the delete, so createInstance() then reports the missing pool and
// a later createAllocator() can make new ones.
void CEntityComponent::destroyAllocator()
{
    CTraceScope trace("OE::CEntityComponent::destroyAllocator");
    delete g_pComponentPointerArrayPool;
    g_pComponentPointerArrayPool = nullptr;
    delete g_pEntityComponentPool;
    g_pEntityComponentPool = nullptr;
}

// The reference is to the running counters, not a snapshot: copy the struct to compare two
// moments.
const CEntityComponent::COUNTERS& CEntityComponent::getCounters()
{
    return g_Counters;
}

CEntityComponent* CEntityComponent::createInstance()
{
    CTraceScope trace("OE::CEntityComponent::createInstance");
    if (!OE_VERIFY_TEXT(g_pEntityComponentPool, "g_pEntityComponentPool"))
        return nullptr;
    CEntityComponent* const pComponent = g_pEntityComponentPool->allocate();
    // A record from the pool may still hold the fields of its last use, so it is reset before
    // anyone sees it.
    pComponent->clear();
    return pComponent;
}

void CEntityComponent::clear()
{
    // Has to come first: noteChange() looks at m_RefCount, which is zeroed below.
    noteChange();
    m_pEntity = nullptr;
    m_szName = nullptr;
    m_pComponentImpl = nullptr;
    m_RefCount = 0;
    m_State = 0;
    m_Flags = 0;
    m_Priority = 0;
    m_bHoldsEntity = false;
}

oeResult CEntityComponent::init(CEntity* pEntity, oeConstStr szName, oeConstStr szType, int8_t priority,
                                uint8_t flags, CCompiledEntityTemplateComponent* pTemplateComponent)
{
    CTraceScope trace("OE::CEntityComponent::init");
    m_pEntity = pEntity;
    oeResult result = 0;
    // With a template component the name pointer is stored as it is, without interning, so it must
    // already be a handle that outlives the record. Without a name even a template component goes
    // through the name manager.
    if (pTemplateComponent && szName)
    {
        m_szName = szName;
    }
    else
    {
        if (!OE_VERIFY_TEXT(g_pEntityNameManager, "g_pEntityNameManager"))
            return OE_F_FAIL;
        result = g_pEntityNameManager->createEntityComponentName(szName, &m_szName);
        if (OE_FAILED(result))
            return result;
    }
    m_Flags = flags;
    // An unknown type ends init() with the entity, name and flags already written, but with
    // m_State and m_pComponentImpl untouched.
    IEntityComponentImplFactory* const pFactory =
        pTemplateComponent ? pTemplateComponent->getImplFactory() : GetEntityComponentImplFactory(szType);
    if (!pFactory)
    {
        LogTexts(OE_F_UNKNOWN_ENTITY_COMPONENT_TYPE, 1, __FILE__, __LINE__, {szType});
        return OE_F_UNKNOWN_ENTITY_COMPONENT_TYPE;
    }
    IEntityComponentImpl* pImpl = nullptr;
    // The implementation receives this record while it is being made. Entity, name and flags can
    // be read by then; getImpl() does not return the new object yet and the priority is not
    // settled.
    result = pFactory->createImpl(this, &pImpl);
    if (OE_FAILED(result))
        return result;
    m_pComponentImpl = pImpl;
    // Assigned, not or-ed, so earlier bits go. A placeholder at 0x11 (initialised and reference)
    // that passes through here ends at 0x01 and isExisting() turns true, while its reference count
    // stays as it was.
    m_State = STATE_INITIALISED;
    // The implementation may have handed out its record while it was made.
    noteChange();
    // A factory may report success without an object. Counting only real ones matches
    // shutDownImpl(), which does not count a null implementation either.
    if (pImpl)
    {
        ++g_Counters.created;
        ++g_Counters.alive;
    }
    // From here on the record is initialised and holds any implementation made, so after a failure
    // below destroy() still has that object to shut down.
    const ENTITY_COMPONENT_INFO* const pInfo = pImpl ? pImpl->getEntityComponentInfo() : nullptr;
    // Without its record the type's default priority cannot be read.
    if (!OE_VERIFY_TEXT(pInfo, "p_info"))
        return OE_F_INVALID_ARG;
    // With a default of 10, the null priority gives 10 and an explicit 3 stays 3.
    m_Priority = priority == NULL_ENTITY_COMPONENT_PRIORITY ? pInfo->defaultPriority : priority;
    return result;
}

oeResult CEntityComponent::initAsReference(CEntity* pEntity, oeConstStr szName)
{
    CTraceScope trace("OE::CEntityComponent::initAsReference");
    m_pEntity = pEntity;
    if (!OE_VERIFY_TEXT(g_pEntityNameManager, "g_pEntityNameManager"))
        return OE_F_FAIL;
    const oeResult result = g_pEntityNameManager->createEntityComponentName(szName, &m_szName);
    if (OE_FAILED(result))
        return result;
    OE_VERIFY_TEXT(!m_pComponentImpl, "!m_pComponentImpl");
    // The reference bit alone makes isExisting() false, so warmUp() refuses the placeholder
    // although it counts as initialised.
    m_State = STATE_INITIALISED | STATE_REFERENCE;
    noteChange();
    return 0;
}

oeResult CEntityComponent::warmUp()
{
    CTraceScope trace("OE::CEntityComponent::warmUp");
    // isExisting() only looks for the three bits that rule existence out, and a cleared record
    // with state 0 passes it; the implementation is therefore tested as well.
    if (!isExisting() || !m_pComponentImpl)
        return OE_F_INVALID_ENTITY_COMPONENT;
    if (m_State & STATE_WARMED_UP)
        return 0;
    const oeResult result = m_pComponentImpl->warmUpEntityComponent();
    if (OE_FAILED(result))
    {
        const ENTITY_COMPONENT_INFO* const pInfo = getInfo();
        LOG_ARG args[2];
        args[0].type = args[1].type = LOG_ARG_TEXT;
        args[0].value.sz = "WARNING: WarmUpEntityComponent() Failed! Component:";
        args[1].value.sz = pInfo && pInfo->szType ? pInfo->szType : "";
        Log(LOG_CHANNEL_WARNING, 2, args);
        return result;
    }
    // Set only after success, so a failed warm-up is tried again on the next call, and
    // isWarmedUp() still answers false while the implementation is warming up.
    m_State |= STATE_WARMED_UP;
    return 0;
}

// The pointer stays set during both calls, so code reached from the shut-down can still get at the
// implementation through the record. Once it is null, a further call does nothing and the counters
// move once per implementation.
void CEntityComponent::shutDownImpl()
{
    IEntityComponentImpl* const pImpl = m_pComponentImpl;
    if (!pImpl)
        return;
    // Before the shut-down, which may update the scene, and the release.
    noteChange();
    pImpl->shutdownEntityComponent();
    pImpl->release();
    m_pComponentImpl = nullptr;
    ++g_Counters.destroyed;
    --g_Counters.alive;
}

oeResult CEntityComponent::destroy()
{
    CTraceScope trace("OE::CEntityComponent::destroy");
    shutDownImpl();
    addState(STATE_DESTROYED);
    // Read after the shut-down, so references dropped during it no longer count. A record that is
    // kept can be destroyed again later: the implementation is gone by then, and with a count of 0
    // that call only returns the record to the pool.
    if (m_RefCount != 0)
    {
        // A name already pending is passed over.
        if (m_pEntity)
            m_pEntity->addEntityComponentReference(this);
        return OE_F_FAIL;
    }
    if (OE_VERIFY_TEXT(g_pEntityComponentPool, "g_pEntityComponentPool"))
        g_pEntityComponentPool->free(this);
    return 0;
}

oeResult CEntityComponent::destroyDeferred()
{
    // Entity and flag are read and reset before destroy(), since the record may belong to someone
    // else afterwards. The entity is released last because destroy() may still add this record to
    // its pending list.
    CEntity* const pHeld = m_bHoldsEntity ? m_pEntity : nullptr;
    m_bHoldsEntity = false;
    // The record may be back in its pool after this: only the entity is used.
    const oeResult result = destroy();
    if (pHeld)
        pHeld->release();
    return result;
}

// The flag is cleared before the release, so a second call cannot drop the entity's reference
// twice.
void CEntityComponent::abandonDeferred()
{
    if (!m_bHoldsEntity)
        return;
    m_bHoldsEntity = false;
    if (m_pEntity)
        m_pEntity->release();
}

const ENTITY_COMPONENT_INFO* CEntityComponent::getInfo() const
{
    return m_pComponentImpl ? m_pComponentImpl->getEntityComponentInfo() : nullptr;
}

oeResult CEntityComponent::getInterface(oeUInt id, void** ppInterface)
{
    if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
        return OE_F_INVALID_ARG;
    // These two ids are answered by the record itself, so they work on a placeholder or after the
    // shut-down; other ids need an implementation.
    if (id == OE_IID_ENTITY_COMPONENT || id == OE_IID_ENTITY_COMPONENT_2)
    {
        *ppInterface = static_cast<IEntityComponent*>(this);
        return 0;
    }
    if (!m_pComponentImpl)
        return OE_F_NO_INTERFACE;
    return m_pComponentImpl->getInterface(id, ppInterface);
}

oeResult CEntityComponent::raiseEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions)
{
    CProfileScope profile("CEntityComponent_raiseEvent");
    // Its handlers run inside it, as inside a scene call; named only as the outermost.
    const CSceneCallMark mark(CSceneCallMark::innermost() ? nullptr : "OE::CEntityComponent::raiseEvent");
    if (!OE_VERIFY_TEXT(pEvent, "pEvent"))
        return OE_F_INVALID_ARG;
    CEventManager* const pManager = CEventManager::getInstance();
    // The manager finds the handlers, so unlike sendEvent() this does not test whether the
    // component is about to be destroyed.
    return pManager ? pManager->raiseEntityComponentEvent(pEvent, this, flags, pOptions) : OE_F_FAIL;
}

oeResult CEntityComponent::sendEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions)
{
    if (!OE_VERIFY_TEXT(pEvent, "pEvent"))
        return OE_F_INVALID_ARG;
    // An event for a component on its way out is dropped and still answers 0, for the network part
    // too. Callers cannot tell this from a delivery.
    if ((m_State & STATE_TO_BE_DESTROYED) || !m_pComponentImpl || m_pComponentImpl->isToBeDestroyed())
        return 0;
    const CSceneCallMark mark(CSceneCallMark::innermost() ? nullptr : "OE::CEntityComponent::sendEvent");
    oeResult result = 0;
    if (flags & EVENT_RAISE_LOCAL)
    {
        // The event's own operations are not const; reading them changes nothing.
        IEvent* const pMutable = const_cast<IEvent*>(pEvent);
        const EVENT_TYPE_INFO* const pType = pMutable->getEventTypeInfo();
        IEventHandler* const pHandler = GetEntityComponentImplEventHandler(m_pComponentImpl);
        // An event without type information reaches the handler with id 0. Only this local call
        // sets the result; the network send below does not affect it.
        result = pHandler->handleEvent(pType ? pType->id : 0, pMutable->getData(), pEvent);
    }
    if (flags & EVENT_SEND_FLAGS)
    {
        if (CEventManager* const pManager = CEventManager::getInstance())
            pManager->sendNetworkEvent(pEvent, EVENT_SOURCE_TYPE_COMPONENT, static_cast<IEntityComponent*>(this), flags,
                                       false, pOptions);
    }
    return result;
}
}

using namespace OE;

// The exported face: each member reads the record or forwards to it.

void IEntityComponent::acquire()
{
    CEntityComponent::fromInterface(this)->acquire();
}

// Lowers the count, stopping at 0, and does nothing else: the last release does not return the
// record to the pool, which takes a destroy().
void IEntityComponent::release()
{
    CEntityComponent::fromInterface(this)->release();
}

oeConstStr IEntityComponent::getName() const
{
    return CEntityComponent::fromInterface(this)->getNameHandle();
}

// The type is read from the implementation, so it is null for a placeholder and after the
// shut-down, while getName() still answers.
oeConstStr IEntityComponent::getType() const
{
    const ENTITY_COMPONENT_INFO* const pInfo = CEntityComponent::fromInterface(this)->getInfo();
    return pInfo ? pInfo->szType : nullptr;
}

oeConstStr IEntityComponent::getDescription() const
{
    const ENTITY_COMPONENT_INFO* const pInfo = CEntityComponent::fromInterface(this)->getInfo();
    return pInfo ? pInfo->szDescription : nullptr;
}

IEntity* IEntityComponent::getEntity()
{
    return CEntityComponent::fromInterface(this)->getEntityRecord();
}

const IEntity* IEntityComponent::getEntity() const
{
    return CEntityComponent::fromInterface(this)->getEntityRecord();
}

IScene* IEntityComponent::getScene() const
{
    const CEntity* const pEntity = CEntityComponent::fromInterface(this)->getEntityRecord();
    return pEntity ? pEntity->getSceneLink() : nullptr;
}

// Returns the entity's name by value, cut to fit, with the component's name as a handle. Without
// an entity the entity part is an empty text.
ENTITY_COMPONENT_NAME IEntityComponent::getEntityComponentName() const
{
    const CEntityComponent* const pComponent = CEntityComponent::fromInterface(this);
    ENTITY_COMPONENT_NAME name;
    const CEntity* const pEntity = pComponent->getEntityRecord();
    const oeConstStr szEntity = pEntity ? pEntity->getNameText() : nullptr;
    // Stops at ENTITY_NAME_SIZE - 1 to leave room for the terminator. For "door" it ends at 4:
    // four characters are copied and entityName[4] becomes 0.
    size_t length = 0;
    while (szEntity && length < ENTITY_NAME_SIZE - 1 && szEntity[length])
        ++length;
    if (length)
        std::memcpy(name.entityName, szEntity, length);
    name.entityName[length] = 0;
    name.componentName = pComponent->getNameHandle();
    return name;
}

uint8_t IEntityComponent::getFlags() const
{
    return CEntityComponent::fromInterface(this)->m_Flags;
}

int8_t IEntityComponent::getPriority() const
{
    return CEntityComponent::fromInterface(this)->m_Priority;
}

// Takes the value literally: NULL_ENTITY_COMPONENT_PRIORITY is not replaced by the type's default
// here, as it is in init().
void IEntityComponent::setPriority(int8_t priority)
{
    CEntityComponent* const pComponent = CEntityComponent::fromInterface(this);
    pComponent->m_Priority = priority;
    // The entity keeps its components in priority order for its walks.
    if (pComponent->m_pEntity)
        pComponent->m_pEntity->priorityOrderChanged();
}

bool IEntityComponent::exists() const
{
    return CEntityComponent::fromInterface(this)->isExisting();
}

// Tests the deferral mark alone. A component destroyed directly answers false here, so use
// exists() to learn whether it can still be used.
bool IEntityComponent::isToBeDestroyed() const
{
    return (CEntityComponent::fromInterface(this)->m_State & CEntityComponent::STATE_TO_BE_DESTROYED) != 0;
}

bool IEntityComponent::isWarmedUp() const
{
    return (CEntityComponent::fromInterface(this)->m_State & CEntityComponent::STATE_WARMED_UP) != 0;
}

// Pre-caching is a state of the entity, shared by its components; without an entity the answer is
// false.
bool IEntityComponent::isPreCaching() const
{
    const CEntity* const pEntity = CEntityComponent::fromInterface(this)->getEntityRecord();
    return pEntity && (pEntity->getStateByte() & CEntity::STATE_PRE_CACHING) != 0;
}

oeResult IEntityComponent::warmUp()
{
    return CEntityComponent::fromInterface(this)->warmUp();
}

// Nothing to cache counts as success, so a walk over components need not leave out placeholders.
oeResult IEntityComponent::cache(uint8_t mode, float value)
{
    IEntityComponentImpl* const pImpl = CEntityComponent::fromInterface(this)->getImpl();
    return pImpl ? pImpl->cache(mode, value) : 0;
}

oeResult IEntityComponent::getInterface(oeUInt id, void** ppInterface)
{
    return CEntityComponent::fromInterface(this)->getInterface(id, ppInterface);
}

// The event manager keeps the registration. sendEvent() calls the implementation's own handler
// directly and does not reach handlers registered here.
oeResult IEntityComponent::registerForEvent(oeUInt eventTypeId, IEventHandler* pHandler, int16_t priority)
{
    if (!OE_VERIFY_TEXT(pHandler, "pHandler"))
        return OE_F_INVALID_ARG;
    CEventManager* const pManager = CEventManager::getInstance();
    return pManager ? pManager->registerForEntityComponentEvent(this, eventTypeId, pHandler, priority) : OE_F_FAIL;
}

oeResult IEntityComponent::unregisterForEvent(oeUInt eventTypeId, IEventHandler* pHandler)
{
    if (!OE_VERIFY_TEXT(pHandler, "pHandler"))
        return OE_F_INVALID_ARG;
    CEventManager* const pManager = CEventManager::getInstance();
    return pManager ? pManager->unregisterForEntityComponentEvent(this, eventTypeId, pHandler) : OE_F_FAIL;
}

oeResult IEntityComponent::raiseEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions)
{
    return CEntityComponent::fromInterface(this)->raiseEvent(pEvent, flags, pOptions);
}

oeResult IEntityComponent::sendEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions)
{
    return CEntityComponent::fromInterface(this)->sendEvent(pEvent, flags, pOptions);
}

// Copies nothing on purpose: a record's count, state and implementation belong to that record, and
// assigning through the interface must not overwrite them.
IEntityComponent& IEntityComponent::operator=(const IEntityComponent&)
{
    return *this;
}
