// The event manager's network side: the event message (NMTYPE_EVENT) built
// when a raise or a direct send asks for the network, and the delivery of a
// received one. The transport's entry point for every received system message
// is here too.
#include "oeCore/Utils/CEventBase.h"
#include "oeCore/Utils/CSerializeBuffer.h"
#include "oeCore/Utils/CSimpleEvent.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/events/EventLinkSeam.h"
#include "oeCore/events/NetworkEventStatistics.h"
#include "oeCore/foundation/NetworkStringIDs.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeNetwork.h"
#include "oeCore/oeTrace.h"
#include "oeCore/system/ModuleRegistry.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace OE
{
namespace
{
// The send parameters of an event sent without options.
constexpr oeUInt DEFAULT_SEND_PARAM_1 = 2;
constexpr oeUInt DEFAULT_SEND_PARAM_2 = 1;

// A received entity or component name takes at most 255 characters.
constexpr oeUInt SOURCE_NAME_SIZE = 256;

void LogInfo(oeConstStr szText)
{
    LogString(LOG_CHANNEL_INFO, szText);
}

void LogWithId(oeConstStr szChannel, oeConstStr szText, oeUInt id)
{
    char szLine[96];
    std::snprintf(szLine, sizeof szLine, "%s%u", szText, id);
    LogString(szChannel, szLine);
}

void LogWithName(oeConstStr szChannel, oeConstStr szText, oeConstStr szName)
{
    CString line(szText);
    line += szName ? szName : "(null)";
    LogString(szChannel, line.c_str());
}

// Whether the peer is one of the listed addresses.
bool IsListed(INetworkAddress* pPeer, INetworkAddress* const* addresses, oeUInt count)
{
    for (oeUInt i = 0; i < count; ++i)
        if (addresses[i] && pPeer->equals(addresses[i]))
            return true;
    return false;
}

// The texts with which reading one received name fails.
struct SOURCE_NAME_TEXTS
{
    oeConstStr szNoSize;
    oeConstStr szTooLarge;
    oeConstStr szNoCharacters;
};
const SOURCE_NAME_TEXTS ENTITY_NAME_TEXTS = {"Unable to read event source entity name size.",
                                             "Event source entity name size too large!",
                                             "Error reading event source entity name."};
const SOURCE_NAME_TEXTS COMPONENT_NAME_TEXTS = {"Unable to read event source entity component name size.",
                                                "Event source entity component name size too large!",
                                                "Error reading event source entity component name."};

// A name as its 32-bit length and characters, checked against the bytes left
// and the size of szName before anything is copied. Logs why it fails.
oeResult ReadSourceName(CSerializeBuffer& buffer, char (&szName)[SOURCE_NAME_SIZE], const SOURCE_NAME_TEXTS& texts)
{
    szName[0] = 0;
    if (buffer.getBytesLeft() < 4)
    {
        LogInfo(texts.szNoSize);
        return OE_F_SERIALIZE_READ_TOO_LARGE;
    }
    const oeUInt length = buffer.readUInt32();
    if (length >= SOURCE_NAME_SIZE)
    {
        LogInfo(texts.szTooLarge);
        return OE_F_SERIALIZE_READ_TOO_LARGE;
    }
    if (length > buffer.getBytesLeft())
    {
        LogInfo(texts.szNoCharacters);
        return OE_F_SERIALIZE_READ_TOO_LARGE;
    }
    buffer.read(szName, length);
    szName[length] = 0;
    return 0;
}

// Gives a pooled event back to its factory when the receive ends, however it ends.
class CPooledEventHold
{
public:
    CPooledEventHold() : m_pEvent(nullptr) {}
    ~CPooledEventHold()
    {
        if (!m_pEvent)
            return;
        void* pObject = nullptr;
        if (OE_SUCCEEDED(m_pEvent->getInterface(OE_IID_OBJECT, &pObject)) && pObject)
            static_cast<IObject*>(pObject)->release();
    }
    CPooledEventHold(const CPooledEventHold&) = delete;
    CPooledEventHold& operator=(const CPooledEventHold&) = delete;

    void hold(IEvent* pEvent) { m_pEvent = pEvent; }

private:
    IEvent* m_pEvent;
};

// The received event and its sender, kept for GetEventNetworkAddress while it
// is delivered; what was kept before comes back afterwards.
class CReceivedEventKeep
{
public:
    CReceivedEventKeep(CEventManager& manager, const IEvent* pEvent, oeUInt sender, const IEvent* pPrevious,
                       oeUInt previousSender)
        : m_Manager(manager), m_pPrevious(pPrevious), m_PreviousSender(previousSender)
    {
        m_Manager.setReceivedEvent(pEvent, sender);
    }
    ~CReceivedEventKeep()
    {
        if (m_pPrevious)
            m_Manager.setReceivedEvent(m_pPrevious, m_PreviousSender);
        else
            m_Manager.clearReceivedEvent();
    }
    CReceivedEventKeep(const CReceivedEventKeep&) = delete;
    CReceivedEventKeep& operator=(const CReceivedEventKeep&) = delete;

private:
    CEventManager& m_Manager;
    const IEvent* m_pPrevious;
    oeUInt m_PreviousSender;
};

// Delivers a received event by its scope, locally only. The names of the
// entity and component scopes are read from the buffer here.
oeResult DeliverReceived(const IEvent* pEvent, oeUInt scope, bool bRaise, CSerializeBuffer& buffer)
{
    IEventLinkSeam& links = EventLinks();
    switch (scope)
    {
    case EVENT_SOURCE_TYPE_APPLICATION:
        RaiseEvent(pEvent, EVENT_RAISE_LOCAL, nullptr);
        return 0;
    case EVENT_SOURCE_TYPE_SCENE:
        if (IScene* const pScene = links.getActiveScene())
            links.raiseSceneEvent(pScene, pEvent, EVENT_RAISE_LOCAL, nullptr);
        return 0;
    case EVENT_SOURCE_TYPE_ENTITY:
    {
        char szEntity[SOURCE_NAME_SIZE];
        const oeResult result = ReadSourceName(buffer, szEntity, ENTITY_NAME_TEXTS);
        if (OE_FAILED(result))
            return result;
        IEntity* pEntity = nullptr;
        if (OE_FAILED(links.acquireActiveSceneEntity(szEntity, &pEntity)) || !pEntity)
            return 0;
        if (bRaise)
            links.raiseEntityEvent(pEntity, pEvent, EVENT_RAISE_LOCAL, nullptr);
        else
            links.sendEntityEvent(pEntity, pEvent, EVENT_RAISE_LOCAL, nullptr);
        links.releaseEntity(pEntity);
        return 0;
    }
    case EVENT_SOURCE_TYPE_COMPONENT:
    {
        char szEntity[SOURCE_NAME_SIZE];
        oeResult result = ReadSourceName(buffer, szEntity, ENTITY_NAME_TEXTS);
        if (OE_FAILED(result))
            return result;
        if (!links.getActiveScene())
            return OE_F_FAIL;
        if (!szEntity[0])
            return OE_F_INVALID_ENTITY_NAME;
        IEntity* pEntity = nullptr;
        if (OE_FAILED(links.acquireActiveSceneEntity(szEntity, &pEntity)) || !pEntity)
            return 0;
        char szComponent[SOURCE_NAME_SIZE];
        result = ReadSourceName(buffer, szComponent, COMPONENT_NAME_TEXTS);
        IEntityComponent* pComponent = nullptr;
        if (OE_SUCCEEDED(result) &&
            OE_SUCCEEDED(links.acquireEntityComponentByName(pEntity, szComponent, &pComponent)) && pComponent)
        {
            if (bRaise)
                links.raiseEntityComponentEvent(pComponent, pEvent, EVENT_RAISE_LOCAL, nullptr);
            else
                links.sendEntityComponentEvent(pComponent, pEvent, EVENT_RAISE_LOCAL, nullptr);
            links.releaseEntityComponent(pComponent);
        }
        links.releaseEntity(pEntity);
        return OE_FAILED(result) ? result : 0;
    }
    default:
        return 0;
    }
}
}

oeResult CEventManager::sendNetworkEvent(const IEvent* pEvent, EVENT_SOURCE_TYPE scope, void* pTarget, uint8_t flags,
                                         bool bRaiseOnReceipt, const NETWORK_EVENT_OPTIONS* pOptions)
{
    if (!OE_VERIFY_TEXT(pEvent, "pEvent"))
        return OE_F_INVALID_ARG;
    INetwork* const pNetwork = m_pNetwork;
    if (!pNetwork)
        return 0;
    // The sender lends the event: reading and writing its data changes nothing in it.
    IEvent* const pLent = const_cast<IEvent*>(pEvent);
    const EVENT_TYPE_INFO* const pInfo = pLent->getEventTypeInfo();
    if (!OE_VERIFY_TEXT(pInfo, "pEvent->getEventTypeInfo()"))
        return OE_F_INVALID_ARG;
    // The simple event's record is shared by all of them: read it at once.
    const oeUInt eventTypeId = pInfo->id;
    const uint8_t typeFlags = pInfo->flags;
    const oeConstStr szTypeName = pInfo->szName;
    if (!(typeFlags & EVENT_TYPE_FLAG_NETWORKED))
        return OE_F_EVENT_TYPE_NOT_NETWORKED;
    const bool bSystem = (typeFlags & EVENT_TYPE_FLAG_SYSTEM) != 0;
    EVENT_FACTORY_ENTRY* const pEntry = bSystem ? nullptr : FindEventFactoryEntry(eventTypeId);
    if (!bSystem && !pEntry)
    {
        OE_VERIFY_TEXT(szTypeName, "pEvent->getEventTypeInfo()->szName");
        LogWithName(LOG_CHANNEL_INFO, "Unregistered network event type ", szTypeName);
    }

    CSerializeBuffer buffer;
    const NETWORK_EVENT_MESSAGE head = {{0, NMTYPE_EVENT, 0},
                                        eventTypeId,
                                        (bRaiseOnReceipt ? EVENT_MESSAGE_RAISE : 0u) |
                                            (bSystem ? EVENT_MESSAGE_SYSTEM : 0u),
                                        static_cast<oeUInt>(scope)};
    buffer.write(&head, sizeof head);
    const oeResult result = GetEventSerializable(pLent)->serialize(&buffer);
    if (OE_FAILED(result))
        return result;
    IEventLinkSeam& links = EventLinks();
    if (scope == EVENT_SOURCE_TYPE_ENTITY)
    {
        WriteSerializedText(buffer, pTarget ? links.getEntityName(static_cast<IEntity*>(pTarget)) : "");
    }
    else if (scope == EVENT_SOURCE_TYPE_COMPONENT)
    {
        IEntityComponent* const pComponent = static_cast<IEntityComponent*>(pTarget);
        IEntity* const pEntity = pComponent ? links.getEntityComponentEntity(pComponent) : nullptr;
        WriteSerializedText(buffer, pEntity ? links.getEntityName(pEntity) : "");
        WriteSerializedText(buffer, pComponent ? links.getEntityComponentName(pComponent) : "");
    }
    // Only a buffer that could not grow fails here.
    if (buffer.state())
        return static_cast<oeResult>(buffer.state());

    const void* const pMessage = buffer.getBegin();
    const oeUInt size = buffer.getEndPos();
    const oeUInt sendParam1 = pOptions ? pOptions->sendParam1 : DEFAULT_SEND_PARAM_1;
    const oeUInt sendParam2 = pOptions ? pOptions->sendParam2 : DEFAULT_SEND_PARAM_2;
    const oeUInt numListed = pOptions ? pOptions->numAddresses : 0;
    // Counted before the transport runs: pEntry points into the registry,
    // which a transport that registers a module would move.
    CountNetworkEvent(pEntry, size, true);
    // What the transport answers is its own business: sends are not reported.
    if (flags & EVENT_SEND_TO_SERVER)
    {
        if (INetworkAddress* const pServer = pNetwork->getServerAddress())
            pNetwork->sendTo(pMessage, size, sendParam1, sendParam2, pServer);
    }
    else if (flags & EVENT_SEND_TO_PEERS)
    {
        if (numListed == 0)
        {
            pNetwork->broadcast(pMessage, size, sendParam1, sendParam2);
        }
        else if (!OE_VERIFY_TEXT(pOptions->addresses, "pOptions->addresses"))
        {
            // A count without its list names nobody: better no one than everyone.
        }
        else if (flags & EVENT_EXCLUDE_LISTED)
        {
            for (oeUInt i = 0, numPeers = pNetwork->getNumPeers(); i < numPeers; ++i)
            {
                INetworkAddress* const pPeer = pNetwork->getPeer(i);
                if (pPeer && !IsListed(pPeer, pOptions->addresses, numListed))
                    pNetwork->sendTo(pMessage, size, sendParam1, sendParam2, pPeer);
            }
        }
        else
        {
            for (oeUInt i = 0; i < numListed; ++i)
                if (INetworkAddress* const pTo = pOptions->addresses[i])
                    pNetwork->sendTo(pMessage, size, sendParam1, sendParam2, pTo);
        }
    }
    return 0;
}

oeResult CEventManager::receiveNetworkEvent(const void* pMessage, oeUInt size, oeUInt sender)
{
    if (!OE_VERIFY_TEXT(pMessage || size == 0, "pMessage"))
        return OE_F_INVALID_ARG;
    const uint8_t* const pBytes = static_cast<const uint8_t*>(pMessage);
    OE_VERIFY_TEXT(size > offsetof(NETWORK_MESSAGE_HEADER, msgType) && pBytes[1] == NMTYPE_EVENT,
                   "pMessage->msgType == NMTYPE_EVENT");
    // No field is read before the whole head is there.
    if (size < sizeof(NETWORK_EVENT_MESSAGE))
    {
        LogInfo("Unable to read event source type.");
        return OE_F_SERIALIZE_READ_TOO_LARGE;
    }
    NETWORK_EVENT_MESSAGE head;
    std::memcpy(&head, pBytes, sizeof head);
    const bool bSystem = (head.flags & EVENT_MESSAGE_SYSTEM) != 0;
    EVENT_FACTORY_ENTRY* const pEntry = FindEventFactoryEntry(head.eventTypeId);
    IEventFactory* const pFactory = pEntry ? pEntry->pFactory : nullptr;

    if (s_bReceiveEventsTraced && !bSystem)
    {
        const EVENT_TYPE_INFO* const pInfo = pFactory ? pFactory->getEventTypeInfo() : nullptr;
        if (pFactory)
            LogWithName(LOG_CHANNEL_NO_CONSOLE, "*** Receiving Event ", pInfo ? pInfo->szName : nullptr);
        else
            LogWithId(LOG_CHANNEL_NO_CONSOLE, "*** Unknown EventType ", head.eventTypeId);
    }

    // While a scene makes the entities of a loaded state, only the types that
    // say they are safe then get through.
    if (m_bSceneLoading)
    {
        if (bSystem)
            return 0;
        if (pFactory)
        {
            const EVENT_TYPE_INFO* const pInfo = pFactory->getEventTypeInfo();
            if (!pInfo || !(pInfo->flags & EVENT_TYPE_FLAG_LOAD_SAFE))
                return 0;
        }
    }

    CSerializeBuffer buffer;
    buffer.attach(const_cast<uint8_t*>(pBytes), size);
    buffer.setCurPos(static_cast<oeUInt>(offsetof(NETWORK_EVENT_MESSAGE, scope)));
    const oeUInt scope = buffer.readUInt32();

    CSimpleEvent systemEvent;
    CPooledEventHold pooled;
    IEvent* pEvent = nullptr;
    if (bSystem)
    {
        // A type with a factory of its own is never handed over as a simple event.
        if (pFactory)
            return OE_F_EVENT_TYPE_NOT_NETWORKED;
        const oeResult result = systemEvent.deserialize(&buffer);
        if (OE_FAILED(result))
        {
            LogWithId(LOG_CHANNEL_INFO, "Unable to deserialize system event for type: ", head.eventTypeId);
            return result;
        }
        // Its data names the type it is delivered as: that one must have no factory either.
        if (systemEvent.getTypeId() != head.eventTypeId)
            return OE_F_EVENT_TYPE_NOT_NETWORKED;
        pEvent = &systemEvent;
    }
    else
    {
        oeResult result = pFactory ? pFactory->createEvent(&pEvent) : OE_F_UNKNOWN_EVENT_TYPE;
        if (OE_SUCCEEDED(result) && !pEvent)
            result = OE_F_FAIL;
        if (OE_FAILED(result))
        {
            LogWithId(LOG_CHANNEL_INFO, "Unable to create system event for type: ", head.eventTypeId);
            return result;
        }
        pooled.hold(pEvent);
        CountNetworkEvent(pEntry, size, false);
        // Only the types that may travel are taken from a peer.
        const EVENT_TYPE_INFO* const pInfo = pEvent->getEventTypeInfo();
        if (!pInfo || !(pInfo->flags & EVENT_TYPE_FLAG_NETWORKED))
            return OE_F_EVENT_TYPE_NOT_NETWORKED;
        result = GetEventSerializable(pEvent)->deserialize(&buffer);
        if (OE_FAILED(result))
        {
            LogWithId(LOG_CHANNEL_INFO, "Unable to deserialize system event for type: ", head.eventTypeId);
            return result;
        }
    }

    CReceivedEventKeep keep(*this, pEvent, sender, m_pReceivedEvent, m_ReceivedSender);
    return DeliverReceived(pEvent, scope, (head.flags & EVENT_MESSAGE_RAISE) != 0, buffer);
}
}

using namespace OE;

oeResult HandleSystemNetworkMessage(oeUInt sender, const void* pMessage, oeUInt size, bool* pbHandled)
{
    CTraceScope trace("OE::HandleSystemNetworkMessage");
    if (!OE_VERIFY_TEXT(pbHandled, "pbHandled"))
        return OE_F_INVALID_ARG;
    *pbHandled = false;
    if (size < sizeof(NETWORK_MESSAGE_HEADER))
        return 0;
    if (!OE_VERIFY_TEXT(pMessage, "pMessage"))
        return OE_F_INVALID_ARG;
    switch (static_cast<const uint8_t*>(pMessage)[offsetof(NETWORK_MESSAGE_HEADER, msgType)])
    {
    case NMTYPE_EVENT:
    {
        *pbHandled = true;
        CEventManager* const pManager = CEventManager::getInstance();
        if (!pManager)
            return OE_F_FAIL;
        // A handler's exception stops at the library's edge.
        try
        {
            return pManager->receiveNetworkEvent(pMessage, size, sender);
        }
        catch (...)
        {
            return OE_F_FAIL;
        }
    }
    case NMTYPE_NETWORK_STRING_IDS:
        *pbHandled = true;
        return RecvSyncNetworkStringIDs(pMessage, size);
    default:
        return 0;
    }
}
