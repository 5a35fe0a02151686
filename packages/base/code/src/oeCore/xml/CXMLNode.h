// The nodes of the XML document: CXMLNode serves attributes, CDATA sections,
// texts and comments (its type tells them apart); CXMLNodeElement
// (CXMLNodeElement.h) adds names, children and attributes to it.
#pragma once

#include "oeCore/Utils/CString.h"
#include "oeCore/oeXMLDocument.h"

#include <cstdint>

namespace OE
{
class CXMLNodeElement;

// Whether a name may be set: refused are tab, line feed, carriage return,
// blank, '!', '&', quotes, '<' and '>', and for an attribute '=' and '/',
// which the reader could not read back. Null counts as "".
bool IsValidXMLName(oeConstStr szName, bool bAttribute);

class CXMLNode : public IXMLNode
{
public:
    explicit CXMLNode(oeUInt type) : m_Type(static_cast<uint8_t>(type)) {}
    ~CXMLNode() override = default;
    CXMLNode(const CXMLNode&) = delete;
    CXMLNode& operator=(const CXMLNode&) = delete;

    oeConstStr getName() override;
    oeResult setName(oeConstStr szName) override;
    oeConstStr getValue() override { return m_Value.c_str(); }
    oeResult setValue(oeConstStr szValue) override;
    oeUInt getType() override { return m_Type; }
    IXMLNode* getParent() override;
    IXMLNode* getNextSibling() override;
    IXMLNode* getFirstChild() override { return nullptr; }
    IXMLNodeList* getChildNodes() override { return nullptr; }
    oeResult appendChild(IXMLNode*) override { return OE_F_XML_OPERATION_NOT_SUPPORTED; }
    oeResult insertChild(IXMLNode*, IXMLNode*) override { return OE_F_XML_OPERATION_NOT_SUPPORTED; }
    oeResult removeChild(IXMLNode*) override { return OE_F_XML_OPERATION_NOT_SUPPORTED; }
    IXMLNodeList* getAttributes() override { return nullptr; }
    oeResult appendAttribute(IXMLNode*) override { return OE_F_XML_OPERATION_NOT_SUPPORTED; }
    oeResult setAttribute(oeConstStr, oeConstStr) override { return OE_F_XML_OPERATION_NOT_SUPPORTED; }
    oeConstStr getAttribute(oeConstStr) override { return nullptr; }
    oeResult removeAttribute(IXMLNode*) override { return OE_F_XML_OPERATION_NOT_SUPPORTED; }
    oeResult deleteAttribute(oeConstStr) override { return OE_F_XML_OPERATION_NOT_SUPPORTED; }
    oeConstStr toString(bool bPretty) override;
    IXMLNode* findNode(oeConstStr) override { return nullptr; }
    IXMLNodeList* findNodes(oeConstStr) override { return nullptr; }
    void release() override;
    IXMLNode* getChildAfter(IXMLNode*) override { return nullptr; }

    bool isElement() const { return m_Type == XML_NODE_ELEMENT; }
    bool isAttribute() const { return m_Type == XML_NODE_ATTRIBUTE; }
    // Whether the name is exactly these characters.
    bool hasName(const char* pName, oeUInt length) const;
    // Out of its parent's list, if it has a parent.
    void detach();
    // The text of a node other than an element, as the writer puts it.
    void appendTextTo(CString& out) const;

    // The element whose list holds it, and its place in that list.
    CXMLNodeElement* m_pParent = nullptr;
    oeUInt m_Index = 0;
    // Elements' and attributes' only.
    CString m_Name;
    CString m_Value;
    // What getValue of an element and toString build.
    CString m_Text;
    const uint8_t m_Type;
};
}
