// Every event type read from arbitrary bytes. The first byte picks the type,
// the rest is the record. A record that is taken must write back to bytes that
// read again into the same event; a refused one leaves the event as it was made.
#include "oeCore/Utils/CSerializeBuffer.h"
#include "oeCore/Utils/CSimpleEvent.h"
#include "oeCore/events/CEvent_DestroySystem.h"
#include "oeCore/events/CEvent_EntityComponentAdded.h"
#include "oeCore/events/CEvent_EntityComponentRemoved.h"
#include "oeCore/events/CEvent_EntityCreated.h"
#include "oeCore/events/CEvent_EntityDestroyed.h"
#include "oeCore/events/CEvent_EntityLayerCreated.h"
#include "oeCore/events/CEvent_EntityLayerDestroyed.h"
#include "oeCore/events/CEvent_EntitySync.h"
#include "oeCore/events/CEvent_SceneActivation.h"
#include "oeCore/events/CEvent_SceneCleared.h"
#include "oeCore/events/CEvent_SceneDestroyed.h"
#include "oeCore/events/CEvent_SceneLoaded.h"
#include "oeCore/events/CEvent_SceneLoading.h"
#include "oeCore/events/CEvent_ScenePreLoad.h"
#include "oeCore/events/CEvent_SceneSaving.h"
#include "oeCore/events/CEvent_SceneStudioEditActivation.h"
#include "oeCore/events/CEvent_SceneThreadSynch.h"
#include "oeCore/events/CEvent_SceneUnloading.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
std::vector<uint8_t> Written(OE::ISerializable& event, bool& bWritten)
{
    OE::CSerializeBuffer buffer;
    bWritten = OE_SUCCEEDED(event.serialize(&buffer));
    return std::vector<uint8_t>(buffer.getBegin(), buffer.getBegin() + buffer.getEndPos());
}

template<class T>
void RoundTrip(const uint8_t* data, size_t size)
{
    T first;
    std::vector<uint8_t> bytes(data, data + size);
    OE::CSerializeBuffer input;
    input.attach(bytes.data(), static_cast<oeUInt>(bytes.size()));
    const oeResult read = first.deserialize(&input);
    if (input.getBytesLeft() > bytes.size())
        std::abort();

    bool bWritten = false;
    const std::vector<uint8_t> once = Written(first, bWritten);
    if (OE_FAILED(read))
    {
        T fresh;
        bool bFreshWritten = false;
        if (Written(fresh, bFreshWritten) != once || bFreshWritten != bWritten)
            std::abort();
        return;
    }
    if (!bWritten)
        return;
    T second;
    std::vector<uint8_t> copy = once;
    OE::CSerializeBuffer again;
    again.attach(copy.data(), static_cast<oeUInt>(copy.size()));
    if (second.deserialize(&again) != 0 || again.getBytesLeft() != 0)
        std::abort();
    bool bWrittenAgain = false;
    if (Written(second, bWrittenAgain) != once || !bWrittenAgain)
        std::abort();
}

typedef void (*ROUND_TRIP)(const uint8_t*, size_t);
const ROUND_TRIP TYPES[] = {
    &RoundTrip<OE::CEvent_SceneActivation>,      &RoundTrip<OE::CEvent_SceneStudioEditActivation>,
    &RoundTrip<OE::CEvent_SceneDestroyed>,       &RoundTrip<OE::CEvent_SceneCleared>,
    &RoundTrip<OE::CEvent_ScenePreLoad>,         &RoundTrip<OE::CEvent_SceneLoading>,
    &RoundTrip<OE::CEvent_SceneSaving>,          &RoundTrip<OE::CEvent_SceneThreadSynch>,
    &RoundTrip<OE::CEvent_EntityCreated>,        &RoundTrip<OE::CEvent_EntityDestroyed>,
    &RoundTrip<OE::CEvent_EntityComponentAdded>, &RoundTrip<OE::CEvent_EntityComponentRemoved>,
    &RoundTrip<OE::CEvent_EntityLayerCreated>,   &RoundTrip<OE::CEvent_EntityLayerDestroyed>,
    &RoundTrip<OE::CEvent_EntitySync>,           &RoundTrip<OE::CEvent_SceneUnloading>,
    &RoundTrip<OE::CEvent_SceneLoaded>,          &RoundTrip<OE::CEvent_DestroySystem>,
    &RoundTrip<OE::CSimpleEvent>,
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t type = data[0] % (sizeof TYPES / sizeof TYPES[0]);
    TYPES[type](data + 1, size - 1);
    return 0;
}
