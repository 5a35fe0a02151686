/*
 * Keeps script values as C strings. A shared base owns a heap copy of the text in each value, and
 * STRING, COMMAND and FILENAME set their own rules for equality on top of it. Texts come in
 * through fromString, which fromRawData and copy also use, and go out uncopied through toString
 * and toRawData. The methods that fill a value overwrite its pointer without freeing it, so a
 * value that holds a text must go through freeValue first.
 */
#include "oeCore/values/ScriptValueTypes.h"

#include "oeCore/Utils/CSerializeBuffer.h"
#include "oeCore/Utils/PathUtils.h"
#include "oeCore/oeAssert.h"

#include <cstring>
#include <new>

namespace OE
{
namespace
{
// Length plus one bytes; null for a null text or when memory runs out.
char* CopyText(oeConstStr szText, oeResult& result)
{
    // Set first so that a null text counts as success; only a failed allocation makes the null
    // answer an error.
    result = 0;
    if (!szText)
        return nullptr;
    const size_t length = std::strlen(szText);
    char* const szCopy = new (std::nothrow) char[length + 1];
    if (!szCopy)
    {
        result = OE_F_OUT_OF_MEMORY;
        return nullptr;
    }
    std::memcpy(szCopy, szText, length + 1);
    return szCopy;
}

// A length that says "no text" on the wire.
constexpr oeUInt NULL_TEXT_LENGTH = 0xFFFFFFFFu;
}

CTextScriptValueType::CTextScriptValueType(oeConstStr szName, oeConstStr szDescription, oeConstStr szFormat,
                                           oeConstStr szRawSizeCheck)
    : m_Info{szName, szDescription, __FILE__, szFormat}, m_szRawSizeCheck(szRawSizeCheck)
{
}

oeResult CTextScriptValueType::initValue(SCRIPT_VALUE* pValue)
{
    pValue->pType = this;
    pValue->data.szText = nullptr;
    return 0;
}

oeResult CTextScriptValueType::freeValue(SCRIPT_VALUE* pValue)
{
    // Pairs with the new[] in CopyText and deserialize. Clearing the pointer makes a second call
    // harmless, as deleting null does nothing.
    delete[] pValue->data.szText;
    pValue->data.szText = nullptr;
    return 0;
}

oeResult CTextScriptValueType::fromRawData(SCRIPT_VALUE* pValue, const void* pBytes, oeUInt size)
{
    // The raw data is a text pointer: a pointer's size on this build.
    if (!OE_VERIFY_TEXT(size == sizeof(oeConstStr), m_szRawSizeCheck) && size < sizeof(oeConstStr))
        return OE_F_INVALID_ARG;
    oeConstStr szText;
    // The bytes hold the address of a text, not its characters. memcpy reads it whatever the
    // alignment of pBytes, and fromString then copies the text itself.
    std::memcpy(&szText, pBytes, sizeof(szText));
    return fromString(pValue, szText);
}

oeResult CTextScriptValueType::toRawData(RAW_DATA* pOut, const SCRIPT_VALUE_DATA* pValue)
{
    // Hands out the address of the value's own pointer, the form fromRawData reads, so pOut is
    // good only while the value lives and keeps its text.
    pOut->pData = &pValue->szText;
    pOut->size = sizeof(pValue->szText);
    return 0;
}

oeResult CTextScriptValueType::fromString(SCRIPT_VALUE* pValue, oeConstStr szText)
{
    pValue->pType = this;
    oeResult result;
    pValue->data.szText = CopyText(szText, result);
    return result;
}

oeResult CTextScriptValueType::toString(oeConstStr* pszText, SCRIPT_VALUE* pValue)
{
    *pszText = pValue->data.szText ? pValue->data.szText : "";
    return 0;
}

oeResult CTextScriptValueType::serialize(ISerializeBuffer*, const SCRIPT_VALUE_DATA*)
{
    // The base has no wire format; STRING overrides this pair with one.
    return OE_F_NOT_IMPLEMENTED;
}

oeResult CTextScriptValueType::deserialize(SCRIPT_VALUE*, ISerializeBuffer*)
{
    return OE_F_NOT_IMPLEMENTED;
}

oeResult CTextScriptValueType::copy(const SCRIPT_VALUE_DATA* pSource, SCRIPT_VALUE* pDestination)
{
    return fromString(pDestination, pSource->szText);
}

oeResult CTextScriptValueType::getInterface(oeUInt id, void** ppInterface)
{
    if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
        return OE_F_INVALID_ARG;
    if (id != OE_IID_SCRIPT_VALUE_TYPE)
        return OE_F_NO_INTERFACE;
    *ppInterface = static_cast<IScriptValueType*>(this);
    return 0;
}

// STRING
CStringScriptValueType::CStringScriptValueType()
    : CTextScriptValueType("STRING", "String type.", "String", "RawData.size == sizeof(oeConstStr)")
{
}

bool CStringScriptValueType::isEqual(const SCRIPT_VALUE_DATA* pA, const SCRIPT_VALUE_DATA* pB)
{
    // Null and "" are equal here, which fits deserialize, where a length of 0 gives a null text.
    return std::strcmp(pA->szText ? pA->szText : "", pB->szText ? pB->szText : "") == 0;
}

oeResult CStringScriptValueType::serialize(ISerializeBuffer* pBuffer, const SCRIPT_VALUE_DATA* pValue)
{
    WriteSerializedText(*pBuffer, pValue->szText);
    return static_cast<oeResult>(pBuffer->state());
}

oeResult CStringScriptValueType::deserialize(SCRIPT_VALUE* pValue, ISerializeBuffer* pBuffer)
{
    // Type and null text are set before anything is read, so each early return leaves a value that
    // freeValue can take.
    pValue->pType = this;
    pValue->data.szText = nullptr;
    oeUInt length = 0;
    if (pBuffer->getBytesLeft() < sizeof(length))
    {
        // Sets the state; nothing is read.
        pBuffer->read(&length, sizeof(length));
        return static_cast<oeResult>(pBuffer->state());
    }
    pBuffer->read(&length, sizeof(length));
    if (length == 0 || length == NULL_TEXT_LENGTH)
        return static_cast<oeResult>(pBuffer->state());
    // The length comes from a peer: checked against what is left before any
    // allocation, so a short message cannot ask for gigabytes.
    if (length > pBuffer->getBytesLeft())
    {
        // Asks for more than is left, so like the short read above it is made only for the state
        // it sets.
        pBuffer->read(nullptr, length);
        return static_cast<oeResult>(pBuffer->state());
    }
    // One byte more for the terminator added below: a length of 3 allocates 4 bytes, reads 3 and
    // sets szText[3] to 0.
    char* const szText = new (std::nothrow) char[static_cast<size_t>(length) + 1];
    if (!szText)
        return OE_F_OUT_OF_MEMORY;
    pBuffer->read(szText, length);
    szText[length] = 0;
    pValue->data.szText = szText;
    return static_cast<oeResult>(pBuffer->state());
}

// COMMAND
CCommandScriptValueType::CCommandScriptValueType()
    : CTextScriptValueType("COMMAND", "Command type.", "String", "RawData.size == sizeof(oeConstStr)")
{
}

bool CCommandScriptValueType::isEqual(const SCRIPT_VALUE_DATA* pA, const SCRIPT_VALUE_DATA* pB)
{
    // Unlike for STRING, null equals only null: null against "" is false. strcmp is reached with
    // two real texts.
    if (!pA->szText || !pB->szText)
        return !pA->szText && !pB->szText;
    return std::strcmp(pA->szText, pB->szText) == 0;
}

// FILENAME
CFileNameScriptValueType::CFileNameScriptValueType()
    : CTextScriptValueType("FILENAME", "Filename type.", "Filename", "RawData.size == sizeof(oeStr)")
{
}

bool CFileNameScriptValueType::isEqual(const SCRIPT_VALUE_DATA* pA, const SCRIPT_VALUE_DATA* pB)
{
    // Null is settled first, as for COMMAND, so ComparePaths gets two real texts.
    if (!pA->szText || !pB->szText)
        return !pA->szText && !pB->szText;
    // Bounded copies, normalised and made relative to the package folder.
    return ComparePaths(pA->szText, pB->szText) == 0;
}
}
