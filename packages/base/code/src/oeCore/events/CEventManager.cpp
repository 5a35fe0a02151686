/*
 * Delivers events to registered handlers on four levels: application, scene, entity and component.
 * Registrations live in one set sorted for delivery, and a second index of pointers into it,
 * sorted by handler, serves unregistering. A raise merges the levels that apply to its target by
 * priority. While a delivery runs, the sets do not change: requests are queued, registrations to
 * be removed are marked, and the queue is applied when the outermost raise ends. The free
 * functions at the end reach the single manager, so create has to come before them.
 */
#include "oeCore/events/CEventManager.h"

#include "oeCore/events/EventLinkSeam.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeProfile.h"
#include "oeCore/oeTrace.h"
#include "oeCore/system/Config.h"

#include <cstdint>
#include <new>

namespace OE
{
namespace
{
// Compares rather than subtracts, because the difference of two addresses may not fit an int.
int Sign(uintptr_t a, uintptr_t b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// As integers any two addresses can be ordered; the language leaves < on unrelated pointers
// unspecified.
uintptr_t Address(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// Local delivery has its own flag, so a raise can send, deliver, or do both.
constexpr uint8_t EVENT_SEND_FLAGS = EVENT_SEND_TO_SERVER | EVENT_SEND_TO_PEERS;
}

CEventManager* CEventManager::s_pInstance = nullptr;
bool CEventManager::s_bReceiveEventsTraced = false;

// Puts all registrations of one type and target side by side, highest priority first, so a
// delivery is one search and a walk. Priorities 5, 0 and -3 are met in that order; equal ones go
// by handler address, not by time of registration. The kind and the removed mark are not compared,
// which is why the mark can be set on a stored registration.
int OrderRegistrationForDelivery::compare(const EVENT_REGISTRATION& a, const EVENT_REGISTRATION& b)
{
    if (a.eventTypeId != b.eventTypeId)
        return a.eventTypeId < b.eventTypeId ? -1 : 1;
    if (int c = Sign(Address(a.pTarget), Address(b.pTarget)))
        return c;
    if (a.priority != b.priority)
        return a.priority > b.priority ? -1 : 1;
    return Sign(Address(a.pHandler), Address(b.pHandler));
}

// The same four fields with the handler first, so one handler's registrations form a single run.
// Both orders must agree on what is equal, or the index would lose track of the set.
int OrderRegistrationByHandler::compare(const EVENT_REGISTRATION* a, const EVENT_REGISTRATION* b)
{
    if (int c = Sign(Address(a->pHandler), Address(b->pHandler)))
        return c;
    if (int c = Sign(Address(a->pTarget), Address(b->pTarget)))
        return c;
    if (a->eventTypeId != b->eventTypeId)
        return a->eventTypeId < b->eventTypeId ? -1 : 1;
    if (a->priority != b->priority)
        return a->priority > b->priority ? -1 : 1;
    return 0;
}

CEventManager::CEventManager()
    : m_pNetwork(nullptr), m_Depth(0), m_Lock(10), m_bSceneLoading(false), m_pReceivedEvent(nullptr),
      m_ReceivedSender(0)
{
}

CEventManager::~CEventManager() = default;

// A second call succeeds and keeps the existing manager; the trace setting is read only when one
// is made.
oeResult CEventManager::create()
{
    CTraceScope trace("OE::CEventManager::create");
    if (s_pInstance)
        return 0;
    s_bReceiveEventsTraced = GetSystemConfigBool("DebugTrace.ReceiveEvents", false);
    s_pInstance = new (std::nothrow) CEventManager();
    return s_pInstance ? 0 : OE_F_OUT_OF_MEMORY;
}

void CEventManager::destroy()
{
    CTraceScope trace("OE::CEventManager::destroy");
    CEventManager* const pManager = s_pInstance;
    // Cleared before the delete, so that s_pInstance never points at a manager being destroyed.
    s_pInstance = nullptr;
    delete pManager;
}

void CEventManager::updateNetwork()
{
    // Reset first, so a failed lookup leaves null instead of the former pointer.
    m_pNetwork = nullptr;
    void* pNetwork = nullptr;
    if (OE_SUCCEEDED(GetComponentInstance("Network", OE_IID_NETWORK, &pNetwork)))
        m_pNetwork = static_cast<INetwork*>(pNetwork);
}

// Only entities and components are referenced. For a scene the registration holds just the
// address, and an application registration has no target.
void CEventManager::acquireTarget(EVENT_SOURCE_TYPE kind, void* pTarget)
{
    if (kind == EVENT_SOURCE_TYPE_ENTITY)
        EventLinks().acquireEntity(static_cast<IEntity*>(pTarget));
    else if (kind == EVENT_SOURCE_TYPE_COMPONENT)
        EventLinks().acquireEntityComponent(static_cast<IEntityComponent*>(pTarget));
}

// Must get the same kind as the matching acquireTarget call, or the references no longer balance.
void CEventManager::releaseTarget(EVENT_SOURCE_TYPE kind, void* pTarget)
{
    if (kind == EVENT_SOURCE_TYPE_ENTITY)
        EventLinks().releaseEntity(static_cast<IEntity*>(pTarget));
    else if (kind == EVENT_SOURCE_TYPE_COMPONENT)
        EventLinks().releaseEntityComponent(static_cast<IEntityComponent*>(pTarget));
}

// Adds to both sets or to neither, and returns false for a duplicate. The reference on the target
// stays the caller's business: it passes to the stored registration only on success.
bool CEventManager::insertRegistration(const EVENT_REGISTRATION& registration)
{
    EVENT_REGISTRATION* const pStored = m_Registrations.insert(registration);
    if (!pStored)
        return false;
    try
    {
        // The index keeps the address of the stored node, so nodes of m_Registrations must stay
        // where they are.
        m_HandlerIndex.insert(pStored);
    }
    catch (...)
    {
        m_Registrations.remove(registration);
        throw;
    }
    return true;
}

// Also gives back the reference that the registration held on its target; the pointer passed in is
// dead afterwards.
void CEventManager::removeRegistration(EVENT_REGISTRATION* pRegistration)
{
    // The node goes with the erase: keep what the release needs.
    const EVENT_REGISTRATION registration = *pRegistration;
    // The index goes first, because its comparisons read the node that the next line erases. The
    // target is released last, when both sets agree again, since a release may run other code.
    m_HandlerIndex.remove(pRegistration);
    m_Registrations.remove(registration);
    releaseTarget(registration.kind, registration.pTarget);
}

// Finds the registration with the highest priority for this handler, target and type, or null.
// With priorities 10 and 0 stored, it returns the one with 10, and with bSkipRemoved the one with
// 0 if the first is already marked.
EVENT_REGISTRATION* CEventManager::findFirst(IEventHandler* pHandler, void* pTarget, oeUInt eventTypeId,
                                             bool bSkipRemoved)
{
    // INT16_MAX sorts before every lower priority, so the search lands at the start of the run.
    const EVENT_REGISTRATION key = {pHandler, pTarget, INT16_MAX, eventTypeId, EVENT_SOURCE_TYPE_APPLICATION, 0};
    HANDLER_INDEX::CIterator it(m_HandlerIndex);
    for (m_HandlerIndex.lowerBound(it, &key); !it.isEnd(); it.next())
    {
        EVENT_REGISTRATION* const p = it.get();
        if (p->pHandler != pHandler || p->pTarget != pTarget || p->eventTypeId != eventTypeId)
            return nullptr;
        if (!bSkipRemoved || !p->removed)
            return p;
    }
    return nullptr;
}

void CEventManager::removeAllOf(IEventHandler* pHandler)
{
    // Null target, type 0 and the highest priority sort ahead of anything else this handler can
    // have, so the search hits its first registration.
    const EVENT_REGISTRATION key = {pHandler, nullptr, INT16_MAX, 0, EVENT_SOURCE_TYPE_APPLICATION, 0};
    for (;;)
    {
        // Searched afresh each time: a release may change the sets.
        HANDLER_INDEX::CIterator it(m_HandlerIndex);
        if (!m_HandlerIndex.lowerBound(it, &key) || it.get()->pHandler != pHandler)
            return;
        removeRegistration(it.get());
    }
}

// Takes a reference on the target up front, and gives it back on each path where the registration
// is neither stored nor queued.
oeResult CEventManager::registerFor(EVENT_SOURCE_TYPE kind, void* pTarget, oeUInt eventTypeId,
                                    IEventHandler* pHandler, int16_t priority)
{
    if (!OE_VERIFY_TEXT(pHandler, "pHandler"))
        return OE_F_INVALID_ARG;
    // A level above the application without its target would meet the
    // application's registrations.
    if (kind != EVENT_SOURCE_TYPE_APPLICATION && !OE_VERIFY_TEXT(pTarget, "pTarget"))
        return OE_F_INVALID_ARG;
    acquireTarget(kind, pTarget);
    const EVENT_REGISTRATION registration = {pHandler, pTarget, priority, eventTypeId, kind, 0};
    CScopedLock lock(m_Lock);
    try
    {
        // The lock is held throughout a delivery, so a depth above zero means the call comes from
        // inside a handler. The lock must therefore admit the thread that already holds it.
        // Success here means only "queued": a duplicate is noticed, and dropped, when the queue
        // runs.
        if (m_Depth > 0)
        {
            m_Queued.pushBack(QUEUED_CHANGE{registration, CHANGE_REGISTER});
            return 0;
        }
        if (insertRegistration(registration))
            return 0;
    }
    catch (...)
    {
        releaseTarget(kind, pTarget);
        return OE_F_OUT_OF_MEMORY;
    }
    releaseTarget(kind, pTarget);
    return OE_F_EVENT_HANDLER_ALREADY_REGISTERED;
}

// Takes away one registration per call, the one with the highest priority, and succeeds when there
// is none.
oeResult CEventManager::unregisterFor(EVENT_SOURCE_TYPE kind, void* pTarget, oeUInt eventTypeId,
                                      IEventHandler* pHandler)
{
    if (!OE_VERIFY_TEXT(pHandler, "pHandler"))
        return OE_F_INVALID_ARG;
    CScopedLock lock(m_Lock);
    if (m_Depth == 0)
    {
        if (EVENT_REGISTRATION* const p = findFirst(pHandler, pTarget, eventTypeId, false))
            removeRegistration(p);
        return 0;
    }
    // During a delivery the registration is only hidden; its removal waits in
    // the queue with the very registration, and a reference on the target.
    EVENT_REGISTRATION* const pFound = findFirst(pHandler, pTarget, eventTypeId, true);
    // Without one, perhaps one queued in this delivery: the first found when the queue runs.
    const QUEUED_CHANGE change =
        pFound ? QUEUED_CHANGE{*pFound, CHANGE_REMOVE}
               : QUEUED_CHANGE{EVENT_REGISTRATION{pHandler, pTarget, 0, eventTypeId, kind, 1}, CHANGE_REMOVE_FIRST};
    // Queued before it is marked: if there is no room, the registration stays fully in force.
    try
    {
        m_Queued.pushBack(change);
    }
    catch (...)
    {
        return OE_F_OUT_OF_MEMORY;
    }
    if (pFound)
        pFound->removed = 1;
    // The kind comes from the queued change, as applyQueuedChanges releases by that same field.
    // The extra reference keeps the target's address from being reused before the removal runs.
    acquireTarget(change.registration.kind, pTarget);
    return 0;
}

oeResult CEventManager::registerForApplicationEvent(oeUInt eventTypeId, IEventHandler* pHandler, int16_t priority)
{
    // Only this level goes without a target; registerFor refuses a null one for the others.
    return registerFor(EVENT_SOURCE_TYPE_APPLICATION, nullptr, eventTypeId, pHandler, priority);
}

oeResult CEventManager::registerForSceneEvent(IScene* pScene, oeUInt eventTypeId, IEventHandler* pHandler,
                                              int16_t priority)
{
    return registerFor(EVENT_SOURCE_TYPE_SCENE, pScene, eventTypeId, pHandler, priority);
}

oeResult CEventManager::registerForEntityEvent(IEntity* pEntity, oeUInt eventTypeId, IEventHandler* pHandler,
                                               int16_t priority)
{
    return registerFor(EVENT_SOURCE_TYPE_ENTITY, pEntity, eventTypeId, pHandler, priority);
}

oeResult CEventManager::registerForEntityComponentEvent(IEntityComponent* pComponent, oeUInt eventTypeId,
                                                        IEventHandler* pHandler, int16_t priority)
{
    return registerFor(EVENT_SOURCE_TYPE_COMPONENT, pComponent, eventTypeId, pHandler, priority);
}

oeResult CEventManager::unregisterForApplicationEvent(oeUInt eventTypeId, IEventHandler* pHandler)
{
    return unregisterFor(EVENT_SOURCE_TYPE_APPLICATION, nullptr, eventTypeId, pHandler);
}

oeResult CEventManager::unregisterForSceneEvent(IScene* pScene, oeUInt eventTypeId, IEventHandler* pHandler)
{
    return unregisterFor(EVENT_SOURCE_TYPE_SCENE, pScene, eventTypeId, pHandler);
}

oeResult CEventManager::unregisterForEntityEvent(IEntity* pEntity, oeUInt eventTypeId, IEventHandler* pHandler)
{
    return unregisterFor(EVENT_SOURCE_TYPE_ENTITY, pEntity, eventTypeId, pHandler);
}

oeResult CEventManager::unregisterForEntityComponentEvent(IEntityComponent* pComponent, oeUInt eventTypeId,
                                                          IEventHandler* pHandler)
{
    return unregisterFor(EVENT_SOURCE_TYPE_COMPONENT, pComponent, eventTypeId, pHandler);
}

// Covers all levels and types of the handler. During a delivery one queued change stands for them
// all, and it takes no target reference because it names no target.
oeResult CEventManager::unregisterForAllEvents(IEventHandler* pHandler)
{
    if (!OE_VERIFY_TEXT(pHandler, "pHandler"))
        return OE_F_INVALID_ARG;
    CScopedLock lock(m_Lock);
    if (m_Depth == 0)
    {
        removeAllOf(pHandler);
        return 0;
    }
    // Queued first, so a failure leaves every registration active.
    try
    {
        m_Queued.pushBack(QUEUED_CHANGE{
            EVENT_REGISTRATION{pHandler, nullptr, 0, 0, EVENT_SOURCE_TYPE_ALL, 1}, CHANGE_REMOVE_ALL});
    }
    catch (...)
    {
        return OE_F_OUT_OF_MEMORY;
    }
    const EVENT_REGISTRATION key = {pHandler, nullptr, INT16_MAX, 0, EVENT_SOURCE_TYPE_APPLICATION, 0};
    HANDLER_INDEX::CIterator it(m_HandlerIndex);
    // From here on the running delivery passes over them, though they stay in the sets.
    for (m_HandlerIndex.lowerBound(it, &key); !it.isEnd() && it.get()->pHandler == pHandler; it.next())
        it.get()->removed = 1;
    return 0;
}

void CEventManager::applyQueuedChanges()
{
    // The cursors of a running delivery walk the sets.
    if (!OE_VERIFY_TEXT(m_Depth == 0, "m_Depth == 0") || m_Queued.empty())
        return;
    // A release below may raise events and queue again: those changes wait
    // for that raise's own end.
    CArray<QUEUED_CHANGE> changes(m_Queued);
    m_Queued.erase(m_Queued.begin(), m_Queued.end());
    // Applied in the order of the requests. A handler that unregisters and then registers again
    // within one delivery ends up registered, with a fresh unmarked entry; the other way round it
    // ends up removed.
    for (const QUEUED_CHANGE& change : changes)
    {
        const EVENT_REGISTRATION& registration = change.registration;
        switch (change.change)
        {
        case CHANGE_REGISTER:
        {
            bool bInserted = false;
            // An exception stays inside this change, so the ones after it are still applied.
            try
            {
                bInserted = insertRegistration(registration);
            }
            catch (...)
            {
            }
            // A duplicate by now, or no room: the reference it took goes.
            if (!bInserted)
                releaseTarget(registration.kind, registration.pTarget);
            break;
        }
        case CHANGE_REMOVE:
        {
            // Looked up by value, because an earlier change in the queue, such as a removal of
            // all, may have erased the node.
            REGISTRATIONS::CIterator it(m_Registrations);
            if (m_Registrations.find(it, registration))
                removeRegistration(&it.get());
            // This returns the reference unregisterFor took for the queue; the registration's own
            // went in removeRegistration.
            releaseTarget(registration.kind, registration.pTarget);
            break;
        }
        case CHANGE_REMOVE_FIRST:
            if (EVENT_REGISTRATION* const p =
                    findFirst(registration.pHandler, registration.pTarget, registration.eventTypeId, false))
                removeRegistration(p);
            releaseTarget(registration.kind, registration.pTarget);
            break;
        case CHANGE_REMOVE_ALL:
            // Also catches registrations queued before this request, as they have been inserted by
            // now; later ones survive.
            removeAllOf(registration.pHandler);
            break;
        }
    }
}

// Calls the handlers of the given level and of those above it, in order of priority. A consumed
// answer ends the delivery at once and is returned even after an earlier failure. A failure does
// not stop it, and the last one becomes the result. The targets array is indexed by level and must
// reach up to the given one.
oeResult CEventManager::deliver(const IEvent* pEvent, EVENT_SOURCE_TYPE level, void* const* targets)
{
    // The raise lends the event: reading its type and data changes nothing in it.
    IEvent* const pLent = const_cast<IEvent*>(pEvent);
    const EVENT_TYPE_INFO* const pInfo = pLent->getEventTypeInfo();
    if (!OE_VERIFY_TEXT(pInfo, "pEvent->getEventTypeInfo()"))
        return OE_F_INVALID_ARG;
    const oeUInt eventTypeId = pInfo->id;
    const void* const pData = pLent->getData();

    // One cursor per level that takes part, the most specific first, each at
    // the first registration of (type, target); null once it has run out.
    struct CURSOR
    {
        REGISTRATIONS::CIterator it;
        EVENT_REGISTRATION* pCurrent;
        void* pTarget;
    };
    CURSOR cursors[4];
    // The set holds every type and target in one sequence, so a cursor has run out as soon as it
    // meets another type or target, not just at the end.
    const auto settle = [eventTypeId](CURSOR& cursor) {
        EVENT_REGISTRATION* const p = cursor.it.isEnd() ? nullptr : &cursor.it.get();
        cursor.pCurrent = p && p->eventTypeId == eventTypeId && p->pTarget == cursor.pTarget ? p : nullptr;
    };
    oeUInt numCursors = 0;
    for (oeInt l = static_cast<oeInt>(level); l >= 0; --l)
    {
        // A level without its target (a scene raise with no scene) would meet
        // the application's registrations a second time.
        if (l != EVENT_SOURCE_TYPE_APPLICATION && !targets[l])
            continue;
        CURSOR& cursor = cursors[numCursors++];
        cursor.pTarget = targets[l];
        // A null handler with the highest priority sorts no later than any real registration of
        // this type and target.
        const EVENT_REGISTRATION key = {nullptr, cursor.pTarget, INT16_MAX, eventTypeId, EVENT_SOURCE_TYPE_APPLICATION,
                                        0};
        m_Registrations.lowerBound(cursor.it, key);
        settle(cursor);
    }

    oeResult result = 0;
    // One level with registrations (an application raise above all): a plain walk.
    oeUInt numLive = 0;
    CURSOR* pOnly = nullptr;
    for (oeUInt i = 0; i < numCursors; ++i)
        if (cursors[i].pCurrent)
        {
            ++numLive;
            pOnly = &cursors[i];
        }
    if (numLive == 1)
    {
        for (EVENT_REGISTRATION* p = pOnly->pCurrent; p; settle(*pOnly), p = pOnly->pCurrent)
        {
            // Moves on before the handler runs; p stays valid because no node is erased while the
            // depth is above zero.
            pOnly->it.next();
            // Tested just before the call, so a handler that an earlier one unregistered in this
            // same delivery is no longer called.
            if (p->removed)
                continue;
            const oeResult answer = p->pHandler->handleEvent(eventTypeId, pData, pEvent);
            if (answer == OE_S_EVENT_CONSUMED)
                return answer;
            if (OE_FAILED(answer))
                result = answer;
        }
        return result;
    }
    for (;;)
    {
        // The highest priority; on equal priorities the earlier, more specific cursor.
        CURSOR* pPicked = nullptr;
        // The strict comparison leaves ties with the more specific level. With entity priorities 5
        // and 0 and application priorities 10 and 0, the order is application 10, entity 5, entity
        // 0, application 0.
        for (oeUInt i = 0; i < numCursors; ++i)
            if (cursors[i].pCurrent && (!pPicked || cursors[i].pCurrent->priority > pPicked->pCurrent->priority))
                pPicked = &cursors[i];
        if (!pPicked)
            break;
        EVENT_REGISTRATION* const pRegistration = pPicked->pCurrent;
        // Nothing changes the sets during a delivery, so the cursor may move on first.
        pPicked->it.next();
        settle(*pPicked);
        if (pRegistration->removed)
            continue;
        const oeResult answer = pRegistration->pHandler->handleEvent(eventTypeId, pData, pEvent);
        if (answer == OE_S_EVENT_CONSUMED)
            return answer;
        if (OE_FAILED(answer))
            result = answer;
    }
    return result;
}

// Sends over the network first if asked, outside the lock, then delivers locally if asked. The
// return value speaks for the local delivery only and is 0 without one.
oeResult CEventManager::raise(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions,
                              EVENT_SOURCE_TYPE level, void* const* targets)
{
    if (!OE_VERIFY_TEXT(pEvent, "pEvent"))
        return OE_F_INVALID_ARG;
    // Its answer is the sender's business, not the raise's.
    if (flags & EVENT_SEND_FLAGS)
        sendNetworkEvent(pEvent, level, targets[level], flags, true, pOptions);

    CScopedLock lock(m_Lock);
    oeResult result = 0;
    if (flags & EVENT_RAISE_LOCAL)
    {
        // Counts nested raises: a handler that raises another event brings the depth to 2, and the
        // queue waits until it is back to 0.
        ++m_Depth;
        try
        {
            result = deliver(pEvent, level, targets);
        }
        catch (...)
        {
            // A throwing handler ends the delivery like any other end: what
            // was queued meanwhile takes effect now, not after the next raise.
            if (--m_Depth == 0 && !m_Queued.empty())
            {
                // An exception from the clean-up is swallowed here so that the handler's own one
                // is what the caller gets.
                try
                {
                    applyQueuedChanges();
                }
                catch (...)
                {
                }
            }
            throw;
        }
        --m_Depth;
    }
    // Inside a delivery this leaves the queue alone, even for a raise that only sends.
    if (m_Depth == 0 && !m_Queued.empty())
        applyQueuedChanges();
    return result;
}

oeResult CEventManager::raiseApplicationEvent(const IEvent* pEvent, uint8_t flags,
                                              const NETWORK_EVENT_OPTIONS* pOptions)
{
    CTraceScope trace("OE::CEventManager::raiseApplicationEvent");
    void* const targets[1] = {nullptr};
    return raise(pEvent, flags, pOptions, EVENT_SOURCE_TYPE_APPLICATION, targets);
}

oeResult CEventManager::raiseSceneEvent(const IEvent* pEvent, IScene* pScene, uint8_t flags,
                                        const NETWORK_EVENT_OPTIONS* pOptions)
{
    CTraceScope trace("OE::CEventManager::raiseSceneEvent");
    // The position is the level: 0 application, 1 scene, 2 entity, 3 component. A null scene
    // leaves only the application's handlers.
    void* const targets[2] = {nullptr, pScene};
    return raise(pEvent, flags, pOptions, EVENT_SOURCE_TYPE_SCENE, targets);
}

oeResult CEventManager::raiseEntityEvent(const IEvent* pEvent, IEntity* pEntity, uint8_t flags,
                                         const NETWORK_EVENT_OPTIONS* pOptions)
{
    CTraceScope trace("OE::CEventManager::raiseEntityEvent");
    // With a null entity both upper places stay null, and only application handlers are called.
    IScene* const pScene = pEntity ? EventLinks().getEntityScene(pEntity) : nullptr;
    void* const targets[3] = {nullptr, pScene, pEntity};
    return raise(pEvent, flags, pOptions, EVENT_SOURCE_TYPE_ENTITY, targets);
}

oeResult CEventManager::raiseEntityComponentEvent(const IEvent* pEvent, IEntityComponent* pComponent, uint8_t flags,
                                                  const NETWORK_EVENT_OPTIONS* pOptions)
{
    CTraceScope trace("OE::CEventManager::raiseEntityComponentEvent");
    IEventLinkSeam& links = EventLinks();
    // The scene is reached through the entity, so a component without one is heard at its own
    // level and by the application.
    IEntity* const pEntity = pComponent ? links.getEntityComponentEntity(pComponent) : nullptr;
    IScene* const pScene = pEntity ? links.getEntityScene(pEntity) : nullptr;
    void* const targets[4] = {nullptr, pScene, pEntity, pComponent};
    return raise(pEvent, flags, pOptions, EVENT_SOURCE_TYPE_COMPONENT, targets);
}

// There is a single slot, compared by address only. It has to be cleared before the event goes
// away, or a later event at the same address would be given this sender.
void CEventManager::setReceivedEvent(const IEvent* pEvent, oeUInt sender)
{
    m_pReceivedEvent = pEvent;
    m_ReceivedSender = sender;
}

void CEventManager::clearReceivedEvent()
{
    m_pReceivedEvent = nullptr;
    m_ReceivedSender = 0;
}

const oeUInt* CEventManager::getEventNetworkAddress(const IEvent* pEvent) const
{
    // Without the null test a null event would match the cleared slot. The result points at the
    // member itself, so it is good only until the next set or clear; keep a copy of the value for
    // later use.
    return pEvent && pEvent == m_pReceivedEvent ? &m_ReceivedSender : nullptr;
}
}

using namespace OE;

oeResult RegisterForEvent(oeUInt eventTypeId, IEventHandler* pHandler, int16_t priority)
{
    CTraceScope trace("OE::RegisterForEvent");
    if (!OE_VERIFY_TEXT(pHandler, "pHandler"))
        return OE_F_INVALID_ARG;
    // Without a manager, before create or after destroy, the call returns OE_F_FAIL.
    CEventManager* const pManager = CEventManager::getInstance();
    return pManager ? pManager->registerForApplicationEvent(eventTypeId, pHandler, priority) : OE_F_FAIL;
}

oeResult UnregisterForEvent(oeUInt eventTypeId, IEventHandler* pHandler)
{
    CTraceScope trace("OE::UnregisterForEvent");
    if (!OE_VERIFY_TEXT(pHandler, "pHandler"))
        return OE_F_INVALID_ARG;
    CEventManager* const pManager = CEventManager::getInstance();
    return pManager ? pManager->unregisterForApplicationEvent(eventTypeId, pHandler) : OE_F_FAIL;
}

oeResult UnregisterForAllEvents(IEventHandler* pHandler)
{
    CTraceScope trace("OE::UnregisterForAllEvents");
    if (!OE_VERIFY_TEXT(pHandler, "pHandler"))
        return OE_F_INVALID_ARG;
    CEventManager* const pManager = CEventManager::getInstance();
    return pManager ? pManager->unregisterForAllEvents(pHandler) : OE_F_FAIL;
}

oeResult RaiseEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions)
{
    CProfileScope profile("RaiseEvent");
    if (!OE_VERIFY_TEXT(pEvent, "pEvent"))
        return OE_F_INVALID_ARG;
    CEventManager* const pManager = CEventManager::getInstance();
    if (!pManager)
        return OE_F_FAIL;
    // A handler's exception stops at the library's edge.
    try
    {
        // By the time an exception gets here, raise has already restored the depth and tried to
        // apply the queue, so the manager can go on delivering.
        return pManager->raiseApplicationEvent(pEvent, flags, pOptions);
    }
    catch (...)
    {
        return OE_F_FAIL;
    }
}

// Null both for an event that is not the one being received and when there is no manager.
const oeUInt* GetEventNetworkAddress(const IEvent* pEvent)
{
    const CEventManager* const pManager = CEventManager::getInstance();
    return pManager ? pManager->getEventNetworkAddress(pEvent) : nullptr;
}
