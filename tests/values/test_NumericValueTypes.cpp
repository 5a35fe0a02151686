/*
 * Tests six numeric script value types by turning text, raw bytes, serialized bytes and other
 * values into a SCRIPT_VALUE and back. The type objects are shared by all tests here, while the
 * values mostly come from the fixture's parse and value. Numbers are compared as double through
 * Number, which picks the union member by type name. Text from toString sits in a pooled buffer
 * that the value holds in pStorage until freeValue, so some tests count buffers in use. Those
 * counts hold only if the pools have none in use when a test starts.
 */
#include "ValueTypesFixture.h"

#include "../AssertCapture.h"

#include "oeCore/Utils/CSerializeBuffer.h"

#include <cstdio>
#include <cstring>
#include <limits>

using OETest::ValueTypes;

namespace
{
OE::CBoolScriptValueType g_Bool;
OE::CIntScriptValueType g_Int;
OE::CUIntScriptValueType g_UInt;
OE::CFloatScriptValueType g_Float;
OE::CDoubleScriptValueType g_Double;
OE::CResultScriptValueType g_Result;

// The order matters: the serialize test pairs entry i with its own texts[i] and expects the single
// BOOL byte first. A new type needs a text, a higher loop bound and a new byte sum there.
OE::IScriptValueType* const NUMERIC_TYPES[] = {&g_Bool, &g_Int, &g_UInt, &g_Float, &g_Double, &g_Result};

// The value as a number, read as its type keeps it.
double Number(const OE::SCRIPT_VALUE& v)
{
    const std::string name = v.pType->getTypeInfo()->szName;
    if (name == "BOOL")
        return v.data.boolValue;
    if (name == "INT")
        return v.data.intValue;
    if (name == "UINT")
        return v.data.uintValue;
    if (name == "FLOAT")
        return v.data.floatValue;
    if (name == "DOUBLE")
        return v.data.doubleValue;
    // Whatever matched no name above is read as a result. The cast to unsigned keeps results with
    // the top bit set positive, so 2147483658 does not turn up as -2147483638.
    return static_cast<oeUInt>(v.data.resultValue);
}

struct TEXT_CASE
{
    // The type under test; its name and szIn form the trace, so a failing row can be told from the
    // others.
    OE::IScriptValueType* pType;
    const char* szIn;
    // Written as a double for every type; for FLOAT the test narrows it before comparing.
    double value;
    const char* szOut;
};
}

TEST_F(ValueTypes, NumericTextInValueTextOut)
{
    // The BOOL rows show that words match in any case and that "2" is false, so a nonzero number
    // is not enough. For UINT a minus sign negates within 32 bits, so "-1" gives 4294967295.
    // "-4294967296" is out of range before its sign counts and saturates to 4294967295, where
    // wrapping would give 0.
    const TEXT_CASE cases[] = {
        {&g_Bool, "Yes", 1, "1"},
        {&g_Bool, "ON", 1, "1"},
        {&g_Bool, "t", 1, "1"},
        {&g_Bool, "2", 0, "0"},
        {&g_Bool, "no", 0, "0"},
        {&g_Bool, "", 0, "0"},
        {&g_Int, "-12abc", -12, "-12"},
        {&g_Int, "  +42", 42, "42"},
        {&g_Int, "abc", 0, "0"},
        // The 32-bit C library saturates; a 64-bit long would wrap.
        {&g_Int, "2147483648", 2147483647, "2147483647"},
        {&g_Int, "-2147483649", -2147483648.0, "-2147483648"},
        {&g_UInt, "4294967295", 4294967295.0, "4294967295"},
        {&g_UInt, "4294967296", 4294967295.0, "4294967295"},
        {&g_UInt, "-1", 4294967295.0, "4294967295"},
        {&g_UInt, "-4294967296", 4294967295.0, "4294967295"},
        {&g_UInt, " 12x", 12, "12"},
        {&g_Float, "0.5", 0.5, "0.5"},
        {&g_Float, "1e10", 1e10, "1e+10"},
        {&g_Float, "x", 0, "0"},
        {&g_Double, "0.1", 0.1, "0.1"},
        {&g_Double, "123456789", 123456789, "1.23457e+08"},
        {&g_Result, "2147483658", 2147483658.0, "2147483658"},
        {&g_Result, "-1", 4294967295.0, "4294967295"},
    };
    for (const TEXT_CASE& c : cases)
    {
        SCOPED_TRACE(std::string(c.pType->getTypeInfo()->szName) + " " + c.szIn);
        OE::SCRIPT_VALUE& v = parse(*c.pType, c.szIn);
        EXPECT_EQ(v.pType, c.pType);
        // A FLOAT value went through single precision, so the expected number must too: 0.1 stored
        // as a float and widened again is no longer equal to the double 0.1.
        EXPECT_EQ(Number(v), c.pType == &g_Float ? static_cast<double>(static_cast<float>(c.value)) : c.value);
        EXPECT_EQ(text(*c.pType, v), c.szOut);
    }
}

// Floats are written as "%g" writes them, whole numbers too.
TEST_F(ValueTypes, FloatTextIsPrintfsShortForm)
{
    // The values sit around the six significant digits of "%g": 999999 keeps its digits, 1000000
    // becomes 1e+06 and 1234567 becomes 1.23457e+06. Plus and minus 3.0e9 do not fit a 32-bit int,
    // so a shortcut for whole numbers through int would fail on them, and -0.0 must keep its sign.
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.5f, 60.0f, 999999.0f, -999999.0f, 1000000.0f, -1000000.0f,
                            123456.0f, 1234567.0f, 1e-5f, 16777216.0f, 3.0e9f, -3.0e9f, 0.1f,
                            std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float value : values)
    {
        OE::SCRIPT_VALUE& v = parse(g_Float, "0");
        // Written straight into the union, so that only the formatting is tested and the parsing
        // of text plays no part.
        v.data.floatValue = value;
        char szExpected[32];
        // The expected text comes from the same C library at run time, so the spelling of infinity
        // and NaN is not fixed here.
        std::snprintf(szExpected, sizeof szExpected, "%g", static_cast<double>(value));
        EXPECT_EQ(text(g_Float, v), szExpected) << value;
    }
}

TEST_F(ValueTypes, NumericNullTextParsesAsNoDigits)
{
    for (OE::IScriptValueType* pType : NUMERIC_TYPES)
        EXPECT_EQ(Number(parse(*pType, nullptr)), 0) << pType->getTypeInfo()->szName;
}

TEST_F(ValueTypes, ToStringLendsOneBufferUntilFreeValue)
{
    OE::SCRIPT_VALUE& v = parse(g_Int, "7");
    oeConstStr szFirst = nullptr;
    ASSERT_EQ(g_Int.toString(&szFirst, &v), 0);
    ASSERT_NE(v.pStorage, nullptr);
    // The number changes behind the lent text. The next toString writes into the same buffer, so
    // szFirst then reads "8" as well: a caller who needs the old text has to copy it first.
    v.data.intValue = 8;
    oeConstStr szSecond = nullptr;
    g_Int.toString(&szSecond, &v);
    EXPECT_EQ(szSecond, szFirst);
    EXPECT_STREQ(szSecond, "8");
    EXPECT_EQ(OE::g_pScriptTextPools->text32.getUsedCount(), 1u);

    // Ends the loan: the buffer returns to its pool, so neither szFirst nor szSecond may be read
    // from here on.
    g_Int.freeValue(&v);
    EXPECT_EQ(v.pStorage, nullptr);
    EXPECT_EQ(OE::g_pScriptTextPools->text32.getUsedCount(), 0u);

    // Each type takes from the pool of its size.
    parse(g_Double, "1.5");
    oeConstStr szText = nullptr;
    OE::SCRIPT_VALUE& d = parse(g_Double, "2.5");
    g_Double.toString(&szText, &d);
    OE::SCRIPT_VALUE& r = parse(g_Result, "3");
    g_Result.toString(&szText, &r);
    // Two DOUBLE values were parsed but only one was turned into text, so a count of 1 also shows
    // that parsing alone takes no buffer.
    EXPECT_EQ(OE::g_pScriptTextPools->text64.getUsedCount(), 1u);
    EXPECT_EQ(OE::g_pScriptTextPools->text128.getUsedCount(), 1u);
}

TEST_F(ValueTypes, ToStringOfAnotherTypesValueReportsAndStillFormats)
{
    OE::SCRIPT_VALUE& v = parse(g_UInt, "5");
    oeConstStr szText = nullptr;
    g_UInt.toString(&szText, &v);
    // Starts after the matching UINT call, so the single report counted below can only come from
    // the INT call.
    OETest::CAssertCapture asserts;
    EXPECT_EQ(g_Int.toString(&szText, &v), 0);
    EXPECT_STREQ(szText, "5");
    ASSERT_EQ(asserts.count(), 1u);
    // The report carries the source text of the checked condition, so rewording that condition in
    // the library means changing this string too.
    EXPECT_EQ(asserts.reports()[0].expression, "static_cast<IScriptValueType*>(this) == Val.pType");
}

TEST_F(ValueTypes, LentBufferGoesBackToItsOwnPool)
{
    // A 32-character INT buffer left on a value that becomes an ENTITYCOMPONENT
    // is neither written with 384 characters nor freed into the 384 pool.
    OE::CEntityComponentScriptValueType entityComponent;
    OE::SCRIPT_VALUE& v = parse(g_Int, "1");
    oeConstStr szText = nullptr;
    g_Int.toString(&szText, &v);
    // With ".Engine" the text is 107 characters long, far more than the 32-character buffer still
    // held by v could take.
    const std::string longName(100, 'e');
    ASSERT_EQ(entityComponent.fromString(&v, (longName + ".Engine").c_str()), 0);
    entityComponent.toString(&szText, &v);
    EXPECT_EQ(std::string(szText), longName + ".Engine");
    // toString has replaced the buffer: the small one is back in its pool and v now holds one of
    // 384.
    EXPECT_EQ(OE::g_pScriptTextPools->text32.getUsedCount(), 0u);
    EXPECT_EQ(OE::g_pScriptTextPools->text384.getUsedCount(), 1u);

    entityComponent.freeValue(&v);
    // entityComponent is local to this test while v comes from the fixture, so v must not go on
    // pointing to it.
    v.pType = nullptr;
    EXPECT_EQ(OE::g_pScriptTextPools->text384.getUsedCount(), 0u);
    // A returned buffer stays in its pool as a free one, so each of the two pools now has one to
    // lend again.
    EXPECT_EQ(OE::g_pScriptTextPools->text384.getFreeCount(), 1u);
    EXPECT_EQ(OE::g_pScriptTextPools->text32.getFreeCount(), 1u);
}

TEST_F(ValueTypes, InitValueClearsAllButBoolsStorage)
{
    int marker = 0;
    for (OE::IScriptValueType* pType : NUMERIC_TYPES)
    {
        OE::SCRIPT_VALUE v;
        // Fills the value with junk, so that a field initValue leaves alone cannot pass for a
        // cleared one.
        std::memset(&v, 0xAB, sizeof(v));
        v.pStorage = &marker;
        ASSERT_EQ(pType->initValue(&v), 0);
        EXPECT_EQ(v.pType, pType);
        EXPECT_EQ(Number(v), 0);
        // BOOL is the exception: its initValue leaves pStorage as it was, so with BOOL the caller
        // has to set that pointer.
        EXPECT_EQ(v.pStorage, pType == &g_Bool ? &marker : nullptr) << pType->getTypeInfo()->szName;
    }
}

TEST_F(ValueTypes, NumericRawData)
{
    struct RAW_CASE
    {
        OE::IScriptValueType* pType;
        oeUInt size;
        const char* szCheck;
    };
    const RAW_CASE cases[] = {
        {&g_Bool, 1, "RawData.size == sizeof(bool)"},     {&g_Int, 4, "RawData.size == sizeof(oeInt)"},
        {&g_UInt, 4, "RawData.size == sizeof(oeUInt)"},   {&g_Float, 4, "RawData.size == sizeof(float)"},
        {&g_Double, 8, "RawData.size == sizeof(double)"}, {&g_Result, 4, "RawData.size == sizeof(oeResult)"},
    };
    // No byte is 0 and no two are alike, so copied bytes can be told from cleared ones. Sixteen
    // are enough for the largest read below, 8 + 4 for DOUBLE.
    const unsigned char bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (const RAW_CASE& c : cases)
    {
        SCOPED_TRACE(c.pType->getTypeInfo()->szName);
        OE::SCRIPT_VALUE& v = value();
        {
            // Kept in its own scope, so that this capture has ended before the second one starts.
            OETest::CAssertCapture asserts;
            ASSERT_EQ(c.pType->fromRawData(&v, bytes, c.size), 0);
            EXPECT_EQ(asserts.count(), 0u);
        }
        OE::RAW_DATA raw{};
        ASSERT_EQ(c.pType->toRawData(&raw, &v.data), 0);
        // The raw data points into the value itself and is no copy, so it is good only as long as
        // the value is.
        EXPECT_EQ(raw.pData, v.data.bytes);
        EXPECT_EQ(raw.size, c.size);
        EXPECT_EQ(std::memcmp(v.data.bytes, bytes, c.size), 0);

        // Too many bytes: reported, and the type's own number is taken.
        OETest::CAssertCapture asserts;
        OE::SCRIPT_VALUE& larger = value();
        EXPECT_EQ(c.pType->fromRawData(&larger, bytes, c.size + 4), 0);
        EXPECT_EQ(std::memcmp(larger.data.bytes, bytes, c.size), 0);
        // For INT, 8 bytes are offered: bytes 0 to 3 become 1, 2, 3, 4, and byte 4 must still be
        // 0, not 5.
        EXPECT_EQ(larger.data.bytes[c.size], 0);
        // Too few would be read past: reported and refused.
        OE::SCRIPT_VALUE& smaller = value();
        // For BOOL this offers 0 bytes, so empty input is refused as well. The refused value does
        // not even get its type.
        EXPECT_EQ(c.pType->fromRawData(&smaller, bytes, c.size - 1), OE_F_INVALID_ARG);
        EXPECT_EQ(smaller.pType, nullptr);
        // One report from the larger read and one from the smaller, in that order, both naming the
        // same condition.
        ASSERT_EQ(asserts.count(), 2u);
        EXPECT_EQ(asserts.reports()[0].expression, c.szCheck);
        EXPECT_EQ(asserts.reports()[1].expression, c.szCheck);
    }
}

TEST_F(ValueTypes, NumericSerializeRoundTripsAndShortBufferKeepsData)
{
    OE::CSerializeBuffer buffer;
    // Each text strains its type: 4000000000 is above the signed range, 1e300 is beyond a float,
    // and 2147483658 has the top bit set.
    const char* const texts[] = {"1", "-5", "4000000000", "0.25", "1e300", "2147483658"};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(NUMERIC_TYPES[i]->serialize(&buffer, &parse(*NUMERIC_TYPES[i], texts[i]).data), 0);
    // The sum, 25, leaves no room for type tags or padding, so the reader has to know the types
    // and their order.
    EXPECT_EQ(buffer.getEndPos(), 1u + 4 + 4 + 4 + 8 + 4);
    // Little-endian: -5 is FB FF FF FF right after the BOOL byte.
    const unsigned char minusFive[] = {0xFB, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(buffer.getBegin() + 1, minusFive, 4), 0);

    // Reading starts at the current position, so the buffer is rewound first.
    buffer.setCurPos(0);
    for (size_t i = 0; i < 6; ++i)
    {
        OE::SCRIPT_VALUE& v = value();
        ASSERT_EQ(NUMERIC_TYPES[i]->deserialize(&v, &buffer), 0);
        EXPECT_EQ(v.pType, NUMERIC_TYPES[i]);
        EXPECT_TRUE(NUMERIC_TYPES[i]->isEqual(&v.data, &parse(*NUMERIC_TYPES[i], texts[i]).data)) << texts[i];
    }

    // Three bytes left for a DOUBLE: the state says so and the data stays.
    OE::CSerializeBuffer shortBuffer;
    shortBuffer.write("abc", 3);
    shortBuffer.setCurPos(0);
    OE::SCRIPT_VALUE& d = parse(g_Double, "77");
    EXPECT_EQ(g_Double.deserialize(&d, &shortBuffer), OE_F_SERIALIZE_READ_TOO_LARGE);
    EXPECT_EQ(d.data.doubleValue, 77.0);
    // A refused read consumes nothing.
    EXPECT_EQ(shortBuffer.getCurPos(), 0u);
}

TEST_F(ValueTypes, FloatingEqualityHasTheSinglePrecisionTolerance)
{
    struct EQUAL_CASE
    {
        OE::IScriptValueType* pType;
        const char* a;
        const char* b;
        bool bEqual;
    };
    // A difference of 5e-7 counts as equal and one of 1.1e-6 does not. DOUBLE follows the same
    // limit, although it could tell much closer numbers apart.
    const EQUAL_CASE cases[] = {
        {&g_Float, "0.1", "0.1000005", true},  {&g_Float, "0.1", "0.1000011", false},
        {&g_Double, "0.1", "0.1000005", true}, {&g_Double, "0.1", "0.1000011", false},
        {&g_Int, "3", "3", true},              {&g_Int, "3", "-3", false},
        {&g_Bool, "yes", "true", true},        {&g_Result, "1", "2", false},
    };
    for (const EQUAL_CASE& c : cases)
        EXPECT_EQ(c.pType->isEqual(&parse(*c.pType, c.a).data, &parse(*c.pType, c.b).data), c.bEqual)
            << c.pType->getTypeInfo()->szName << " " << c.a << " " << c.b;
}

TEST_F(ValueTypes, NumericCopyInitialisesTheDestination)
{
    OE::SCRIPT_VALUE& source = parse(g_Double, "2.5");
    OE::SCRIPT_VALUE& destination = value();
    int marker = 0;
    // Stands for whatever was left in the destination; copy must replace it with null and not keep
    // it.
    destination.pStorage = &marker;
    ASSERT_EQ(g_Double.copy(&source.data, &destination), 0);
    EXPECT_EQ(destination.pType, &g_Double);
    EXPECT_EQ(destination.data.doubleValue, 2.5);
    EXPECT_EQ(destination.pStorage, nullptr);
}

TEST_F(ValueTypes, InterfacesOfTheNumericTypes)
{
    void* p = nullptr;
    EXPECT_EQ(g_Int.getInterface(OE_IID_SCRIPT_VALUE_TYPE, &p), 0);
    EXPECT_EQ(p, static_cast<OE::IScriptValueType*>(&g_Int));
    for (OE::IScriptValueType* pType : NUMERIC_TYPES)
    {
        // Reset on each round, so a pointer from the type before cannot pass for this one's.
        p = nullptr;
        ASSERT_EQ(pType->getInterface(OE_IID_SCRIPT_VALUE_LUA, &p), 0);
        // A void pointer carries no type, so this cast is right only because getInterface stored
        // exactly an IScriptValueLua pointer.
        OE::IScriptValueLua* const pLua = static_cast<OE::IScriptValueLua*>(p);
        EXPECT_STREQ(pLua->getTypeName(), pType->getTypeInfo()->szName);
        EXPECT_EQ(pLua->getLuaUserDataId(), 0u);
    }
    p = nullptr;
    EXPECT_EQ(g_Int.getInterface(OE_IID_OBJECT, &p), OE_F_NO_INTERFACE);
    EXPECT_EQ(p, nullptr);
}
