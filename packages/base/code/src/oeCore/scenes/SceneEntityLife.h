// The steps of an entity's life that the scene drives: warm-up, activation,
// the deferred-destruction mark, the components' pre-destroy, the local
// EntityCreated delivery and the sync after creation.
#pragma once

#include "oeCore/oeResult.h"

namespace OE
{
class CEntity;
class IEvent;

namespace SceneEntities
{
// Every component in priority order, failures logged as warnings; the entity
// is warmed up whatever they answer.
oeResult WarmUp(CEntity* pEntity);
// Every component's activateScene (deactivateScene) in priority order.
oeResult ActivateScene(CEntity* pEntity, bool bActivate);
// The live components marked to be destroyed, then the entity.
void SetToBeDestroyed(CEntity* pEntity);
// Every live component with an implementation, in name order.
void PreDestroyComponents(CEntity* pEntity);
// The event straight to the entity's existing components, priority order.
void SendLocalEvent(CEntity* pEntity, const IEvent* pEvent);
// As the entity's sync: the scene's in the server modes.
oeResult Sync(CEntity* pEntity);
}
}
