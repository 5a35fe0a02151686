// Events: objects that one part of the system raises and any number of
// handlers receive, registered on the application, a scene, an entity or an
// entity component. Plug-ins reach the application level through the exports
// below; scenes, entities and components offer their own register and raise
// operations.
#pragma once

#include "oeCore/oeObject.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeTypes.h"

#include <cstdint>

// A handler's answer that stops the delivery of the event.
constexpr oeResult OE_S_EVENT_CONSUMED = 71;
constexpr oeResult OE_F_EVENT_HANDLER_ALREADY_REGISTERED = static_cast<oeResult>(0x8000004Du);
constexpr oeResult OE_F_EVENT_TYPE_NOT_NETWORKED = static_cast<oeResult>(0x80000059u);

namespace OE
{
struct ISerializeBuffer;
class IScene;
class IEntity;
class IEntityComponent;
class IEntityState;
// The addresses and send parameters of an event sent over the network (oeNetwork.h).
struct NETWORK_EVENT_OPTIONS;

// Flags of an event type.
constexpr uint8_t EVENT_TYPE_FLAG_NETWORKED = 0x01; // may be sent over the network
constexpr uint8_t EVENT_TYPE_FLAG_SYSTEM = 0x02;    // sent without a registered factory and without statistics
constexpr uint8_t EVENT_TYPE_FLAG_LOAD_SAFE = 0x04; // delivered on receipt even while a scene loads

// One per event type; it lives as long as the type's factory.
struct EVENT_TYPE_INFO
{
    oeUInt id;
    oeConstStr szName;
    oeConstStr szDescription;
    // The source file that defines the type.
    oeConstStr szFilename;
    uint8_t flags;
};

// The level of a registration and of a raise.
enum EVENT_SOURCE_TYPE : oeUInt
{
    EVENT_SOURCE_TYPE_APPLICATION = 0,
    EVENT_SOURCE_TYPE_SCENE = 1,
    EVENT_SOURCE_TYPE_ENTITY = 2,
    EVENT_SOURCE_TYPE_COMPONENT = 3,
    // Only in a queued removal of every registration of one handler.
    EVENT_SOURCE_TYPE_ALL = 4,
};

// Flags of a raise.
constexpr uint8_t EVENT_RAISE_LOCAL = 0x01;
constexpr uint8_t EVENT_SEND_TO_SERVER = 0x02;
constexpr uint8_t EVENT_SEND_TO_PEERS = 0x04;
// Only in an entity's direct send: its components in name order, not priority order.
constexpr uint8_t EVENT_SEND_IN_NAME_ORDER = 0x10;
// With EVENT_SEND_TO_PEERS: every peer except the listed ones.
constexpr uint8_t EVENT_EXCLUDE_LISTED = 0x20;

// An event object. It begins with the six property operations, so interface
// ids OE_IID_EVENT and OE_IID_SCRIPTABLE give the same pointer. Every event
// object carries three faces in this order: this one, ISerializable and
// IObject (whose release gives a pooled event back to its factory). Events are
// lent to handlers for the length of the call.
class IEvent : public IScriptable
{
public:
    virtual const EVENT_TYPE_INFO* getEventTypeInfo() = 0;
    // The event's data record; null for an event without data.
    virtual void* getData() = 0;
    virtual oeResult getInterface(oeUInt id, void** ppInterface) = 0;

protected:
    // The event classes declare their virtual destructor after their own operations.
    ~IEvent() = default;
};

// The event's data as it travels over the network.
class ISerializable
{
public:
    // Reads the data from a received message; both answer the buffer's state.
    virtual oeResult deserialize(ISerializeBuffer* pBuffer) = 0;
    // Appends the data.
    virtual oeResult serialize(ISerializeBuffer* pBuffer) = 0;

protected:
    ~ISerializable() = default;
};

// Whatever receives events. pData is what the event's getData gives.
// Answers 0 (or any success) to let the delivery go on, OE_S_EVENT_CONSUMED to
// stop it, or a failure, which becomes the raise's result without stopping it.
class IEventHandler
{
public:
    virtual oeResult handleEvent(oeUInt eventTypeId, const void* pData, const IEvent* pEvent) = 0;

protected:
    ~IEventHandler() = default;
};

// Makes the pooled events of one type; owned by the module that lists it.
class IEventFactory
{
public:
    virtual const EVENT_TYPE_INFO* getEventTypeInfo() = 0;
    // The receiver calls the event's release when done.
    virtual oeResult createEvent(IEvent** ppEvent) = 0;

protected:
    ~IEventFactory() = default;
};

// The face OE_IID_ENTITY_SYNC_EVENT of the entity sync event: both give the
// carried entity state, making it on first use (null when none can be made).
class IEntitySyncEvent
{
public:
    virtual IEntityState* getEntityState() = 0;
    virtual const IEntityState* getEntityState() const = 0;

protected:
    ~IEntitySyncEvent() = default;
};

// The core's event types. No core type has the id 1 or 9.
constexpr oeUInt EVENT_TYPE_SCENE_ACTIVATION = 2;
constexpr oeUInt EVENT_TYPE_SCENE_STUDIO_EDIT_ACTIVATION = 3;
constexpr oeUInt EVENT_TYPE_SCENE_DESTROYED = 4;
constexpr oeUInt EVENT_TYPE_SCENE_CLEARED = 5;
constexpr oeUInt EVENT_TYPE_SCENE_PRE_LOAD = 6;
constexpr oeUInt EVENT_TYPE_SCENE_LOADING = 7;
constexpr oeUInt EVENT_TYPE_SCENE_SAVING = 8;
constexpr oeUInt EVENT_TYPE_SCENE_THREAD_SYNCH = 10;
constexpr oeUInt EVENT_TYPE_ENTITY_CREATED = 11;
constexpr oeUInt EVENT_TYPE_ENTITY_DESTROYED = 12;
constexpr oeUInt EVENT_TYPE_ENTITY_COMPONENT_ADDED = 13;
constexpr oeUInt EVENT_TYPE_ENTITY_COMPONENT_REMOVED = 14;
constexpr oeUInt EVENT_TYPE_ENTITY_LAYER_CREATED = 15;
constexpr oeUInt EVENT_TYPE_ENTITY_LAYER_DESTROYED = 16;
constexpr oeUInt EVENT_TYPE_ENTITY_SYNC = 17;
constexpr oeUInt EVENT_TYPE_SCENE_UNLOADING = 18;
constexpr oeUInt EVENT_TYPE_SCENE_LOADED = 19;
constexpr oeUInt EVENT_TYPE_DESTROY_SYSTEM = 20;

// The data records of the core's types, as getData gives them. Scene events
// carry the raising scene; the entity and component events hold a reference
// on what they carry for as long as they carry it.
struct SCENE_EVENT_DATA
{
    IScene* pScene;
};

// SceneActivation, SceneStudioEditActivation.
struct SCENE_ACTIVATION_EVENT_DATA
{
    IScene* pScene;
    bool bActive;
};

// SceneLoading, SceneSaving: 0 to 100.
struct SCENE_PROGRESS_EVENT_DATA
{
    IScene* pScene;
    oeInt progress;
};

// EntityCreated, EntityDestroyed.
struct ENTITY_EVENT_DATA
{
    IEntity* pEntity;
};

// EntityComponentAdded, EntityComponentRemoved.
struct ENTITY_COMPONENT_EVENT_DATA
{
    IEntityComponent* pComponent;
};

// EntityLayerCreated, EntityLayerDestroyed: always terminated.
constexpr oeUInt EVENT_LAYER_NAME_SIZE = 128;
struct LAYER_EVENT_DATA
{
    char szLayer[EVENT_LAYER_NAME_SIZE];
};
}

// The application level. Valid while the system exists; before CreateSystem
// and after DestroySystem they answer OE_F_FAIL (GetEventNetworkAddress null).
// A null handler or event is reported and answers OE_F_INVALID_ARG.
// A second registration of the same handler, type and priority answers
// OE_F_EVENT_HANDLER_ALREADY_REGISTERED; another priority is another
// registration. Changes made while an event is delivered take effect when the
// outermost delivery ends.
OE_C_API oeResult RegisterForEvent(oeUInt eventTypeId, OE::IEventHandler* pHandler, int16_t priority);
// Removes one registration of the handler for the type (the highest priority
// first); 0 also when there is none.
OE_C_API oeResult UnregisterForEvent(oeUInt eventTypeId, OE::IEventHandler* pHandler);
// Every registration of the handler, on every level.
OE_C_API oeResult UnregisterForAllEvents(OE::IEventHandler* pHandler);
// Delivers to the application's handlers, highest priority first, until one
// consumes the event; the result is OE_S_EVENT_CONSUMED, the last failure of a
// handler, or 0. Flags: EVENT_RAISE_LOCAL delivers; the send flags hand the
// event to the "Network" component first.
OE_C_API oeResult RaiseEvent(const OE::IEvent* pEvent, uint8_t flags, const OE::NETWORK_EVENT_OPTIONS* pOptions);
// While the event is being delivered from a received network message, the
// kept copy of the sender value the transport passed with it (its own 32-bit
// name for the peer); otherwise null.
OE_C_API const oeUInt* GetEventNetworkAddress(const OE::IEvent* pEvent);
