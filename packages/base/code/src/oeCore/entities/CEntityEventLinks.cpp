/*
 * Carries the event code's calls on entity, component and state interfaces over to the records
 * that implement them. The methods given an entity or component test it for null, turn it into its
 * record with fromInterface and pass the call on, so the results come from the record. With null,
 * the acquire and release calls do nothing, the getters give "" or null, and the event calls give
 * an error code. The class keeps no state of its own, so references taken here are balanced only
 * by the caller's matching release calls.
 */
#include "oeCore/entities/CEntityEventLinks.h"

#include "oeCore/entities/CEntity.h"
#include "oeCore/entities/CEntityState.h"
#include "oeCore/entities/GuardedCall.h"

namespace OE
{
void CEntityEventLinks::acquireEntity(IEntity* pEntity)
{
    if (pEntity)
        CEntity::fromInterface(pEntity)->acquire();
}

void CEntityEventLinks::releaseEntity(IEntity* pEntity)
{
    if (pEntity)
        CEntity::fromInterface(pEntity)->release();
}

oeConstStr CEntityEventLinks::getEntityName(IEntity* pEntity)
{
    const oeConstStr szName = pEntity ? CEntity::fromInterface(pEntity)->getNameText() : nullptr;
    // A record without a name gives the same "" as a null entity, so the caller can use the result
    // as text without a null test.
    return szName ? szName : "";
}

IScene* CEntityEventLinks::getEntityScene(IEntity* pEntity)
{
    return pEntity ? CEntity::fromInterface(pEntity)->getSceneLink() : nullptr;
}

void CEntityEventLinks::acquireEntityComponent(IEntityComponent* pComponent)
{
    if (pComponent)
        CEntityComponent::fromInterface(pComponent)->acquire();
}

void CEntityEventLinks::releaseEntityComponent(IEntityComponent* pComponent)
{
    if (pComponent)
        CEntityComponent::fromInterface(pComponent)->release();
}

oeConstStr CEntityEventLinks::getEntityComponentName(IEntityComponent* pComponent)
{
    const oeConstStr szName = pComponent ? CEntityComponent::fromInterface(pComponent)->getNameHandle() : nullptr;
    return szName ? szName : "";
}

IEntity* CEntityEventLinks::getEntityComponentEntity(IEntityComponent* pComponent)
{
    return pComponent ? CEntityComponent::fromInterface(pComponent)->getEntityRecord() : nullptr;
}

oeResult CEntityEventLinks::acquireEntityComponentByName(IEntity* pEntity, oeConstStr szName,
                                                         IEntityComponent** ppComponent)
{
    *ppComponent = nullptr;
    // The output is already null here, so this early return leaves no stale pointer with the
    // caller.
    if (!pEntity)
        return OE_F_INVALID_ENTITY_COMPONENT_NAME;
    CEntityComponent* pComponent = nullptr;
    // The record's call writes a CEntityComponent pointer, so a local receives it and is converted
    // to the interface type afterwards. It is copied out on failure too, and is then null unless
    // the call wrote it.
    const oeResult result = CEntity::fromInterface(pEntity)->acquireEntityComponent(szName, false, &pComponent);
    *ppComponent = pComponent;
    return result;
}

oeResult CEntityEventLinks::raiseEntityEvent(IEntity* pEntity, const IEvent* pEvent, uint8_t flags,
                                             const NETWORK_EVENT_OPTIONS* pOptions)
{
    if (!pEntity)
        return OE_F_INVALID_ARG;
    return CEntity::fromInterface(pEntity)->raiseEvent(pEvent, flags, pOptions);
}

oeResult CEntityEventLinks::sendEntityEvent(IEntity* pEntity, const IEvent* pEvent, uint8_t flags,
                                            const NETWORK_EVENT_OPTIONS* pOptions)
{
    if (!pEntity)
        return OE_F_INVALID_ARG;
    return GuardedCall(OE_F_FAIL, [&] { return CEntity::fromInterface(pEntity)->sendEvent(pEvent, flags, pOptions); });
}

oeResult CEntityEventLinks::raiseEntityComponentEvent(IEntityComponent* pComponent, const IEvent* pEvent, uint8_t flags,
                                                      const NETWORK_EVENT_OPTIONS* pOptions)
{
    if (!pComponent)
        return OE_F_INVALID_ENTITY_COMPONENT;
    return CEntityComponent::fromInterface(pComponent)->raiseEvent(pEvent, flags, pOptions);
}

oeResult CEntityEventLinks::sendEntityComponentEvent(IEntityComponent* pComponent, const IEvent* pEvent, uint8_t flags,
                                                     const NETWORK_EVENT_OPTIONS* pOptions)
{
    if (!pComponent)
        return OE_F_INVALID_ENTITY_COMPONENT;
    return CEntityComponent::fromInterface(pComponent)->sendEvent(pEvent, flags, pOptions);
}

IEntityState* CEntityEventLinks::createEntityState()
{
    // A missing pool and the fallback handed to GuardedCall both come out as null, so callers have
    // to test the result.
    return g_pEntityStatePool ? GuardedCall<IEntityState*>(nullptr, [] { return CEntityState::createInstance(); })
                              : nullptr;
}

void CEntityEventLinks::releaseEntityState(IEntityState* pState)
{
    if (pState)
        pState->release();
}
}
