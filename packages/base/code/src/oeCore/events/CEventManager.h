// The system's one event switchboard. Handlers register for an event type on
// the application, a scene, an entity or an entity component with a 16-bit
// priority; an event raised on a level reaches the handlers of that level and
// of every level above it, highest priority first and the more specific level
// first on equal priority, until one consumes it. Changes asked for while a
// delivery runs are queued and applied when the outermost delivery ends.
#pragma once

#include "oeCore/Utils/CAATreeSet.h"
#include "oeCore/Utils/CArray.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeNetwork.h"
#include "oePlatform/CCriticalSection.h"

#include <cstdint>

namespace OE
{
// One registration. The four keys (type, target, priority, handler) make it
// unique; the removed flag only hides it from deliveries until its queued
// removal takes it out.
struct EVENT_REGISTRATION
{
    IEventHandler* pHandler;
    // The scene, entity or entity component; null on the application level.
    void* pTarget;
    int16_t priority;
    oeUInt eventTypeId;
    EVENT_SOURCE_TYPE kind;
    uint8_t removed;
};

// Delivery order: type, then target, then priority (highest first), then handler.
struct OrderRegistrationForDelivery
{
    static int compare(const EVENT_REGISTRATION& a, const EVENT_REGISTRATION& b);
};

// Lookup order of the handler index: handler, then target, then type, then
// priority (highest first), so that each registration has its own entry.
struct OrderRegistrationByHandler
{
    static int compare(const EVENT_REGISTRATION* a, const EVENT_REGISTRATION* b);
};

class CEventManager
{
public:
    typedef CAATreeSet<EVENT_REGISTRATION, OrderRegistrationForDelivery, 256> REGISTRATIONS;
    typedef CAATreeSet<EVENT_REGISTRATION*, OrderRegistrationByHandler, 1024> HANDLER_INDEX;

    // Makes the one manager (a second call does nothing) and reads
    // "DebugTrace.ReceiveEvents". 0, or OE_F_OUT_OF_MEMORY.
    static oeResult create();
    // Registrations still present are dropped without releasing their targets.
    static void destroy();
    // Null outside create and destroy.
    static CEventManager* getInstance() { return s_pInstance; }
    // "DebugTrace.ReceiveEvents" as create read it, for the receiving side.
    static bool isReceiveEventsTraced() { return s_bReceiveEventsTraced; }

    // Forgets the "Network" component and fetches it again (once a frame).
    void updateNetwork();
    // Until the next updateNetwork: shut-down frees the libraries that may
    // have made the component before the manager goes, so nothing may be sent
    // through the pointer kept from the last frame.
    void forgetNetwork() { m_pNetwork = nullptr; }
    INetwork* getNetwork() const { return m_pNetwork; }

    // Each answers 0, OE_F_EVENT_HANDLER_ALREADY_REGISTERED for an equal
    // registration outside a delivery, or OE_F_INVALID_ARG for a null handler.
    // A scene is not referenced; an entity or component gains a reference that
    // its registration holds.
    oeResult registerForApplicationEvent(oeUInt eventTypeId, IEventHandler* pHandler, int16_t priority);
    oeResult registerForSceneEvent(IScene* pScene, oeUInt eventTypeId, IEventHandler* pHandler, int16_t priority);
    oeResult registerForEntityEvent(IEntity* pEntity, oeUInt eventTypeId, IEventHandler* pHandler, int16_t priority);
    oeResult registerForEntityComponentEvent(IEntityComponent* pComponent, oeUInt eventTypeId, IEventHandler* pHandler,
                                             int16_t priority);

    // Each removes one registration of (handler, target, type), the highest
    // priority first, releasing what it holds; 0 also when there is none.
    oeResult unregisterForApplicationEvent(oeUInt eventTypeId, IEventHandler* pHandler);
    oeResult unregisterForSceneEvent(IScene* pScene, oeUInt eventTypeId, IEventHandler* pHandler);
    oeResult unregisterForEntityEvent(IEntity* pEntity, oeUInt eventTypeId, IEventHandler* pHandler);
    oeResult unregisterForEntityComponentEvent(IEntityComponent* pComponent, oeUInt eventTypeId, IEventHandler* pHandler);
    // Every registration of the handler on every level.
    oeResult unregisterForAllEvents(IEventHandler* pHandler);

    // Each answers OE_S_EVENT_CONSUMED when a handler consumed the event, else
    // the last failure a handler answered, else 0. The entity's scene and the
    // component's entity and its scene take part; a level whose target is
    // missing is passed over.
    oeResult raiseApplicationEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions);
    oeResult raiseSceneEvent(const IEvent* pEvent, IScene* pScene, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions);
    oeResult raiseEntityEvent(const IEvent* pEvent, IEntity* pEntity, uint8_t flags,
                              const NETWORK_EVENT_OPTIONS* pOptions);
    oeResult raiseEntityComponentEvent(const IEvent* pEvent, IEntityComponent* pComponent, uint8_t flags,
                                       const NETWORK_EVENT_OPTIONS* pOptions);

    // Hands the event to the "Network" component as an event message
    // (NMTYPE_EVENT), addressed by the send flags and the options. Called by
    // every raise whose flags have a send bit, before the lock is taken
    // (bRaiseOnReceipt true), and by the direct sends of entities and
    // components (false). 0 without a "Network" component and once sent;
    // OE_F_EVENT_TYPE_NOT_NETWORKED for a type that may not travel; the
    // failure of the event's serialize.
    oeResult sendNetworkEvent(const IEvent* pEvent, EVENT_SOURCE_TYPE scope, void* pTarget, uint8_t flags,
                              bool bRaiseOnReceipt, const NETWORK_EVENT_OPTIONS* pOptions);
    // Makes the event of a received event message and delivers it locally by
    // its scope. sender is the transport's name for the sending peer.
    oeResult receiveNetworkEvent(const void* pMessage, oeUInt size, oeUInt sender);

    // The event being delivered from a received message and the sender value
    // kept for it: set by the receiving side around its delivery.
    void setReceivedEvent(const IEvent* pEvent, oeUInt sender);
    void clearReceivedEvent();
    // The kept sender while pEvent is the received event; otherwise null.
    const oeUInt* getEventNetworkAddress(const IEvent* pEvent) const;

    // Set while a scene creates the entities of a loaded scene state, read by
    // the receiving side, which drops most received events meanwhile.
    void setSceneLoading(bool bLoading) { m_bSceneLoading = bLoading; }
    bool isSceneLoading() const { return m_bSceneLoading; }

    oeUInt getNumRegistrations() const { return m_Registrations.size(); }
    oeUInt getNumQueuedChanges() const { return m_Queued.size(); }

private:
    enum CHANGE : uint8_t
    {
        CHANGE_REGISTER,
        // Removes the very registration it carries.
        CHANGE_REMOVE,
        // Removes the first registration of (handler, target, type) found when it runs.
        CHANGE_REMOVE_FIRST,
        // Removes every registration of the handler.
        CHANGE_REMOVE_ALL,
    };
    struct QUEUED_CHANGE
    {
        EVENT_REGISTRATION registration;
        CHANGE change;
    };

    CEventManager();
    ~CEventManager();
    CEventManager(const CEventManager&) = delete;
    CEventManager& operator=(const CEventManager&) = delete;

    oeResult registerFor(EVENT_SOURCE_TYPE kind, void* pTarget, oeUInt eventTypeId, IEventHandler* pHandler,
                         int16_t priority);
    oeResult unregisterFor(EVENT_SOURCE_TYPE kind, void* pTarget, oeUInt eventTypeId, IEventHandler* pHandler);
    // Inserts into both sets; false for an equal registration. Allocation failures propagate.
    bool insertRegistration(const EVENT_REGISTRATION& registration);
    // Takes the registration out of both sets, releasing what it holds.
    void removeRegistration(EVENT_REGISTRATION* pRegistration);
    // The first registration of (handler, target, type) in the index, or null;
    // with bSkipRemoved the first one not flagged removed.
    EVENT_REGISTRATION* findFirst(IEventHandler* pHandler, void* pTarget, oeUInt eventTypeId, bool bSkipRemoved);
    void removeAllOf(IEventHandler* pHandler);
    void applyQueuedChanges();

    // targets[level]: the target of each level that takes part, from the
    // application (index 0) to the raised level.
    oeResult raise(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions, EVENT_SOURCE_TYPE level,
                   void* const* targets);
    oeResult deliver(const IEvent* pEvent, EVENT_SOURCE_TYPE level, void* const* targets);

    static void acquireTarget(EVENT_SOURCE_TYPE kind, void* pTarget);
    static void releaseTarget(EVENT_SOURCE_TYPE kind, void* pTarget);

    REGISTRATIONS m_Registrations;
    HANDLER_INDEX m_HandlerIndex;
    CArray<QUEUED_CHANGE> m_Queued;
    INetwork* m_pNetwork;
    // How many deliveries are running (nested raises).
    oeInt m_Depth;
    CCriticalSection m_Lock;
    bool m_bSceneLoading;
    const IEvent* m_pReceivedEvent;
    oeUInt m_ReceivedSender;

    static CEventManager* s_pInstance;
    static bool s_bReceiveEventsTraced;
};
}
