// All numbers little-endian. The entity: its name (4-byte length and the
// characters), its network id (4), its template as a string identifier (4)
// followed by the name when it has none, its priority (2), flags (1) and the
// number of its component states (2). Each component: its type as for the
// template, its priority (1), flags (1), the number of its values (2), then
// each value's property index (2) and the value as its type serializes it.
#include "oeCore/entities/SyncEntityStateUtils.h"

#include "oeCore/Utils/CSerializeBuffer.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeNetwork.h"
#include "oeCore/oeScriptValue.h"

#include <cstdint>

namespace OE
{
namespace
{
void WriteUInt16(ISerializeBuffer& buffer, uint16_t value)
{
    buffer.write(&value, 2);
}

void WriteUInt32(ISerializeBuffer& buffer, oeUInt value)
{
    buffer.write(&value, 4);
}

// The text's string identifier, then, when it has none, the text itself
// (length 0 for no text).
void WriteNameOrID(ISerializeBuffer& buffer, oeConstStr szText)
{
    const oeUInt id = GetNetworkStringID(szText);
    WriteUInt32(buffer, id);
    if (id == INVALID_NETWORK_STRING_ID)
        WriteSerializedText(buffer, szText);
}

// Counts travel in 16 bits; the records written are the ones counted.
uint16_t Count16(oeUInt count)
{
    return count > 0xFFFF ? static_cast<uint16_t>(0xFFFF) : static_cast<uint16_t>(count);
}

oeResult WriteComponentState(ISerializeBuffer& buffer, const IEntityComponentState& state)
{
    oeConstStr szType = nullptr;
    int8_t priority = 0;
    uint8_t flags = 0;
    state.getInfo(nullptr, &szType, &priority, &flags);
    WriteNameOrID(buffer, szType);
    const uint8_t bytes[2] = {static_cast<uint8_t>(priority), flags};
    buffer.write(bytes, 2);
    const uint16_t count = Count16(state.getNumProperties());
    WriteUInt16(buffer, count);
    for (uint16_t i = 0; i < count; ++i)
    {
        PROPERTY_VALUE value;
        if (!state.getPropertyFromIndex(i, nullptr, &value))
            return OE_F_FAIL;
        // A text-only value goes as its index alone, as does one whose type
        // writes nothing (ENTITY, ENTITYCOMPONENT, COMMAND, FILENAME).
        OE_VERIFY_TEXT(value.index != NULL_PROPERTY_INDEX, "prop_val.index != NULL_PROPERTY_INDEX");
        IScriptValueType* const pType = value.value.pType;
        OE_VERIFY_TEXT(pType, "prop_val.value.pType");
        WriteUInt16(buffer, value.index);
        if (pType)
        {
            pType->serialize(&buffer, &value.value.data);
            pType->freeValue(&value.value);
        }
    }
    return 0;
}
}

oeResult WriteEntityState(ISerializeBuffer* pBuffer, const IEntityState* pState)
{
    if (!OE_VERIFY_TEXT(pBuffer, "pBuffer") || !OE_VERIFY_TEXT(pState, "pState"))
        return OE_F_INVALID_ARG;
    ISerializeBuffer& buffer = *pBuffer;
    oeConstStr szName = nullptr;
    oeConstStr szTemplate = nullptr;
    int16_t priority = 0;
    uint8_t flags = 0;
    pState->getInfo(&szName, &szTemplate, &priority, &flags);
    WriteSerializedText(buffer, szName);
    WriteUInt32(buffer, pState->getNetworkID());
    WriteNameOrID(buffer, szTemplate);
    WriteUInt16(buffer, static_cast<uint16_t>(priority));
    buffer.write(&flags, 1);
    const uint16_t count = Count16(pState->getNumEntityComponentStates());
    WriteUInt16(buffer, count);
    for (uint16_t i = 0; i < count; ++i)
    {
        const IEntityComponentState* const pComponent = pState->getEntityComponentStateFromIndex(i);
        if (!pComponent)
            return OE_F_FAIL;
        const oeResult result = WriteComponentState(buffer, *pComponent);
        if (OE_FAILED(result))
            return result;
    }
    return 0;
}
}
