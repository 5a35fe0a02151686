// The XML document's reader over arbitrary bytes, read through a text stream
// as a file would be; the first byte picks the trim and drop-comments flags.
// A refused input leaves an error text with its line. An accepted one is a
// fixed point: written plain and read again it gives the same tree (texts
// that stood side by side read back as one) and, written again, the same text.
#include "oeCore/files/CTextStream.h"
#include "oeCore/xml/CXMLDocument.h"

#include "FuzzCheck.h"
#include "FuzzTextStream.h"
#include "xml/XMLRecorder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
using OE::IXMLNode;

// The tree as text that tells every node apart, runs of texts joined.
// bNameless: an element below the root has no name.
void Describe(IXMLNode* pNode, std::string& out, bool& bNameless)
{
    out += "<" + std::to_string(pNode->getType()) + ":" + pNode->getName() + "|";
    if (pNode->getType() != OE::XML_NODE_ELEMENT)
    {
        out += std::string(pNode->getValue()) + ">";
        return;
    }
    if (OE::IXMLNodeList* const pAttributes = pNode->getAttributes())
        for (uint16_t i = 0; i < pAttributes->getCount(); ++i)
            out += std::string(pAttributes->getItem(i)->getName()) + "=" + pAttributes->getItem(i)->getValue() + ";";
    bool bInText = false;
    for (IXMLNode* pChild = pNode->getFirstChild(); pChild; pChild = pChild->getNextSibling())
    {
        FUZZ_CHECK(pChild->getParent() == pNode);
        if (pChild->getType() == OE::XML_NODE_TEXT)
        {
            out += bInText ? "" : "<text|";
            out += pChild->getValue();
            bInText = true;
            continue;
        }
        if (bInText)
            out += ">";
        bInText = false;
        bNameless = bNameless || (pChild->getType() == OE::XML_NODE_ELEMENT && !*pChild->getName());
        Describe(pChild, out, bNameless);
    }
    if (bInText)
        out += ">";
    out += "/>";
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool bTrim = (data[0] & 0x01) != 0;
    const bool bDropComments = (data[0] & 0x02) != 0;
    OE::CTextStream* const pStream = OEFuzz::OpenTextAfterFirstByte(data, size);
    if (!pStream)
        return 0;
    OE::CXMLDocument* const pDocument = new OE::CXMLDocument();
    oeConstStr szError = nullptr;
    const oeResult result = pDocument->parse(pStream, bTrim, bDropComments, &szError);
    pStream->close();
    FUZZ_CHECK(szError);
    if (result != 0)
    {
        FUZZ_CHECK(result == OE_F_FAIL);
        FUZZ_CHECK(std::strncmp(szError, "Error around line: ", 19) == 0);
        pDocument->release();
        return 0;
    }
    FUZZ_CHECK(*szError == 0);
    std::string tree;
    bool bNameless = false;
    Describe(pDocument->getRoot(), tree, bNameless);
    const std::string written = pDocument->write(false);
    // Two trees the writer's layout cannot give back: a root named from '?'
    // (after a processing instruction) reads as one again, the plain text
    // having no declaration before it; a nameless element below the root
    // ("< />") is written "</>", an end tag.
    if (pDocument->getRoot()->getName()[0] != '?' && !bNameless)
    {
        OETest::CStringTextStream again(written);
        FUZZ_CHECK(pDocument->parse(&again, bTrim, bDropComments, &szError) == 0);
        std::string reread;
        Describe(pDocument->getRoot(), reread, bNameless);
        FUZZ_CHECK(reread == tree);
        FUZZ_CHECK(written == pDocument->write(false));
    }
    pDocument->release();
    return 0;
}
