// What the simple XML parser and the XML document's reader share: the text
// read in blocks of 2048 characters, the character classes of the XML they
// read, and the pieces of its grammar both read alike (the prolog, entities,
// CDATA sections, comments and end tags).
#pragma once

#include "oeCore/Utils/CString.h"
#include "oeCore/oeFile.h"
#include "oeCore/xml/CStreamParserBase.h"

#include <algorithm>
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
    // Refused in the document's element names: NUL, white space, '!', '&',
    // quotes, '<', '>'; in its attribute names also '=' and '/'.
    XML_C_BAD_NAME = 0x1000,
    XML_C_BAD_ATTRIBUTE_NAME = 0x2000,
    XML_C_NUL = 0x4000,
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
        const unsigned char badNames[] = {0, '\t', '\n', '\r', ' ', '!', '&', '\'', '"', '<', '>'};
        for (unsigned char c : badNames)
            table[c] |= XML_C_BAD_NAME | XML_C_BAD_ATTRIBUTE_NAME;
        table[static_cast<unsigned char>('=')] |= XML_C_BAD_ATTRIBUTE_NAME;
        table[static_cast<unsigned char>('/')] |= XML_C_BAD_ATTRIBUTE_NAME;
        table[0] |= XML_C_NUL;
    }
};

inline constexpr XML_CHARACTER_CLASSES XML_CLASSES{};

class CXMLTextReader : protected CStreamParserBase
{
public:
    using CStreamParserBase::READ_BUFFER_SIZE;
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
    // The same over a whole text in memory, as one block: every span handed
    // out stands in it and stays valid as long as it does; the reader may
    // write into the text behind the position.
    void startReadingText(char* pText, oeUInt length);
    void stopReading() { m_pStream = nullptr; }

    char get()
    {
        if (m_Pos == m_End && !refill())
            failEnd();
        const char c = m_pBuffer[m_Pos++];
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
            const char* const pStart = m_pBuffer + m_Pos;
            const char* const p = scanBlock(pStart, stopMask);
            if (pOut && p != pStart)
                pOut->insert(pOut->end(), pStart, p);
            if (p != m_pBuffer + m_End)
                return *p;
        }
    }

    // As scanRun, but the characters are handed out where they stand: in
    // the read block, valid until the next read past the character answered;
    // or, for a run that goes on in the next block, gathered in spill.
    char scanSpan(uint16_t stopMask, CString& spill, const char*& pFirst, oeUInt& length)
    {
        if (m_Pos == m_End && !refill())
            failEnd();
        const char* const pStart = m_pBuffer + m_Pos;
        const char* const p = scanBlock(pStart, stopMask);
        if (p != m_pBuffer + m_End)
        {
            pFirst = pStart;
            length = static_cast<oeUInt>(p - pStart);
            return *p;
        }
        spill.resize(0);
        spill.insert(spill.end(), pStart, p);
        const char c = scanRun(stopMask, &spill);
        pFirst = spill.begin();
        length = spill.length();
        return c;
    }

    // The character scanRun stopped at.
    void consume()
    {
        if (m_pBuffer[m_Pos++] == '\n')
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

    // The base's error texts, with the line counted first in a whole text.
    void setError(oeConstStr szMessage, oeConstStr szDetail = nullptr, oeConstStr szMore = nullptr,
                  oeConstStr szLast = nullptr)
    {
        syncLine();
        CStreamParserBase::setError(szMessage, szDetail, szMore, szLast);
    }
    [[noreturn]] void fail(oeConstStr szMessage, oeConstStr szDetail = nullptr, oeConstStr szMore = nullptr,
                           oeConstStr szLast = nullptr)
    {
        syncLine();
        CStreamParserBase::fail(szMessage, szDetail, szMore, szLast);
    }
    // In a whole text, the line of the position, from the lines before it.
    void syncLine()
    {
        if (m_bWholeText)
            m_Line = 1 + m_HiddenLines + static_cast<oeUInt>(std::count(m_pBuffer, m_pBuffer + m_Pos, '\n'));
    }
    // Ends a text that stands in the whole text behind the position (see
    // isBehind) with a NUL; a line feed it covers still counts.
    void terminateAt(const char* pText)
    {
        char* const p = const_cast<char*>(pText);
        m_HiddenLines += *p == '\n';
        *p = 0;
    }

    // Whether length characters at pText and the one after them stand in
    // the block behind the position: read, and never read again.
    bool isBehind(const char* pText, oeUInt length) const
    {
        return pText >= m_pBuffer && pText + length < m_pBuffer + m_Pos;
    }

    // From the document's start to the first character of the root's name:
    // '<', then one processing instruction and one comment at most.
    // bLeadingWhitespace passes over white space before the '<'.
    char readProlog(bool bLeadingWhitespace);
    // From c (read) on, a start tag's name into name: its runs and the '/'
    // pairs inside it (a '/' not followed by '>' belongs to the name with the
    // character after it). Answers the character after the name; bEmpty
    // when "/>" ended the tag. m_NameLine: the line of the name's end.
    char readTagName(CString& name, char c, bool& bEmpty);
    // After '&': up to ';', at most six characters; the replacement is
    // appended, or answered. bCarriageReturn knows "#13" too.
    void readEntity(CString& out, bool bCarriageReturn);
    char readEntity(bool bCarriageReturn);
    // After "<![": the rest of "CDATA[", else "Unknown child type.".
    void readCDataStart();
    // After "<![CDATA[": the text up to "]]>" as it stands, into text (emptied first).
    void readCData(CString& text);
    // After "<!--": everything up to and including "-->"; the comment's text
    // into pText when given (emptied first).
    void readComment(CString* pText);
    // Up to and including two marks and '>' ("]]>", "-->"); the text before
    // them into pText when given (emptied first), lone marks included.
    void readUntilClose(char mark, uint16_t markClass, CString* pText);
    // After "<?": everything up to and including "?>".
    void skipProcessingInstruction();
    // After "</": the name up to '>', which is read, into name (emptied first).
    void readEndTagName(CString& name);
    // Throws the mismatch error unless the end tag's name (length
    // characters at pEnd) is the open element's (NUL-terminated).
    void checkEndTag(const char* pOpen, oeUInt openLength, const char* pEnd, oeUInt endLength);

    CString* m_pEntity;

private:
    bool refill();

    // From p to the first character of the stop classes or the block's end,
    // which becomes the position; the lines on the way are counted, except
    // in a whole text, where an error counts them.
    const char* scanBlock(const char* p, uint16_t stopMask)
    {
        const char* const pEnd = m_pBuffer + m_End;
        if (m_bWholeText)
        {
            // Four at a time while four remain: the loop's test is paid once.
            while (pEnd - p >= 4)
            {
                if (classOf(p[0]) & stopMask)
                    goto found;
                if (classOf(p[1]) & stopMask)
                {
                    p += 1;
                    goto found;
                }
                if (classOf(p[2]) & stopMask)
                {
                    p += 2;
                    goto found;
                }
                if (classOf(p[3]) & stopMask)
                {
                    p += 3;
                    goto found;
                }
                p += 4;
            }
            while (p != pEnd && !(classOf(*p) & stopMask))
                ++p;
        }
        else
        {
            oeUInt lines = 0;
            while (p != pEnd && !(classOf(*p) & stopMask))
            {
                lines += *p == '\n';
                ++p;
            }
            m_Line += lines;
        }
    found:
        m_Pos = static_cast<oeUInt>(p - m_pBuffer);
        return p;
    }

    // The block being read: m_Block, refilled from the stream, or a whole
    // text given to startReadingText.
    char* m_pBuffer;
    bool m_bWholeText = false;
    // Line feeds of the whole text that terminateAt covered.
    oeUInt m_HiddenLines = 0;
};
}
