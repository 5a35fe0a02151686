// Value type conversions beside the C library with the same formats, and a
// 20-value record through serialize and deserialize.
#include "oeCore/Utils/CSerializeBuffer.h"
#include "oeCore/oeScriptValue.h"
#include "oeCore/values/ScriptTextPools.h"
#include "oeCore/values/ScriptValueTypes.h"

#include "BenchSummary.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace
{
// Holds eight entries, the count TEXTS gives, so the masked index stays inside the table. Besides
// plain digits it covers signs, leading blanks ("  42") and the largest 32-bit signed value.
const char* const INT_TEXTS[] = {"0", "-12", "2147483647", "65535", "  42", "-2000000000", "7", "123456"};
// The same values for both "FLOAT" to-text rows, whatever their iteration counts.
const float FLOAT_VALUES[] = {0.125f, -1.5f, 3.14159f, 1e10f, 0.001f, 255.0f, -0.25f, 42.75f};
const char* const FLOAT_TEXTS[] = {"0", "-1.5", "3.14159", "1e10", "0.001", "255", "-0.25", "42.75"};
// Must be a power of two and equal the length of both text tables, because the loops wrap with a
// mask instead of a division: index 7 & 7 is 7, and index 8 & 7 is 0 again.
const int TEXTS = 8;

// The text pools live for one benchmark, as they do for one system.
struct CTextPools
{
    // Declared first in the to-text benchmarks, so C++ destroys it last: the pools are still there
    // when the loop asks for texts and when freeValue runs at the end.
    CTextPools() { OE::CreateScriptValueTextPools(); }
    ~CTextPools() { OE::FreeScriptValueTextPools(); }
};

void BM_IntFromString(benchmark::State& state)
{
    OE::CIntScriptValueType type;
    OE::SCRIPT_VALUE value{};
    int i = 0;
    for (auto _ : state)
    {
        type.fromString(&value, INT_TEXTS[i++ & (TEXTS - 1)]);
        // Marks the result as used; without this the compiler could drop a conversion whose value
        // nobody reads.
        benchmark::DoNotOptimize(value.data.intValue);
    }
}
BENCHMARK(BM_IntFromString);

void BM_IntFromString_strtol(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
    {
        // Base 10 with no end pointer. strtol skips leading blanks by itself, so "  42" gives 42
        // here too.
        oeInt value = static_cast<oeInt>(std::strtol(INT_TEXTS[i++ & (TEXTS - 1)], nullptr, 10));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_IntFromString_strtol);
OE_BENCH_SUMMARY("INT from text", "BM_IntFromString", "BM_IntFromString_strtol", 1.5);

void BM_IntToString(benchmark::State& state)
{
    CTextPools pools;
    OE::CIntScriptValueType type;
    OE::SCRIPT_VALUE value{};
    type.initValue(&value);
    // Starts at -1000 as the snprintf row does, so both convert the same run of numbers: -1000,
    // -999, up through 0 and on, with the text length changing on the way.
    oeInt n = -1000;
    for (auto _ : state)
    {
        // Writes straight into the value's data. The value was initialised once before the loop,
        // so the timed part is the conversion to text and not the set-up.
        value.data.intValue = n++;
        oeConstStr szText = nullptr;
        type.toString(&szText, &value);
        benchmark::DoNotOptimize(szText);
    }
    type.freeValue(&value);
}
BENCHMARK(BM_IntToString);

void BM_IntToString_snprintf(benchmark::State& state)
{
    // Leaves ample room: the longest 32-bit result, "-2147483648", takes 11 characters and the
    // terminator.
    char szText[32];
    oeInt n = -1000;
    for (auto _ : state)
    {
        std::snprintf(szText, sizeof(szText), "%i", n++);
        benchmark::DoNotOptimize(szText);
    }
}
BENCHMARK(BM_IntToString_snprintf);
OE_BENCH_SUMMARY("INT to text", "BM_IntToString", "BM_IntToString_snprintf", 1.2);

void BM_FloatFromString(benchmark::State& state)
{
    OE::CFloatScriptValueType type;
    OE::SCRIPT_VALUE value{};
    int i = 0;
    for (auto _ : state)
    {
        type.fromString(&value, FLOAT_TEXTS[i++ & (TEXTS - 1)]);
        benchmark::DoNotOptimize(value.data.floatValue);
    }
}
BENCHMARK(BM_FloatFromString);

void BM_FloatFromString_strtod(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
    {
        // Parses as double and then narrows, so the peer ends with a float like the value type it
        // is compared with.
        float value = static_cast<float>(std::strtod(FLOAT_TEXTS[i++ & (TEXTS - 1)], nullptr));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_FloatFromString_strtod);
OE_BENCH_SUMMARY("FLOAT from text", "BM_FloatFromString", "BM_FloatFromString_strtod", 1.5);

void BM_FloatToString(benchmark::State& state)
{
    CTextPools pools;
    OE::CFloatScriptValueType type;
    OE::SCRIPT_VALUE value{};
    type.initValue(&value);
    unsigned i = 0;
    for (auto _ : state)
    {
        // The mask 7 belongs to the eight entries of FLOAT_VALUES; a table of another length needs
        // another mask here and in the snprintf row.
        value.data.floatValue = FLOAT_VALUES[i++ & 7];
        oeConstStr szText = nullptr;
        type.toString(&szText, &value);
        benchmark::DoNotOptimize(szText);
    }
    type.freeValue(&value);
}
BENCHMARK(BM_FloatToString);

void BM_FloatToString_snprintf(benchmark::State& state)
{
    char szText[32];
    unsigned i = 0;
    for (auto _ : state)
    {
        // "%g" keeps up to six significant digits and picks the shorter notation, so 1e10f becomes
        // "1e+10" and 0.125f stays "0.125".
        std::snprintf(szText, sizeof(szText), "%g", static_cast<double>(FLOAT_VALUES[i++ & 7]));
        benchmark::DoNotOptimize(szText);
    }
}
BENCHMARK(BM_FloatToString_snprintf);
OE_BENCH_SUMMARY("FLOAT to text", "BM_FloatToString", "BM_FloatToString_snprintf", 1.2);

// Twenty values of the serialized types, as an entity state payload carries them.
struct CRecord
{
    OE::CBoolScriptValueType boolType;
    OE::CIntScriptValueType intType;
    OE::CUIntScriptValueType uintType;
    OE::CFloatScriptValueType floatType;
    OE::CDoubleScriptValueType doubleType;
    OE::CStringScriptValueType stringType;
    // Twenty values over six types do not divide evenly: 18 fill three full rounds, and the last
    // two add a fourth bool and a fourth int.
    static const int COUNT = 20;
    OE::SCRIPT_VALUE values[COUNT] = {};

    CRecord()
    {
        OE::IScriptValueType* const types[] = {&boolType, &intType, &uintType, &floatType, &doubleType, &stringType};
        // Runs parallel to types[], entry for entry. "4000000000" is above 2147483647, so it fits
        // the unsigned type but not a signed 32-bit one.
        const char* const texts[] = {"yes", "-42", "4000000000", "3.5", "0.001", "Door_North_Level3"};
        for (int i = 0; i < COUNT; ++i)
            types[i % 6]->fromString(&values[i], texts[i % 6]);
    }
    ~CRecord()
    {
        // Frees through the pType that fromString left in the value, so a slot that was never
        // filled must not reach this loop.
        for (OE::SCRIPT_VALUE& v : values)
            v.pType->freeValue(&v);
    }
};

void BM_SerializeRecord20(benchmark::State& state)
{
    CRecord record;
    OE::CSerializeBuffer buffer;
    for (auto _ : state)
    {
        // Goes back to the start, so an iteration writes over the bytes of the one before instead
        // of appending to them.
        buffer.setCurPos(0);
        for (const OE::SCRIPT_VALUE& v : record.values)
            v.pType->serialize(&buffer, &v.data);
        benchmark::DoNotOptimize(buffer.getBegin());
    }
}
BENCHMARK(BM_SerializeRecord20);

void BM_DeserializeRecord20(benchmark::State& state)
{
    CRecord record;
    OE::CSerializeBuffer buffer;
    // Fills the buffer once, outside the timing. The read loop must ask for the values in this
    // same order.
    for (const OE::SCRIPT_VALUE& v : record.values)
        v.pType->serialize(&buffer, &v.data);
    OE::SCRIPT_VALUE out[CRecord::COUNT] = {};
    for (auto _ : state)
    {
        buffer.setCurPos(0);
        for (int i = 0; i < CRecord::COUNT; ++i)
        {
            // Gives deserialize a slot without a type, as in the first iteration, whatever the
            // last freeValue left there.
            out[i].pType = nullptr;
            record.values[i].pType->deserialize(&out[i], &buffer);
        }
        benchmark::DoNotOptimize(out);
        // Freed inside the timed loop, so the row's time includes releasing the values as well as
        // reading them.
        for (OE::SCRIPT_VALUE& v : out)
            v.pType->freeValue(&v);
    }
}
BENCHMARK(BM_DeserializeRecord20);
}
