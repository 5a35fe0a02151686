#include "oeCore/xml/CXMLNode.h"

#include "oeCore/xml/CXMLNodeElement.h"
#include "oeCore/xml/XMLEscape.h"

#include <cstring>
#include <new>

namespace OE
{
namespace
{
inline void Put(CString& out, oeConstStr szText, oeUInt length)
{
    out.insert(out.end(), szText, szText + length);
}

inline void Put(CString& out, const CString& text)
{
    out.insert(out.end(), text.begin(), text.end());
}
}

bool IsValidXMLName(oeConstStr szName, bool bAttribute)
{
    if (!szName)
        return true;
    for (const char* p = szName; *p; ++p)
        switch (*p)
        {
        case '\t':
        case '\n':
        case '\r':
        case ' ':
        case '!':
        case '&':
        case '\'':
        case '"':
        case '<':
        case '>':
            return false;
        case '=':
        case '/':
            if (bAttribute)
                return false;
            break;
        default:
            break;
        }
    return true;
}

oeConstStr CXMLNode::getName()
{
    switch (m_Type)
    {
    case XML_NODE_CDATA: return "#cdata-section";
    case XML_NODE_TEXT: return "#text";
    case XML_NODE_COMMENT: return "#comment";
    default: return m_Name.c_str();
    }
}

oeResult CXMLNode::setName(oeConstStr szName)
{
    if (!isAttribute())
        return OE_F_XML_OPERATION_NOT_SUPPORTED;
    if (!IsValidXMLName(szName, true))
        return OE_F_FAIL;
    try
    {
        m_Name = szName;
    }
    catch (const std::bad_alloc&)
    {
        return OE_F_OUT_OF_MEMORY;
    }
    return 0;
}

oeResult CXMLNode::setValue(oeConstStr szValue)
{
    // The writer puts these values between their delimiters as they stand.
    if (szValue && ((m_Type == XML_NODE_CDATA && std::strstr(szValue, "]]>")) ||
                    (m_Type == XML_NODE_COMMENT && std::strstr(szValue, "-->"))))
        return OE_F_FAIL;
    try
    {
        m_Value = szValue;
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
    if (!m_pParent || isAttribute())
        return nullptr;
    return m_pParent->getChildAfter(this);
}

oeConstStr CXMLNode::toString(bool)
{
    m_Text.resize(0);
    try
    {
        appendTextTo(m_Text);
    }
    catch (const std::bad_alloc&)
    {
        m_Text.resize(0);
    }
    return m_Text.c_str();
}

void CXMLNode::release()
{
    detach();
    delete this;
}

bool CXMLNode::hasName(const char* pName, oeUInt length) const
{
    return m_Name.length() == length && (length == 0 || std::memcmp(m_Name.c_str(), pName, length) == 0);
}

void CXMLNode::detach()
{
    if (m_pParent)
        m_pParent->takeOut(this);
}

void CXMLNode::appendTextTo(CString& out) const
{
    switch (m_Type)
    {
    case XML_NODE_ATTRIBUTE:
        Put(out, m_Name);
        Put(out, "=\"", 2);
        AppendEscapedXML(out, m_Value.begin(), m_Value.end());
        Put(out, "\"", 1);
        break;
    case XML_NODE_CDATA:
        Put(out, "<![CDATA[", 9);
        Put(out, m_Value);
        Put(out, "]]>", 3);
        break;
    case XML_NODE_COMMENT:
        Put(out, "<!--", 4);
        Put(out, m_Value);
        Put(out, "-->", 3);
        break;
    default:
        AppendEscapedXML(out, m_Value.begin(), m_Value.end());
        break;
    }
}
}
