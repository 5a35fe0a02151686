// What the simple XML parser and the XML document's reader share: the text
// read in blocks of 2048 characters, the character classes of the XML they
// read, and the pieces of its grammar both read alike (the prolog, entities,
// CDATA sections, comments and end tags).
#pragma once

#include "oeCore/Utils/CString.h"
#include "oeCore/oeFile.h"
#include "oeCore/xml/CStreamParserBase.h"

#include <cstdint>

namespace OE
{
// Character classes; a scan stops at the first character of its class.
enum : uint16_t
{
    XML_C_WHITESPACE = 0x001,        // tab, line feed, carriage return, blank
    XML_C_NAME_END = 0x002,          // an element's name: white space, '/', '>'
    XML_C_ATTRIBUTE_END = 0x004,     // an attribute's name: white space, '=', and the refused '"', '/', '<', '>'
    XML_C_TEXT_END = 0x008,          // '<', '&'
    XML_C_DOUBLE_QUOTED_END = 0x010, // '"', '&'
    XML_C_SINGLE_QUOTED_END = 0x020, // '\'', '&'
    XML_C_GREATER = 0x040,           // '>'
    XML_C_DASH = 0x080,              // '-'
    XML_C_QUESTION = 0x100,          // '?'
    XML_C_BRACKET = 0x200,           // ']'
    XML_C_LESS = 0x400,              // '<'
    XML_C_NOT_WHITESPACE = 0x800,    // everything else than white space
};

struct XML_CHARACTER_CLASSES
{
    uint16_t table[256];

    constexpr XML_CHARACTER_CLASSES() : table()
    {
        for (int c = 0; c < 256; ++c)
            table[c] = XML_C_NOT_WHITESPACE;
        const unsigned char whitespace[] = {'\t', '\n', '\r', ' '};
        for (unsigned char c : whitespace)
            table[c] = XML_C_WHITESPACE | XML_C_NAME_END | XML_C_ATTRIBUTE_END;
        table[static_cast<unsigned char>('/')] |= XML_C_NAME_END | XML_C_ATTRIBUTE_END;
        table[static_cast<unsigned char>('>')] |= XML_C_NAME_END | XML_C_ATTRIBUTE_END | XML_C_GREATER;
        table[static_cast<unsigned char>('=')] |= XML_C_ATTRIBUTE_END;
        table[static_cast<unsigned char>('"')] |= XML_C_ATTRIBUTE_END | XML_C_DOUBLE_QUOTED_END;
        table[static_cast<unsigned char>('<')] |= XML_C_ATTRIBUTE_END | XML_C_TEXT_END | XML_C_LESS;
        table[static_cast<unsigned char>('&')] |= XML_C_TEXT_END | XML_C_DOUBLE_QUOTED_END | XML_C_SINGLE_QUOTED_END;
        table[static_cast<unsigned char>('\'')] |= XML_C_SINGLE_QUOTED_END;
        table[static_cast<unsigned char>('-')] |= XML_C_DASH;
        table[static_cast<unsigned char>('?')] |= XML_C_QUESTION;
        table[static_cast<unsigned char>(']')] |= XML_C_BRACKET;
    }
};

inline constexpr XML_CHARACTER_CLASSES XML_CLASSES{};

class CXMLTextReader : protected CStreamParserBase
{
public:
    static constexpr oeUInt READ_BUFFER_SIZE = 2048;
    // Open elements at most: a document from the network must not exhaust
    // the stack or the memory of whoever reads it.
    static constexpr oeUInt MAX_DEPTH = 256;

protected:
    static constexpr char UNEXPECTED_END[] =
        "An exception occurred parsing XML. Most likely an unexpected end of input stream.";
    static constexpr char UNKNOWN_ERROR[] = "An unknown error occured parsing XML.";
    static constexpr char BAD_START[] = "Unable to parse start of XML document.";
    static constexpr char UNKNOWN_CHILD[] = "Unknown child type.";
    static constexpr char BAD_SLASH[] = "Invalid character: '/'";
    static constexpr char BAD_ATTRIBUTE_NAME[] = "Invalid character in attribute name: ";
    static constexpr char NO_QUOTES[] = "Expecting quotes after '=' symbol.";
    static constexpr char TOO_DEEP[] = "Elements are nested deeper than 256 levels.";

    CXMLTextReader();
    ~CXMLTextReader();

    static uint16_t classOf(char c) { return XML_CLASSES.table[static_cast<unsigned char>(c)]; }
    static bool isWhitespace(char c) { return (classOf(c) & XML_C_WHITESPACE) != 0; }

    // A new read of the stream from line 1, the error text emptied.
    void startReading(ITextStream* pStream);
    void stopReading() { m_pStream = nullptr; }

    char get()
    {
        if (m_Pos == m_End && !refill())
            failEnd();
        const char c = m_Buffer[m_Pos++];
        if (c == '\n')
            ++m_Line;
        return c;
    }

    // Appends to pOut (when given) every character up to the first of the
    // stop classes, which is left unread and answered. The end of the input
    // in between is an error.
    char scanRun(uint16_t stopMask, CString* pOut)
    {
        for (;;)
        {
            if (m_Pos == m_End && !refill())
                failEnd();
            const char* const pStart = m_Buffer + m_Pos;
            const char* const pEnd = m_Buffer + m_End;
            const char* p = pStart;
            oeUInt lines = 0;
            while (p != pEnd && !(classOf(*p) & stopMask))
            {
                lines += *p == '\n';
                ++p;
            }
            m_Line += lines;
            if (pOut && p != pStart)
                pOut->insert(pOut->end(), pStart, p);
            m_Pos = static_cast<oeUInt>(p - m_Buffer);
            if (p != pEnd)
                return *p;
        }
    }

    // The character scanRun stopped at.
    void consume()
    {
        if (m_Buffer[m_Pos++] == '\n')
            ++m_Line;
    }

    // Gives back the character get just answered; it is still in the buffer.
    void unget(char c)
    {
        --m_Pos;
        if (c == '\n')
            --m_Line;
    }

    // From c (already read) on: the first character that is not white space.
    char skipWhitespace(char c)
    {
        if (!isWhitespace(c))
            return c;
        scanRun(XML_C_NOT_WHITESPACE, nullptr);
        return get();
    }

    [[noreturn]] void failEnd();

    // From the document's start to the first character of the root's name:
    // '<', then one processing instruction and one comment at most.
    // bLeadingWhitespace passes over white space before the '<'.
    char readProlog(bool bLeadingWhitespace);
    // After '&': up to ';', at most six characters; the replacement is
    // appended. bCarriageReturn knows "#13" too.
    void readEntity(CString& out, bool bCarriageReturn);
    // After "<![": the rest of "CDATA[", else "Unknown child type.".
    void readCDataStart();
    // After "<![CDATA[": the text up to "]]>" as it stands, into text (emptied first).
    void readCData(CString& text);
    // After "<!--": everything up to and including "-->"; the comment's text
    // into pText when given (emptied first).
    void readComment(CString* pText);
    // After "<?": everything up to and including "?>".
    void skipProcessingInstruction();
    // After "</": the name up to '>', which is read, into name (emptied first).
    void readEndTagName(CString& name);
    // Throws the mismatch error unless the end tag's name is the open one.
    void checkEndTag(const CString& open, const CString& end);

    ITextStream* m_pStream = nullptr;
    CString* m_pEntity;

private:
    bool refill();

    oeUInt m_Pos = 0;
    oeUInt m_End = 0;
    // The stream writes its terminator behind the characters it reads.
    char m_Buffer[READ_BUFFER_SIZE + 1];
};
}
