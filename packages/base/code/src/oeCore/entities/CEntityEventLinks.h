// What the events need of entities, entity components and entity states,
// answered by the entity records and the state pool. The default event link
// seam; the scene issue's links derive from it and add the active scene.
#pragma once

#include "oeCore/events/EventLinkSeam.h"

namespace OE
{
class CEntityEventLinks : public IEventLinkSeam
{
public:
    void acquireEntity(IEntity* pEntity) override;
    void releaseEntity(IEntity* pEntity) override;
    oeConstStr getEntityName(IEntity* pEntity) override;
    IScene* getEntityScene(IEntity* pEntity) override;
    void acquireEntityComponent(IEntityComponent* pComponent) override;
    void releaseEntityComponent(IEntityComponent* pComponent) override;
    oeConstStr getEntityComponentName(IEntityComponent* pComponent) override;
    IEntity* getEntityComponentEntity(IEntityComponent* pComponent) override;
    // The live component only: no reference component is made.
    oeResult acquireEntityComponentByName(IEntity* pEntity, oeConstStr szName,
                                          IEntityComponent** ppComponent) override;
    // A received event for an entity: raised as the entity raises one (under
    // its profile), or handed straight to its components.
    oeResult raiseEntityEvent(IEntity* pEntity, const IEvent* pEvent, uint8_t flags,
                              const NETWORK_EVENT_OPTIONS* pOptions) override;
    oeResult sendEntityEvent(IEntity* pEntity, const IEvent* pEvent, uint8_t flags,
                             const NETWORK_EVENT_OPTIONS* pOptions) override;
    // A received event for a component: raised as the component raises one
    // (under its profile), or handed straight to its implementation.
    oeResult raiseEntityComponentEvent(IEntityComponent* pComponent, const IEvent* pEvent, uint8_t flags,
                                       const NETWORK_EVENT_OPTIONS* pOptions) override;
    oeResult sendEntityComponentEvent(IEntityComponent* pComponent, const IEvent* pEvent, uint8_t flags,
                                      const NETWORK_EVENT_OPTIONS* pOptions) override;
    // A pooled entity state; null before the scene system starts.
    IEntityState* createEntityState() override;
    void releaseEntityState(IEntityState* pState) override;
};
}
