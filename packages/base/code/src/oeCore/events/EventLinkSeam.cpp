/*
 * Keeps the process-wide choice of seam through which events reach entities, components and
 * scenes. EventLinks reads that choice on each call, so a swap takes effect at the next lookup.
 * The base class's raises defined here forward to the event manager, and its entity state payload
 * goes to the core's own writer.
 */
#include "oeCore/events/EventLinkSeam.h"

#include "oeCore/entities/SyncEntityStateUtils.h"
#include "oeCore/scenes/CSceneEventLinks.h"
#include "oeCore/events/CEventManager.h"

namespace OE
{
namespace
{
// Entities and components are the framework's records, scenes the scene list's.
CSceneEventLinks g_DefaultLinks;
// Not owned: whoever installs a seam keeps it alive until it is replaced.
IEventLinkSeam* g_pEventLinkSeam = nullptr;
}

// The manager takes the event before its target, the reverse of this signature. With no manager
// instance the raise returns OE_F_FAIL.
oeResult IEventLinkSeam::raiseSceneEvent(IScene* pScene, const IEvent* pEvent, uint8_t flags,
                                         const NETWORK_EVENT_OPTIONS* pOptions)
{
    CEventManager* const pManager = CEventManager::getInstance();
    return pManager ? pManager->raiseSceneEvent(pEvent, pScene, flags, pOptions) : OE_F_FAIL;
}

oeResult IEventLinkSeam::raiseEntityEvent(IEntity* pEntity, const IEvent* pEvent, uint8_t flags,
                                          const NETWORK_EVENT_OPTIONS* pOptions)
{
    CEventManager* const pManager = CEventManager::getInstance();
    return pManager ? pManager->raiseEntityEvent(pEvent, pEntity, flags, pOptions) : OE_F_FAIL;
}

oeResult IEventLinkSeam::raiseEntityComponentEvent(IEntityComponent* pComponent, const IEvent* pEvent, uint8_t flags,
                                                   const NETWORK_EVENT_OPTIONS* pOptions)
{
    CEventManager* const pManager = CEventManager::getInstance();
    return pManager ? pManager->raiseEntityComponentEvent(pEvent, pComponent, flags, pOptions) : OE_F_FAIL;
}

oeResult IEventLinkSeam::writeEntityState(ISerializeBuffer* pBuffer, IEntityState* pState)
{
    return WriteEntityState(pBuffer, pState);
}

IEventLinkSeam& EventLinks()
{
    return g_pEventLinkSeam ? *g_pEventLinkSeam : g_DefaultLinks;
}

// Installing A over the defaults returns null; passing that null back restores them and returns A.
IEventLinkSeam* SetEventLinkSeam(IEventLinkSeam* pSeam)
{
    IEventLinkSeam* const pPrevious = g_pEventLinkSeam;
    g_pEventLinkSeam = pSeam;
    return pPrevious;
}
}
