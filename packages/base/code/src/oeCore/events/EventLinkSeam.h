// Seam: what the events and the event manager need of entities, components,
// scenes and entity states before those exist. Every default answers "none"
// but the entity state payload, which the core writes itself; the entities
// and scenes issues each fill their part (or install a seam of their own);
// tests install fakes.
#pragma once

#include "oeCore/oeEntityNames.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeResult.h"

namespace OE
{
class IEventLinkSeam
{
public:
    virtual ~IEventLinkSeam() = default;

    // Entities and entity components: reference counts, names, owners.
    virtual void acquireEntity(IEntity* pEntity) { (void)pEntity; }
    virtual void releaseEntity(IEntity* pEntity) { (void)pEntity; }
    // The entity's name; never null.
    virtual oeConstStr getEntityName(IEntity* pEntity)
    {
        (void)pEntity;
        return "";
    }
    // The scene the entity belongs to, or null.
    virtual IScene* getEntityScene(IEntity* pEntity)
    {
        (void)pEntity;
        return nullptr;
    }
    virtual void acquireEntityComponent(IEntityComponent* pComponent) { (void)pComponent; }
    virtual void releaseEntityComponent(IEntityComponent* pComponent) { (void)pComponent; }
    // The component's own name; never null.
    virtual oeConstStr getEntityComponentName(IEntityComponent* pComponent)
    {
        (void)pComponent;
        return "";
    }
    // The entity the component belongs to, or null.
    virtual IEntity* getEntityComponentEntity(IEntityComponent* pComponent)
    {
        (void)pComponent;
        return nullptr;
    }
    // The entity's component of that name (ignoring case), acquired; null and
    // a failure when there is none.
    virtual oeResult acquireEntityComponentByName(IEntity* pEntity, oeConstStr szName, IEntityComponent** ppComponent)
    {
        (void)pEntity;
        (void)szName;
        *ppComponent = nullptr;
        return OE_F_INVALID_ENTITY_COMPONENT_NAME;
    }

    // Entity states: the entity sync event's, made on first use.
    virtual IEntityState* createEntityState() { return nullptr; }
    virtual void releaseEntityState(IEntityState* pState) { (void)pState; }

    // The active scene, or null.
    virtual IScene* getActiveScene() { return nullptr; }
    // Whether the active scene is loading (IScene::isLoading); false without one.
    virtual bool isActiveSceneLoading() { return false; }
    // The named entity of the active scene, acquired; OE_F_NO_ACTIVE_SCENE
    // without one, the lookup's failure when it has no such entity.
    virtual oeResult acquireActiveSceneEntity(oeConstStr szName, IEntity** ppEntity)
    {
        (void)szName;
        *ppEntity = nullptr;
        return OE_F_NO_ACTIVE_SCENE;
    }

    // Deliveries of a received network event, always local (flags
    // EVENT_RAISE_LOCAL, no options). The raises stand for the scene's,
    // entity's and component's raiseEvent and by default go to the event
    // manager; the sends stand for the entity's and component's sendEvent,
    // which hand the event straight to the components, and by default reach
    // nobody.
    virtual oeResult raiseSceneEvent(IScene* pScene, const IEvent* pEvent, uint8_t flags,
                                     const NETWORK_EVENT_OPTIONS* pOptions);
    virtual oeResult raiseEntityEvent(IEntity* pEntity, const IEvent* pEvent, uint8_t flags,
                                      const NETWORK_EVENT_OPTIONS* pOptions);
    virtual oeResult sendEntityEvent(IEntity* pEntity, const IEvent* pEvent, uint8_t flags,
                                     const NETWORK_EVENT_OPTIONS* pOptions)
    {
        (void)pEntity;
        (void)pEvent;
        (void)flags;
        (void)pOptions;
        return 0;
    }
    virtual oeResult raiseEntityComponentEvent(IEntityComponent* pComponent, const IEvent* pEvent, uint8_t flags,
                                               const NETWORK_EVENT_OPTIONS* pOptions);
    virtual oeResult sendEntityComponentEvent(IEntityComponent* pComponent, const IEvent* pEvent, uint8_t flags,
                                              const NETWORK_EVENT_OPTIONS* pOptions)
    {
        (void)pComponent;
        (void)pEvent;
        (void)flags;
        (void)pOptions;
        return 0;
    }

    // The entity state payload of the entity sync event: OE::WriteEntityState.
    virtual oeResult writeEntityState(ISerializeBuffer* pBuffer, IEntityState* pState);
};

// The seam in use: the one installed, else the defaults.
IEventLinkSeam& EventLinks();
// Null restores the defaults. Returns the previous one (null for the defaults).
IEventLinkSeam* SetEventLinkSeam(IEventLinkSeam* pSeam);
}
