// The property-tree parser ("SimplePropTreeParser", interface id 33): it reads
// the brace-structured text of templates and scenes from a text stream and
// reports each node to the XML parser's handler as an element whose
// attributes are the node's properties:
//
//     Root
//     {
//         a = 1                  // a plain value ends at white space or '}'
//         b = "x y\n"            // quoted, with \n \r \t \\ \" and \<line feed>
//         Child { c = 2 }        /* children follow the properties */
//     }
//
// Lines "@IF WORD" and "@END" keep the lines between them only when WORD is
// found in the preprocessor symbols; blocks do not nest.
#pragma once

#include "oeCore/oeFile.h"
#include "oeCore/oeObject.h"
#include "oeCore/oeXMLParser.h"

namespace OE
{
class IPropTreeParser : public IObject
{
public:
    // The handler is borrowed; null parses without reports. Always 0.
    virtual oeResult setHandler(IXMLHandler* pHandler) = 0;
    // Symbols separated by ',' or ';' (blanks and tabs dropped, each up to
    // 255 characters), kept in capitals; null means none.
    virtual oeResult setPreprocessorSymbols(oeConstStr szSymbols) = 0;
    // 0 once the root node is read, 1 when the handler stopped it, the
    // handler's failure, or OE_F_FAIL with the error text ("Error around
    // line: N. ..."). Only the root node is read. The text (never null, ""
    // without an error) is the parser's and stays valid until its next parse;
    // pszError may be null.
    // From its own handler, a parse or parseFile of the same parser answers
    // OE_F_FAIL with a text of its own and a release waits until the running
    // parse returns (whose text is then "").
    virtual oeResult parse(ITextStream* pStream, oeConstStr* pszError) = 0;
    // Opens the file through the "ResourceManager" (open archives first),
    // parses it and closes it.
    virtual oeResult parseFile(oeConstStr szFileName, oeConstStr* pszError) = 0;

protected:
    virtual ~IPropTreeParser() = default;
};
}
