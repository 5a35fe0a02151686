// The entity state payload. BM_SyncEntityState_Write20Properties writes an
// entity state whose one component holds 20 typed values (alternately FLOAT
// and INT), its template and type travelling as string identifiers, with
// OE::WriteEntityState; BM_SyncEntityState_WriteByHand writes the same bytes
// field by field from plain records into the same serialize buffer.
#include "oeCore/Utils/CSerializeBuffer.h"
#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/CEntityState.h"
#include "oeCore/entities/EntityPools.h"
#include "oeCore/entities/SyncEntityStateUtils.h"
#include "oeCore/foundation/NetworkStringIDs.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeNetwork.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/system/ModuleRegistry.h"
#include "oeCore/values/ScriptTextPools.h"

#include "BenchSummary.h"
#include "CoreRegistries.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Sizes both the entity state and the plain records, so the two payloads keep the same number of
// values.
constexpr int PROPERTIES = 20;

class CSyncWorld
{
public:
    CSyncWorld()
    {
        // The registries come up first and go down last; the name manager, the pools and the
        // network strings are set up on top of them before the state is created.
        OETest::StartCoreRegistries();
        // The names and pools of the scene system, without a scene.
        OE::g_pEntityNameManager = new OE::CEntityNameManager();
        OE::StartEntityPools();
        InitNetworkStrings();
        // Fighter is 0 and Thruster 1 however often the world is made.
        OE::SetNextNetworkStringID(0);
        CreateNetworkStringID("Fighter");
        CreateNetworkStringID("Thruster");
        m_pState = OE::CEntityState::createInstance();
        // The name, priority, flags and network ID here, and the component's priority below, are
        // repeated in PLAIN_STATE. Changing one side alone makes the byte comparison fail.
        m_pState->init("Ship", "Fighter", 5, OE::ENTITY_FLAG_NETWORKED);
        m_pState->setNetworkID(42);
        OE::IEntityComponentState* pComponent = nullptr;
        m_pState->createEntityComponentState("engine", "Thruster", &pComponent);
        pComponent->setPriority(-2);
        for (int i = 0; i < PROPERTIES; ++i)
        {
            char szName[16];
            char szText[16];
            // The zero padding makes the order by name equal the order by index: "p02" sorts
            // before "p10", where "p2" would sort after it.
            std::snprintf(szName, sizeof szName, "p%02d", i);
            std::snprintf(szText, sizeof szText, "%d", i * 3);
            OE::PROPERTY_VALUE value = {};
            value.index = static_cast<uint16_t>(i);
            // Odd indices become INT and even ones FLOAT: i = 3 gives the INT 9, and i = 4 gives
            // the FLOAT 12.
            OE::SetScriptValueFromString(&value.value, i % 2 ? "INT" : "FLOAT", szText);
            pComponent->setProperty(szName, szText, &value);
            OE::ResetPropertyValue(&value);
        }
    }
    ~CSyncWorld()
    {
        // The state is released while the pools and the name manager still exist; what it was
        // built on is taken down afterwards.
        m_pState->release();
        ClearNetworkStrings();
        OE::EndEntityPools();
        delete OE::g_pEntityNameManager;
        OE::g_pEntityNameManager = nullptr;
        OETest::StopCoreRegistries();
    }
    // A copy would release the same state and end the same global set-up a second time, so copying
    // is ruled out.
    CSyncWorld(const CSyncWorld&) = delete;
    CSyncWorld& operator=(const CSyncWorld&) = delete;

    OE::IEntityState* state() const { return m_pState; }

private:
    OE::IEntityState* m_pState = nullptr;
};

// What the hand-written peer writes from: the same fields as plain records.
struct PLAIN_VALUE
{
    // The two fields take 6 bytes in the payload, but alignment usually pads the struct to 8. That
    // is why they are written one by one and not as a block.
    uint16_t index;
    uint32_t bits;
};

struct PLAIN_STATE
{
    std::string name = "Ship";
    oeUInt networkID = 42;
    // The IDs 0 and 1 are those CSyncWorld gets for "Fighter" and "Thruster" by restarting the
    // numbering at 0 and creating them in that order.
    oeUInt templateID = 0;
    int16_t priority = 5;
    uint8_t flags = OE::ENTITY_FLAG_NETWORKED;
    oeUInt typeID = 1;
    int8_t componentPriority = -2;
    uint8_t componentFlags = 0;
    PLAIN_VALUE values[PROPERTIES];

    PLAIN_STATE()
    {
        // In the state's order: by name, which is index order here.
        for (int i = 0; i < PROPERTIES; ++i)
        {
            values[i].index = static_cast<uint16_t>(i);
            if (i % 2)
            {
                const oeInt value = i * 3;
                // Copies the bit pattern without converting it, so one 32-bit field can carry both
                // types. For i = 2 the float branch stores 6.0f, which is 0x40C00000 and not the
                // integer 6.
                std::memcpy(&values[i].bits, &value, 4);
            }
            else
            {
                const float value = static_cast<float>(i * 3);
                std::memcpy(&values[i].bits, &value, 4);
            }
        }
    }
};

// The order and widths of these writes are the format being compared. The fixed part with the name
// "Ship" takes 29 bytes and the 20 values take 6 each, 149 bytes in all.
void WriteByHand(OE::ISerializeBuffer& buffer, const PLAIN_STATE& state)
{
    const oeUInt length = static_cast<oeUInt>(state.name.size());
    buffer.write(&length, 4);
    buffer.write(state.name.data(), length);
    buffer.write(&state.networkID, 4);
    buffer.write(&state.templateID, 4);
    buffer.write(&state.priority, 2);
    buffer.write(&state.flags, 1);
    // Held in a 16-bit local because write() takes an address and a byte count; the count of
    // values below is handled the same way.
    const uint16_t components = 1;
    buffer.write(&components, 2);
    buffer.write(&state.typeID, 4);
    buffer.write(&state.componentPriority, 1);
    buffer.write(&state.componentFlags, 1);
    const uint16_t count = PROPERTIES;
    buffer.write(&count, 2);
    for (const PLAIN_VALUE& value : state.values)
    {
        buffer.write(&value.index, 2);
        buffer.write(&value.bits, 4);
    }
}

void BM_SyncEntityState_Write20Properties(benchmark::State& run)
{
    CSyncWorld world;
    OE::CSerializeBuffer buffer;
    for (auto _ : run)
    {
        buffer.setCurPos(0);
        OE::WriteEntityState(&buffer, world.state());
        benchmark::DoNotOptimize(buffer.getBegin());
    }
    // The peer must have written the very same bytes.
    OE::CSerializeBuffer byHand;
    WriteByHand(byHand, PLAIN_STATE());
    // The lengths are compared first, so memcmp runs only when both sides hold as many bytes as it
    // reads. A mismatch marks the row as an error, since the two times would then not be for the
    // same work.
    if (buffer.getCurPos() != byHand.getEndPos() ||
        std::memcmp(buffer.getBegin(), byHand.getBegin(), byHand.getEndPos()) != 0)
        run.SkipWithError("the payload differs from the hand-written bytes");
}
BENCHMARK(BM_SyncEntityState_Write20Properties);

void BM_SyncEntityState_WriteByHand(benchmark::State& run)
{
    // Built once outside the loop, so the timed part is the field writes and not the filling of
    // the records.
    const PLAIN_STATE state;
    OE::CSerializeBuffer buffer;
    for (auto _ : run)
    {
        buffer.setCurPos(0);
        WriteByHand(buffer, state);
        benchmark::DoNotOptimize(buffer.getBegin());
    }
}
BENCHMARK(BM_SyncEntityState_WriteByHand);
OE_BENCH_SUMMARY("entity state: 20 properties written", "BM_SyncEntityState_Write20Properties",
                 "BM_SyncEntityState_WriteByHand", 1.5);
}
