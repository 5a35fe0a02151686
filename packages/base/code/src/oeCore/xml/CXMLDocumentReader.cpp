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

inline bool HoldsNul(const CString& text)
{
    return std::strlen(text.c_str()) != text.length();
}
}

oeResult CXMLDocument::parse(ITextStream* pSource, bool bTrim, bool bDropComments, oeConstStr* pszError)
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
            startReading(pSource);
            result = guard([this] { readDocument(); }, UNKNOWN_ERROR);
            // A read that stopped leaves its open elements, none placed.
            releaseOpenElements();
            stopReading();
        }
    }
    if (pszError)
        *pszError = m_pError->c_str();
    return result;
}

oeResult CXMLDocument::load(oeConstStr szFileName, bool bTrim, bool bDropComments, oeConstStr* pszError)
{
    return parseResourceFile(szFileName, "Error opening XML file.", pszError, [&](ITextStream* pStream) {
        return parse(pStream, bTrim, bDropComments, nullptr);
    });
}

void CXMLDocument::failWith(oeResult result, oeConstStr szMessage, oeConstStr szDetail)
{
    setError(szMessage, szDetail);
    throw STOP{result};
}

void CXMLDocument::releaseOpenElements()
{
    for (CXMLNodeElement* pElement : m_Open)
        delete pElement;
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
            readEndTagName(*m_pText);
            checkEndTag(pCurrent->m_Name, *m_pText);
            if (pCurrent == m_pRoot)
                return;
            m_Open.erase(m_Open.end() - 1);
            CXMLNodeElement* const pParent = m_Open.empty() ? m_pRoot : m_Open.end()[-1];
            if (!pParent->adoptChild(pCurrent))
            {
                delete pCurrent;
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
            std::unique_ptr<CXMLNodeElement> pChild(new CXMLNodeElement());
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
                delete pElement;
                fail("Unable to append child element.");
            }
        }
    }
}

// From the name's first character (read) to the end of the start tag.
void CXMLDocument::readStartTag(CXMLNodeElement& element, char first, bool* pbEmpty)
{
    CString& name = *m_pText;
    name.resize(0);
    bool bEmpty = false;
    char c = first;
    for (;;)
    {
        if (!(classOf(c) & XML_C_NAME_END))
        {
            Append(name, c);
            scanRun(XML_C_NAME_END, &name);
            c = get();
        }
        if (c != '/')
            break;
        // Inside the name, a '/' not followed by '>' belongs to it with the
        // character after it.
        const char next = get();
        if (next == '>')
        {
            bEmpty = true;
            break;
        }
        Append(name, '/');
        Append(name, next);
        c = get();
    }
    // A NUL would cut the name into one the text does not say ("a/").
    const oeResult result = HoldsNul(name) ? OE_F_FAIL : element.setName(name.c_str());
    if (OE_FAILED(result))
        failWith(result, "Invalid element name: ", name.c_str());

    if (!bEmpty && c != '>')
    {
        for (;;)
        {
            c = skipWhitespace(c);
            if (c == '>')
                break;
            if (c == '/')
            {
                if (get() != '>')
                    fail(BAD_SLASH);
                bEmpty = true;
                break;
            }
            c = readAttribute(element, c);
        }
    }
    *pbEmpty = bEmpty;
}

// From the name's first character (read) to the closing quote; answers the
// character after it.
char CXMLDocument::readAttribute(CXMLNodeElement& element, char first)
{
    CString& text = *m_pText;
    text.resize(0);
    char c = first;
    // No white space around '='.
    while (c != '=')
    {
        if (classOf(c) & XML_C_ATTRIBUTE_END)
            fail(BAD_ATTRIBUTE_NAME, text.c_str());
        Append(text, c);
        scanRun(XML_C_ATTRIBUTE_END, &text);
        c = get();
    }
    std::unique_ptr<CXMLNode> pAttribute(new CXMLNode(XML_NODE_ATTRIBUTE));
    oeResult result = HoldsNul(text) ? OE_F_FAIL : pAttribute->setName(text.c_str());
    if (OE_FAILED(result))
        failWith(result, "Invalid attribute name: ", text.c_str());
    c = get();
    if (c != '"' && c != '\'')
        fail(NO_QUOTES);
    const char quote = c;
    const uint16_t stop = quote == '"' ? XML_C_DOUBLE_QUOTED_END : XML_C_SINGLE_QUOTED_END;
    text.resize(0);
    for (;;)
    {
        scanRun(stop, &text);
        if (get() == quote)
            break;
        readEntity(text, false);
    }
    // An attribute's value is refused only for want of memory.
    if (OE_FAILED(pAttribute->setValue(text.c_str())))
        throw std::bad_alloc();
    if (!element.adoptAttribute(pAttribute.get()))
        fail("Unable to append attribute: ", pAttribute->m_Name.c_str());
    pAttribute.release();
    return get();
}

// Up to the next '<', which is read; a text left after trimming becomes a node.
void CXMLDocument::readText(CXMLNodeElement& element)
{
    CString& text = *m_pText;
    text.resize(0);
    for (;;)
    {
        scanRun(XML_C_TEXT_END, &text);
        if (get() == '<')
            break;
        readEntity(text, false);
    }
    // A node's value is a C text: it ends at a NUL read in the text.
    char* pFirst = text.begin();
    char* pLast = pFirst + std::strlen(text.c_str());
    if (m_bTrim)
    {
        while (pFirst != pLast && isWhitespace(*pFirst))
            ++pFirst;
        while (pLast != pFirst && isWhitespace(pLast[-1]))
            --pLast;
    }
    if (pFirst == pLast)
        return;
    *pLast = 0;
    std::unique_ptr<CXMLNode> pText(new CXMLNode(XML_NODE_TEXT));
    const oeResult result = pText->setValue(pFirst);
    if (OE_FAILED(result))
        failWith(result, "Invalid text node value.");
    if (!element.adoptChild(pText.get()))
        fail("Unable to append child text node.");
    pText.release();
}

// After "<![CDATA[".
void CXMLDocument::readCDataNode(CXMLNodeElement& element)
{
    readCData(*m_pText);
    std::unique_ptr<CXMLNode> pCData(new CXMLNode(XML_NODE_CDATA));
    const oeResult result = pCData->setValue(m_pText->c_str());
    if (OE_FAILED(result))
        failWith(result, "Unable to append CData.");
    if (!element.adoptChild(pCData.get()))
        fail("Unable to append CData.");
    pCData.release();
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
    std::unique_ptr<CXMLNode> pComment(new CXMLNode(XML_NODE_COMMENT));
    const oeResult result = pComment->setValue(m_pText->c_str());
    if (OE_FAILED(result))
        failWith(result, "Unable to append comment.");
    if (!element.adoptChild(pComment.get()))
        fail("Unable to append comment.");
    pComment.release();
}
}
