// The escaping that every XML writer of the core shares: the document, the
// scene saver and dumper, and the module description.
#pragma once

#include "oeCore/Utils/CString.h"

namespace OE
{
// Appends the text with '&', '<', '>', '\'' and '"' written as "&amp;",
// "&lt;", "&gt;", "&apos;" and "&quot;"; every other byte as it stands. A
// null text appends nothing.
void AppendEscapedXML(CString& out, oeConstStr szText);
void AppendEscapedXML(CString& out, const char* pFirst, const char* pLast);
}
