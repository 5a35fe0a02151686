// The simple XML parser: a streaming reader that reports elements, texts and
// white space to a handler as it reads, in blocks of 2048 characters.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/oeXMLParser.h"
#include "oeCore/xml/CXMLTextReader.h"

#include <cstdint>

namespace OE
{
class CSimpleXMLParser final : public IXMLParser, private CXMLTextReader
{
public:
    typedef CPooledComponentFactory<CSimpleXMLParser, 2> FACTORY;
    static constexpr oeConstStr SOURCE_FILE = __FILE__;
    using CXMLTextReader::MAX_DEPTH;
    using CXMLTextReader::READ_BUFFER_SIZE;

    // Made by the pooled factory of "SimpleXMLParser"; release gives it back.
    explicit CSimpleXMLParser(FACTORY& factory);
    // Made directly (before any registry exists); release deletes it.
    CSimpleXMLParser();
    ~CSimpleXMLParser() override;
    CSimpleXMLParser(const CSimpleXMLParser&) = delete;
    CSimpleXMLParser& operator=(const CSimpleXMLParser&) = delete;

    oeResult getInterface(oeUInt id, void** ppInterface) override;
    void release() override;
    oeResult setHandler(IXMLHandler* pHandler) override;
    oeResult parse(ITextStream* pStream, oeConstStr* pszError) override;
    oeResult parseFile(oeConstStr szFileName, oeConstStr* pszError) override;

    // The factory of "SimpleXMLParser", made on first use; the core module
    // adopts it with deleteFactory, which also forgets it.
    static FACTORY* getFactory();
    static void deleteFactory(void* pFactory);

private:
    oeResult parseStream(ITextStream* pStream, oeConstStr* pszError);
    void parseDocument();
    bool readStartTag(oeUInt depth, char first);
    char readAttribute(oeUInt index, char first);
    void readText(CString& text);
    void deliverText(CString& text);
    void readEndTag(oeUInt depth);

    FACTORY* m_pFactory;
    // The scratch texts: names and texts being read, and white space. The
    // attributes of the current start tag are the base's pairs.
    CString* m_pText;
    CString* m_pWhitespace;

    static FACTORY* s_pFactory;
};
}
