// The simple XML parser ("SimpleXMLParser", interface id 37): it reads XML
// from a text stream and reports each element to a handler as it goes,
// keeping no document. It reads the small part of XML the system's files use:
// one processing instruction and one comment before the root, elements,
// attributes in single or double quotes, text, comments, CDATA sections and
// the entities apos, quot, amp, lt, gt and #13.
#pragma once

#include "oeCore/oeFile.h"
#include "oeCore/oeObject.h"

namespace OE
{
// One attribute as the handler sees it (also a property of the property-tree
// parser). Both texts belong to the parser.
struct KEY_VALUE_PAIR
{
    oeConstStr szKey;
    oeConstStr szValue;
};

// The receiver of a parse. Every text is the parser's and valid only during
// the call. A negative answer aborts the parse and becomes its result; exactly
// 1 stops it there with the result 1; any other answer goes on.
class IXMLHandler
{
public:
    // line: where the element's name ended. pAttributes is null when count is
    // 0; otherwise the attributes in the order they were written.
    virtual oeResult startElement(oeConstStr szName, oeUInt line, oeUInt count, const KEY_VALUE_PAIR* pAttributes) = 0;
    virtual oeResult endElement(oeConstStr szName, oeUInt line) = 0;
    // A text without its leading and trailing white space, or a whole CDATA
    // section as it stands.
    virtual oeResult characters(oeConstStr szText) = 0;
    // The white space that stood before a text, or after it (that one in
    // reverse order). A text of white space only is not reported at all.
    virtual oeResult whitespace(oeConstStr szText) = 0;

protected:
    virtual ~IXMLHandler() = default;
};

class IXMLParser : public IObject
{
public:
    // The handler is borrowed; null parses without reports. Always 0.
    virtual oeResult setHandler(IXMLHandler* pHandler) = 0;
    // 0 for a whole document, 1 when the handler stopped it, the handler's
    // failure, or OE_F_FAIL with the error text ("Error around line: N. ...").
    // The text (never null, "" without an error) is the parser's and stays
    // valid until its next parse; pszError may be null.
    // From its own handler, a parse or parseFile of the same parser answers
    // OE_F_FAIL with a text of its own and a release waits until the running
    // parse returns (whose text is then "").
    virtual oeResult parse(ITextStream* pStream, oeConstStr* pszError) = 0;
    // Opens the file through the "ResourceManager" (open archives first), parses
    // it and closes it.
    virtual oeResult parseFile(oeConstStr szFileName, oeConstStr* pszError) = 0;

protected:
    virtual ~IXMLParser() = default;
};
}
