/*
 * Implements what nodes share, namely names, place in the parent and release, along with the
 * values and written form of texts, CDATA sections, comments and attributes. Public setters
 * measure their C text and pass it to a length-based assign method, which the reader also calls
 * directly. That method checks first and assigns afterwards, turning std::bad_alloc into
 * OE_F_OUT_OF_MEMORY. Writing appends to a CString the caller supplies, and toString supplies the
 * node's built text for it.
 */
#include "oeCore/xml/CXMLNode.h"

#include "oeCore/xml/CXMLNodeElement.h"
#include "oeCore/xml/CXMLTextReader.h"
#include "oeCore/xml/XMLEscape.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace OE
{
bool IsValidXMLName(const char* pName, oeUInt length, bool bAttribute)
{
    const uint16_t bad = bAttribute ? XML_C_BAD_ATTRIBUTE_NAME : XML_C_BAD_NAME;
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed. An
    // empty name runs no iteration and counts as valid.
    for (const char* p = pName; p != pName + length; ++p)
        if (XML_CLASSES.table[static_cast<unsigned char>(*p)] & bad)
            return false;
    return true;
}

bool IsValidXMLName(oeConstStr szName, bool bAttribute)
{
    return !szName || IsValidXMLName(szName, static_cast<oeUInt>(std::strlen(szName)), bAttribute);
}

oeResult CXMLNode::assignCheckedName(CXMLText& name, const char* pName, oeUInt length)
{
    // Checked before the assignment, so a refused name leaves the old one in place. The node's own
    // type picks the stricter attribute set.
    if (!IsValidXMLName(pName, length, isAttribute()))
        return OE_F_FAIL;
    try
    {
        name.assign(m_pStore, pName, length);
    }
    catch (const std::bad_alloc&)
    {
        return OE_F_OUT_OF_MEMORY;
    }
    return 0;
}

IXMLNode* CXMLNode::getParent()
{
    return m_pParent;
}

IXMLNode* CXMLNode::getNextSibling()
{
    // An attribute has a parent too, but it is not among the parent's children, so it has no
    // sibling here.
    if (!m_pParent || isAttribute())
        return nullptr;
    return m_pParent->getChildAfter(this);
}

void CXMLNode::release()
{
    // Must come before destroy, or the parent's list would keep a pointer to a dead node.
    detach();
    destroy(this);
}

bool CXMLNode::hasName(const char* pName, oeUInt length) const
{
    switch (m_Type)
    {
    case XML_NODE_ELEMENT: return static_cast<const CXMLNodeElement*>(this)->m_Name.equals(pName, length);
    case XML_NODE_ATTRIBUTE: return static_cast<const CXMLNodeAttribute*>(this)->m_Name.equals(pName, length);
    default:
    {
        // Paths name texts, CDATA sections and comments as getName does.
        const oeConstStr szName = CXMLNodeText::fixedName(m_Type);
        // The lengths are compared first, so memcmp stays within both texts: "#text" matches only
        // with length 5.
        return std::strlen(szName) == length && std::memcmp(szName, pName, length) == 0;
    }
    }
}

void CXMLNode::detach()
{
    if (m_pParent)
        m_pParent->takeOut(this);
}

oeConstStr CXMLNodeText::fixedName(oeUInt type)
{
    switch (type)
    {
    case XML_NODE_CDATA: return "#cdata-section";
    case XML_NODE_TEXT: return "#text";
    default: return "#comment";
    }
}

oeResult CXMLNodeText::setValue(oeConstStr szValue)
{
    return assignValue(szValue ? szValue : "", szValue ? static_cast<oeUInt>(std::strlen(szValue)) : 0);
}

oeResult CXMLNodeText::assignValue(const char* pValue, oeUInt length)
{
    // The writer puts these values between their delimiters as they stand.
    const char* const szEnd = m_Type == XML_NODE_CDATA ? "]]>" : m_Type == XML_NODE_COMMENT ? "-->" : nullptr;
    // search answers the end when the delimiter is absent. A CDATA value "a]]>b" is found at
    // offset 1 and refused, since it would close the section early; an empty value passes. Texts
    // and attributes have no such delimiter, because they are escaped when written.
    if (szEnd && std::search(pValue, pValue + length, szEnd, szEnd + 3) != pValue + length)
        return OE_F_FAIL;
    try
    {
        m_Value.assign(m_pStore, pValue, length);
    }
    catch (const std::bad_alloc&)
    {
        return OE_F_OUT_OF_MEMORY;
    }
    return 0;
}

oeConstStr CXMLNodeText::toString(bool)
{
    // The flag is ignored: these nodes have one written form, pretty or not.
    return buildText([this](CString& out) { appendTextTo(out); });
}

void CXMLNodeText::appendTextTo(CString& out) const
{
    switch (m_Type)
    {
    case XML_NODE_ATTRIBUTE:
        // The type alone proves the cast, as only CXMLNodeAttribute is made with it. Name x and
        // value 1 give x="1".
        static_cast<const CXMLNodeAttribute*>(this)->m_Name.appendTo(out);
        out.append("=\"", 2);
        AppendEscapedXML(out, m_Value.begin(), m_Value.end());
        out.append("\"", 1);
        break;
    case XML_NODE_CDATA:
        out.append("<![CDATA[", 9);
        m_Value.appendTo(out);
        out.append("]]>", 3);
        break;
    case XML_NODE_COMMENT:
        out.append("<!--", 4);
        m_Value.appendTo(out);
        out.append("-->", 3);
        break;
    default:
        AppendEscapedXML(out, m_Value.begin(), m_Value.end());
        break;
    }
}

oeResult CXMLNodeAttribute::setName(oeConstStr szName)
{
    // Null is taken as an empty name, which the check lets through.
    return assignName(szName ? szName : "", szName ? static_cast<oeUInt>(std::strlen(szName)) : 0);
}
}
