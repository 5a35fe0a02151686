// The element node of the XML document: its children and attributes, the
// writer and the paths.
#pragma once

#include "oeCore/xml/CXMLNode.h"
#include "oeCore/xml/CXMLNodeList.h"

namespace OE
{
class CXMLNodeElement final : public CXMLNode
{
public:
    // bRoot: a document's root, which the document owns. Throws std::bad_alloc.
    static CXMLNodeElement* makeElement(CXMLNodeStore* pStore, bool bRoot = false);

    // Destroys the subtree without recursing through its depth.
    ~CXMLNodeElement() override;

    oeConstStr getName() override { return m_Name.c_str(); }
    oeResult setName(oeConstStr szName) override;
    oeConstStr getValue() override;
    oeResult setValue(oeConstStr szValue) override;
    IXMLNode* getFirstChild() override;
    IXMLNodeList* getChildNodes() override;
    oeResult appendChild(IXMLNode* pNode) override;
    oeResult insertChild(IXMLNode* pReference, IXMLNode* pNode) override;
    oeResult removeChild(IXMLNode* pNode) override;
    IXMLNodeList* getAttributes() override;
    oeResult appendAttribute(IXMLNode* pNode) override;
    oeResult setAttribute(oeConstStr szName, oeConstStr szValue) override;
    oeConstStr getAttribute(oeConstStr szName) override;
    oeResult removeAttribute(IXMLNode* pNode) override;
    oeResult deleteAttribute(oeConstStr szName) override;
    oeConstStr toString(bool bPretty) override;
    IXMLNode* findNode(oeConstStr szPath) override;
    IXMLNodeList* findNodes(oeConstStr szPath) override;
    void release() override;
    IXMLNode* getChildAfter(IXMLNode* pChild) override;

    bool isRoot() const { return (m_Flags & FLAG_ROOT) != 0; }
    oeUInt childCount() const { return m_Children.m_Nodes.size(); }
    CXMLNode* childAt(oeUInt index) const { return m_Children.m_Nodes[index]; }
    const CXMLNodeArray& attributes() const { return m_Attributes.m_Nodes; }

    // setName of a text of length characters: the check, then the assignment.
    oeResult assignName(const char* pName, oeUInt length) { return assignCheckedName(m_Name, pName, length); }

    // Places a node of the reader's, new and of the right type, at the end;
    // false when the list is full. May throw std::bad_alloc.
    bool adoptChild(CXMLNode* pNode) { return adopt(m_Children, FLAG_CHILD_LIST, pNode); }
    bool adoptAttribute(CXMLNode* pNode) { return adopt(m_Attributes, FLAG_ATTRIBUTE_LIST, pNode); }
    // Out of the children or attributes; the node keeps no parent.
    void takeOut(CXMLNode* pNode);

    // The element as XML after out's text, from the indentation's depth.
    void write(CString& out, bool bPretty) const;

    // Paths. bFromRoot: the document's, whose first component names this
    // element (the root) instead of a child. The first node reached, or every
    // node reached in document order (at most a list's worth).
    CXMLNode* internalFindNode(oeConstStr szPath, bool bFromRoot);
    // found: of the heap.
    void internalFindNodes(oeConstStr szPath, bool bFromRoot, CXMLNodeArray& found);
    // What internalFindNodes found in a list of the caller's; null for nothing.
    IXMLNodeList* listNodes(oeConstStr szPath, bool bFromRoot);

    CXMLText m_Name;

private:
    CXMLNodeElement(CXMLNodeStore* pStore, bool bRoot) : CXMLNode(pStore, XML_NODE_ELEMENT)
    {
        if (bRoot)
            m_Flags |= FLAG_ROOT;
    }

    // What appendChild, insertChild and appendAttribute check and undo
    // before placing the node: type, ancestry, the document's root, room.
    oeResult prepareToPlace(CXMLNode* pNode, bool bAttribute);
    void place(CXMLNodeList& list, CXMLNode* pNode, bool bFirst);
    bool adopt(CXMLNodeList& list, uint8_t madeFlag, CXMLNode* pNode)
    {
        if (list.full())
            return false;
        reserveOne(list);
        pNode->m_pParent = this;
        pNode->m_Slot = list.m_Nodes.slotOf(list.m_Nodes.size());
        list.m_Nodes.pushBack(pNode);
        m_Flags |= madeFlag;
        return true;
    }
    // Room for one more in the list; the slots of its nodes follow when they
    // move. Throws std::bad_alloc.
    void reserveOne(CXMLNodeList& list);
    // The slots of the list's nodes from first up to end.
    static void renumber(const CXMLNodeArray& nodes, oeUInt first, oeUInt end);
    // A new node of the type (text or attribute) placed last; OE_F_FAIL when
    // its list is full.
    oeResult appendNew(oeUInt type, const char* pName, oeUInt nameLength, oeConstStr szValue);
    CXMLNodeAttribute* findAttribute(oeConstStr szName) const;
    CXMLNodeAttribute* findAttribute(const char* pName, oeUInt length) const;

    CXMLNodeList m_Children;
    CXMLNodeList m_Attributes;
};

inline void CXMLNode::destroy(CXMLNode* pNode)
{
    CXMLNodeStore* const pStore = pNode->m_pStore;
    const oeUInt type = pNode->m_Type;
    pNode->~CXMLNode();
    pStore->freeNode(pNode, type);
    pStore->release();
}
}
