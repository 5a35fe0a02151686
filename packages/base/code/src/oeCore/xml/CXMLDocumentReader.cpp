// The reading half of the XML document: parse and load.
#include "oeCore/xml/CXMLDocument.h"

#include "oeCore/oeAssert.h"
#include "oeCore/xml/CXMLNodeElement.h"

#include <cstring>
#include <memory>
#include <new>

namespace OE
{
namespace
{
inline void Append(CString& text, char c)
{
    text.insert(text.end(), c);
}

// A value is a C text: it ends at a NUL read in it.
inline oeUInt CLength(const char* pText, oeUInt length)
{
    const void* const pNul = length ? std::memchr(pText, 0, length) : nullptr;
    return pNul ? static_cast<oeUInt>(static_cast<const char*>(pNul) - pText) : length;
}

struct DESTROY_NODE
{
    void operator()(CXMLNode* pNode) const { CXMLNode::destroy(pNode); }
};
// A node of the reader's until it is placed.
template <class T>
using PENDING = std::unique_ptr<T, DESTROY_NODE>;
}

oeResult CXMLDocument::parse(ITextStream* pSource, bool bTrim, bool bDropComments, oeConstStr* pszError)
{
    return enter(*this, pszError, [&] { return parseStream(pSource, bTrim, bDropComments, pszError); });
}

oeResult CXMLDocument::load(oeConstStr szFileName, bool bTrim, bool bDropComments, oeConstStr* pszError)
{
    return enterFile(*this, szFileName, "Error opening XML file.", pszError, [&](ITextStream* pStream) {
        return parseStream(pStream, bTrim, bDropComments, nullptr);
    });
}

oeResult CXMLDocument::parseStream(ITextStream* pSource, bool bTrim, bool bDropComments, oeConstStr* pszError)
{
    m_pError->resize(0);
    oeResult result = OE_F_FAIL;
    if (OE_VERIFY_TEXT(pSource, "pSource"))
    {
        result = clear();
        if (OE_SUCCEEDED(result))
        {
            m_bTrim = bTrim;
            m_bDropComments = bDropComments;
            result = guard(
                [this, pSource] {
                    try
                    {
                        readStream(pSource);
                        readDocument();
                    }
                    catch (const CException&)
                    {
                        throw;
                    }
                    catch (const STOP&)
                    {
                        throw;
                    }
                    catch (...)
                    {
                        // The unknown error's text names the line too.
                        syncLine();
                        throw;
                    }
                },
                UNKNOWN_ERROR);
            // A read that stopped leaves its open elements, none placed.
            releaseOpenElements();
            stopReading();
        }
    }
    if (pszError)
        *pszError = m_pError->c_str();
    return result;
}

void CXMLDocument::readStream(ITextStream* pStream)
{
    // The stream's size is the file's, the text's at most: room is made
    // for it at once (up to a bound: a size is no promise), and grown when a
    // stream is longer than it says. The text is kept as long as the
    // document: it gets no more room than that.
    constexpr oeUInt CHUNK = 65536;
    constexpr oeUInt MAX_FIRST_ROOM = 64u << 20;
    oeUInt size = 0;
    oeUInt hint = 0;
    pStream->getSize(&hint);
    oeUInt room = hint == 0 ? CHUNK : hint > MAX_FIRST_ROOM ? MAX_FIRST_ROOM : hint;
    struct OWNED
    {
        char* pText;
        ~OWNED() { ::operator delete(pText); }
    } text{static_cast<char*>(::operator new(room + 1))};
    for (;;)
    {
        if (size == room)
        {
            // Most streams are as long as they say: a character more is
            // asked for before the text is kept at twice its size.
            char probe[2];
            oeUInt count = 0;
            if (room > (0xFFFFFFFEu - 1) / 2 || OE_FAILED(pStream->read(probe, 1, &count)) || count != 1)
                break;
            const oeUInt grown = room < CHUNK ? CHUNK : 2 * room;
            char* const pGrown = static_cast<char*>(::operator new(grown + 1));
            std::memcpy(pGrown, text.pText, size);
            ::operator delete(text.pText);
            text.pText = pGrown;
            room = grown;
            text.pText[size++] = probe[0];
        }
        // The stream puts a NUL behind what it reads: the room has one more.
        const oeUInt ask = room - size < CHUNK ? room - size : CHUNK;
        oeUInt count = 0;
        const oeResult result = pStream->read(text.pText + size, ask, &count);
        if (OE_FAILED(result) || count == 0 || count > ask)
            break;
        size += count;
    }
    char* const pText = text.pText;
    m_pStore->adoptSource(pText);
    text.pText = nullptr;
    startReadingText(pText, size);
}

void CXMLDocument::failWith(oeResult result, oeConstStr szMessage, oeConstStr szDetail)
{
    setError(szMessage, szDetail);
    throw STOP{result};
}

void CXMLDocument::releaseOpenElements()
{
    for (CXMLNodeElement* pElement : m_Open)
        CXMLNode::destroy(pElement);
    m_Open.resize(0);
}

void CXMLDocument::readDocument()
{
    bool bEmpty = false;
    readStartTag(*m_pRoot, readProlog(false), &bEmpty);
    if (bEmpty)
        return;
    // Iterative, with the open elements below the root in m_Open: each is
    // placed in its parent once its end tag is read.
    CXMLNodeElement* pCurrent = m_pRoot;
    for (;;)
    {
        readText(*pCurrent);
        char c = get();
        if (c == '/')
        {
            const char* pName = nullptr;
            oeUInt length = 0;
            scanSpan(XML_C_GREATER, *m_pText, pName, length);
            checkEndTag(pCurrent->m_Name.c_str(), pCurrent->m_Name.length(), pName, length);
            consume();
            if (pCurrent == m_pRoot)
                return;
            m_Open.erase(m_Open.end() - 1);
            CXMLNodeElement* const pParent = m_Open.empty() ? m_pRoot : m_Open.end()[-1];
            if (!pParent->adoptChild(pCurrent))
            {
                CXMLNode::destroy(pCurrent);
                fail("Unable to append child element.");
            }
            pCurrent = pParent;
        }
        else if (c == '!')
        {
            c = get();
            if (c == '-')
            {
                if (get() != '-')
                    fail(UNKNOWN_CHILD);
                readCommentNode(*pCurrent);
            }
            else if (c == '[')
            {
                readCDataStart();
                readCDataNode(*pCurrent);
            }
            else
            {
                // "<!" is dropped and a text goes on with this character.
                unget(c);
            }
        }
        else
        {
            if (m_Open.size() + 1 >= MAX_DEPTH)
                fail(TOO_DEEP);
            PENDING<CXMLNodeElement> pChild(CXMLNodeElement::makeElement(m_pStore));
            m_Open.pushBack(pChild.get());
            CXMLNodeElement* const pElement = pChild.release();
            readStartTag(*pElement, c, &bEmpty);
            if (!bEmpty)
            {
                pCurrent = pElement;
                continue;
            }
            m_Open.erase(m_Open.end() - 1);
            if (!pCurrent->adoptChild(pElement))
            {
                CXMLNode::destroy(pElement);
                fail("Unable to append child element.");
            }
        }
    }
}

// From the name's first character (read) to the end of the start tag.
void CXMLDocument::readStartTag(CXMLNodeElement& element, char first, bool* pbEmpty)
{
    CString& name = *m_pText;
    bool bEmpty = false;
    char c = first;
    if (classOf(c) & XML_C_NAME_END)
        name.resize(0);
    else
    {
        // Most names stand whole in the text, free of what a name may not
        // hold: the element points at them there.
        unget(c);
        const char* pName = nullptr;
        oeUInt length = 0;
        c = scanSpan(XML_C_NAME_END | XML_C_BAD_NAME, name, pName, length);
        const bool bEnded = (classOf(c) & XML_C_NAME_END) != 0;
        if (bEnded)
            consume();
        if (bEnded && c != '/' && isBehind(pName, length))
        {
            terminateAt(pName + length);
            element.m_Name.borrow(pName, length);
            readAttributes(element, c, pbEmpty);
            return;
        }
        // A name with '/' in it, or one that is refused, goes on from here.
        if (pName != name.begin())
        {
            name.resize(0);
            name.insert(name.end(), pName, pName + length);
        }
        if (!bEnded)
            c = get();
    }
    c = readTagName(name, c, bEmpty);
    const oeResult result = element.assignName(name.begin(), name.length());
    if (OE_FAILED(result))
        failName(result, "Invalid element name: ", name.begin(), name.length());
    if (bEmpty)
        *pbEmpty = true;
    else
        readAttributes(element, c, pbEmpty);
}

// From the character after the name (read) to the end of the start tag.
void CXMLDocument::readAttributes(CXMLNodeElement& element, char c, bool* pbEmpty)
{
    *pbEmpty = false;
    if (c == '>')
        return;
    for (;;)
    {
        c = skipWhitespace(c);
        if (c == '>')
            return;
        if (c == '/')
        {
            if (get() != '>')
                fail(BAD_SLASH);
            *pbEmpty = true;
            return;
        }
        c = readAttribute(element, c);
    }
}

void CXMLDocument::failName(oeResult result, oeConstStr szMessage, const char* pName, oeUInt length)
{
    // The error wants the name as a text of its own; a NUL in it ends it there.
    CString& name = *m_pText;
    if (pName != name.begin())
    {
        name.resize(0);
        name.insert(name.end(), pName, pName + length);
    }
    failWith(result, szMessage, name.c_str());
}

// From the name's first character (read) to the closing quote; answers the
// character after it.
char CXMLDocument::readAttribute(CXMLNodeElement& element, char first)
{
    // No white space around '='.
    unget(first);
    const char* pText = nullptr;
    oeUInt length = 0;
    char c = scanSpan(XML_C_ATTRIBUTE_END | XML_C_BAD_ATTRIBUTE_NAME, *m_pText, pText, length);
    consume();
    bool bChecked = true;
    if (c != '=' && !(classOf(c) & XML_C_ATTRIBUTE_END))
    {
        // A character no name may hold: the name is read on to its end.
        CString& name = *m_pText;
        if (pText != name.begin())
        {
            name.resize(0);
            name.insert(name.end(), pText, pText + length);
        }
        Append(name, c);
        c = scanRun(XML_C_ATTRIBUTE_END, &name);
        consume();
        pText = name.begin();
        length = name.length();
        bChecked = false;
    }
    if (c != '=')
        failName(OE_F_FAIL, BAD_ATTRIBUTE_NAME, pText, length);
    PENDING<CXMLNodeAttribute> pAttribute(CXMLNodeAttribute::make(m_pStore));
    if (bChecked && isBehind(pText, length))
    {
        terminateAt(pText + length);
        pAttribute->m_Name.borrow(pText, length);
    }
    else
    {
        const oeResult result = pAttribute->assignName(pText, length);
        if (OE_FAILED(result))
            failName(result, "Invalid attribute name: ", pText, length);
    }
    c = get();
    if (c != '"' && c != '\'')
        fail(NO_QUOTES);
    const char quote = c;
    const uint16_t stop = (quote == '"' ? XML_C_DOUBLE_QUOTED_END : XML_C_SINGLE_QUOTED_END) | XML_C_NUL;
    c = scanSpan(stop, *m_pText, pText, length);
    consume();
    if (c == quote && isBehind(pText, length))
    {
        terminateAt(pText + length);
        pAttribute->borrowValue(pText, length);
    }
    else
    {
        readRest(c, quote, stop, pText, length);
        // An attribute's value is refused only for want of memory.
        if (OE_FAILED(pAttribute->assignValue(m_pText->begin(), CLength(m_pText->begin(), m_pText->length()))))
            throw std::bad_alloc();
    }
    if (!element.adoptAttribute(pAttribute.get()))
        fail("Unable to append attribute: ", pAttribute->m_Name.c_str());
    pAttribute.release();
    return get();
}

void CXMLDocument::readRest(char c, char end, uint16_t stopMask, const char* pText, oeUInt length)
{
    // Gathered in the scratch text: entities replaced, NULs kept (the value
    // ends at the first).
    CString& text = *m_pText;
    if (pText != text.begin())
    {
        text.resize(0);
        text.insert(text.end(), pText, pText + length);
    }
    while (c != end)
    {
        if (c == '&')
            readEntity(text, false);
        else
            Append(text, c);
        c = scanRun(stopMask, &text);
        consume();
    }
}

// Up to the next '<', which is read; a text left after trimming becomes a node.
void CXMLDocument::readText(CXMLNodeElement& element)
{
    const char* pText = nullptr;
    oeUInt length = 0;
    const uint16_t stop = XML_C_TEXT_END | XML_C_NUL;
    const char c = scanSpan(stop, *m_pText, pText, length);
    consume();
    const bool bInPlace = c == '<' && isBehind(pText, length);
    if (!bInPlace)
    {
        readRest(c, '<', stop, pText, length);
        pText = m_pText->begin();
        length = CLength(pText, m_pText->length());
    }
    const char* pFirst = pText;
    const char* pLast = pText + length;
    if (m_bTrim)
    {
        while (pFirst != pLast && isWhitespace(*pFirst))
            ++pFirst;
        while (pLast != pFirst && isWhitespace(pLast[-1]))
            --pLast;
    }
    if (pFirst == pLast)
        return;
    appendLeaf(element, XML_NODE_TEXT, pFirst, static_cast<oeUInt>(pLast - pFirst), bInPlace,
               "Invalid text node value.", "Unable to append child text node.");
}

// After "<![CDATA[".
void CXMLDocument::readCDataNode(CXMLNodeElement& element)
{
    readCData(*m_pText);
    appendLeaf(element, XML_NODE_CDATA, m_pText->begin(), CLength(m_pText->begin(), m_pText->length()), false,
               "Unable to append CData.", "Unable to append CData.");
}

// After "<!--".
void CXMLDocument::readCommentNode(CXMLNodeElement& element)
{
    if (m_bDropComments)
    {
        readComment(nullptr);
        return;
    }
    readComment(m_pText);
    appendLeaf(element, XML_NODE_COMMENT, m_pText->begin(), CLength(m_pText->begin(), m_pText->length()), false,
               "Unable to append comment.", "Unable to append comment.");
}

void CXMLDocument::appendLeaf(CXMLNodeElement& element, oeUInt type, const char* pValue, oeUInt length,
                              bool bInPlace, oeConstStr szValueError, oeConstStr szAppendError)
{
    PENDING<CXMLNodeText> pNode(CXMLNodeText::make(m_pStore, type));
    if (bInPlace)
    {
        terminateAt(pValue + length);
        pNode->borrowValue(pValue, length);
    }
    else
    {
        const oeResult result = pNode->assignValue(pValue, length);
        if (OE_FAILED(result))
            failWith(result, szValueError);
    }
    if (!element.adoptChild(pNode.get()))
        fail(szAppendError);
    pNode.release();
}
}
