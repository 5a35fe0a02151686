// Network string identifiers: the table of {text, identifier} pairs, the
// announcement of each new identifier, and the string-identifier message
// (NMTYPE_NETWORK_STRING_IDS) that carries one entry or the whole table.
#include "oeCore/foundation/NetworkStringIDs.h"

#include "oeCore/Utils/CSerializeBuffer.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/events/EventLinkSeam.h"
#include "oeCore/foundation/NetworkStringIDList.h"
#include "oeCore/oeApplication.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeNetwork.h"
#include "oeCore/oeSystem.h"
#include "oeCore/oeTrace.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace OE
{
namespace
{
// A message counts its entries in 16 bits, so the table stops there.
constexpr oeUInt MAX_NETWORK_STRINGS = 0xFFFF;
// An entry gives its text's length in 16 bits.
constexpr size_t MAX_NETWORK_STRING_LENGTH = 0xFFFF;
constexpr oeUInt COUNT_OFFSET = 4;
// The identifier (4 bytes) and the length (2) before the characters, the 0 byte after them.
constexpr oeUInt ENTRY_TEXT_OFFSET = 6;
constexpr oeUInt ENTRY_FIXED_SIZE = ENTRY_TEXT_OFFSET + 1;
// The send parameters of every string-identifier message.
constexpr oeUInt SEND_PARAM_1 = 1;
constexpr oeUInt SEND_PARAM_2 = 1;

// The identifier the next new text tries first; never reset.
oeUInt g_NextID = 0;

oeUInt NextID(oeUInt id)
{
    return id >= INVALID_NETWORK_STRING_ID - 1 ? 0 : id + 1;
}

bool TableExists()
{
    return g_pNetworkStrings && g_pNetworkStringIds;
}

INetwork* FindNetwork()
{
    void* pNetwork = nullptr;
    return OE_SUCCEEDED(GetComponentInstance("Network", OE_IID_NETWORK, &pNetwork)) ? static_cast<INetwork*>(pNetwork)
                                                                                     : nullptr;
}

NETWORK_STRING_ID* FindByID(oeUInt id)
{
    const oeInt index = g_pNetworkStringIds->searchFirst(id);
    return index < 0 ? nullptr : (*g_pNetworkStringIds)[index];
}

// A record with the table's own copy of the text, in both indexes. Running
// out of memory throws and leaves the table as it was.
NETWORK_STRING_ID* AddRecord(const char* pText, size_t length, oeUInt id)
{
    char* const szCopy = static_cast<char*>(std::malloc(length + 1));
    if (!szCopy)
        throw std::bad_alloc();
    std::memcpy(szCopy, pText, length);
    szCopy[length] = 0;
    NETWORK_STRING_ID* pRecord = nullptr;
    bool bInText = false;
    try
    {
        pRecord = g_pNetworkStrings->newObject(NETWORK_STRING_ID{szCopy, id});
        g_pNetworkStrings->insertPointer(pRecord);
        bInText = true;
        g_pNetworkStringIds->insert(pRecord);
    }
    catch (...)
    {
        if (bInText)
            g_pNetworkStrings->erasePointerAt(g_pNetworkStrings->getPointers().indexOf(pRecord));
        g_pNetworkStrings->deleteObject(pRecord);
        std::free(szCopy);
        throw;
    }
    return pRecord;
}

void RemoveRecordAt(oeInt textIndex)
{
    NETWORK_STRING_ID* const pRecord = (*g_pNetworkStrings)[textIndex];
    const oeInt idIndex = g_pNetworkStringIds->indexOf(pRecord);
    if (idIndex >= 0)
        g_pNetworkStringIds->eraseAt(idIndex);
    const oeStr szText = pRecord->szText;
    g_pNetworkStrings->eraseAt(textIndex);
    std::free(szText);
}

// Re-sorts the record in the identifier index; the index only shrinks and
// grows back by one, so nothing is allocated.
void MoveRecord(NETWORK_STRING_ID* pRecord, oeUInt id)
{
    const oeInt idIndex = g_pNetworkStringIds->indexOf(pRecord);
    if (idIndex >= 0)
        g_pNetworkStringIds->eraseAt(idIndex);
    pRecord->id = id;
    g_pNetworkStringIds->insert(pRecord);
}

void WriteHead(CSerializeBuffer& message, oeUInt count, uint8_t mode)
{
    const uint8_t head[NETWORK_STRING_IDS_HEAD_SIZE] = {
        0, NMTYPE_NETWORK_STRING_IDS, 0, 0, static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8), mode};
    message.write(head, sizeof head);
}

// Texts are at most 65535 characters: creation and receipt refuse longer ones.
void WriteEntry(CSerializeBuffer& message, const NETWORK_STRING_ID& record)
{
    const uint16_t length = static_cast<uint16_t>(std::strlen(record.szText));
    uint8_t fixed[ENTRY_TEXT_OFFSET];
    std::memcpy(fixed, &record.id, 4);
    std::memcpy(fixed + 4, &length, 2);
    message.write(fixed, sizeof fixed);
    message.write(record.szText, length + 1u);
}

// The whole table in text order (empty without a table).
oeResult BuildTableMessage(CSerializeBuffer& message)
{
    const oeUInt count = TableExists() ? g_pNetworkStrings->size() : 0;
    // Only received texts can take the table past what a message counts.
    if (count > MAX_NETWORK_STRINGS)
        return OE_F_FAIL;
    WriteHead(message, count, NETWORK_STRING_IDS_WHOLE_TABLE);
    for (oeUInt i = 0; i < count; ++i)
        WriteEntry(message, *(*g_pNetworkStrings)[static_cast<oeInt>(i)]);
    return static_cast<oeResult>(message.state());
}

void Announce(INetwork& network, const NETWORK_STRING_ID& record)
{
    CSerializeBuffer message;
    WriteHead(message, 1, NETWORK_STRING_IDS_ONE_ENTRY);
    WriteEntry(message, record);
    if (!message.state())
        network.broadcast(message.getBegin(), message.getEndPos(), SEND_PARAM_1, SEND_PARAM_2);
}

// Whether the mode lets this machine make identifiers.
bool MayCreate(INetworkApplication& application)
{
    const oeUInt mode = application.getNetworkMode();
    return mode == NETWORK_MODE_NONE || mode == NETWORK_MODE_LISTEN_SERVER || mode == NETWORK_MODE_DEDICATED_SERVER;
}
}

oeResult RecvSyncNetworkStringIDs(const void* pMessage, oeUInt size)
{
    CTraceScope trace("OE::RecvSyncNetworkStringIDs");
    if (!OE_VERIFY_TEXT(pMessage || size == 0, "pMessage"))
        return OE_F_INVALID_ARG;
    const uint8_t* const pBytes = static_cast<const uint8_t*>(pMessage);
    if (size > offsetof(NETWORK_MESSAGE_HEADER, msgType) &&
        pBytes[offsetof(NETWORK_MESSAGE_HEADER, msgType)] != NMTYPE_NETWORK_STRING_IDS)
    {
        LogString(LOG_CHANNEL_INFO, "RecvSyncNetworkStringIDs : Incorrect message type.");
        return OE_F_FAIL;
    }
    if (size < NETWORK_STRING_IDS_HEAD_SIZE)
        return OE_F_SERIALIZE_READ_TOO_LARGE;
    uint16_t count = 0;
    std::memcpy(&count, pBytes + COUNT_OFFSET, 2);

    // The whole message is checked before anything is merged: every entry
    // lies inside it, and its text is as long as its length field says.
    oeUInt at = NETWORK_STRING_IDS_HEAD_SIZE;
    for (oeUInt i = 0; i < count; ++i)
    {
        if (size - at < ENTRY_FIXED_SIZE)
            return OE_F_SERIALIZE_READ_TOO_LARGE;
        uint16_t length = 0;
        std::memcpy(&length, pBytes + at + 4, 2);
        if (size - at - ENTRY_FIXED_SIZE < length)
            return OE_F_SERIALIZE_READ_TOO_LARGE;
        const uint8_t* const pText = pBytes + at + ENTRY_TEXT_OFFSET;
        if (pText[length] != 0 || std::memchr(pText, 0, length))
            return OE_F_FAIL;
        at += ENTRY_FIXED_SIZE + length;
    }
    if (!TableExists())
        return OE_F_FAIL;

    // The mode byte changes nothing: a whole table adds to and corrects this one.
    bool bReservedSkipped = false;
    try
    {
        at = NETWORK_STRING_IDS_HEAD_SIZE;
        for (oeUInt i = 0; i < count; ++i)
        {
            oeUInt id = 0;
            uint16_t length = 0;
            std::memcpy(&id, pBytes + at, 4);
            std::memcpy(&length, pBytes + at + 4, 2);
            const char* const szText = reinterpret_cast<const char*>(pBytes + at + ENTRY_TEXT_OFFSET);
            // "No identifier" names no text: a peer that sends it is not believed.
            if (id == INVALID_NETWORK_STRING_ID)
                bReservedSkipped = true;
            else if (NETWORK_STRING_ID* const pRecord = g_pNetworkStrings->find(szText))
            {
                if (pRecord->id != id)
                    MoveRecord(pRecord, id);
            }
            else
            {
                AddRecord(szText, length, id);
            }
            at += ENTRY_FIXED_SIZE + length;
        }
    }
    catch (...)
    {
        return OE_F_OUT_OF_MEMORY;
    }
    if (bReservedSkipped)
        LogString(LOG_CHANNEL_WARNING,
                  "RecvSyncNetworkStringIDs : Entries with the reserved identifier 0xFFFFFFFF were skipped.");
    return 0;
}

oeUInt GetNextNetworkStringID()
{
    return g_NextID;
}

void SetNextNetworkStringID(oeUInt id)
{
    g_NextID = id;
}
}

using namespace OE;

void InitNetworkStrings()
{
    // A second call keeps the table it finds.
    if (TableExists())
        return;
    try
    {
        g_pNetworkStrings = new CNetworkStringSet();
        g_pNetworkStringIds = new CNetworkStringIdIndex();
    }
    catch (...)
    {
        delete g_pNetworkStrings;
        g_pNetworkStrings = nullptr;
    }
}

void ClearNetworkStrings()
{
    if (g_pNetworkStrings)
        for (NETWORK_STRING_ID* pRecord : *g_pNetworkStrings)
            std::free(pRecord->szText);
    delete g_pNetworkStrings;
    delete g_pNetworkStringIds;
    g_pNetworkStrings = nullptr;
    g_pNetworkStringIds = nullptr;
}

oeUInt CreateNetworkStringID(oeConstStr szValue)
{
    CTraceScope trace("OE::CreateNetworkStringID");
    if (!OE_VERIFY_TEXT(szValue, "szValue") || !TableExists())
        return INVALID_NETWORK_STRING_ID;
    // A full table still answers the texts it holds.
    const bool bFull = !OE_VERIFY_TEXT(g_pNetworkStrings->size() < MAX_NETWORK_STRINGS,
                                       "g_pNetworkStrings->size() < (size_t)OE_MAX_UINT16");
    INetwork* const pNetwork = FindNetwork();
    INetworkApplication* const pApplication = GetNetworkApplication();
    if (pNetwork && pApplication && !MayCreate(*pApplication))
    {
        LogString(LOG_CHANNEL_INFO, "CreateNetworkStringID called in unsupported network mode.");
        return INVALID_NETWORK_STRING_ID;
    }
    if (const NETWORK_STRING_ID* const pRecord = g_pNetworkStrings->find(szValue))
        return pRecord->id;
    const size_t length = std::strlen(szValue);
    if (bFull || length > MAX_NETWORK_STRING_LENGTH)
        return INVALID_NETWORK_STRING_ID;

    // An identifier is taken only once the table shows it free: a received
    // table may have given it to another text since the counter last moved.
    while (g_NextID == INVALID_NETWORK_STRING_ID || FindByID(g_NextID))
        g_NextID = NextID(g_NextID);
    const NETWORK_STRING_ID* pRecord = nullptr;
    try
    {
        pRecord = AddRecord(szValue, length, g_NextID);
    }
    catch (...)
    {
        return INVALID_NETWORK_STRING_ID;
    }
    g_NextID = NextID(g_NextID);
    if (pNetwork && !EventLinks().isActiveSceneLoading())
        Announce(*pNetwork, *pRecord);
    return pRecord->id;
}

void DestroyNetworkStringID(oeConstStr szValue)
{
    if (!OE_VERIFY_TEXT(szValue, "szValue") || !TableExists())
        return;
    const oeInt index = g_pNetworkStrings->search(szValue);
    if (index >= 0)
        RemoveRecordAt(index);
}

oeUInt GetNetworkStringID(oeConstStr szValue)
{
    if (!szValue || !TableExists())
        return INVALID_NETWORK_STRING_ID;
    const NETWORK_STRING_ID* const pRecord = g_pNetworkStrings->find(szValue);
    return pRecord ? pRecord->id : INVALID_NETWORK_STRING_ID;
}

// After a received table moved a text, two texts may share an identifier:
// the first of them in the identifier index answers.
oeConstStr GetNetworkString(oeUInt id)
{
    if (!TableExists())
        return nullptr;
    const NETWORK_STRING_ID* const pRecord = FindByID(id);
    return pRecord ? pRecord->szText : nullptr;
}

void LogNetworkStringIDs()
{
    try
    {
        CString text("*** Network String IDs ***\n");
        if (TableExists())
            for (const NETWORK_STRING_ID* pRecord : *g_pNetworkStrings)
            {
                char szID[16];
                std::snprintf(szID, sizeof szID, "%u", pRecord->id);
                text += "   ";
                text += pRecord->szText ? pRecord->szText : "(null)";
                text += " : ";
                text += szID;
                text += "\n";
            }
        text += "\n";
        LogString(LOG_CHANNEL_DEBUG, text.c_str());
    }
    catch (...)
    {
    }
}

oeResult SendSyncNetworkStringIDs(INetworkAddress* pTo)
{
    CTraceScope trace("OE::SendSyncNetworkStringIDs");
    INetwork* const pNetwork = FindNetwork();
    if (!pNetwork)
    {
        LogString(LOG_CHANNEL_INFO, "SendSyncNetworkStringIDs : no network component exists.");
        return OE_F_FAIL;
    }
    CSerializeBuffer message;
    const oeResult result = BuildTableMessage(message);
    if (OE_FAILED(result))
        return result;
    return pNetwork->sendTo(message.getBegin(), message.getEndPos(), SEND_PARAM_1, SEND_PARAM_2, pTo);
}

oeResult SerializeNetworkStringIDs(ISerializeBuffer* pBuffer)
{
    CTraceScope trace("OE::SerializeNetworkStringIDs");
    if (!OE_VERIFY_TEXT(pBuffer, "pBuffer"))
        return OE_F_INVALID_ARG;
    CSerializeBuffer message;
    const oeResult result = BuildTableMessage(message);
    if (OE_FAILED(result))
        return result;
    const oeUInt size = message.getEndPos();
    pBuffer->write(&size, 4);
    pBuffer->write(message.getBegin(), size);
    return 0;
}

oeResult DeserializeNetworkStringIDs(ISerializeBuffer* pBuffer)
{
    if (!OE_VERIFY_TEXT(pBuffer, "pBuffer"))
        return OE_F_INVALID_ARG;
    // A short read sets the buffer's state and copies nothing.
    const bool bHasSize = pBuffer->getBytesLeft() >= 4;
    oeUInt size = 0;
    pBuffer->read(&size, 4);
    if (!bHasSize)
        return OE_F_SERIALIZE_READ_TOO_LARGE;
    if (size > pBuffer->getBytesLeft())
    {
        uint8_t none = 0;
        pBuffer->read(&none, size);
        return OE_F_SERIALIZE_READ_TOO_LARGE;
    }
    // Read in place: the message's bytes are the buffer's until it moves on.
    const oeUInt at = pBuffer->getCurPos();
    static_cast<CSerializeBuffer*>(pBuffer)->setCurPos(at + size);
    return RecvSyncNetworkStringIDs(pBuffer->getBegin() + at, size);
}
