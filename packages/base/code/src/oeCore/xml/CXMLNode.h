// The nodes of the XML document. CXMLNode is what every node has: its place
// in its parent and its store. CXMLNodeText serves CDATA sections, texts and
// comments (its type tells them apart) and CXMLNodeAttribute adds a name to
// it; CXMLNodeElement (CXMLNodeElement.h) holds a name, children and
// attributes. Each keeps only what its type uses: a parsed document holds
// many nodes.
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
    // Destroys the node (an element its subtree) and gives its slot back
    // (CXMLNodeElement.h).
    static inline void destroy(CXMLNode* pNode);

    CXMLNode(const CXMLNode&) = delete;
    CXMLNode& operator=(const CXMLNode&) = delete;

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
    IXMLNode* findNode(oeConstStr) override { return nullptr; }
    IXMLNodeList* findNodes(oeConstStr) override { return nullptr; }
    void release() override;
    IXMLNode* getChildAfter(IXMLNode*) override { return nullptr; }

    bool isElement() const { return m_Type == XML_NODE_ELEMENT; }
    bool isAttribute() const { return m_Type == XML_NODE_ATTRIBUTE; }
    // Whether the name getName gives is exactly these characters.
    bool hasName(const char* pName, oeUInt length) const;
    // Out of its parent's list, if it has a parent.
    void detach();
    // The node's built text, emptied and filled by build(CString&); "" when
    // memory runs out.
    template <class BUILD>
    oeConstStr buildText(BUILD&& build)
    {
        CString* pBuilt = nullptr;
        try
        {
            pBuilt = &m_pStore->builtText(this);
        }
        catch (const std::bad_alloc&)
        {
            return "";
        }
        m_Flags |= FLAG_BUILT;
        pBuilt->resize(0);
        try
        {
            build(*pBuilt);
        }
        catch (const std::bad_alloc&)
        {
            pBuilt->resize(0);
        }
        return pBuilt->c_str();
    }

    // What the flags byte holds.
    static constexpr uint8_t FLAG_BUILT = 0x01;
    static constexpr uint8_t FLAG_ROOT = 0x02;
    static constexpr uint8_t FLAG_CHILD_LIST = 0x04;
    static constexpr uint8_t FLAG_ATTRIBUTE_LIST = 0x08;

    // The element whose list holds it.
    CXMLNodeElement* m_pParent = nullptr;
    // Where the node and its texts live.
    CXMLNodeStore* const m_pStore;
    // Its place in the storage of its parent's list (CXMLNodeArray).
    oeUInt m_Slot = 0;
    const uint8_t m_Type;
    uint8_t m_Flags = 0;

protected:
    CXMLNode(CXMLNodeStore* pStore, oeUInt type) : m_pStore(pStore), m_Type(static_cast<uint8_t>(type))
    {
        pStore->acquire();
    }
    ~CXMLNode() override
    {
        if (m_Flags & FLAG_BUILT)
            m_pStore->forgetBuiltText(this);
    }
    // The name check of the node's type, then the assignment.
    oeResult assignCheckedName(CXMLText& name, const char* pName, oeUInt length);
};

// A CDATA section, text or comment: a value and the name of its type.
class CXMLNodeText : public CXMLNode
{
public:
    // A node of a type other than element or attribute, in its store's slot.
    // Throws std::bad_alloc.
    static CXMLNodeText* make(CXMLNodeStore* pStore, oeUInt type)
    {
        return ::new (pStore->allocateNode(type)) CXMLNodeText(pStore, type);
    }

    ~CXMLNodeText() override { m_Value.free(m_pStore); }

    // "#cdata-section", "#text" or "#comment", by the type.
    static oeConstStr fixedName(oeUInt type);

    oeConstStr getName() override { return fixedName(m_Type); }
    oeResult setName(oeConstStr) override { return OE_F_XML_OPERATION_NOT_SUPPORTED; }
    oeConstStr getValue() override { return m_Value.c_str(); }
    oeResult setValue(oeConstStr szValue) override;
    oeConstStr toString(bool bPretty) override;

    // setValue of a text of length characters (no NUL): the checks, then the
    // assignment; the reader's way in.
    oeResult assignValue(const char* pValue, oeUInt length);
    // A value that stands, terminated, in the text the store keeps: the node
    // points into it.
    void borrowValue(const char* pValue, oeUInt length) { m_Value.borrow(pValue, length); }
    // The text of the node, as the writer puts it.
    void appendTextTo(CString& out) const;

    CXMLText m_Value;

protected:
    CXMLNodeText(CXMLNodeStore* pStore, oeUInt type) : CXMLNode(pStore, type) {}
};

class CXMLNodeAttribute final : public CXMLNodeText
{
public:
    // Throws std::bad_alloc.
    static CXMLNodeAttribute* make(CXMLNodeStore* pStore)
    {
        return ::new (pStore->allocateNode(XML_NODE_ATTRIBUTE)) CXMLNodeAttribute(pStore);
    }

    ~CXMLNodeAttribute() override { m_Name.free(m_pStore); }

    oeConstStr getName() override { return m_Name.c_str(); }
    oeResult setName(oeConstStr szName) override;

    // setName of a text of length characters: the check, then the assignment.
    oeResult assignName(const char* pName, oeUInt length) { return assignCheckedName(m_Name, pName, length); }

    CXMLText m_Name;

private:
    explicit CXMLNodeAttribute(CXMLNodeStore* pStore) : CXMLNodeText(pStore, XML_NODE_ATTRIBUTE) {}
};
}
