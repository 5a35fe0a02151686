// Entities and entity components as plug-ins see them: the framework's pooled
// records, reached through the member functions that Oriel exports. Both are
// handed out with a reference that the receiver gives back with release.
// Names, types and templates given out are the framework's own texts; the
// caller neither frees nor keeps them past the record's life. A null out place
// given to a member is reported and answers OE_F_INVALID_ARG.
#pragma once

#include "oeCore/oeEntityNames.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeTypes.h"

#include <cstdint>

namespace OE
{
class IEntity;
class IEntityComponentState;
class IEvent;
class IEventHandler;
class IReferenceScene;
class IScene;
class ISceneLayer;
struct NETWORK_EVENT_OPTIONS;

// Mode bit of IEntity::cache: the entity is pre-caching while its components cache.
constexpr uint8_t CACHE_MODE_PRE_CACHING = 0x10;

// One named part of an entity, tying it to the implementation of the
// component's type.
class IEntityComponent
{
public:
    // Both reach the record itself.
    OE_API void acquire();
    // Never frees the record: its entity does.
    OE_API void release();
    // The component name.
    OE_API oeConstStr getName() const;
    // The type and its description; null for a reference component (one
    // named before it exists) and after destruction.
    OE_API oeConstStr getType() const;
    OE_API oeConstStr getDescription() const;
    OE_API IEntity* getEntity();
    OE_API const IEntity* getEntity() const;
    // The entity's scene; null without an entity.
    OE_API IScene* getScene() const;
    OE_API ENTITY_COMPONENT_NAME getEntityComponentName() const;
    // The flags byte given at creation.
    OE_API uint8_t getFlags() const;
    // Lower values come first among the entity's components. Setting does not re-sort.
    OE_API int8_t getPriority() const;
    OE_API void setPriority(int8_t priority);
    // Not destroyed, not to be destroyed, not a reference component.
    OE_API bool exists() const;
    OE_API bool isToBeDestroyed() const;
    OE_API bool isWarmedUp() const;
    // The entity's pre-caching state; false without an entity.
    OE_API bool isPreCaching() const;
    // Once: the implementation's warm-up. OE_F_INVALID_ENTITY_COMPONENT for a
    // component that does not exist.
    OE_API oeResult warmUp();
    OE_API oeResult cache(uint8_t mode, float value);
    // OE_IID_ENTITY_COMPONENT and OE_IID_ENTITY_COMPONENT_2 give the record;
    // other ids are asked of the implementation.
    OE_API oeResult getInterface(oeUInt id, void** ppInterface);
    OE_API oeResult registerForEvent(oeUInt eventTypeId, IEventHandler* pHandler, int16_t priority);
    OE_API oeResult unregisterForEvent(oeUInt eventTypeId, IEventHandler* pHandler);
    // Through the event manager: the handlers of the component, its entity,
    // its scene and the application.
    OE_API oeResult raiseEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions);
    // Straight to the implementation, and to the network for the send flags.
    OE_API oeResult sendEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions);
    // Copies nothing: a record belongs to its pool.
    OE_API IEntityComponent& operator=(const IEntityComponent& other);

protected:
    IEntityComponent() = default;
    IEntityComponent(const IEntityComponent&) = delete;
    ~IEntityComponent() = default;
};

// A named object of a scene made of entity components.
class IEntity
{
public:
    OE_API void acquire();
    OE_API void release();
    OE_API oeConstStr getName() const;
    // The template's name, or null.
    OE_API oeConstStr getTemplate() const;
    OE_API IScene* getScene() const;
    OE_API ISceneLayer* getLayer();
    OE_API const ISceneLayer* getLayer() const;
    // The reference scene the entity came from, or null.
    OE_API IReferenceScene* getReferenceScene();
    OE_API const IReferenceScene* getReferenceScene() const;
    OE_API int16_t getPriority() const;
    // Through the scene, which keeps its entities in priority order.
    OE_API void setPriority(int16_t priority);
    // 0xFFFFFFFF when none.
    OE_API oeUInt getNetworkID() const;
    // The ENTITY_FLAG_* byte (oeEntityStates.h).
    OE_API uint8_t getFlags() const;
    OE_API bool getCompile() const;
    OE_API void setCompile(bool bCompile);
    OE_API bool getPVS() const;
    OE_API void setPVS(bool bPVS);
    // Neither to be destroyed, destroyed nor kept for later.
    OE_API bool exists() const;
    OE_API bool isToBeDestroyed() const;
    OE_API bool isWarmedUp() const;
    OE_API bool isPreCaching() const;
    OE_API uint16_t getNumEntityComponents() const;
    // The live component at the index of the name order: its name, or its
    // type; null out of range and for a component without implementation.
    OE_API oeConstStr getEntityComponentName(uint16_t index) const;
    OE_API oeConstStr getEntityComponentType(uint16_t index) const;
    // With a reference added; OE_F_INVALID_ENTITY_COMPONENT out of range.
    OE_API oeResult acquireEntityComponentFromIndex(uint16_t index, IEntityComponent** ppComponent);
    OE_API oeResult acquireEntityComponentFromIndex(uint16_t index, const IEntityComponent** ppComponent) const;
    // The live component of that name with a reference added. When there is
    // none: OE_F_UNKNOWN_ENTITY_COMPONENT_NAME, or with bCreate a reference
    // component that the component of that name becomes once it is created.
    OE_API oeResult acquireEntityComponent(oeConstStr szName, IEntityComponent** ppComponent, bool bCreate);
    OE_API oeResult acquireEntityComponent(oeConstStr szName, const IEntityComponent** ppComponent,
                                           bool bCreate) const;
    // Creates and loads a component from the state (defaults, then the
    // state's values) and raises EntityComponentAdded. ppComponent may be
    // null; given, it receives the component with a reference added.
    OE_API oeResult addEntityComponent(const IEntityComponentState* pState, IEntityComponent** ppComponent);
    // The same from a name, a type, a priority (NULL_ENTITY_COMPONENT_PRIORITY:
    // the type's) and a flags byte, through a state the scene lends;
    // OE_F_FAIL for an entity without a scene.
    OE_API oeResult addEntityComponent(oeConstStr szName, oeConstStr szType, int8_t priority, uint8_t flags,
                                       IEntityComponent** ppComponent);
    // Raises EntityComponentRemoved; deferred, the component is destroyed by
    // the scene's next update, otherwise at once.
    OE_API oeResult removeEntityComponent(oeConstStr szName, bool bDeferred);
    OE_API oeResult removeEntityComponent(IEntityComponent* pComponent, bool bDeferred);
    // In tag name order, ignoring case.
    OE_API const ENTITY_TAG* getTagList() const;
    // OE_S_ENTITY_ALREADY_HAS_TAG when it has it; OE_F_FAIL for an entity
    // without a scene, whose tag table holds the tags.
    OE_API oeResult addTag(oeConstStr szTag);
    // OE_F_UNKNOWN_ENTITY_TAG for a tag the scene does not know; 0 for one
    // the entity does not carry.
    OE_API oeResult removeTag(oeConstStr szTag);
    OE_API bool hasTag(oeConstStr szTag) const;
    // Warms every component up in priority order; a component that fails is
    // logged as a warning and tried again by the next warmUp. Always 0.
    OE_API oeResult warmUp();
    // The scene's activation and deactivation, told to every component in
    // priority order. Both mark the entity warmed up. Always 0.
    OE_API oeResult activateScene();
    OE_API oeResult deactivateScene();
    // Every existing component's cache(mode, value) in priority order; with
    // CACHE_MODE_PRE_CACHING the entity is pre-caching meanwhile. The
    // setting "DebugTrace.Caching" logs each step. Always 0.
    OE_API oeResult cache(uint8_t mode, float value);
    // Straight to the components' own handlers, bypassing registrations:
    // with EVENT_RAISE_LOCAL to every existing component, in priority order
    // (name order with EVENT_SEND_IN_NAME_ORDER), answers ignored; with the
    // send flags to the network. 0; OE_F_INVALID_ARG for a null event.
    OE_API oeResult sendEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions);
    // Through the event manager: the handlers of the entity, its scene and
    // the application, as registered.
    OE_API oeResult raiseEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions);
    OE_API oeResult registerForEvent(oeUInt eventTypeId, IEventHandler* pHandler, int16_t priority);
    OE_API oeResult unregisterForEvent(oeUInt eventTypeId, IEventHandler* pHandler);
    // Sends the entity's state to the peers, in the server modes (ListenServer,
    // DedicatedServer) only: OE_F_NOT_IMPLEMENTED in the others, OE_F_FAIL
    // without a scene.
    OE_API oeResult sync();
    // Copies nothing: a record belongs to its pool.
    OE_API IEntity& operator=(const IEntity& other);

protected:
    IEntity() = default;
    IEntity(const IEntity&) = delete;
    ~IEntity() = default;
};
}
