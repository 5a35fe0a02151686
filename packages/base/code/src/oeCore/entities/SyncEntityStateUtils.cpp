// All numbers little-endian. The entity: its name (4-byte length and the
// characters), its network id (4), its template as a string identifier (4)
// followed by the name when it has none, its priority (2), flags (1) and the
// number of its component states (2). Each component: its type as for the
// template, its priority (1), flags (1), the number of its values (2), then
// each value's property index (2) and the value as its type serializes it.
#include "oeCore/entities/SyncEntityStateUtils.h"

#include "oeCore/Utils/CSerializeBuffer.h"
#include "oeCore/entities/CEntityComponentState.h"
#include "oeCore/entities/CEntityState.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeNetwork.h"
#include "oeCore/oeScriptValue.h"

#include <cstdint>
#include <cstring>

namespace OE
{
namespace
{
// Fixed fields gathered and handed to the buffer at once: a buffer call
// costs more than the few bytes of a field.
class CFields
{
public:
    explicit CFields(ISerializeBuffer& buffer) : m_Buffer(buffer) {}

    CFields& u8(uint8_t value) { return bytes(&value, 1); }
    CFields& u16(uint16_t value) { return bytes(&value, 2); }
    CFields& u32(oeUInt value) { return bytes(&value, 4); }
    // The length and the characters (length 0 for no text).
    CFields& text(oeConstStr szText)
    {
        flush();
        WriteSerializedText(m_Buffer, szText);
        return *this;
    }
    // The text's string identifier, then, when it has none, the text itself.
    CFields& nameOrID(oeConstStr szText)
    {
        const oeUInt id = GetNetworkStringID(szText);
        u32(id);
        return id == INVALID_NETWORK_STRING_ID ? text(szText) : *this;
    }
    void flush()
    {
        if (m_Size)
            m_Buffer.write(m_Bytes, m_Size);
        m_Size = 0;
    }

private:
    CFields& bytes(const void* pValue, oeUInt size)
    {
        if (m_Size + size > sizeof m_Bytes)
            flush();
        std::memcpy(m_Bytes + m_Size, pValue, size);
        m_Size += size;
        return *this;
    }

    ISerializeBuffer& m_Buffer;
    uint8_t m_Bytes[16];
    oeUInt m_Size = 0;
};

// Counts travel in 16 bits; the records written are the ones counted.
uint16_t Count16(oeUInt count)
{
    return count > 0xFFFF ? static_cast<uint16_t>(0xFFFF) : static_cast<uint16_t>(count);
}

// The core's own component states are read in place (pOwn); any other
// state gives copies of its values through its interface.
oeResult WriteComponentState(ISerializeBuffer& buffer, const IEntityComponentState& state,
                             const CEntityComponentState* pOwn)
{
    oeConstStr szType = nullptr;
    int8_t priority = 0;
    uint8_t flags = 0;
    state.getInfo(nullptr, &szType, &priority, &flags);
    const uint16_t count = Count16(state.getNumProperties());
    CFields(buffer).nameOrID(szType).u8(static_cast<uint8_t>(priority)).u8(flags).u16(count).flush();
    for (uint16_t i = 0; i < count; ++i)
    {
        PROPERTY_VALUE copy;
        const PROPERTY_VALUE* const pValue =
            pOwn ? pOwn->getStoredValue(i) : (state.getPropertyFromIndex(i, nullptr, &copy) ? &copy : nullptr);
        if (!pValue)
            return OE_F_FAIL;
        // A text-only value goes as its index alone, as does one whose type
        // writes nothing (ENTITY, ENTITYCOMPONENT, COMMAND, FILENAME).
        OE_VERIFY_TEXT(pValue->index != NULL_PROPERTY_INDEX, "prop_val.index != NULL_PROPERTY_INDEX");
        IScriptValueType* const pType = pValue->value.pType;
        OE_VERIFY_TEXT(pType, "prop_val.value.pType");
        buffer.write(&pValue->index, 2);
        if (!pType)
            continue;
        pType->serialize(&buffer, &pValue->value.data);
        if (!pOwn)
            pType->freeValue(&copy.value);
    }
    return 0;
}
}

oeResult WriteEntityState(ISerializeBuffer* pBuffer, const IEntityState* pState)
{
    if (!OE_VERIFY_TEXT(pBuffer, "pBuffer") || !OE_VERIFY_TEXT(pState, "pState"))
        return OE_F_INVALID_ARG;
    oeConstStr szName = nullptr;
    oeConstStr szTemplate = nullptr;
    int16_t priority = 0;
    uint8_t flags = 0;
    pState->getInfo(&szName, &szTemplate, &priority, &flags);
    const uint16_t count = Count16(pState->getNumEntityComponentStates());
    CFields(*pBuffer)
        .text(szName)
        .u32(pState->getNetworkID())
        .nameOrID(szTemplate)
        .u16(static_cast<uint16_t>(priority))
        .u8(flags)
        .u16(count)
        .flush();
    // The core's states hold only its own component states.
    const CEntityState* const pOwn = CEntityState::fromInterface(pState);
    for (uint16_t i = 0; i < count; ++i)
    {
        const IEntityComponentState* const pComponent = pState->getEntityComponentStateFromIndex(i);
        if (!pComponent)
            return OE_F_FAIL;
        const oeResult result =
            WriteComponentState(*pBuffer, *pComponent, pOwn ? pOwn->componentStateAt(i) : nullptr);
        if (OE_FAILED(result))
            return result;
    }
    return 0;
}
}
