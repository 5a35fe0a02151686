// The simple CSV parser ("SimpleCSVParser", interface id 39): it reads
// comma-separated text from a text stream and hands each row, as an array of
// field texts, to a handler. A field in double quotes may hold commas and line
// feeds, and two double quotes in it stand for one. Line ends are kept as they
// are: a carriage return before a line feed stays at the end of the last field.
#pragma once

#include "oeCore/oeFile.h"
#include "oeCore/oeObject.h"

namespace OE
{
// The receiver of a parse's rows. The texts are the parser's and valid only
// during the call; a row has at least one field, possibly empty. A negative
// answer aborts the parse and becomes its result; exactly 1 stops it there
// with the result 1; any other answer goes on.
class ICSVHandler
{
public:
    virtual oeResult row(oeUInt numFields, const oeConstStr* fields) = 0;

protected:
    virtual ~ICSVHandler() = default;
};

class ICSVParser : public IObject
{
public:
    // The handler is borrowed; null parses without delivering rows. Always 0.
    virtual oeResult setHandler(ICSVHandler* pHandler) = 0;
    // 0 for the whole text, 1 when the handler stopped it, the handler's
    // failure, or OE_F_FAIL with the error text ("Error around line: N. ...").
    // Rows delivered before an error stand. The text (never null, "" without
    // an error) is the parser's and stays valid until its next parse;
    // pszError may be null.
    // From its own handler, a parse or parseFile of the same parser answers
    // OE_F_FAIL with a text of its own and a release waits until the running
    // parse returns (whose text is then "").
    virtual oeResult parse(ITextStream* pStream, oeConstStr* pszError) = 0;
    // Opens the file through the "ResourceManager" (open archives first),
    // parses it and closes it.
    virtual oeResult parseFile(oeConstStr szFileName, oeConstStr* pszError) = 0;

protected:
    virtual ~ICSVParser() = default;
};
}
