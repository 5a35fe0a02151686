/*
 * Holds an element's children and attributes, changes them, writes the element as XML and follows
 * paths through it. Appending and inserting pass through prepareToPlace, which makes the checks
 * and takes the room, and then place, which links the node; takeOut unlinks it. A placed node
 * carries its parent and its slot in the parent's list, so takeOut and getChildAfter need no
 * search, but code that moves nodes within an array must renumber them. Destruction, writing and
 * path walks are loops, so the depth of the tree does not use up the call stack.
 */
#include "oeCore/xml/CXMLNodeElement.h"

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeAssert.h"
#include "oeCore/foundation/LogTexts.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace OE
{
namespace
{
// One component of a path: "name", "name[n]" or "@name".
struct PATH_STEP
{
    // Points into the caller's path and is not terminated at the name's end, so it is read only
    // together with nameLength.
    const char* pName;
    oeUInt nameLength;
    bool bAttribute;
    // Zero-based: "a" and "a[0]" both mean the first "a".
    int64_t index;
    // The next component, or the terminator.
    const char* pRest;
};

// False, logged, for a component whose index is broken or followed by
// anything but '/' or the end.
bool ReadPathStep(const char* p, PATH_STEP& step)
{
    const char* const pStart = p;
    step.bAttribute = *p == '@';
    if (step.bAttribute)
        ++p;
    step.pName = p;
    while (*p && *p != '/' && *p != '[')
        ++p;
    step.nameLength = static_cast<oeUInt>(p - step.pName);
    step.index = 0;
    bool bValid = true;
    if (*p == '[')
    {
        // Up to 15 characters, read in 64 bits: no index wraps round.
        char szIndex[16];
        oeUInt length = 0;
        for (++p; *p && *p != ']' && length < sizeof szIndex - 1; ++p)
            szIndex[length++] = *p;
        szIndex[length] = 0;
        // The copy also stops at the end of the path or at 15 characters; without a ']' at that
        // place the component is refused instead of being read with a cut-off index.
        bValid = *p == ']';
        if (bValid)
        {
            step.index = std::strtoll(szIndex, nullptr, 10);
            ++p;
            bValid = *p == 0 || *p == '/';
        }
    }
    if (!bValid)
    {
        LogTexts(OE_F_FAIL, 1, __FILE__, __LINE__,
                 {"CXMLNodeElement::internalFindNode()", "Invalid node specification: ", pStart});
        return false;
    }
    step.pRest = *p == '/' ? p + 1 : p;
    return true;
}

// The nodes of the list that the step names: from each node of that name,
// the index-th following one of the same name. So index n passes over the
// first n nodes of the name.
CXMLNode* FirstMatch(const CXMLNodeArray& list, const PATH_STEP& step)
{
    // A negative index parses well but matches nothing, so it ends here without a log entry.
    int64_t skip = step.index;
    if (skip < 0)
        return nullptr;
    // The count goes down only on nodes whose name fits, because && skips it for the others. For
    // "a[1]" over a, b, a it is 1 at the first a, untouched at b and 0 at the second a, which is
    // returned.
    for (CXMLNode* pNode : list)
        if (pNode->hasName(step.pName, step.nameLength) && skip-- == 0)
            return pNode;
    return nullptr;
}

// Appends to found rather than replacing it, so that the caller can gather the matches under
// several parents. The index is counted anew on each call: "a[1]" over a, b, a, a adds the second
// and the third a.
void AllMatches(const CXMLNodeArray& list, const PATH_STEP& step, CXMLNodeArray& found)
{
    int64_t skip = step.index;
    if (skip < 0)
        return;
    for (CXMLNode* pNode : list)
        if (pNode->hasName(step.pName, step.nameLength))
        {
            if (skip > 0)
                --skip;
            else if (found.size() < CXMLNodeList::MAX_NODES)
            {
                found.reserveOne(nullptr);
                found.pushBack(pNode);
            }
        }
}
}

// Builds the element in a slot of the store, so it must end through CXMLNode::destroy, which gives
// the slot back to the store; a plain delete would not.
CXMLNodeElement* CXMLNodeElement::makeElement(CXMLNodeStore* pStore, bool bRoot)
{
    return ::new (pStore->allocateNode(XML_NODE_ELEMENT)) CXMLNodeElement(pStore, bRoot);
}

CXMLNodeElement::~CXMLNodeElement()
{
    // Each element below is emptied before it goes, so that its own
    // destructor finds no children: the depth costs no stack.
    CXMLNodeArray& children = m_Children.m_Nodes;
    CXMLNode* pNode = children.empty() ? nullptr : children.back();
    // Goes down through last children to a node with nothing below it, destroys that and resumes
    // at its parent. With A holding B and C, the order is C, B, A: A is looked at again after each
    // child and goes once its list is empty.
    while (pNode)
    {
        if (pNode->isElement())
        {
            CXMLNodeArray& below = static_cast<CXMLNodeElement*>(pNode)->m_Children.m_Nodes;
            if (!below.empty())
            {
                pNode = below.back();
                continue;
            }
        }
        CXMLNodeElement* const pUp = pNode->m_pParent;
        // The node leaves its parent's list before it is destroyed, so that the list's last entry
        // is a live node when the loop reads it next.
        pUp->m_Children.m_Nodes.popBack();
        destroy(pNode);
        if (pUp == this)
            pNode = children.empty() ? nullptr : children.back();
        else
            pNode = pUp;
    }
    for (CXMLNode* pAttribute : m_Attributes.m_Nodes)
        destroy(pAttribute);
    // The arrays are freed here because a CXMLNodeList does not know the store that its storage
    // came from.
    m_Attributes.m_Nodes.free(m_pStore);
    m_Children.m_Nodes.free(m_pStore);
}

// A null name is handed on as an empty one, so that it meets the same check in assignName as any
// other text.
oeResult CXMLNodeElement::setName(oeConstStr szName)
{
    return assignName(szName ? szName : "", szName ? static_cast<oeUInt>(std::strlen(szName)) : 0);
}

// Joins the text and CDATA children in document order. Text deeper down, inside child elements, is
// not included.
oeConstStr CXMLNodeElement::getValue()
{
    return buildText([this](CString& out) {
        for (CXMLNode* pChild : m_Children.m_Nodes)
            if (pChild->m_Type == XML_NODE_TEXT || pChild->m_Type == XML_NODE_CDATA)
                static_cast<const CXMLNodeText*>(pChild)->m_Value.appendTo(out);
    });
}

// Changes the last text child and leaves the other children alone, CDATA included; without a text
// child a new one is appended. After the texts "a" and "b", setting "c" makes getValue return
// "ac".
oeResult CXMLNodeElement::setValue(oeConstStr szValue)
{
    const CXMLNodeArray& children = m_Children.m_Nodes;
    for (oeUInt i = children.size(); i-- > 0;)
        if (children[i]->m_Type == XML_NODE_TEXT)
            return children[i]->setValue(szValue);
    return appendNew(XML_NODE_TEXT, "", 0, szValue);
}

oeResult CXMLNodeElement::appendNew(oeUInt type, const char* pName, oeUInt nameLength, oeConstStr szValue)
{
    const bool bAttribute = type == XML_NODE_ATTRIBUTE;
    // Tested before anything is allocated. It is also why the results of adoptChild and
    // adoptAttribute can be ignored below: they return false just for a full list.
    if ((bAttribute ? m_Attributes : m_Children).full())
        return OE_F_FAIL;
    CXMLNodeText* pNode = nullptr;
    try
    {
        if (bAttribute)
        {
            CXMLNodeAttribute* const pAttribute = CXMLNodeAttribute::make(m_pStore);
            pNode = pAttribute;
            pAttribute->m_Name.assign(m_pStore, pName, nameLength);
        }
        else
            pNode = CXMLNodeText::make(m_pStore, type);
        pNode->m_Value.assign(m_pStore, szValue);
        if (bAttribute)
            adoptAttribute(pNode);
        else
            adoptChild(pNode);
    }
    catch (const std::bad_alloc&)
    {
        // A throw leaves the node in no list, since adopt takes the room before it links. So the
        // node can be destroyed directly, and pNode is still null when making it was what failed.
        if (pNode)
            destroy(pNode);
        return OE_F_OUT_OF_MEMORY;
    }
    return 0;
}

IXMLNode* CXMLNodeElement::getFirstChild()
{
    return m_Children.m_Nodes.empty() ? nullptr : m_Children.m_Nodes[0];
}

// Null until a first child has been placed. takeOut does not clear the flag, so an element that
// has lost its children still returns its list, now empty.
IXMLNodeList* CXMLNodeElement::getChildNodes()
{
    return (m_Flags & FLAG_CHILD_LIST) ? &m_Children : nullptr;
}

IXMLNodeList* CXMLNodeElement::getAttributes()
{
    return (m_Flags & FLAG_ATTRIBUTE_LIST) ? &m_Attributes : nullptr;
}

// On failure the node stays where it was, under its old parent. On success it has no parent and
// the list has room for it, so the place call that follows has nothing left to fail on.
oeResult CXMLNodeElement::prepareToPlace(CXMLNode* pNode, bool bAttribute)
{
    if (!pNode)
        return OE_F_INVALID_ARG;
    if (pNode->isAttribute() != bAttribute)
        return OE_F_XML_INVALID_NODE_TYPE;
    if (pNode->isElement())
    {
        CXMLNodeElement* const pElement = static_cast<CXMLNodeElement*>(pNode);
        // Never below itself or its own subtree; a document's root is its document's.
        if (pElement->isRoot() || pElement == this)
            return OE_F_FAIL;
        // An element without children is nobody's ancestor, which spares the walk up for the
        // common case of a new node. The walk starts at m_pParent because this element itself was
        // compared above.
        if (!pElement->m_Children.m_Nodes.empty())
            for (const CXMLNodeElement* pUp = m_pParent; pUp; pUp = pUp->m_pParent)
                if (pUp == pElement)
                    return OE_F_FAIL;
    }
    CXMLNodeList& list = bAttribute ? m_Attributes : m_Children;
    // A node already in this list may be placed again even when the list is full, because
    // detaching it opens a gap.
    if (pNode->m_pParent != this && list.full())
        return OE_F_FAIL;
    try
    {
        reserveOne(list);
    }
    catch (const std::bad_alloc&)
    {
        return OE_F_OUT_OF_MEMORY;
    }
    // Comes last on purpose: detaching before the room is taken would leave the node without a
    // parent if memory ran out.
    pNode->detach();
    return 0;
}

void CXMLNodeElement::reserveOne(CXMLNodeList& list)
{
    CXMLNodeArray& nodes = list.m_Nodes;
    if (nodes.reserveOne(m_pStore))
        renumber(nodes, 0, nodes.size());
}

void CXMLNodeElement::renumber(const CXMLNodeArray& nodes, oeUInt first, oeUInt end)
{
    for (oeUInt i = first; i < end; ++i)
        nodes[i]->m_Slot = nodes.slotOf(i);
}

// Needs the room that prepareToPlace took and a node that is in no list.
void CXMLNodeElement::place(CXMLNodeList& list, CXMLNode* pNode, bool bFirst)
{
    CXMLNodeArray& nodes = list.m_Nodes;
    pNode->m_pParent = this;
    if (!bFirst)
    {
        // The slot is taken before pushBack, while size() is still the index that the node will
        // get.
        pNode->m_Slot = nodes.slotOf(nodes.size());
        nodes.pushBack(pNode);
    }
    else if (nodes.pushFront(pNode))
        renumber(nodes, 0, nodes.size());
    else
        pNode->m_Slot = nodes.slotOf(0);
    m_Flags |= &list == &m_Children ? FLAG_CHILD_LIST : FLAG_ATTRIBUTE_LIST;
}

// Unlinks the node without destroying it; after that it belongs to the caller.
void CXMLNodeElement::takeOut(CXMLNode* pNode)
{
    CXMLNodeArray& nodes = (pNode->isAttribute() ? m_Attributes : m_Children).m_Nodes;
    // The slot gives the index directly. The check catches a slot that was not renumbered after a
    // move, and then leaves the list as it is instead of removing another node.
    const oeUInt index = nodes.indexOf(pNode->m_Slot);
    if (!OE_VERIFY_TEXT(index < nodes.size() && nodes[index] == pNode, "pNode in its list"))
        return;
    // Only the nodes that moved get new slots. Taking index 1 out of five shifts the one node
    // before it, so 0 up to 1 is renumbered; taking index 3 shifts the one after it, so 3 up to 4
    // is.
    if (nodes.eraseAt(index))
        renumber(nodes, 0, index);
    else
        renumber(nodes, index, nodes.size());
    pNode->m_pParent = nullptr;
    pNode->m_Slot = 0;
}

oeResult CXMLNodeElement::appendChild(IXMLNode* pNode)
{
    CXMLNode* const pChild = static_cast<CXMLNode*>(pNode);
    const oeResult result = prepareToPlace(pChild, false);
    if (OE_SUCCEEDED(result))
        place(m_Children, pChild, false);
    return result;
}

oeResult CXMLNodeElement::insertChild(IXMLNode* pReference, IXMLNode* pNode)
{
    CXMLNode* const pChild = static_cast<CXMLNode*>(pNode);
    const oeResult result = prepareToPlace(pChild, false);
    if (OE_FAILED(result))
        return result;
    // Asked after the node left: a node is no reference to itself.
    const CXMLNode* const pAt = static_cast<const CXMLNode*>(pReference);
    // The reference decides just between the two ends: when it is a child of this element the node
    // becomes the first child, and otherwise, null included, the last.
    place(m_Children, pChild, pAt && pAt->m_pParent == this && !pAt->isAttribute());
    return 0;
}

// The node must be a direct child. It is handed back alive, without a parent, and is still to be
// released or placed elsewhere.
oeResult CXMLNodeElement::removeChild(IXMLNode* pNode)
{
    CXMLNode* const pChild = static_cast<CXMLNode*>(pNode);
    if (!pChild || pChild->m_pParent != this || pChild->isAttribute())
        return OE_F_FAIL;
    takeOut(pChild);
    return 0;
}

oeResult CXMLNodeElement::appendAttribute(IXMLNode* pNode)
{
    CXMLNode* const pAttribute = static_cast<CXMLNode*>(pNode);
    const oeResult result = prepareToPlace(pAttribute, true);
    if (OE_SUCCEEDED(result))
        place(m_Attributes, pAttribute, false);
    return result;
}

CXMLNodeAttribute* CXMLNodeElement::findAttribute(oeConstStr szName) const
{
    return findAttribute(szName ? szName : "", szName ? static_cast<oeUInt>(std::strlen(szName)) : 0);
}

CXMLNodeAttribute* CXMLNodeElement::findAttribute(const char* pName, oeUInt length) const
{
    for (CXMLNode* pNode : m_Attributes.m_Nodes)
    {
        CXMLNodeAttribute* const pAttribute = static_cast<CXMLNodeAttribute*>(pNode);
        if (pAttribute->m_Name.equals(pName, length))
            return pAttribute;
    }
    return nullptr;
}

// The name is checked before the search, so an invalid one fails without touching the attributes.
// An existing attribute keeps its place in the order and just gets the new value.
oeResult CXMLNodeElement::setAttribute(oeConstStr szName, oeConstStr szValue)
{
    const char* const pName = szName ? szName : "";
    const oeUInt length = static_cast<oeUInt>(std::strlen(pName));
    if (!IsValidXMLName(pName, length, true))
        return OE_F_FAIL;
    if (CXMLNodeAttribute* const pAttribute = findAttribute(pName, length))
        return pAttribute->setValue(szValue);
    return appendNew(XML_NODE_ATTRIBUTE, pName, length, szValue);
}

// Null means that there is no such attribute. The text remains the attribute's own, so a later
// change of its value or its release can make the pointer stale.
oeConstStr CXMLNodeElement::getAttribute(oeConstStr szName)
{
    const CXMLNodeAttribute* const pAttribute = findAttribute(szName);
    return pAttribute ? pAttribute->m_Value.c_str() : nullptr;
}

oeResult CXMLNodeElement::removeAttribute(IXMLNode* pNode)
{
    CXMLNode* const pAttribute = static_cast<CXMLNode*>(pNode);
    if (!pAttribute || pAttribute->m_pParent != this || !pAttribute->isAttribute())
        return OE_F_FAIL;
    takeOut(pAttribute);
    return 0;
}

// Unlike removeAttribute this also releases the attribute, and it reports success when there is
// none of that name.
oeResult CXMLNodeElement::deleteAttribute(oeConstStr szName)
{
    if (CXMLNodeAttribute* const pAttribute = findAttribute(szName))
        pAttribute->release();
    return 0;
}

oeConstStr CXMLNodeElement::toString(bool bPretty)
{
    return buildText([this, bPretty](CString& out) { write(out, bPretty); });
}

// A root is left alone, since its document owns it. Any other element leaves its parent's list
// first, so that no pointer to it remains there, and is gone when this returns.
void CXMLNodeElement::release()
{
    if (isRoot())
        return;
    detach();
    destroy(this);
}

// Finds the next sibling from the child's slot, so stepping through all children takes linear
// time. The last child, an attribute or a node of another parent gives null.
IXMLNode* CXMLNodeElement::getChildAfter(IXMLNode* pChild)
{
    const CXMLNode* const pNode = static_cast<const CXMLNode*>(pChild);
    if (!pNode || pNode->m_pParent != this || pNode->isAttribute())
        return nullptr;
    const CXMLNodeArray& nodes = m_Children.m_Nodes;
    const oeUInt next = nodes.indexOf(pNode->m_Slot) + 1;
    return next < nodes.size() ? nodes[next] : nullptr;
}

// The writer

namespace
{
// An element goes over several lines when it has two children or more, or
// one element child.
bool IsMultiLine(const CXMLNodeElement& element)
{
    const oeUInt count = element.childCount();
    return count >= 2 || (count == 1 && element.childAt(0)->isElement());
}

// "<name" and the attributes, then "/>" without children or ">" with; true
// for the latter.
bool WriteStartTag(CString& out, const CXMLNodeElement& element, bool bPretty, const CIndent& indent)
{
    if (bPretty)
        out.append(indent.m_Text.c_str(), indent.m_Text.length());
    out.append("<", 1);
    element.m_Name.appendTo(out);
    for (const CXMLNode* pAttribute : element.attributes())
    {
        out.append(" ", 1);
        static_cast<const CXMLNodeText*>(pAttribute)->appendTextTo(out);
    }
    if (element.childCount() == 0)
    {
        out.append("/>", 2);
        return false;
    }
    out.append(">", 1);
    return true;
}
}

// Pretty output of an a whose one child b holds the text x is the start tag of a, then b with x
// and its end tag on one indented line, then the end tag of a on a line of its own.
void CXMLNodeElement::write(CString& out, bool bPretty) const
{
    // The open elements and the next child of each, on a stack of our own:
    // a deep tree costs no depth of calls.
    struct OPEN
    {
        const CXMLNodeElement* pElement;
        oeUInt next;
        bool bMultiLine;
    };
    CIndent indent;
    if (!WriteStartTag(out, *this, bPretty, indent))
        return;
    CArray<OPEN> open;
    open.pushBack(OPEN{this, 0, IsMultiLine(*this)});
    while (!open.empty())
    {
        // Refers into the stack's storage, which pushBack may move, so top is not used after a
        // push. element refers to the node itself and stays valid.
        OPEN& top = open.end()[-1];
        const CXMLNodeElement& element = *top.pElement;
        if (top.next < element.childCount())
        {
            const CXMLNode* const pChild = element.childAt(top.next++);
            if (pChild->isElement())
            {
                if (bPretty)
                    out.append("\n", 1);
                // One push for each child element, undone when its end tag is written, or at once
                // when it has no children and so never gets onto the stack.
                indent.push();
                const CXMLNodeElement& child = *static_cast<const CXMLNodeElement*>(pChild);
                if (WriteStartTag(out, child, bPretty, indent))
                    open.pushBack(OPEN{&child, 0, IsMultiLine(child)});
                else
                    indent.pop();
            }
            else
            {
                // The indentation is that of the open element, so text among several children gets
                // four more spaces. A single text child stays on the line of its tags and gains no
                // white space.
                if (bPretty && top.bMultiLine)
                {
                    out.append("\n", 1);
                    out.append(indent.m_Text.c_str(), indent.m_Text.length());
                    out.append("    ", 4);
                }
                static_cast<const CXMLNodeText*>(pChild)->appendTextTo(out);
            }
            continue;
        }
        if (bPretty && top.bMultiLine)
        {
            out.append("\n", 1);
            out.append(indent.m_Text.c_str(), indent.m_Text.length());
        }
        out.append("</", 2);
        element.m_Name.appendTo(out);
        out.append(">", 1);
        open.erase(open.end() - 1);
        // The outermost element was written without a push, so nothing is popped after its end
        // tag.
        if (!open.empty())
            indent.pop();
    }
}

// Paths

CXMLNode* CXMLNodeElement::internalFindNode(oeConstStr szPath, bool bFromRoot)
{
    const char* p = szPath ? szPath : "";
    // An empty relative path means this element. From the root an empty path is read as a
    // component and has to match the root's name.
    if (!bFromRoot && !*p)
        return this;
    CXMLNode* pNode = this;
    bool bRootStep = bFromRoot;
    for (;;)
    {
        PATH_STEP step;
        if (!ReadPathStep(p, step))
            return nullptr;
        if (bRootStep)
        {
            // The root has no siblings and is no attribute.
            if (step.bAttribute || step.index != 0 || !hasName(step.pName, step.nameLength))
                return nullptr;
            bRootStep = false;
        }
        else
        {
            // An attribute or a text ends the walk: a path that goes on after it finds nothing.
            if (!pNode->isElement())
                return nullptr;
            CXMLNodeElement* const pElement = static_cast<CXMLNodeElement*>(pNode);
            pNode = FirstMatch((step.bAttribute ? pElement->m_Attributes : pElement->m_Children).m_Nodes, step);
            if (!pNode)
                return nullptr;
        }
        p = step.pRest;
        if (!*p)
            return pNode;
    }
}

// The index counts within each parent, not over the whole result: with two b children that hold
// two c each, "b/c[1]" finds the second c of both.
void CXMLNodeElement::internalFindNodes(oeConstStr szPath, bool bFromRoot, CXMLNodeArray& found)
{
    // Each step takes the nodes the last one reached in document order and
    // collects their matches in order: the result stays in document order.
    const char* p = szPath ? szPath : "";
    found.clear();
    found.reserveOne(nullptr);
    // The search starts from a set holding just this element, which is also the whole result for
    // an empty relative path.
    found.pushBack(this);
    if (!bFromRoot && !*p)
        return;
    // Freed on every way out, exceptions included.
    struct HEAP_ARRAY
    {
        CXMLNodeArray nodes;
        ~HEAP_ARRAY() { nodes.free(nullptr); }
    } reached;
    bool bRootStep = bFromRoot;
    for (;;)
    {
        PATH_STEP step;
        if (!ReadPathStep(p, step))
        {
            // Drops what the earlier components reached, so a malformed path never yields a
            // partial result.
            found.clear();
            return;
        }
        if (bRootStep)
        {
            if (step.bAttribute || step.index != 0 || !hasName(step.pName, step.nameLength))
                found.clear();
            bRootStep = false;
        }
        else
        {
            reached.nodes.clear();
            for (CXMLNode* pNode : found)
                if (pNode->isElement())
                {
                    CXMLNodeElement* const pElement = static_cast<CXMLNodeElement*>(pNode);
                    AllMatches((step.bAttribute ? pElement->m_Attributes : pElement->m_Children).m_Nodes, step,
                               reached.nodes);
                }
            // The matches become the starting set of the next step, and the old set's storage is
            // emptied and used again. The array left in reached at the end is freed by its
            // destructor.
            found.swap(reached.nodes);
        }
        p = step.pRest;
        if (!*p || found.empty())
            return;
    }
}

IXMLNode* CXMLNodeElement::findNode(oeConstStr szPath)
{
    return internalFindNode(szPath, false);
}

IXMLNodeList* CXMLNodeElement::findNodes(oeConstStr szPath)
{
    return listNodes(szPath, false);
}

// The caller owns the list and must release it; the nodes in it stay in the tree. Null stands for
// no match, a malformed path and a lack of memory alike.
IXMLNodeList* CXMLNodeElement::listNodes(oeConstStr szPath, bool bFromRoot)
{
    CXMLFoundNodes* pList = nullptr;
    try
    {
        pList = new CXMLFoundNodes();
        internalFindNodes(szPath, bFromRoot, pList->m_Nodes);
    }
    catch (const std::bad_alloc&)
    {
        // Covers both throws: pList is null when the list itself could not be made, and its
        // destructor frees the nodes array when the search ran out of memory.
        delete pList;
        return nullptr;
    }
    if (pList->m_Nodes.empty())
    {
        delete pList;
        return nullptr;
    }
    return pList;
}
}
