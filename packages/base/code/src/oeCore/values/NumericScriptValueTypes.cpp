/*
 * Implements the six types whose value lies directly in the value's data. The shared base moves
 * that data as a fixed number of raw bytes for comparing, copying and serializing, and leaves text
 * and Lua conversion to the parse, format and readLuaValue of each type. Text output goes through
 * a buffer that stays with the value in pStorage until freeValue returns it. BOOL replaces the
 * methods that would touch pStorage, and the two floating types replace the byte comparison.
 */
#include "oeCore/values/ScriptValueTypes.h"

#include "oeCore/Utils/CSerializeBuffer.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeAssert.h"
#include "oeCore/values/ScriptTextPools.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace OE
{
namespace
{
// The single-precision value of 1e-6, for both floating types.
constexpr double FLOAT_TOLERANCE = static_cast<double>(1e-6f);
}

// __FILE__ is taken here, so all six types report this same source file in their info.
CNumericScriptValueType::CNumericScriptValueType(oeConstStr szName, oeConstStr szDescription, oeConstStr szFormat,
                                                 oeUInt rawSize, oeConstStr szRawSizeCheck, oeUInt textCapacity)
    : m_Info{szName, szDescription, __FILE__, szFormat}, m_RawSize(rawSize), m_szRawSizeCheck(szRawSizeCheck),
      m_TextCapacity(textCapacity)
{
}

// Clears pStorage without returning a buffer, so a value that still holds a lent text must go
// through freeValue first.
oeResult CNumericScriptValueType::initValue(SCRIPT_VALUE* pValue)
{
    pValue->pType = this;
    pValue->data = SCRIPT_VALUE_DATA();
    pValue->pStorage = nullptr;
    return 0;
}

// The number itself needs no release; type and data stay readable afterwards.
oeResult CNumericScriptValueType::freeValue(SCRIPT_VALUE* pValue)
{
    ReturnScriptText(*pValue);
    return 0;
}

bool CNumericScriptValueType::isEqual(const SCRIPT_VALUE_DATA* pA, const SCRIPT_VALUE_DATA* pB)
{
    // Bytes past the raw size are left out, since fromRawData does not clear them and they may
    // differ between equal values.
    return std::memcmp(pA->bytes, pB->bytes, m_RawSize) == 0;
}

oeResult CNumericScriptValueType::fromRawData(SCRIPT_VALUE* pValue, const void* pBytes, oeUInt size)
{
    // A larger size still holds the value; a smaller one would be read past.
    if (!OE_VERIFY_TEXT(size == m_RawSize, m_szRawSizeCheck) && size < m_RawSize)
        return OE_F_INVALID_ARG;
    std::memcpy(pValue->data.bytes, pBytes, m_RawSize);
    pValue->pType = this;
    // As in initValue, a held buffer would be forgotten here, not returned.
    pValue->pStorage = nullptr;
    return 0;
}

// Points into the data passed in, so the bytes change and end with it.
oeResult CNumericScriptValueType::toRawData(RAW_DATA* pOut, const SCRIPT_VALUE_DATA* pValue)
{
    pOut->pData = pValue->bytes;
    pOut->size = m_RawSize;
    return 0;
}

oeResult CNumericScriptValueType::fromString(SCRIPT_VALUE* pValue, oeConstStr szText)
{
    pValue->pType = this;
    // Cleared before parsing, so the bytes that a type's parse does not write are zero.
    pValue->data = SCRIPT_VALUE_DATA();
    // A missing text reads as one without digits.
    parse(szText ? szText : "", pValue->data);
    pValue->pStorage = nullptr;
    return 0;
}

// The lent buffer is kept in the value and filled anew on each call, so an earlier text from the
// same value is overwritten. With a buffer held, a value of another type is reported, but the
// conversion still goes on.
oeResult CNumericScriptValueType::toString(oeConstStr* pszText, SCRIPT_VALUE* pValue)
{
    if (pValue->pStorage)
        OE_VERIFY_TEXT(static_cast<IScriptValueType*>(this) == pValue->pType,
                       "static_cast<IScriptValueType*>(this) == Val.pType");
    char* const szBuffer = LendScriptText(*pValue, m_TextCapacity);
    if (!OE_VERIFY_TEXT(szBuffer, "g_pScriptTextPools"))
    {
        *pszText = "";
        return OE_F_OUT_OF_MEMORY;
    }
    format(szBuffer, m_TextCapacity, pValue->data);
    *pszText = szBuffer;
    return 0;
}

// Writes the bare bytes in memory order, with no type or length before them; the reader must
// already know the type.
oeResult CNumericScriptValueType::serialize(ISerializeBuffer* pBuffer, const SCRIPT_VALUE_DATA* pValue)
{
    pBuffer->write(pValue->bytes, m_RawSize);
    // The state belongs to the buffer, so the result also tells of an error that an earlier access
    // left there.
    return static_cast<oeResult>(pBuffer->state());
}

oeResult CNumericScriptValueType::deserialize(SCRIPT_VALUE* pValue, ISerializeBuffer* pBuffer)
{
    pValue->pType = this;
    pValue->pStorage = nullptr;
    // A short buffer sets its state and leaves the data as it was.
    pBuffer->read(pValue->data.bytes, m_RawSize);
    return static_cast<oeResult>(pBuffer->state());
}

oeResult CNumericScriptValueType::copy(const SCRIPT_VALUE_DATA* pSource, SCRIPT_VALUE* pDestination)
{
    // A virtual call: for the types that lend text it nulls pStorage, so the copy takes a buffer
    // of its own, while BOOL's version leaves pStorage alone.
    const oeResult result = initValue(pDestination);
    if (OE_SUCCEEDED(result))
        std::memcpy(pDestination->data.bytes, pSource->bytes, m_RawSize);
    return result;
}

oeResult CNumericScriptValueType::getInterface(oeUInt id, void** ppInterface)
{
    if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
        return OE_F_INVALID_ARG;
    // The object has two interface bases at different addresses. Each cast picks the right one
    // before the pointer becomes a void*; storing plain "this" would give callers the wrong table
    // of methods.
    if (id == OE_IID_SCRIPT_VALUE_TYPE)
    {
        *ppInterface = static_cast<IScriptValueType*>(this);
        return 0;
    }
    if (id == OE_IID_SCRIPT_VALUE_LUA)
    {
        *ppInterface = static_cast<IScriptValueLua*>(this);
        return 0;
    }
    return OE_F_NO_INTERFACE;
}

// Takes the same steps as fromString, with readLuaValue in the place of parse.
oeResult CNumericScriptValueType::readFromLua(lua_State* pState, int index, SCRIPT_VALUE* pValue)
{
    pValue->pType = this;
    pValue->data = SCRIPT_VALUE_DATA();
    readLuaValue(pState, index, pValue->data);
    pValue->pStorage = nullptr;
    return 0;
}

// BOOL
CBoolScriptValueType::CBoolScriptValueType()
    : CNumericScriptValueType("BOOL", "Boolean type.", "Bool", 1, "RawData.size == sizeof(bool)", 0)
{
}

// Unlike the base version this does not write pStorage, so whatever the value holds there
// survives.
oeResult CBoolScriptValueType::initValue(SCRIPT_VALUE* pValue)
{
    pValue->pType = this;
    pValue->data = SCRIPT_VALUE_DATA();
    return 0;
}

// Nothing was lent, so nothing goes back; the base version would hand pStorage to the text pools.
oeResult CBoolScriptValueType::freeValue(SCRIPT_VALUE*)
{
    return 0;
}

// Both texts are literals: they need no buffer, outlast the value and work without the text pools.
oeResult CBoolScriptValueType::toString(oeConstStr* pszText, SCRIPT_VALUE* pValue)
{
    *pszText = pValue->data.boolValue ? "1" : "0";
    return 0;
}

oeResult CBoolScriptValueType::deserialize(SCRIPT_VALUE* pValue, ISerializeBuffer* pBuffer)
{
    pValue->pType = this;
    pBuffer->read(pValue->data.bytes, 1);
    return static_cast<oeResult>(pBuffer->state());
}

// Repeats the base version without its reset of pStorage.
oeResult CBoolScriptValueType::readFromLua(lua_State* pState, int index, SCRIPT_VALUE* pValue)
{
    pValue->pType = this;
    pValue->data = SCRIPT_VALUE_DATA();
    readLuaValue(pState, index, pValue->data);
    return 0;
}

void CBoolScriptValueType::parse(oeConstStr szText, SCRIPT_VALUE_DATA& data)
{
    data.boolValue = StringToBool(szText) ? 1 : 0;
}

void CBoolScriptValueType::format(char* szBuffer, oeUInt size, const SCRIPT_VALUE_DATA& data)
{
    FormatStringN(szBuffer, size, "%s", data.boolValue ? "1" : "0");
}

// INT
CIntScriptValueType::CIntScriptValueType()
    : CNumericScriptValueType("INT", "Integer type.", "Int", 4, "RawData.size == sizeof(oeInt)", 32)
{
}

void CIntScriptValueType::parse(oeConstStr szText, SCRIPT_VALUE_DATA& data)
{
    data.intValue = TextToInt32(szText);
}

void CIntScriptValueType::format(char* szBuffer, oeUInt size, const SCRIPT_VALUE_DATA& data)
{
    // The longest text, "-2147483648", takes 12 characters with its end, well inside the 32 lent.
    std::snprintf(szBuffer, size, "%i", data.intValue);
}

// UINT
CUIntScriptValueType::CUIntScriptValueType()
    : CNumericScriptValueType("UINT", "Unsigned integer type.", "UInt", 4, "RawData.size == sizeof(oeUInt)", 32)
{
}

void CUIntScriptValueType::parse(oeConstStr szText, SCRIPT_VALUE_DATA& data)
{
    data.uintValue = TextToUInt32(szText);
}

void CUIntScriptValueType::format(char* szBuffer, oeUInt size, const SCRIPT_VALUE_DATA& data)
{
    std::snprintf(szBuffer, size, "%u", data.uintValue);
}

// FLOAT
CFloatScriptValueType::CFloatScriptValueType()
    : CNumericScriptValueType("FLOAT", "Floating point type.", "Float", 4, "RawData.size == sizeof(float)", 32)
{
}

// The tolerance is absolute, not relative. 1.0f and the next float differ by about 1.2e-7 and are
// equal, but from 16 up neighbouring floats are about 1.9e-6 apart, so there just identical values
// match. NaN equals nothing, and two infinities are unequal because their difference is NaN.
bool CFloatScriptValueType::isEqual(const SCRIPT_VALUE_DATA* pA, const SCRIPT_VALUE_DATA* pB)
{
    return std::fabs(static_cast<double>(pA->floatValue) - static_cast<double>(pB->floatValue)) <= FLOAT_TOLERANCE;
}

void CFloatScriptValueType::parse(oeConstStr szText, SCRIPT_VALUE_DATA& data)
{
    // Read as a double and then rounded to float. Text without a leading number gives 0, and
    // trailing characters are ignored.
    data.floatValue = static_cast<float>(std::strtod(szText, nullptr));
}

void CFloatScriptValueType::format(char* szBuffer, oeUInt size, const SCRIPT_VALUE_DATA& data)
{
    const float value = data.floatValue;
    // Whole numbers of up to six digits, the common case of saved scenes,
    // come out as "%g" writes them, without its cost; "-0" stays with it.
    if (size >= 8 && value >= -999999.0f && value <= 999999.0f && value != 0.0f)
    {
        const int32_t whole = static_cast<int32_t>(value);
        // 42.0f passes and becomes "42"; 2.5f is cut to 2, differs and goes on to "%g".
        if (static_cast<float>(whole) == value)
        {
            // to_chars writes no end mark, so one character is held back for it.
            const std::to_chars_result written = std::to_chars(szBuffer, szBuffer + size - 1, whole);
            *written.ptr = 0;
            return;
        }
    }
    std::snprintf(szBuffer, size, "%g", static_cast<double>(value));
}

// DOUBLE
CDoubleScriptValueType::CDoubleScriptValueType()
    : CNumericScriptValueType("DOUBLE", "Double float type.", "Double", 8, "RawData.size == sizeof(double)", 64)
{
}

bool CDoubleScriptValueType::isEqual(const SCRIPT_VALUE_DATA* pA, const SCRIPT_VALUE_DATA* pB)
{
    return std::fabs(pA->doubleValue - pB->doubleValue) <= FLOAT_TOLERANCE;
}

void CDoubleScriptValueType::parse(oeConstStr szText, SCRIPT_VALUE_DATA& data)
{
    data.doubleValue = std::strtod(szText, nullptr);
}

void CDoubleScriptValueType::format(char* szBuffer, oeUInt size, const SCRIPT_VALUE_DATA& data)
{
    // Six significant digits: 3.14159265 becomes "3.14159", so a value read back from its text can
    // differ from the original.
    std::snprintf(szBuffer, size, "%g", data.doubleValue);
}

// RESULT
CResultScriptValueType::CResultScriptValueType()
    : CNumericScriptValueType("RESULT", "Result type.", "Int", 4, "RawData.size == sizeof(oeResult)", 128)
{
}

void CResultScriptValueType::parse(oeConstStr szText, SCRIPT_VALUE_DATA& data)
{
    data.resultValue = static_cast<oeResult>(TextToUInt32(szText));
}

void CResultScriptValueType::format(char* szBuffer, oeUInt size, const SCRIPT_VALUE_DATA& data)
{
    // A code with all 32 bits set comes out as 4294967295, not -1, and parse reads the unsigned
    // form back.
    std::snprintf(szBuffer, size, "%u", static_cast<oeUInt>(data.resultValue));
}
}
