// The nodes of the XML document: CXMLNode serves attributes, CDATA sections,
// texts and comments (its type tells them apart); CXMLNodeElement
// (CXMLNodeElement.h) adds names, children and attributes to it.
#pragma once

#include "oeCore/Utils/CString.h"
#include "oeCore/oeXMLDocument.h"
#include "oeCore/xml/CXMLNodeStore.h"

#include <cstdint>
#include <new>

namespace OE
{
class CXMLNodeElement;

// Whether a name may be set: refused are tab, line feed, carriage return,
// blank, '!', '&', quotes, '<' and '>', and for an attribute '=' and '/',
// which the reader could not read back (and NUL, which would cut it).
bool IsValidXMLName(const char* pName, oeUInt length, bool bAttribute);
bool IsValidXMLName(oeConstStr szName, bool bAttribute);

class CXMLNode : public IXMLNode
{
public:
    // A node of a type other than element, in its store's slot. Throws
    // std::bad_alloc.
    static CXMLNode* make(CXMLNodeStore* pStore, oeUInt type)
    {
        return ::new (pStore->allocateNode(false)) CXMLNode(pStore, type);
    }
    // Destroys the node (an element its subtree) and gives its slot back
    // (CXMLNodeElement.h).
    static inline void destroy(CXMLNode* pNode);

    CXMLNode(CXMLNodeStore* pStore, oeUInt type) : m_pStore(pStore), m_Type(static_cast<uint8_t>(type))
    {
        pStore->acquire();
    }
    ~CXMLNode() override
    {
        m_Name.free(m_pStore);
        m_Value.free(m_pStore);
        delete m_pBuilt;
    }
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

    // setName and setValue of a text of length characters (no NUL): the
    // checks, then the assignment; the reader's way in.
    oeResult assignName(const char* pName, oeUInt length);
    oeResult assignValue(const char* pValue, oeUInt length);
    // A value that stands, terminated, in the text the store keeps: the node
    // points into it.
    void borrowValue(const char* pValue, oeUInt length) { m_Value.borrow(pValue, length); }

    bool isElement() const { return m_Type == XML_NODE_ELEMENT; }
    bool isAttribute() const { return m_Type == XML_NODE_ATTRIBUTE; }
    // Whether the name is exactly these characters.
    bool hasName(const char* pName, oeUInt length) const;
    // Out of its parent's list, if it has a parent.
    void detach();
    // The text of a node other than an element, as the writer puts it.
    void appendTextTo(CString& out) const;
    // The node's built text, emptied and filled by build(CString&); "" when
    // memory runs out.
    template <class BUILD>
    oeConstStr buildText(BUILD&& build)
    {
        if (!m_pBuilt)
            m_pBuilt = new (std::nothrow) CString();
        if (!m_pBuilt)
            return "";
        m_pBuilt->resize(0);
        try
        {
            build(*m_pBuilt);
        }
        catch (const std::bad_alloc&)
        {
            m_pBuilt->resize(0);
        }
        return m_pBuilt->c_str();
    }

    // The element whose list holds it, and its place in that list.
    CXMLNodeElement* m_pParent = nullptr;
    // Where the node and its texts live.
    CXMLNodeStore* const m_pStore;
    // Elements' and attributes' only.
    CXMLText m_Name;
    CXMLText m_Value;
    // What getValue of an element and toString build, made on first use.
    CString* m_pBuilt = nullptr;
    oeUInt m_Index = 0;
    const uint8_t m_Type;
};
}
