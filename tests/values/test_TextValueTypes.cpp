/*
 * Tests the script value types whose data is a pointer to text. Each value owns a copy of its
 * text, which freeValue releases, and a null text is kept as null but reads as "". The three types
 * share these rules and the raw data form, while they differ in what counts as equal, and only
 * g_String can be serialized. The serialized form is checked byte by byte in a CSerializeBuffer,
 * which has to be set back to position 0 before its contents are read.
 */
#include "ValueTypesFixture.h"

#include "../AssertCapture.h"

#include "oeCore/Utils/CSerializeBuffer.h"

#include <cstring>

using OETest::ValueTypes;

namespace
{
OE::CStringScriptValueType g_String;
OE::CCommandScriptValueType g_Command;
OE::CFileNameScriptValueType g_FileName;

OE::CTextScriptValueType* const TEXT_TYPES[] = {&g_String, &g_Command, &g_FileName};

// Takes everything up to the end position, wherever the current position is, so it can be used
// without rewinding.
std::vector<unsigned char> Bytes(const OE::CSerializeBuffer& buffer)
{
    return std::vector<unsigned char>(buffer.getBegin(), buffer.getBegin() + buffer.getEndPos());
}
}

TEST_F(ValueTypes, TextValuesHoldTheirOwnCopies)
{
    for (OE::CTextScriptValueType* pType : TEXT_TYPES)
    {
        SCOPED_TRACE(pType->getTypeInfo()->szName);
        // A writable array, so that changing it after parsing shows whether the value kept a
        // pointer to it or its own copy.
        char szInput[] = "Data\\a.txt";
        OE::SCRIPT_VALUE& v = parse(*pType, szInput);
        ASSERT_NE(v.data.szText, nullptr);
        EXPECT_NE(v.data.szText, szInput);
        szInput[0] = 'X';
        EXPECT_EQ(text(*pType, v), "Data\\a.txt");
        // Unlike the numeric types, text needs no pooled buffer to be shown as a string.
        EXPECT_EQ(v.pStorage, nullptr);

        OE::SCRIPT_VALUE& copy = value();
        ASSERT_EQ(pType->copy(&v.data, &copy), 0);
        EXPECT_EQ(copy.pType, pType);
        EXPECT_NE(copy.data.szText, v.data.szText);
        EXPECT_STREQ(copy.data.szText, "Data\\a.txt");

        // Null stays null and reads as "".
        OE::SCRIPT_VALUE& none = parse(*pType, nullptr);
        EXPECT_EQ(none.data.szText, nullptr);
        EXPECT_EQ(text(*pType, none), "");

        pType->freeValue(&v);
        EXPECT_EQ(v.data.szText, nullptr);
    }
}

TEST_F(ValueTypes, TextRawDataIsTheTextPointer)
{
    struct RAW_CASE
    {
        OE::CTextScriptValueType* pType;
        const char* szCheck;
    };
    // The conditions differ only in wording: both are pointer sizes, but the reports quote the
    // source text, so each type needs its own string.
    const RAW_CASE cases[] = {{&g_String, "RawData.size == sizeof(oeConstStr)"},
                              {&g_Command, "RawData.size == sizeof(oeConstStr)"},
                              {&g_FileName, "RawData.size == sizeof(oeStr)"}};
    for (const RAW_CASE& c : cases)
    {
        SCOPED_TRACE(c.pType->getTypeInfo()->szName);
        OE::SCRIPT_VALUE& v = parse(*c.pType, "abc");
        OE::RAW_DATA raw{};
        c.pType->toRawData(&raw, &v.data);
        EXPECT_EQ(raw.size, sizeof(char*));
        // The raw data is the address of the pointer, not of the characters. Its size is therefore
        // that of a pointer, whatever the length of the text.
        EXPECT_EQ(raw.pData, &v.data.szText);

        OE::SCRIPT_VALUE& fromRaw = value();
        // Follows the pointer and copies the text behind it, so both values can be freed
        // independently.
        ASSERT_EQ(c.pType->fromRawData(&fromRaw, raw.pData, raw.size), 0);
        EXPECT_STREQ(fromRaw.data.szText, "abc");
        EXPECT_NE(fromRaw.data.szText, v.data.szText);

        // Fewer bytes than a pointer cannot be read as one.
        OETest::CAssertCapture asserts;
        OE::SCRIPT_VALUE& refused = value();
        EXPECT_EQ(c.pType->fromRawData(&refused, raw.pData, 2), OE_F_INVALID_ARG);
        EXPECT_EQ(refused.pType, nullptr);
        ASSERT_EQ(asserts.count(), 1u);
        EXPECT_EQ(asserts.reports()[0].expression, c.szCheck);
    }
}

TEST_F(ValueTypes, TextEqualityRulesDiffer)
{
    struct EQUAL_CASE
    {
        OE::IScriptValueType* pType;
        const char* a;
        const char* b;
        bool bEqual;
    };
    // g_String treats null and "" as equal, the other two do not. Letter case counts for g_String
    // and g_Command. g_FileName ignores it, takes both slashes as the same and a doubled slash as
    // one.
    const EQUAL_CASE cases[] = {
        {&g_String, nullptr, "", true},
        {&g_String, nullptr, nullptr, true},
        {&g_String, "abc", "abc", true},
        {&g_String, "abc", "ABC", false},
        {&g_Command, nullptr, "", false},
        {&g_Command, nullptr, nullptr, true},
        {&g_Command, "run", "run", true},
        {&g_Command, "run", "RUN", false},
        {&g_FileName, "Data/Maps/a.txt", "data\\maps\\A.TXT", true},
        {&g_FileName, "Data//a.txt", "Data\\a.txt", true},
        {&g_FileName, "Data\\a.txt", "Data\\b.txt", false},
        {&g_FileName, nullptr, "", false},
        {&g_FileName, nullptr, nullptr, true},
    };
    for (const EQUAL_CASE& c : cases)
        EXPECT_EQ(c.pType->isEqual(&parse(*c.pType, c.a).data, &parse(*c.pType, c.b).data), c.bEqual)
            << c.pType->getTypeInfo()->szName << " " << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
}

TEST_F(ValueTypes, FileNameEqualityStaysBoundedForLongPaths)
{
    // Longer than a path buffer: compared on their first 256 characters.
    const std::string a = std::string(300, 'a') + "x";
    const std::string b = std::string(300, 'A') + "y";
    EXPECT_TRUE(g_FileName.isEqual(&parse(g_FileName, a.c_str()).data, &parse(g_FileName, b.c_str()).data));
    // Only the comparison is cut short; the stored text keeps its full length.
    EXPECT_EQ(text(g_FileName, parse(g_FileName, a.c_str())), a);
}

TEST_F(ValueTypes, StringSerializedForm)
{
    OE::CSerializeBuffer buffer;
    EXPECT_EQ(g_String.serialize(&buffer, &parse(g_String, "abc").data), 0);
    EXPECT_EQ(Bytes(buffer), (std::vector<unsigned char>{3, 0, 0, 0, 'a', 'b', 'c'}));
    EXPECT_EQ(g_String.serialize(&buffer, &parse(g_String, nullptr).data), 0);
    EXPECT_EQ(g_String.serialize(&buffer, &parse(g_String, "").data), 0);
    // "abc" takes 4 bytes of length and 3 of text; null and "" take a length of 4 bytes each, so 7
    // + 4 + 4 = 15.
    EXPECT_EQ(buffer.getEndPos(), 15u);

    buffer.setCurPos(0);
    OE::SCRIPT_VALUE& abc = value();
    ASSERT_EQ(g_String.deserialize(&abc, &buffer), 0);
    EXPECT_EQ(abc.pType, &g_String);
    EXPECT_STREQ(abc.data.szText, "abc");
    // Null and "" both come back as null, so the difference between them does not survive
    // serializing.
    for (int i = 0; i < 2; ++i)
    {
        OE::SCRIPT_VALUE& empty = value();
        ASSERT_EQ(g_String.deserialize(&empty, &buffer), 0);
        EXPECT_EQ(empty.data.szText, nullptr);
    }
}

TEST_F(ValueTypes, StringDeserializeOfBadLengths)
{
    struct READ_CASE
    {
        const char* szName;
        std::vector<unsigned char> bytes;
        oeResult result;
        // Where the buffer must stand afterwards. In "short text" the length 10 is read, which
        // moves it to 4; only 3 bytes follow, so the text is refused and the position stays at 4.
        oeUInt position;
    };
    const READ_CASE cases[] = {
        // The null length reads nothing more.
        {"null length", {0xFF, 0xFF, 0xFF, 0xFF, 'x'}, 0, 4},
        {"missing length", {3, 0}, OE_F_SERIALIZE_READ_TOO_LARGE, 0},
        {"short text", {10, 0, 0, 0, 'a', 'b', 'c'}, OE_F_SERIALIZE_READ_TOO_LARGE, 4},
        // Refused before anything is allocated for it.
        {"huge length", {0xFE, 0xFF, 0xFF, 0xFF, 'a'}, OE_F_SERIALIZE_READ_TOO_LARGE, 4},
    };
    for (const READ_CASE& c : cases)
    {
        SCOPED_TRACE(c.szName);
        // A writable copy, because the cases are const. It is declared before the buffer attached
        // to it, so it also outlives that buffer.
        std::vector<unsigned char> bytes = c.bytes;
        OE::CSerializeBuffer buffer;
        buffer.attach(bytes.data(), static_cast<oeUInt>(bytes.size()));
        OE::SCRIPT_VALUE& v = value();
        EXPECT_EQ(g_String.deserialize(&v, &buffer), c.result);
        // Even a failed read leaves a usable value of this type with null text, unlike refused raw
        // data, which leaves the type unset.
        EXPECT_EQ(v.pType, &g_String);
        EXPECT_EQ(v.data.szText, nullptr);
        EXPECT_EQ(text(g_String, v), "");
        EXPECT_EQ(buffer.getCurPos(), c.position);
    }
}

TEST_F(ValueTypes, CommandAndFileNameAreNotSerialized)
{
    // The casts give both entries one type, without which the braced list could not be deduced.
    for (OE::IScriptValueType* pType : {static_cast<OE::IScriptValueType*>(&g_Command),
                                        static_cast<OE::IScriptValueType*>(&g_FileName)})
    {
        OE::CSerializeBuffer buffer;
        OE::SCRIPT_VALUE& v = parse(*pType, "abc");
        EXPECT_EQ(pType->serialize(&buffer, &v.data), OE_F_NOT_IMPLEMENTED);
        EXPECT_EQ(buffer.getEndPos(), 0u);
        // A well-formed string of length 3, so the refusal below cannot be blamed on bad data. The
        // size is given as 7 because the text contains zero bytes.
        buffer.write("\3\0\0\0abc", 7);
        buffer.setCurPos(0);
        EXPECT_EQ(pType->deserialize(&v, &buffer), OE_F_NOT_IMPLEMENTED);
        EXPECT_EQ(buffer.getCurPos(), 0u);
        EXPECT_STREQ(v.data.szText, "abc");
    }
}

TEST_F(ValueTypes, TextTypesHaveNoLuaPart)
{
    void* p = nullptr;
    EXPECT_EQ(g_String.getInterface(OE_IID_SCRIPT_VALUE_LUA, &p), OE_F_NO_INTERFACE);
    EXPECT_EQ(g_String.getInterface(OE_IID_SCRIPT_VALUE_TYPE, &p), 0);
    EXPECT_EQ(p, static_cast<OE::IScriptValueType*>(&g_String));
}
