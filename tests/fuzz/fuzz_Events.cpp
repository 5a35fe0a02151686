// Every event type read from arbitrary bytes. The first byte picks the type
// and the second a delivery or none (each by its remainder), the rest of the
// input is the record. A record that is taken must write back to bytes
// that read again into the same event; a refused one leaves the event as it
// was made. With a delivery the event is read against a scene whose entities
// its record may name, then raised on that scene to three handlers, one or
// each of which removes itself or the next, adds a fourth, raises the event
// again, destroys the scene or destroys the entity the event names. The
// delivery must end; a removed handler is never called again; one added is
// not called before the outermost delivery ends, and then once a raise.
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
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeScene.h"
#include "oeCore/scenes/CScene.h"

#include "FuzzCheck.h"
#include "SceneSystem.h"
#include "scenes/SaveWorld.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

namespace
{
std::vector<uint8_t> Written(OE::ISerializable& event, bool& bWritten)
{
    OE::CSerializeBuffer buffer;
    bWritten = OE_SUCCEEDED(event.serialize(&buffer));
    return std::vector<uint8_t>(buffer.getBegin(), buffer.getBegin() + buffer.getEndPos());
}

// What a handler of a delivery does to what called it.
enum ACTION
{
    ACTION_REMOVE_ITSELF,
    ACTION_REMOVE_NEXT,
    ACTION_ADD_ONE,
    ACTION_RAISE_AGAIN,
    ACTION_DESTROY_SCENE,
    ACTION_DESTROY_ENTITY,
    NUM_ACTIONS,
};

// One action by the first handler, the same by each, or one each.
constexpr int NUM_DELIVERIES = 2 * NUM_ACTIONS + 1;

constexpr int NUM_HANDLERS = 3;
// The one the others add.
constexpr int ADDED = NUM_HANDLERS;

class CHostile;

struct DELIVERY
{
    OE::IEvent* pEvent = nullptr;
    oeUInt typeId = 0;
    // A simple event may take any type id: its data is never a core record.
    bool bCoreData = true;
    OE::IScene* pScene = nullptr;
    // Each handler's action, or -1 for none.
    int actions[NUM_HANDLERS] = {-1, -1, -1};
    int depth = 0;
    // No handler acts: the raise after the delivery.
    bool bQuiet = false;
    bool bAddedAsked = false;
    bool bRemoved[NUM_HANDLERS + 1] = {};
    int calls[NUM_HANDLERS + 1] = {};
};
DELIVERY* g_pDelivery = nullptr;

oeResult Raise(DELIVERY& delivery)
{
    // On the scene while it exists, as a plug-in raises its own events.
    if (delivery.pScene)
        return delivery.pScene->raiseEvent(delivery.pEvent, OE::EVENT_RAISE_LOCAL, nullptr);
    return RaiseEvent(delivery.pEvent, OE::EVENT_RAISE_LOCAL, nullptr);
}

OE::IEntity* NamedEntity(oeUInt typeId, const void* pData)
{
    switch (typeId)
    {
    case OE::EVENT_TYPE_ENTITY_CREATED:
    case OE::EVENT_TYPE_ENTITY_DESTROYED:
        return static_cast<const OE::ENTITY_EVENT_DATA*>(pData)->pEntity;
    case OE::EVENT_TYPE_ENTITY_COMPONENT_ADDED:
    case OE::EVENT_TYPE_ENTITY_COMPONENT_REMOVED:
    {
        OE::IEntityComponent* const pComponent = static_cast<const OE::ENTITY_COMPONENT_EVENT_DATA*>(pData)->pComponent;
        return pComponent ? pComponent->getEntity() : nullptr;
    }
    default:
        return nullptr;
    }
}

class CHostile final : public OE::IEventHandler
{
public:
    oeResult handleEvent(oeUInt eventTypeId, const void* pData, const OE::IEvent*) override;
    int index = 0;
};
CHostile g_Handlers[NUM_HANDLERS + 1];

oeResult CHostile::handleEvent(oeUInt eventTypeId, const void* pData, const OE::IEvent*)
{
    DELIVERY& d = *g_pDelivery;
    FUZZ_CHECK(eventTypeId == d.typeId);
    FUZZ_CHECK(!d.bRemoved[index]);
    // Added meanwhile: heard from the next outermost delivery on.
    FUZZ_CHECK(index != ADDED || d.bQuiet);
    ++d.calls[index];
    if (d.bQuiet || index == ADDED)
        return 0;
    switch (d.actions[index])
    {
    case ACTION_REMOVE_ITSELF:
        FUZZ_CHECK(UnregisterForEvent(d.typeId, this) == 0);
        d.bRemoved[index] = true;
        break;
    case ACTION_REMOVE_NEXT:
    {
        const int next = (index + 1) % NUM_HANDLERS;
        FUZZ_CHECK(UnregisterForEvent(d.typeId, &g_Handlers[next]) == 0);
        d.bRemoved[next] = true;
        break;
    }
    case ACTION_ADD_ONE:
        if (RegisterForEvent(d.typeId, &g_Handlers[ADDED], 0) == 0)
            d.bAddedAsked = true;
        break;
    case ACTION_RAISE_AGAIN:
        if (d.depth < 2)
        {
            ++d.depth;
            Raise(d);
            --d.depth;
        }
        break;
    case ACTION_DESTROY_SCENE:
        if (d.pScene)
        {
            OE::IScene* const pScene = d.pScene;
            d.pScene = nullptr;
            DestroyScene(pScene);
        }
        break;
    case ACTION_DESTROY_ENTITY:
    {
        OE::IEntity* pEntity = d.bCoreData ? NamedEntity(eventTypeId, pData) : nullptr;
        if (!pEntity && d.pScene)
            pEntity = OE::CScene::fromInterface(d.pScene)->findLiveEntity("Ship");
        if (pEntity && pEntity->getScene())
            pEntity->getScene()->destroyEntity(pEntity, false);
        break;
    }
    default:
        break;
    }
    return 0;
}

// The delivery the second byte asks for.
void Deliver(OE::IEvent& event, int delivery, bool bCoreData)
{
    DELIVERY d;
    d.pEvent = &event;
    d.bCoreData = bCoreData;
    const OE::EVENT_TYPE_INFO* const pType = event.getEventTypeInfo();
    d.typeId = pType ? pType->id : 0;
    d.pScene = GetActiveScene();
    const int action = delivery % NUM_ACTIONS;
    if (delivery < NUM_ACTIONS)
        d.actions[0] = action;
    else if (delivery < 2 * NUM_ACTIONS)
        d.actions[0] = d.actions[1] = d.actions[2] = action;
    else
    {
        d.actions[0] = ACTION_RAISE_AGAIN;
        d.actions[1] = ACTION_DESTROY_ENTITY;
        d.actions[2] = ACTION_DESTROY_SCENE;
    }
    g_pDelivery = &d;
    // Delivered highest priority first: handler 0 hears first.
    bool bRegistered = true;
    for (int i = 0; i < NUM_HANDLERS; ++i)
    {
        g_Handlers[i].index = i;
        bRegistered = bRegistered && RegisterForEvent(d.typeId, &g_Handlers[i], static_cast<int16_t>(10 - i)) == 0;
    }
    g_Handlers[ADDED].index = ADDED;
    if (bRegistered)
    {
        Raise(d);
        FUZZ_CHECK(d.depth == 0);
        // Every handler still registered hears the next raise once, the added one too.
        d.bQuiet = true;
        int before[NUM_HANDLERS + 1];
        std::memcpy(before, d.calls, sizeof before);
        Raise(d);
        for (int i = 0; i <= NUM_HANDLERS; ++i)
        {
            const bool bThere = i == ADDED ? d.bAddedAsked : !d.bRemoved[i];
            FUZZ_CHECK(d.calls[i] - before[i] == (bThere ? 1 : 0));
        }
    }
    for (CHostile& handler : g_Handlers)
        UnregisterForAllEvents(&handler);
    g_pDelivery = nullptr;
}

template<class T>
void RoundTrip(const uint8_t* data, size_t size, int delivery)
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
    if (delivery >= 0)
        Deliver(first, delivery, !std::is_same<T, OE::CSimpleEvent>::value);
    if (!bWritten)
        return;
    T second;
    std::vector<uint8_t> copy = once;
    OE::CSerializeBuffer again;
    again.attach(copy.data(), static_cast<oeUInt>(copy.size()));
    // The entity the record names may be gone after a delivery.
    if (delivery >= 0)
    {
        second.deserialize(&again);
        return;
    }
    if (second.deserialize(&again) != 0 || again.getBytesLeft() != 0)
        std::abort();
    bool bWrittenAgain = false;
    if (Written(second, bWrittenAgain) != once || !bWrittenAgain)
        std::abort();
}

typedef void (*ROUND_TRIP)(const uint8_t*, size_t, int);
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
constexpr size_t NUM_TYPES = sizeof TYPES / sizeof TYPES[0];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t type = data[0] % NUM_TYPES;
    const int delivery = data[1] % (NUM_DELIVERIES + 1) - 1;
    if (delivery < 0)
    {
        TYPES[type](data + 2, size - 2, -1);
        return 0;
    }
    // The scene the record's names are looked up in: two entities of two
    // components each, in a layer.
    OETest::CSaveWorldModule module;
    OETest::StartSceneSystem(&module);
    OETest::MakeTemplate("Thing", {"body", "mesh"}, "Tidy");
    OE::IScene* const pScene = GetActiveScene();
    pScene->createLayer("Props", 0, nullptr);
    for (oeConstStr szName : {"Ship", "Boat"})
    {
        pScene->createEntity(szName, "Thing", OE::NULL_ENTITY_PRIORITY, 0, true, 0, false, nullptr);
        pScene->setEntityLayer(szName, "Props");
    }
    TYPES[type](data + 2, size - 2, delivery);
    OETest::StopSceneSystem();
    return 0;
}
