#include "oeCore/xml/CXMLDocument.h"

#include "oeCore/oeComponents.h"
#include "oeCore/oeSystem.h"

#include "AssertCapture.h"
#include "CoreRegistries.h"
#include "LogCapture.h"
#include "ResourceManagerStub.h"
#include "SystemRoot.h"
#include "VirtualSlot.h"
#include "XMLRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace
{
using OE::IXMLNode;

struct READ
{
    oeResult result;
    std::string error;
    // The tree written plain after the read.
    std::string text;
};

READ Read(OE::CXMLDocument& document, const std::string& text, bool bTrim = false, bool bDropComments = false,
          oeUInt chunk = 0xFFFFFFFFu)
{
    OETest::CStringTextStream stream(text, chunk);
    oeConstStr szError = nullptr;
    const oeResult result = document.parse(&stream, bTrim, bDropComments, &szError);
    return {result, szError ? szError : "(null)", document.write(false)};
}

READ Read(const std::string& text, bool bTrim = false, bool bDropComments = false)
{
    OE::CXMLDocument document;
    return Read(document, text, bTrim, bDropComments);
}

// A new element of that name.
IXMLNode* Element(OE::IXMLDocument& document, const char* szName)
{
    IXMLNode* const pNode = document.createNode(OE::XML_NODE_ELEMENT);
    EXPECT_EQ(pNode->setName(szName), 0);
    return pNode;
}

IXMLNode* Leaf(OE::IXMLDocument& document, oeUInt type, const char* szValue)
{
    IXMLNode* const pNode = document.createNode(type);
    EXPECT_EQ(pNode->setValue(szValue), 0);
    return pNode;
}

// The names of a list's nodes, with the values of nodes that are no elements.
std::string Names(OE::IXMLNodeList* pList)
{
    std::string out;
    for (uint16_t i = 0; pList && i < pList->getCount(); ++i)
    {
        IXMLNode* const pNode = pList->getItem(i);
        out += (i ? " " : "") + std::string(pNode->getName());
        if (pNode->getType() != OE::XML_NODE_ELEMENT)
            out += std::string("=") + pNode->getValue();
    }
    return out;
}
}

// The node interfaces keep the order of their operations: a plug-in built by
// another compiler calls them by slot.
TEST(XMLDocument, InterfacesKeepTheirSlots)
{
    using OETest::Slot;
    const ptrdiff_t slots[] = {
        Slot(&IXMLNode::getName),        Slot(&IXMLNode::setName),       Slot(&IXMLNode::getValue),
        Slot(&IXMLNode::setValue),       Slot(&IXMLNode::getType),       Slot(&IXMLNode::getParent),
        Slot(&IXMLNode::getNextSibling), Slot(&IXMLNode::getFirstChild), Slot(&IXMLNode::getChildNodes),
        Slot(&IXMLNode::appendChild),    Slot(&IXMLNode::insertChild),   Slot(&IXMLNode::removeChild),
        Slot(&IXMLNode::getAttributes),  Slot(&IXMLNode::appendAttribute), Slot(&IXMLNode::setAttribute),
        Slot(&IXMLNode::getAttribute),   Slot(&IXMLNode::removeAttribute), Slot(&IXMLNode::deleteAttribute),
        Slot(&IXMLNode::toString),       Slot(&IXMLNode::findNode),      Slot(&IXMLNode::findNodes),
        Slot(&IXMLNode::release)};
    for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(sizeof slots / sizeof slots[0]); ++i)
        EXPECT_EQ(slots[i], i);
    // The destructor's two slots stand before the last operation.
    EXPECT_EQ(Slot(&IXMLNode::getChildAfter), 24);

    EXPECT_EQ(Slot(&OE::IXMLNodeList::getCount), 0);
    EXPECT_EQ(Slot(&OE::IXMLNodeList::getItem), 1);
    EXPECT_EQ(Slot(&OE::IXMLNodeList::findByName), 2);
    EXPECT_EQ(Slot(&OE::IXMLNodeList::release), 3);

    EXPECT_EQ(Slot(&OE::IXMLDocument::getInterface), 0);
    EXPECT_EQ(Slot(&OE::IXMLDocument::release), 1);
    EXPECT_EQ(Slot(&OE::IXMLDocument::getRoot), 2);
    EXPECT_EQ(Slot(&OE::IXMLDocument::createNode), 3);
    EXPECT_EQ(Slot(&OE::IXMLDocument::write), 4);
    EXPECT_EQ(Slot(&OE::IXMLDocument::clear), 5);
    EXPECT_EQ(Slot(&OE::IXMLDocument::parse), 6);
    EXPECT_EQ(Slot(&OE::IXMLDocument::load), 7);
    EXPECT_EQ(Slot(&OE::IXMLDocument::findNode), 8);
    EXPECT_EQ(Slot(&OE::IXMLDocument::findNodes), 9);
}

// Pretty and plain, byte for byte: elements on lines of their own, four
// blanks a level, a single text on the element's line, escaped values and
// texts, CDATA and comments as they stand, no line feed after the root.
TEST(XMLDocument, WritesPrettyAndPlain)
{
    OE::CXMLDocument document;
    IXMLNode* const pRoot = document.getRoot();
    ASSERT_EQ(pRoot->setName("scene"), 0);
    IXMLNode* const pEntity = Element(document, "entity");
    EXPECT_EQ(pEntity->setAttribute("name", "a<b"), 0);
    EXPECT_EQ(pEntity->setAttribute("q", "\"'&>"), 0);
    EXPECT_EQ(pEntity->appendChild(Leaf(document, OE::XML_NODE_TEXT, "x & y")), 0);
    EXPECT_EQ(pRoot->appendChild(pEntity), 0);
    EXPECT_STREQ(document.write(true), "<?xml version = \"1.0\" ?>\n"
                                       "<scene>\n"
                                       "    <entity name=\"a&lt;b\" q=\"&quot;&apos;&amp;&gt;\">x &amp; y</entity>\n"
                                       "</scene>");

    // Two texts go on lines of their own, one level deeper; so do a
    // comment and a CDATA section beside an element.
    IXMLNode* const pPair = Element(document, "pair");
    pPair->appendChild(Leaf(document, OE::XML_NODE_TEXT, "one"));
    pPair->appendChild(Leaf(document, OE::XML_NODE_TEXT, "two"));
    pEntity->appendChild(pPair);
    pRoot->appendChild(Leaf(document, OE::XML_NODE_COMMENT, " c <&> "));
    IXMLNode* const pEmpty = Element(document, "empty");
    pEmpty->setAttribute("a", "1");
    pRoot->appendChild(pEmpty);
    pRoot->appendChild(Leaf(document, OE::XML_NODE_CDATA, "<raw & ]]"));
    EXPECT_STREQ(document.write(true), "<?xml version = \"1.0\" ?>\n"
                                       "<scene>\n"
                                       "    <entity name=\"a&lt;b\" q=\"&quot;&apos;&amp;&gt;\">\n"
                                       "        x &amp; y\n"
                                       "        <pair>\n"
                                       "            one\n"
                                       "            two\n"
                                       "        </pair>\n"
                                       "    </entity>\n"
                                       "    <!-- c <&> -->\n"
                                       "    <empty a=\"1\"/>\n"
                                       "    <![CDATA[<raw & ]]]]>\n"
                                       "</scene>");
    EXPECT_STREQ(document.write(false), "<scene><entity name=\"a&lt;b\" q=\"&quot;&apos;&amp;&gt;\">x &amp; y"
                                        "<pair>onetwo</pair></entity><!-- c <&> --><empty a=\"1\"/>"
                                        "<![CDATA[<raw & ]]]]></scene>");
    // A node writes itself from its own depth; the leaves their own text.
    EXPECT_STREQ(pPair->toString(true), "<pair>\n    one\n    two\n</pair>");
    EXPECT_STREQ(pEmpty->toString(true), "<empty a=\"1\"/>");
    EXPECT_STREQ(pEmpty->getAttributes()->getItem(0)->toString(false), "a=\"1\"");
    EXPECT_STREQ(pPair->getFirstChild()->toString(true), "one");

    // A new document's root has no name.
    OE::CXMLDocument fresh;
    EXPECT_STREQ(fresh.write(false), "</>");
    EXPECT_STREQ(fresh.write(true), "<?xml version = \"1.0\" ?>\n</>");
}

// What each type answers, and what it refuses.
TEST(XMLDocument, EveryNodeTypeHasEveryOperation)
{
    OE::CXMLDocument document;
    EXPECT_EQ(document.createNode(5), nullptr);
    const struct
    {
        oeUInt type;
        const char* szName;
    } types[] = {{OE::XML_NODE_ATTRIBUTE, ""}, {OE::XML_NODE_CDATA, "#cdata-section"},
                 {OE::XML_NODE_TEXT, "#text"}, {OE::XML_NODE_COMMENT, "#comment"}};
    IXMLNode* const pElement = Element(document, "e");
    for (const auto& t : types)
    {
        IXMLNode* const pNode = document.createNode(t.type);
        ASSERT_NE(pNode, nullptr);
        EXPECT_EQ(pNode->getType(), t.type);
        EXPECT_STREQ(pNode->getName(), t.szName);
        EXPECT_STREQ(pNode->getValue(), "");
        EXPECT_EQ(pNode->setValue("v"), 0);
        EXPECT_STREQ(pNode->getValue(), "v");
        EXPECT_EQ(pNode->getParent(), nullptr);
        const oeResult nameResult = t.type == OE::XML_NODE_ATTRIBUTE ? 0 : OE_F_XML_OPERATION_NOT_SUPPORTED;
        EXPECT_EQ(pNode->setName("n"), nameResult) << t.type;
        for (oeResult result : {pNode->appendChild(pElement), pNode->insertChild(nullptr, pElement),
                                pNode->removeChild(pElement), pNode->appendAttribute(pElement),
                                pNode->setAttribute("a", "b"), pNode->removeAttribute(pElement),
                                pNode->deleteAttribute("a")})
            EXPECT_EQ(result, OE_F_XML_OPERATION_NOT_SUPPORTED) << t.type;
        EXPECT_EQ(pNode->getFirstChild(), nullptr);
        EXPECT_EQ(pNode->getChildNodes(), nullptr);
        EXPECT_EQ(pNode->getAttributes(), nullptr);
        EXPECT_EQ(pNode->getAttribute("a"), nullptr);
        EXPECT_EQ(pNode->findNode(""), nullptr);
        EXPECT_EQ(pNode->findNodes("a"), nullptr);
        EXPECT_EQ(pNode->getChildAfter(pElement), nullptr);
        // An attribute only as an attribute, the others only as children.
        const bool bAttribute = t.type == OE::XML_NODE_ATTRIBUTE;
        EXPECT_EQ(pElement->appendChild(pNode), bAttribute ? OE_F_XML_INVALID_NODE_TYPE : 0) << t.type;
        EXPECT_EQ(pElement->appendAttribute(pNode), bAttribute ? 0 : OE_F_XML_INVALID_NODE_TYPE) << t.type;
        EXPECT_EQ(pNode->getParent(), pElement);
    }
    EXPECT_EQ(pElement->getAttributes()->getCount(), 1);
    EXPECT_EQ(Names(pElement->getChildNodes()), "#cdata-section=v #text=v #comment=v");
    IXMLNode* const pX = Element(document, "x");
    EXPECT_EQ(pElement->appendAttribute(pX), OE_F_XML_INVALID_NODE_TYPE);
    pX->release();
    EXPECT_EQ(pElement->appendChild(nullptr), OE_F_INVALID_ARG);
    pElement->release();

    // Values that could not be written back are refused, the old one kept.
    IXMLNode* const pCData = Leaf(document, OE::XML_NODE_CDATA, "ok");
    EXPECT_EQ(pCData->setValue("a]]>b"), OE_F_FAIL);
    EXPECT_STREQ(pCData->getValue(), "ok");
    EXPECT_EQ(pCData->setValue("]] > -->"), 0);
    IXMLNode* const pComment = Leaf(document, OE::XML_NODE_COMMENT, "ok");
    EXPECT_EQ(pComment->setValue("a-->b"), OE_F_FAIL);
    EXPECT_EQ(pComment->setValue("a--b ]]>"), 0);
    pCData->release();
    pComment->release();
}

// The name check: what the reader could not read back is refused and the old
// name stays.
TEST(XMLDocument, NamesThatCouldNotBeReadBackAreRefused)
{
    OE::CXMLDocument document;
    IXMLNode* const pElement = Element(document, "old");
    IXMLNode* const pAttribute = document.createNode(OE::XML_NODE_ATTRIBUTE);
    ASSERT_EQ(pAttribute->setName("old"), 0);
    for (const char* szName : {"a b", "a\tb", "a\nb", "a\rb", "a!", "a&b", "a'b", "a\"b", "a<b", "a>b"})
    {
        EXPECT_EQ(pElement->setName(szName), OE_F_FAIL) << szName;
        EXPECT_EQ(pAttribute->setName(szName), OE_F_FAIL) << szName;
        EXPECT_EQ(pElement->setAttribute(szName, "v"), OE_F_FAIL) << szName;
    }
    EXPECT_STREQ(pElement->getName(), "old");
    EXPECT_STREQ(pAttribute->getName(), "old");
    // An element's name may hold '=' and '/', which the reader reads in a
    // tag's name; an attribute's may not.
    for (const char* szName : {"a=b", "a/b"})
    {
        EXPECT_EQ(pElement->setName(szName), 0) << szName;
        EXPECT_EQ(pAttribute->setName(szName), OE_F_FAIL) << szName;
        EXPECT_EQ(pElement->setAttribute(szName, "v"), OE_F_FAIL) << szName;
    }
    EXPECT_EQ(pElement->setName(""), 0);
    EXPECT_EQ(pElement->setName("ns:x.y-z_1"), 0);
    EXPECT_EQ(pElement->getAttributes(), nullptr);
    pElement->release();
    pAttribute->release();
}

// An element's value is its texts and CDATA joined; setting it sets its
// last text or appends one.
TEST(XMLDocument, ElementValuesAndAttributes)
{
    OE::CXMLDocument document;
    IXMLNode* const pElement = Element(document, "e");
    EXPECT_EQ(pElement->setValue("first"), 0);
    EXPECT_EQ(pElement->getChildNodes()->getCount(), 1);
    EXPECT_EQ(pElement->setValue("second"), 0);
    EXPECT_EQ(Names(pElement->getChildNodes()), "#text=second");
    pElement->appendChild(Leaf(document, OE::XML_NODE_CDATA, "<c>"));
    pElement->appendChild(Leaf(document, OE::XML_NODE_COMMENT, "no"));
    pElement->appendChild(Element(document, "child"));
    pElement->appendChild(Leaf(document, OE::XML_NODE_TEXT, "!"));
    EXPECT_STREQ(pElement->getValue(), "second<c>!");
    EXPECT_EQ(pElement->setValue("end"), 0);
    EXPECT_STREQ(pElement->getValue(), "second<c>end");

    EXPECT_EQ(pElement->setAttribute("a", "1"), 0);
    EXPECT_EQ(pElement->setAttribute("b", "2"), 0);
    EXPECT_EQ(pElement->setAttribute("a", "3"), 0);
    EXPECT_EQ(Names(pElement->getAttributes()), "a=3 b=2");
    EXPECT_STREQ(pElement->getAttribute("b"), "2");
    EXPECT_EQ(pElement->getAttribute("B"), nullptr);
    EXPECT_STREQ(pElement->getAttributes()->findByName("b")->getValue(), "2");
    EXPECT_EQ(pElement->getAttributes()->findByName("c"), nullptr);
    EXPECT_EQ(pElement->deleteAttribute("c"), 0);
    EXPECT_EQ(pElement->deleteAttribute("a"), 0);
    EXPECT_EQ(Names(pElement->getAttributes()), "b=2");
    IXMLNode* const pB = pElement->getAttributes()->getItem(0);
    EXPECT_EQ(pB->getNextSibling(), nullptr);
    EXPECT_EQ(pElement->getAttributes()->getItem(1), nullptr);
    EXPECT_EQ(pElement->removeAttribute(pB), 0);
    EXPECT_EQ(pB->getParent(), nullptr);
    EXPECT_EQ(pElement->removeAttribute(pB), OE_F_FAIL);
    EXPECT_EQ(pElement->getAttributes()->getCount(), 0);
    pB->release();
    pElement->release();
}

// Placing nodes: a node leaves its old parent first, never goes below itself
// or its own subtree, and a removed node has no parent.
TEST(XMLDocument, NodesMoveBetweenParentsAndNeverBelowThemselves)
{
    OE::CXMLDocument document;
    IXMLNode* const pRoot = document.getRoot();
    pRoot->setName("r");
    IXMLNode* const pA = Element(document, "a");
    IXMLNode* const pB = Element(document, "b");
    IXMLNode* const pC = Element(document, "c");
    ASSERT_EQ(pRoot->appendChild(pA), 0);
    ASSERT_EQ(pRoot->appendChild(pB), 0);
    ASSERT_EQ(pA->appendChild(pC), 0);
    EXPECT_STREQ(document.write(false), "<r><a><c/></a><b/></r>");

    // Below itself, below its own child or grandchild: refused, nothing moves.
    EXPECT_EQ(pA->appendChild(pA), OE_F_FAIL);
    EXPECT_EQ(pC->appendChild(pA), OE_F_FAIL);
    EXPECT_EQ(pC->appendChild(pRoot), OE_F_FAIL);
    EXPECT_EQ(pC->insertChild(nullptr, pA), OE_F_FAIL);
    EXPECT_STREQ(document.write(false), "<r><a><c/></a><b/></r>");

    // Moved: out of a and into b; then first in the root's list.
    EXPECT_EQ(pB->appendChild(pC), 0);
    EXPECT_EQ(pC->getParent(), pB);
    EXPECT_EQ(pA->getFirstChild(), nullptr);
    EXPECT_EQ(pRoot->insertChild(pA, pC), 0);
    EXPECT_STREQ(document.write(false), "<r><c/><a/><b/></r>");
    // Whatever child the reference is, the node goes first; without one it
    // is appended; appending a child again moves it last.
    EXPECT_EQ(pRoot->insertChild(pC, pB), 0);
    EXPECT_STREQ(document.write(false), "<r><b/><c/><a/></r>");
    EXPECT_EQ(pRoot->insertChild(pA->getFirstChild(), pB), 0);
    EXPECT_STREQ(document.write(false), "<r><c/><a/><b/></r>");
    EXPECT_EQ(pRoot->appendChild(pC), 0);
    EXPECT_STREQ(document.write(false), "<r><a/><b/><c/></r>");

    // Siblings follow the list as it changes.
    EXPECT_EQ(pA->getNextSibling(), pB);
    EXPECT_EQ(pRoot->getChildAfter(pB), pC);
    EXPECT_EQ(pC->getNextSibling(), nullptr);
    EXPECT_EQ(pRoot->getChildAfter(pRoot), nullptr);
    EXPECT_EQ(pRoot->removeChild(pB), 0);
    EXPECT_EQ(pB->getParent(), nullptr);
    EXPECT_EQ(pA->getNextSibling(), pC);
    EXPECT_EQ(pRoot->removeChild(pB), OE_F_FAIL);
    EXPECT_EQ(pB->getNextSibling(), nullptr);

    // A node's release takes it out of its parent; the root stays the
    // document's, and goes below nothing.
    pC->release();
    EXPECT_STREQ(document.write(false), "<r><a/></r>");
    EXPECT_EQ(pB->appendChild(pRoot), OE_F_FAIL);
    pRoot->release();
    EXPECT_EQ(document.getRoot(), pRoot);
    EXPECT_STREQ(document.write(false), "<r><a/></r>");
    pB->release();

    // A node moves between documents too.
    OE::CXMLDocument other;
    EXPECT_EQ(other.getRoot()->appendChild(pA), 0);
    EXPECT_STREQ(document.write(false), "<r/>");
    EXPECT_STREQ(other.write(false), "<><a/></>");
    EXPECT_EQ(document.clear(), 0);
    EXPECT_NE(document.getRoot(), nullptr);
    EXPECT_STREQ(document.write(false), "</>");
}

// The counts are 16-bit: the 65,536th child or attribute is refused.
TEST(XMLDocument, ListsHoldAtMost65535Nodes)
{
    OE::CXMLDocument document;
    IXMLNode* const pRoot = document.getRoot();
    for (oeUInt i = 0; i < 65535; ++i)
        ASSERT_EQ(pRoot->appendChild(document.createNode(OE::XML_NODE_COMMENT)), 0);
    IXMLNode* const pMore = document.createNode(OE::XML_NODE_TEXT);
    EXPECT_EQ(pRoot->appendChild(pMore), OE_F_FAIL);
    EXPECT_EQ(pRoot->insertChild(pRoot->getFirstChild(), pMore), OE_F_FAIL);
    EXPECT_EQ(pRoot->setValue("text"), OE_F_FAIL);
    EXPECT_EQ(pRoot->getChildNodes()->getCount(), 65535);
    EXPECT_NE(pRoot->getChildNodes()->getItem(65534), nullptr);
    // One that is already there moves.
    EXPECT_EQ(pRoot->appendChild(pRoot->getFirstChild()), 0);
    pMore->release();

    for (oeUInt i = 0; i < 65535; ++i)
    {
        IXMLNode* const pAttribute = document.createNode(OE::XML_NODE_ATTRIBUTE);
        pAttribute->setName(("a" + std::to_string(i)).c_str());
        ASSERT_EQ(pRoot->appendAttribute(pAttribute), 0);
    }
    IXMLNode* const pExtra = document.createNode(OE::XML_NODE_ATTRIBUTE);
    EXPECT_EQ(pRoot->appendAttribute(pExtra), OE_F_FAIL);
    pExtra->release();
    EXPECT_EQ(pRoot->setAttribute("more", ""), OE_F_FAIL);
    EXPECT_EQ(pRoot->setAttribute("a7", "kept"), 0);
    EXPECT_STREQ(pRoot->getAttribute("a7"), "kept");
}

// Children taken out anywhere (the first most often), put first or last and
// moved last, in a long random run: the list, the siblings and each node's
// place in its parent follow every change.
TEST(XMLDocument, ListsFollowEveryChange)
{
    OE::CXMLDocument document;
    IXMLNode* const pRoot = document.getRoot();
    std::vector<IXMLNode*> model;
    std::vector<IXMLNode*> spare;
    for (int i = 0; i < 100; ++i)
        spare.push_back(Leaf(document, OE::XML_NODE_TEXT, std::to_string(i).c_str()));
    std::mt19937 random(48);
    for (int step = 0; step < 5000; ++step)
    {
        const unsigned what = random() % 8;
        if (what < 3 && !model.empty())
        {
            const size_t at = what == 0 ? random() % model.size() : 0;
            ASSERT_EQ(pRoot->removeChild(model[at]), 0);
            EXPECT_EQ(model[at]->getParent(), nullptr);
            spare.push_back(model[at]);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        }
        else if (what < 6 && !spare.empty())
        {
            IXMLNode* const pNode = spare.back();
            spare.pop_back();
            if (what == 3 && !model.empty())
            {
                ASSERT_EQ(pRoot->insertChild(model[random() % model.size()], pNode), 0);
                model.insert(model.begin(), pNode);
            }
            else
            {
                ASSERT_EQ(pRoot->appendChild(pNode), 0);
                model.push_back(pNode);
            }
        }
        else if (!model.empty())
        {
            const size_t at = random() % model.size();
            IXMLNode* const pNode = model[at];
            ASSERT_EQ(pRoot->appendChild(pNode), 0);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            model.push_back(pNode);
        }
        OE::IXMLNodeList* const pList = pRoot->getChildNodes();
        ASSERT_NE(pList, nullptr);
        ASSERT_EQ(pList->getCount(), model.size()) << step;
        EXPECT_EQ(pRoot->getFirstChild(), model.empty() ? nullptr : model[0]);
        for (size_t i = 0; i < model.size(); ++i)
        {
            ASSERT_EQ(pList->getItem(static_cast<uint16_t>(i)), model[i]) << step << " " << i;
            IXMLNode* const pNext = i + 1 < model.size() ? model[i + 1] : nullptr;
            ASSERT_EQ(model[i]->getNextSibling(), pNext) << step << " " << i;
            ASSERT_EQ(pRoot->getChildAfter(model[i]), pNext) << step << " " << i;
        }
    }
    for (IXMLNode* pNode : spare)
        pNode->release();
}

// A tree of any depth is written and destroyed without a call per level.
TEST(XMLDocument, DeepTreesCostNoStack)
{
    OE::CXMLDocument document;
    IXMLNode* pNode = document.getRoot();
    pNode->setName("d");
    const size_t depth = 200000;
    for (size_t i = 0; i < depth; ++i)
    {
        IXMLNode* const pChild = Element(document, "d");
        ASSERT_EQ(pNode->appendChild(pChild), 0);
        pNode = pChild;
    }
    pNode->setValue("x");
    const std::string text = document.write(false);
    ASSERT_EQ(text.size(), depth * 7 + 8);
    EXPECT_EQ(text.compare(0, 10, "<d><d><d><"), 0);
    EXPECT_EQ(text.find("x</d></d>"), 3 * (depth + 1));
    EXPECT_EQ(document.clear(), 0);
}

// Paths: a name exactly, [n] the n-th of that name from the first, '@' an
// attribute; findNodes every match in document order.
TEST(XMLDocument, FindsNodesAlongPaths)
{
    OE::CXMLDocument document;
    ASSERT_EQ(Read(document, "<root><a n='1'/><b><item k='x'/><item k='y'/></b><a n='2'><item k='z'/></a>"
                             "<a n='3'/><b><item k='w'/></b></root>")
                  .result,
              0);
    const struct
    {
        const char* szPath;
        const char* szFirst;
        const char* szAll;
    } cases[] = {
        {"root", "root", "root"},
        {"root/", "root", "root"},
        {"root/a[2]", "a", "a"},
        {"root/a[2]/@n", "n=3", "n=3"},
        {"root/a/@n", "n=1", "n=1 n=2 n=3"},
        {"root/a[1]/@n", "n=2", "n=2 n=3"},
        {"root/b/item/@k", "k=x", "k=x k=y k=w"},
        {"root/b/item[1]/@k", "k=y", "k=y"},
        {"root/a/item/@k", "", "k=z"},
        {"root/a[3]", "", ""},
        {"root/a[999999999999999]", "", ""},
        {"root/a[-1]", "", ""},
        {"root/@n", "", ""},
        {"root/c", "", ""},
        {"Root", "", ""},
        {"root/A", "", ""},
        {"root[1]", "", ""},
        {"@n", "", ""},
        {"root/a/@n/x", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases)
    {
        IXMLNode* const pFirst = document.findNode(c.szPath);
        std::string first;
        if (pFirst)
            first = pFirst->getType() == OE::XML_NODE_ELEMENT
                        ? pFirst->getName()
                        : std::string(pFirst->getName()) + "=" + pFirst->getValue();
        EXPECT_EQ(first, c.szFirst) << c.szPath;
        OE::IXMLNodeList* const pAll = document.findNodes(c.szPath);
        EXPECT_EQ(Names(pAll), c.szAll) << c.szPath;
        EXPECT_EQ(pAll == nullptr, *c.szAll == 0) << c.szPath;
        if (pAll)
            pAll->release();
    }
    // root/a[2] on a, b, a, a: the second a after the first one.
    IXMLNode* const pRoot = document.getRoot();
    EXPECT_EQ(document.findNode("root/a[2]"), pRoot->getChildNodes()->getItem(3));
    // An element's own paths start among its children.
    IXMLNode* const pB = pRoot->findNode("b");
    ASSERT_NE(pB, nullptr);
    EXPECT_EQ(pB->findNode(""), pB);
    EXPECT_STREQ(pB->findNode("item[1]/@k")->getValue(), "y");
    OE::IXMLNodeList* const pItems = pRoot->findNodes("b/item");
    EXPECT_EQ(Names(pItems), "item item item");
    pItems->release();
    EXPECT_EQ(pRoot->findNodes("x"), nullptr);

    // Texts, CDATA sections and comments go by the names they answer.
    OE::CXMLDocument mixed;
    ASSERT_EQ(Read(mixed, "<r>one<!--c--><x>in</x>two<![CDATA[d]]></r>").result, 0);
    const struct
    {
        const char* szPath;
        const char* szFirst;
        const char* szAll;
    } leaves[] = {
        {"r/#text", "#text=one", "#text=one #text=two"},
        {"r/#text[1]", "#text=two", "#text=two"},
        {"r/x/#text", "#text=in", "#text=in"},
        {"r/#comment", "#comment=c", "#comment=c"},
        {"r/#cdata-section", "#cdata-section=d", "#cdata-section=d"},
        {"r/#text/x", "", ""},
        {"r/#TEXT", "", ""},
        {"r/#tex", "", ""},
    };
    for (const auto& c : leaves)
    {
        IXMLNode* const pFirst = mixed.findNode(c.szPath);
        EXPECT_EQ(pFirst ? std::string(pFirst->getName()) + "=" + pFirst->getValue() : "", c.szFirst) << c.szPath;
        OE::IXMLNodeList* const pAll = mixed.findNodes(c.szPath);
        EXPECT_EQ(Names(pAll), c.szAll) << c.szPath;
        if (pAll)
            pAll->release();
    }
    IXMLNode* const pComment = mixed.getRoot()->findNode("#comment");
    ASSERT_NE(pComment, nullptr);
    EXPECT_STREQ(pComment->getValue(), "c");
}

// After an index only '/' or the end may follow: anything else is logged and
// matches nothing.
TEST(XMLDocument, LogsBrokenPaths)
{
    OE::CXMLDocument document;
    ASSERT_EQ(Read(document, "<r><a/><a/></r>").result, 0);
    for (const char* szPath : {"r/a[1]x", "r/a[1", "r/a[1234567890123456]", "r[0]]/a"})
    {
        OETest::CLogCapture log;
        EXPECT_EQ(document.findNode(szPath), nullptr) << szPath;
        EXPECT_EQ(document.findNodes(szPath), nullptr) << szPath;
        ASSERT_EQ(log.on("_error").size(), 2u) << szPath;
        const std::string line = log.on("_error")[0];
        EXPECT_NE(line.find("] CXMLNodeElement::internalFindNode()Invalid node specification: "), std::string::npos)
            << line;
        EXPECT_EQ(line.compare(line.size() - 3, 3, std::string(szPath).substr(std::string(szPath).size() - 3)), 0)
            << line;
    }
    OETest::CLogCapture log;
    EXPECT_NE(document.findNode("r/a[1]/"), nullptr);
    EXPECT_EQ(log.count(), 0u);
}

// The reader: what it reads, written back plain.
TEST(XMLDocument, ReadsTheSubsetOfXML)
{
    const struct
    {
        const char* szText;
        bool bTrim;
        bool bDropComments;
        const char* szWritten;
    } cases[] = {
        {"<a x=\"1\" y='2'/>", false, false, "<a x=\"1\" y=\"2\"/>"},
        {"<?xml version=\"1.0\"?>junk\n<!-- c -->\n<r>t</r>", false, false, "<r>t</r>"},
        // The comment before the root is never kept.
        {"<!-- c --><r><!-- d --></r>", false, false, "<r><!-- d --></r>"},
        {"<r><!-- d --></r>", false, true, "<r/>"},
        // Entities in values and texts; written escaped again.
        {"<a v=\"a&amp;b&quot;\">&lt;&gt;&apos;</a>", false, false, "<a v=\"a&amp;b&quot;\">&lt;&gt;&apos;</a>"},
        {"<a v='\"'/>", false, false, "<a v=\"&quot;\"/>"},
        // White space between elements: kept, or dropped with the trim flag.
        {"<r>\n  <a/>\n  <b> x </b>\n</r>", false, false, "<r>\n  <a/>\n  <b> x </b>\n</r>"},
        {"<r>\n  <a/>\n  <b> x </b>\n</r>", true, false, "<r><a/><b>x</b></r>"},
        // CDATA as it stands; lone brackets and dashes stay.
        {"<a><![CDATA[ x]y]]z<&]]]></a>", true, false, "<a><![CDATA[ x]y]]z<&]]]></a>"},
        {"<a><!-- x -- y --->t</a>", false, false, "<a><!-- x -- y --->t</a>"},
        // "<!" before anything else is dropped; the text goes on in a node of its own.
        {"<a>x<!y</a>", false, false, "<a>xy</a>"},
        // Element names as written, '/' and '=' included.
        {"<a/b c='1'><x=y/></a/b>", false, false, "<a/b c=\"1\"><x=y/></a/b>"},
        {"<a//></a//>", false, false, "<a///>"},
        {"<></>", false, false, "</>"},
        {"<a\n  x='1\n2'\n/>", false, false, "<a x=\"1\n2\"/>"},
        // Anything after the root is not read.
        {"<a/>trailing <garbage", false, false, "<a/>"},
    };
    for (const auto& c : cases)
    {
        const READ read = Read(c.szText, c.bTrim, c.bDropComments);
        EXPECT_EQ(read.result, 0) << c.szText << " " << read.error;
        EXPECT_EQ(read.error, "") << c.szText;
        EXPECT_EQ(read.text, c.szWritten) << c.szText;
    }

    OE::CXMLDocument document;
    ASSERT_EQ(Read(document, "<a>x<!y<!--c-->z</a>").result, 0);
    EXPECT_EQ(Names(document.getRoot()->getChildNodes()), "#text=x #text=y #comment=c #text=z");
    // A second read starts from a new root.
    IXMLNode* const pOld = document.getRoot();
    ASSERT_EQ(Read(document, "<b/>").result, 0);
    EXPECT_NE(document.getRoot(), pOld);
    EXPECT_STREQ(document.getRoot()->getName(), "b");
}

// Every error with its text, its line and its result.
TEST(XMLDocument, RefusesWithTheLineAndTheReason)
{
    const char* const szEnd = "An exception occurred parsing XML. Most likely an unexpected end of input stream.";
    const struct
    {
        const char* szText;
        oeUInt line;
        std::string message;
    } cases[] = {
        {"x<a/>", 1, "Unable to parse start of XML document."},
        {" <a/>", 1, "Unable to parse start of XML document."},
        {"<!DOCTYPE a>\n<a/>", 1, "Unable to parse start of XML document."},
        {"<a / >", 1, "Invalid character: '/'"},
        {"<a b =\"1\"/>", 1, "Invalid character in attribute name: b"},
        {"<a\n bc\"d='1'/>", 2, "Invalid character in attribute name: bc"},
        {"<a b>", 1, "Invalid character in attribute name: b"},
        {"<a b= '1'/>", 1, "Expecting quotes after '=' symbol."},
        {"<a b=1/>", 1, "Expecting quotes after '=' symbol."},
        {"<a b'c='1'/>", 1, "Invalid attribute name: b'c"},
        {"<a!b/>", 1, "Invalid element name: a!b"},
        {"<r>\n<a&b></a&b></r>", 2, "Invalid element name: a&b"},
        {"<a>&nbsp;</a>", 1, "Invalid entity reference: nbsp"},
        {"<a v='&#13;'/>", 1, "Invalid entity reference: #13"},
        {"<a>&abcdefgh;</a>", 1, "Invalid entity reference: abcdef"},
        {"<a><!-x--></a>", 1, "Unknown child type."},
        {"<a><![CDAT[x]]></a>", 1, "Unknown child type."},
        {"<a></a >", 1, "Start tag name: a does not match close tag name: a "},
        {"<a>\n<b>\n</B></a>", 3, "Start tag name: b does not match close tag name: B"},
        // Names and texts that end at a line feed still count it.
        {"<r\n>\n<a\nx='1'\n>t\n</b>", 6, "Start tag name: a does not match close tag name: b"},
        {"", 1, szEnd},
        {"<a>\n\ntext", 3, szEnd},
        {"<a><b/>", 1, szEnd},
        {"<a x='1", 1, szEnd},
        {"<a><!-- never closed -></a>", 1, szEnd},
    };
    for (const auto& c : cases)
        for (bool bTrim : {false, true})
        {
            const READ read = Read(c.szText, bTrim);
            EXPECT_EQ(read.result, OE_F_FAIL) << c.szText;
            EXPECT_EQ(read.error, "Error around line: " + std::to_string(c.line) + ". " + c.message) << c.szText;
        }
}

// The nodes read before an error stay; the element that failed, and those
// around it still open, go.
TEST(XMLDocument, KeepsWhatWasReadBeforeAnError)
{
    OE::CXMLDocument document;
    const READ read = Read(document, "<r><done x='1'>t</done>text<open><inner/><bad &x;/></open></r>");
    EXPECT_EQ(read.result, OE_F_FAIL);
    EXPECT_EQ(read.text, "<r><done x=\"1\">t</done>text</r>");

    // 256 open elements are read, the next one ends the read.
    std::string open;
    std::string close;
    for (oeUInt i = 0; i < OE::CXMLDocument::MAX_DEPTH; ++i)
    {
        open += "<e>\n";
        close += "</e>";
    }
    EXPECT_EQ(Read(document, open + close).result, 0);
    const READ deep = Read(document, open + "<e/>" + close);
    EXPECT_EQ(deep.result, OE_F_FAIL);
    EXPECT_EQ(deep.error, "Error around line: 257. Elements are nested deeper than 256 levels.");
    EXPECT_EQ(deep.text, "<e>\n</e>");

    // The 65,536th child or attribute cannot be placed.
    std::string wide = "<r>";
    for (int i = 0; i < 65536; ++i)
        wide += "<c/>";
    EXPECT_EQ(Read(document, wide + "</r>").error, "Error around line: 1. Unable to append child element.");
    EXPECT_EQ(document.getRoot()->getChildNodes()->getCount(), 65535);
    std::string texts = "<r>";
    for (int i = 0; i < 65535; ++i)
        texts += "<c/>";
    EXPECT_EQ(Read(document, texts + "t</r>").error, "Error around line: 1. Unable to append child text node.");
    EXPECT_EQ(Read(document, texts + "<!--c--></r>").error, "Error around line: 1. Unable to append comment.");
    EXPECT_EQ(Read(document, texts + "<![CDATA[c]]></r>").error, "Error around line: 1. Unable to append CData.");
    std::string attributes = "<r";
    for (int i = 0; i < 65536; ++i)
        attributes += " a" + std::to_string(i) + "=''";
    EXPECT_EQ(Read(document, attributes + "/>").error, "Error around line: 1. Unable to append attribute: a65535");
}

// Reads of any size give the same tree, and a failing stream ends the read.
TEST(XMLDocument, StreamsOfAnyBlockSizeAndFailingStreams)
{
    std::string text = "<?xml version='1.0'?>\n<!-- a comment -- across - blocks -->\n<root>\n";
    for (int i = 0; i < 300; ++i)
        text += "  <item id='" + std::to_string(i) + "'>t&lt;<![CDATA[c]]>]]]></item><!-- - -- -->\n";
    text += "</root>";
    OE::CXMLDocument document;
    const READ whole = Read(document, text);
    ASSERT_EQ(whole.result, 0) << whole.error;
    for (oeUInt chunk : {1u, 7u, 2047u})
        EXPECT_EQ(Read(document, text, false, false, chunk).text, whole.text) << chunk;
    // A stream longer than it says is read to its end.
    for (size_t told : {1u, 100u, 65536u})
    {
        OETest::CStringTextStream longer(text, 1000);
        longer.m_ToldSize = told;
        EXPECT_EQ(document.parse(&longer, false, false, nullptr), 0) << told;
        EXPECT_EQ(document.write(false), whole.text) << told;
    }

    // A failing read is where the text ends: the nodes before it stay.
    const READ cut = Read(document, text.substr(0, 2000));
    OETest::CStringTextStream failing(text, 1000);
    failing.m_FailAt = 2000;
    oeConstStr szError = nullptr;
    EXPECT_EQ(document.parse(&failing, false, false, &szError), OE_F_FAIL);
    EXPECT_EQ(cut.error, szError);
    EXPECT_EQ(cut.text, document.write(false));
    const std::string error = szError;
    EXPECT_EQ(error.compare(0, 19, "Error around line: "), 0) << error;
    EXPECT_NE(error.find(". An exception occurred parsing XML. Most likely an unexpected end of input stream."),
              std::string::npos)
        << error;

    // A null stream is reported and refused, the tree kept.
    OETest::CAssertCapture asserts;
    ASSERT_EQ(Read(document, "<kept/>").result, 0);
    EXPECT_EQ(document.parse(nullptr, false, false, &szError), OE_F_FAIL);
    EXPECT_STREQ(szError, "");
    ASSERT_EQ(asserts.count(), 1u);
    EXPECT_EQ(asserts.reports()[0].expression, "pSource");
    EXPECT_STREQ(document.write(false), "<kept/>");
}

// The core makes documents from a pooled factory; load reads through the
// "ResourceManager", here over the sample game's own files.
class XMLDocumentFiles : public ::testing::Test, protected OETest::CSystemRoot
{
protected:
    void SetUp() override
    {
        enterRoot("oeXMLDocument_", {"log", "packages"});
        const std::filesystem::path sample(OE_SAMPLE_DIR);
        std::filesystem::create_directories(m_Root / "packages" / "base");
        for (const char* szFolder : {"levels", "templates"})
            std::filesystem::copy(sample / szFolder, m_Root / "packages" / "base" / szFolder,
                                  std::filesystem::copy_options::recursive);
        pointSystemAtRoot("<Environment><Common><Packages><Package name='Base' path='base'/></Packages>"
                          "</Common></Environment>");
        ASSERT_EQ(CreateSystem(false), 0);
    }
    void TearDown() override
    {
        DestroySystem();
        leaveRoot();
    }
};

TEST_F(XMLDocumentFiles, LoadsTheSampleGamesFiles)
{
    void* pInterface = nullptr;
    ASSERT_EQ(CreateComponent("XMLDocument", OE_IID_XML_DOCUMENT, &pInterface), 0);
    OE::IXMLDocument* const pDocument = static_cast<OE::IXMLDocument*>(pInterface);
    void* pObject = nullptr;
    EXPECT_EQ(pDocument->getInterface(OE_IID_OBJECT, &pObject), 0);
    EXPECT_EQ(pDocument->getInterface(OE_IID_XML_PARSER, &pObject), OE_F_NO_INTERFACE);

    oeConstStr szError = nullptr;
    ASSERT_EQ(pDocument->load("base/levels/Yard.scene", true, true, &szError), 0) << szError;
    EXPECT_STREQ(szError, "");
    EXPECT_STREQ(pDocument->findNode("Scene/Entities/GateLamp/@_template")->getValue(), "Game/StreetLamp");
    OE::IXMLNodeList* const pLayers = pDocument->findNodes("Scene/Layers/Layer");
    ASSERT_NE(pLayers, nullptr);
    EXPECT_EQ(pLayers->getCount(), 3);
    EXPECT_STREQ(pLayers->getItem(2)->getAttribute("_frozen"), "true");
    pLayers->release();
    EXPECT_STREQ(pDocument->findNode("Scene/Entities/YardCrate/mesh/@file")->getValue(), "yard_crate.mesh");

    // Written plain and read again, the tree gives the same text.
    const std::string written = pDocument->write(false);
    OETest::CStringTextStream again(written);
    ASSERT_EQ(pDocument->parse(&again, true, true, nullptr), 0);
    EXPECT_EQ(written, pDocument->write(false));

    ASSERT_EQ(pDocument->load("base/templates/Level.template", false, false, &szError), 0) << szError;
    EXPECT_NE(pDocument->findNode("Templates"), nullptr);
    ASSERT_EQ(pDocument->load("base/levels/Shed.scene", true, false, &szError), 0) << szError;
    EXPECT_NE(pDocument->findNode("Scene/Entities"), nullptr);
    // The property-tree field is no XML.
    EXPECT_EQ(pDocument->load("base/levels/Field.scene", true, false, &szError), OE_F_FAIL);
    EXPECT_STREQ(szError, "Error around line: 1. Unable to parse start of XML document.");
    EXPECT_LT(pDocument->load("base/levels/Missing.scene", true, false, &szError), 0);
    EXPECT_STREQ(szError, "Error around line: 1. Error opening XML file.");
    pDocument->release();
}

// Without a "ResourceManager" there is no file to load.
TEST(XMLDocument, LoadNeedsTheResourceManager)
{
    OE::CXMLDocument document;
    oeConstStr szError = nullptr;
    EXPECT_LT(document.load("a.xml", false, false, &szError), 0);
    EXPECT_STREQ(szError, "Error around line: 1. Could not load resource manager component.");
}

// The factory lends documents four a block; release gives one back.
TEST(XMLDocument, ComesFromItsFactory)
{
    ASSERT_EQ(OETest::StartCoreRegistries(), 0);
    OE::CXMLDocument::FACTORY* const pFactory = OE::CXMLDocument::getFactory();
    EXPECT_STREQ(pFactory->getInfo()->szType, "XMLDocument");
    EXPECT_STREQ(pFactory->getInfo()->szDescription, "XML Document.");
    void* pInterface = nullptr;
    ASSERT_EQ(CreateComponent("XMLDocument", OE_IID_XML_DOCUMENT, &pInterface), 0);
    EXPECT_EQ(pFactory->getLiveCount(), 1u);
    OE::IXMLDocument* const pDocument = static_cast<OE::IXMLDocument*>(pInterface);
    EXPECT_EQ(pDocument->getRoot()->setName("r"), 0);
    EXPECT_EQ(pDocument->getRoot()->appendChild(pDocument->createNode(OE::XML_NODE_ELEMENT)), 0);
    pDocument->release();
    EXPECT_EQ(pFactory->getLiveCount(), 0u);
    OETest::StopCoreRegistries();
}

// A stream may call the document back from its reads: a parse or load there
// is refused with its own text and the running read ends as it would have; a
// release waits until the running read returns, whose text is then "".
TEST(XMLDocument, AReadSurvivesAStreamThatCallsTheDocumentBack)
{
    const std::string text = "<r a='1'><b/>t<!--c--><d><e/></d></r>";
    const std::string plain = Read(text).text;
    ASSERT_EQ(OETest::StartCoreRegistries(), 0);
    OETest::COneTextResourceManager manager;
    ASSERT_EQ(AddComponentInstance("ResourceManager", &manager), 0);
    OE::CXMLDocument::FACTORY* const pFactory = OE::CXMLDocument::getFactory();
    enum ACTION
    {
        PARSE,
        LOAD,
        RELEASE
    };
    for (bool bFile : {false, true})
    {
        for (ACTION action : {PARSE, LOAD, RELEASE})
        {
            void* pInterface = nullptr;
            ASSERT_EQ(CreateComponent("XMLDocument", OE_IID_XML_DOCUMENT, &pInterface), 0);
            OE::IXMLDocument* const pDocument = static_cast<OE::IXMLDocument*>(pInterface);
            OETest::CStringTextStream outer(text, 5);
            OETest::CStringTextStream inner("<other/>");
            manager.m_pStream = &outer;
            oeResult nested = 0;
            std::string nestedError = "(none)";
            oeUInt liveInRead = 0;
            outer.m_OnRead = [&](int read) {
                if (read != 2)
                    return;
                oeConstStr szError = nullptr;
                if (action == RELEASE)
                {
                    pDocument->release();
                    liveInRead = pFactory->getLiveCount();
                    return;
                }
                nested = action == LOAD ? pDocument->load("inner", false, false, &szError)
                                        : pDocument->parse(&inner, false, false, &szError);
                nestedError = szError ? szError : "(null)";
            };
            oeConstStr szError = nullptr;
            const oeResult result = bFile ? pDocument->load("outer", false, false, &szError)
                                          : pDocument->parse(&outer, false, false, &szError);
            EXPECT_EQ(result, 0) << bFile << action;
            EXPECT_STREQ(szError, "") << bFile << action;
            EXPECT_EQ(outer.m_bClosed, bFile) << action;
            if (action == RELEASE)
            {
                EXPECT_EQ(liveInRead, 1u) << bFile;
                EXPECT_EQ(pFactory->getLiveCount(), 0u) << bFile;
                continue;
            }
            EXPECT_EQ(nested, OE_F_FAIL) << bFile << action;
            EXPECT_EQ(nestedError, "A parse is already running on this parser.") << bFile << action;
            EXPECT_EQ(pDocument->write(false), plain) << bFile << action;
            // Refused without a trace: the document reads as before.
            outer.m_OnRead = nullptr;
            EXPECT_EQ(Read(*static_cast<OE::CXMLDocument*>(pDocument), "<other/>").text, "<other/>");
            pDocument->release();
        }
    }
    RemoveComponentInstance("ResourceManager");
    OETest::StopCoreRegistries();
}
