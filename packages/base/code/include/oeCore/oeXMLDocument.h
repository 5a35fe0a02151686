// The XML document ("XMLDocument", interface id 40): an XML file kept as a
// tree of nodes that can be walked, searched with slash-separated paths,
// changed and written back as text. It reads what the simple XML parser reads
// (oeCore/oeXMLParser.h), without the #13 entity and without white space
// around "=".
//
//     IXMLDocument* pDocument = nullptr;
//     CreateComponent("XMLDocument", OE_IID_XML_DOCUMENT, (void**)&pDocument);
//     pDocument->load("base/levels/Yard.scene", true, true, &szError);
//     pDocument->findNode("Scene/Entities/GateLamp/@_template")->getValue();
//     pDocument->findNode("Scene/Layers/Layer[2]");   // the third Layer
//     pDocument->release();
#pragma once

#include "oeCore/oeFile.h"
#include "oeCore/oeObject.h"

namespace OE
{
// Node types: what getType answers and createNode takes.
constexpr oeUInt XML_NODE_ELEMENT = 0;
constexpr oeUInt XML_NODE_ATTRIBUTE = 1;
constexpr oeUInt XML_NODE_CDATA = 2;
constexpr oeUInt XML_NODE_TEXT = 3;
constexpr oeUInt XML_NODE_COMMENT = 4;

class IXMLNode;

// An element's children or attributes, or what findNodes found.
class IXMLNodeList
{
public:
    virtual uint16_t getCount() = 0;
    // Null at or past the end.
    virtual IXMLNode* getItem(uint16_t index) = 0;
    // The first node whose name equals the text exactly, or null.
    virtual IXMLNode* findByName(oeConstStr szName) = 0;
    // The lists an element keeps are the element's: their release does
    // nothing. A list from findNodes is the caller's: release deletes it, not
    // its nodes.
    virtual void release() = 0;

protected:
    virtual ~IXMLNodeList() = default;
};

// Every node type has every operation: one its type lacks answers
// OE_F_XML_OPERATION_NOT_SUPPORTED, or 0 or null for a question. Texts handed
// out ("" when empty) are the node's and stay valid until it changes or
// builds another text. Nodes are made by IXMLDocument::createNode only.
class IXMLNode
{
public:
    // The tag or attribute name; "#cdata-section", "#text" or "#comment".
    virtual oeConstStr getName() = 0;
    // OE_F_FAIL for a name holding a tab, line feed, carriage return, blank,
    // '!', '&', a quote, '<' or '>' (an attribute's also '=' or '/'); the old
    // name stays.
    virtual oeResult setName(oeConstStr szName) = 0;
    // An element's: its text and CDATA children's values joined in order.
    virtual oeConstStr getValue() = 0;
    // An element sets its last text child's, or appends a text child. A CDATA
    // value holding "]]>" or a comment value holding "-->" is refused with
    // OE_F_FAIL: it could not be written back.
    virtual oeResult setValue(oeConstStr szValue) = 0;
    virtual oeUInt getType() = 0;
    // The parent element (an attribute's owner); null for a root or a node
    // not placed yet.
    virtual IXMLNode* getParent() = 0;
    // The next node in the parent's children; null for attributes.
    virtual IXMLNode* getNextSibling() = 0;
    virtual IXMLNode* getFirstChild() = 0;
    // Null before the first child.
    virtual IXMLNodeList* getChildNodes() = 0;
    // Elements, CDATA, texts and comments; an attribute answers
    // OE_F_XML_INVALID_NODE_TYPE. A node that has a parent leaves it first; a
    // node is never put below itself or its own descendant, nor a document's
    // root below anything (OE_F_FAIL). A 65,536th child is refused (OE_F_FAIL).
    virtual oeResult appendChild(IXMLNode* pNode) = 0;
    // As appendChild; when the reference is a child the node goes first in
    // the list, otherwise it is appended.
    virtual oeResult insertChild(IXMLNode* pReference, IXMLNode* pNode) = 0;
    // Takes a child out (not destroyed: it is the caller's again).
    virtual oeResult removeChild(IXMLNode* pNode) = 0;
    // Null before the first attribute.
    virtual IXMLNodeList* getAttributes() = 0;
    // Attributes only (OE_F_XML_INVALID_NODE_TYPE otherwise), with the rules
    // of appendChild.
    virtual oeResult appendAttribute(IXMLNode* pNode) = 0;
    // The attribute of that name (exact) gets the value, or a new one is appended.
    virtual oeResult setAttribute(oeConstStr szName, oeConstStr szValue) = 0;
    // The first attribute of that name's value, or null.
    virtual oeConstStr getAttribute(oeConstStr szName) = 0;
    // Takes it out (not destroyed: it is the caller's again).
    virtual oeResult removeAttribute(IXMLNode* pNode) = 0;
    // Destroys the first attribute of that name, if any.
    virtual oeResult deleteAttribute(oeConstStr szName) = 0;
    // The node as XML; pretty puts each element on a line of its own,
    // indented by four blanks a level.
    virtual oeConstStr toString(bool bPretty) = 0;
    // Paths below an element: "child/item[1]/@name". A name is compared
    // exactly; [n] takes the n-th following sibling of that name (0 the node
    // itself); "@" names an attribute. findNode follows the first match,
    // findNodes every one, into a list of the caller's (null when none).
    virtual IXMLNode* findNode(oeConstStr szPath) = 0;
    virtual IXMLNodeList* findNodes(oeConstStr szPath) = 0;
    // Leaves its parent and destroys itself, an element its whole subtree.
    // A document's root stays: the document owns it.
    virtual void release() = 0;

protected:
    virtual ~IXMLNode() = default;

public:
    // The child after that one, or null.
    virtual IXMLNode* getChildAfter(IXMLNode* pChild) = 0;
};

class IXMLDocument : public IObject
{
public:
    // The root element: nameless in a new or cleared document.
    virtual IXMLNode* getRoot() = 0;
    // A node of a type above with no parent, the caller's until placed; null
    // for another type.
    virtual IXMLNode* createNode(oeUInt type) = 0;
    // The whole tree; pretty begins with "<?xml version = \"1.0\" ?>\n".
    // No line feed follows the root. The text is the document's.
    virtual oeConstStr write(bool bPretty) = 0;
    // Destroys the tree and makes a new nameless root.
    virtual oeResult clear() = 0;
    // Reads the tree from the stream, from a new root. bTrim cuts the white
    // space around each text (a text left empty is dropped); bDropComments
    // keeps no comment. 0, or OE_F_FAIL with the error text ("Error around
    // line: N. ..."); the nodes read before an error stay. The text (never
    // null, "" without an error) is the document's until its next read;
    // pszError may be null.
    // From the stream's reads, a parse or load of the same document answers
    // OE_F_FAIL with a text of its own and a release waits until the running
    // read returns (whose text is then "").
    virtual oeResult parse(ITextStream* pStream, bool bTrim, bool bDropComments, oeConstStr* pszError) = 0;
    // Opens the file through the "ResourceManager" (open archives first),
    // parses it and closes it.
    virtual oeResult load(oeConstStr szFileName, bool bTrim, bool bDropComments, oeConstStr* pszError) = 0;
    // Paths as the nodes' own, their first component naming the root:
    // "Scene/Layers/Layer".
    virtual IXMLNode* findNode(oeConstStr szPath) = 0;
    virtual IXMLNodeList* findNodes(oeConstStr szPath) = 0;

protected:
    virtual ~IXMLDocument() = default;
};
}
