/*
 * Copies text to the end of a string in runs, putting an entity in place of a character that has
 * one in a table indexed by byte value.
 */
#include "oeCore/xml/XMLEscape.h"

#include <cstring>

namespace OE
{
namespace
{
// The entity of a byte that has one, else null.
struct ESCAPES
{
    oeConstStr table[256];

    constexpr ESCAPES() : table()
    {
        table[static_cast<unsigned char>('&')] = "&amp;";
        table[static_cast<unsigned char>('<')] = "&lt;";
        table[static_cast<unsigned char>('>')] = "&gt;";
        table[static_cast<unsigned char>('\'')] = "&apos;";
        table[static_cast<unsigned char>('"')] = "&quot;";
    }
};

// Built at compile time; bytes without an entity stay null in it.
constexpr ESCAPES ESCAPE_OF;
}

void AppendEscapedXML(CString& out, oeConstStr szText)
{
    if (szText)
        AppendEscapedXML(out, szText, szText + std::strlen(szText));
}

void AppendEscapedXML(CString& out, const char* pFirst, const char* pLast)
{
    // Runs without an entity are copied whole.
    const char* pRun = pFirst;
    // "a<b" appends "a", then "&lt;", and the last append below brings "b".
    for (const char* p = pFirst; p != pLast; ++p)
    {
        const oeConstStr szEntity = ESCAPE_OF.table[static_cast<unsigned char>(*p)];
        if (!szEntity)
            continue;
        // The run before the character has to go out first to keep the order; it may be empty.
        out.append(pRun, static_cast<oeUInt>(p - pRun));
        out.append(szEntity, static_cast<oeUInt>(std::strlen(szEntity)));
        pRun = p + 1;
    }
    out.append(pRun, static_cast<oeUInt>(pLast - pRun));
}
}
