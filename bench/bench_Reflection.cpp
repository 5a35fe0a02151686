// Property access through the scripting table of an owner with 40 properties,
// beside a direct virtual getter and beside that getter plus the two trace
// push-and-pop pairs that every generated access makes.
#include "oeCore/Utils/ScriptableTable.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeTrace.h"
#include "oeCore/system/ModuleRegistry.h"

#include "BenchSummary.h"
#include "CoreRegistries.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The core's value types, registered for one benchmark.
struct CCoreTypes
{
    // Construction starts the registries and destruction stops them. Benchmarks declare this
    // before their owner, so that the owner is destroyed while the registries still run.
    CCoreTypes() { OETest::StartCoreRegistries(); }
    ~CCoreTypes() { OETest::StopCoreRegistries(); }
};

// clang-format off
#define OE_BENCH_FORTY(X) \
    X(00) X(01) X(02) X(03) X(04) X(05) X(06) X(07) X(08) X(09) \
    X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) X(18) X(19) \
    X(20) X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28) X(29) \
    X(30) X(31) X(32) X(33) X(34) X(35) X(36) X(37) X(38) X(39)
// clang-format on

class IDirect
{
public:
    virtual oeInt getValue(int index) const = 0;

protected:
    // Protected and not virtual: an owner can't be deleted through this interface.
    ~IDirect() = default;
};

class CForty final : public OE::CScriptable<CForty>, public IDirect
{
public:
    static const OE::CScriptingTable<CForty>& scriptingTable();
    // The mask turns a growing index into 0 or 1, so 5 reads the second value, 2. The forty
    // reflected members aren't touched.
    oeInt getValue(int index) const override { return m_Values[index & 1]; }

// The number is pasted as text, so 08 gives m_p08 and is never read as an octal literal.
#define OE_BENCH_MEMBER(n) oeInt m_p##n = 1;
    OE_BENCH_FORTY(OE_BENCH_MEMBER)
#undef OE_BENCH_MEMBER
    oeInt m_Values[2] = {1, 2};
};

const OE::CScriptingTable<CForty>& CForty::scriptingTable()
{
#define OE_BENCH_ROW(n)                                                                                                \
    OE::Property<&CForty::m_p##n>("property" #n, "0", OE::PROPERTY_FLAGS_PERSISTENT, "One of forty."),
    // Built on the first call and shared by later ones. Rows and members expand from the same
    // list, so they can't fall out of step.
    static const OE::CScriptingTable<CForty> s_Table("OEBench::CForty", {OE_BENCH_FORTY(OE_BENCH_ROW)});
#undef OE_BENCH_ROW
    return s_Table;
}

void BM_DirectVirtualGetter(benchmark::State& state)
{
    CForty owner;
    const IDirect* pDirect = &owner;
    // Hides the object behind the pointer, so the compiler can't replace the virtual call with a
    // direct one.
    benchmark::DoNotOptimize(pDirect);
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(pDirect->getValue(i++));
}
BENCHMARK(BM_DirectVirtualGetter);

// The floor of a generated access: the virtual call and its two labels.
void BM_DirectVirtualGetterWithTwoTracePairs(benchmark::State& state)
{
    CForty owner;
    const IDirect* pDirect = &owner;
    benchmark::DoNotOptimize(pDirect);
    int i = 0;
    for (auto _ : state)
    {
        PushTraceMethod("OEBench::CForty::getProperty");
        PushTraceMethod("OEBench::CForty_PropertyMap_property00::getProperty");
        benchmark::DoNotOptimize(pDirect->getValue(i++));
        // Two pops for two pushes, so each iteration starts at the same trace depth.
        PopTraceMethod();
        PopTraceMethod();
    }
}
BENCHMARK(BM_DirectVirtualGetterWithTwoTracePairs);

void BM_GetPropertyByIndex(benchmark::State& state)
{
    CCoreTypes types;
    CForty owner;
    OE::IScriptable* pScriptable = &owner;
    OE::PROPERTY_VALUE value = {};
    // Wraps from 65535 to 0, where the index jumps from 15 to 0; the remainder stays below 40
    // either way.
    uint16_t i = 0;
    for (auto _ : state)
    {
        value.index = static_cast<uint16_t>(i++ % 40);
        pScriptable->getProperty(&value);
        benchmark::DoNotOptimize(value.value.data.intValue);
    }
}
BENCHMARK(BM_GetPropertyByIndex);

void BM_SetPropertyByIndex(benchmark::State& state)
{
    CCoreTypes types;
    CForty owner;
    OE::IScriptable* pScriptable = &owner;
    OE::PROPERTY_VALUE value = {};
    // Looked up after the registries have started, and once, because the loop changes the index
    // and the number but not the type.
    value.value.pType = GetScriptValueType("INT");
    uint16_t i = 0;
    for (auto _ : state)
    {
        value.index = static_cast<uint16_t>(i % 40);
        // The index was taken from i before this increment, so property 3 receives 3, then 43,
        // then 83.
        value.value.data.intValue = i++;
        benchmark::DoNotOptimize(pScriptable->setProperty(&value));
    }
}
BENCHMARK(BM_SetPropertyByIndex);
OE_BENCH_SUMMARY("property get by index", "BM_GetPropertyByIndex", "BM_DirectVirtualGetterWithTwoTracePairs", 2.0);
OE_BENCH_SUMMARY("property set by index", "BM_SetPropertyByIndex", "BM_DirectVirtualGetterWithTwoTracePairs", 2.0);

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    char szName[32];
    // Callers rarely write a name in the table's case.
    for (int i = 0; i < 40; ++i)
    {
        // 7 and 40 share no factor, so the forty steps give each number once, out of order: i = 1
        // gives PROPERTY07 and i = 6 gives property02.
        std::snprintf(szName, sizeof szName, i & 1 ? "PROPERTY%02d" : "property%02d", (i * 7) % 40);
        names.push_back(szName);
    }
    return names;
}

void BM_GetPropertyByName(benchmark::State& state)
{
    CCoreTypes types;
    CForty owner;
    OE::IScriptable* pScriptable = &owner;
    const std::vector<std::string> names = Names();
    OE::PROPERTY_VALUE value = {};
    size_t i = 0;
    for (auto _ : state)
    {
        // Half the names are upper-case while the rows are lower-case, so the benchmark counts on
        // a lookup that ignores case.
        const int16_t index = OE::FindPropertyIndex(names[i++ % names.size()].c_str(), pScriptable->getScriptingInfo());
        value.index = static_cast<uint16_t>(index);
        pScriptable->getProperty(&value);
        benchmark::DoNotOptimize(value.value.data.intValue);
    }
}
BENCHMARK(BM_GetPropertyByName);

void BM_SetPropertyByName(benchmark::State& state)
{
    CCoreTypes types;
    CForty owner;
    OE::IScriptable* pScriptable = &owner;
    const std::vector<std::string> names = Names();
    OE::PROPERTY_VALUE value = {};
    value.value.pType = GetScriptValueType("INT");
    size_t i = 0;
    for (auto _ : state)
    {
        const int16_t index = OE::FindPropertyIndex(names[i % names.size()].c_str(), pScriptable->getScriptingInfo());
        value.index = static_cast<uint16_t>(index);
        // i moves on here, after it has picked the name, so name and value come from the same
        // step.
        value.value.data.intValue = static_cast<oeInt>(i++);
        benchmark::DoNotOptimize(pScriptable->setProperty(&value));
    }
}
BENCHMARK(BM_SetPropertyByName);
}
