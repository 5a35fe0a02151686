// How the core's event records travel: the widths of the 32-bit layout, with
// every pointer written as 0 and ignored on receipt, since an address means
// nothing in another process. Integers are little-endian, as everywhere.
#pragma once

#include "oeCore/Utils/CEventBase.h"
#include "oeCore/oeEvents.h"

#include <cstring>

namespace OE
{
namespace EventWire
{
// The 4 bytes of a reference field.
inline void WriteNoAddress(uint8_t* pBytes)
{
    std::memset(pBytes, 0, 4);
}
}

template<>
struct EVENT_WIRE<SCENE_EVENT_DATA>
{
    static constexpr oeUInt SIZE = 4;
    static void write(const SCENE_EVENT_DATA&, uint8_t* pBytes) { EventWire::WriteNoAddress(pBytes); }
    static void read(SCENE_EVENT_DATA&, const uint8_t*) {}
};

// The flag in the first byte of its 4; any byte but 0 is true.
template<>
struct EVENT_WIRE<SCENE_ACTIVATION_EVENT_DATA>
{
    static constexpr oeUInt SIZE = 8;
    static void write(const SCENE_ACTIVATION_EVENT_DATA& data, uint8_t* pBytes)
    {
        EventWire::WriteNoAddress(pBytes);
        std::memset(pBytes + 4, 0, 4);
        pBytes[4] = data.bActive ? 1 : 0;
    }
    static void read(SCENE_ACTIVATION_EVENT_DATA& data, const uint8_t* pBytes) { data.bActive = pBytes[4] != 0; }
};

template<>
struct EVENT_WIRE<SCENE_PROGRESS_EVENT_DATA>
{
    static constexpr oeUInt SIZE = 8;
    static void write(const SCENE_PROGRESS_EVENT_DATA& data, uint8_t* pBytes)
    {
        EventWire::WriteNoAddress(pBytes);
        std::memcpy(pBytes + 4, &data.progress, 4);
    }
    static void read(SCENE_PROGRESS_EVENT_DATA& data, const uint8_t* pBytes)
    {
        std::memcpy(&data.progress, pBytes + 4, 4);
    }
};

template<>
struct EVENT_WIRE<ENTITY_EVENT_DATA>
{
    static constexpr oeUInt SIZE = 4;
    static void write(const ENTITY_EVENT_DATA&, uint8_t* pBytes) { EventWire::WriteNoAddress(pBytes); }
    static void read(ENTITY_EVENT_DATA&, const uint8_t*) {}
};

template<>
struct EVENT_WIRE<ENTITY_COMPONENT_EVENT_DATA>
{
    static constexpr oeUInt SIZE = 4;
    static void write(const ENTITY_COMPONENT_EVENT_DATA&, uint8_t* pBytes) { EventWire::WriteNoAddress(pBytes); }
    static void read(ENTITY_COMPONENT_EVENT_DATA&, const uint8_t*) {}
};

// The name's 128 bytes as they are; a received one is cut to 127 characters.
template<>
struct EVENT_WIRE<LAYER_EVENT_DATA>
{
    static constexpr oeUInt SIZE = EVENT_LAYER_NAME_SIZE;
    static void write(const LAYER_EVENT_DATA& data, uint8_t* pBytes) { std::memcpy(pBytes, data.szLayer, SIZE); }
    static void read(LAYER_EVENT_DATA& data, const uint8_t* pBytes)
    {
        std::memcpy(data.szLayer, pBytes, SIZE);
        data.szLayer[SIZE - 1] = 0;
    }
};
}
