// The simple XML parser: a streaming reader that reports elements, texts and
// white space to a handler as it reads, in blocks of 2048 characters.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/oeXMLParser.h"
#include "oeCore/xml/CStreamParserBase.h"

#include <cstdint>

namespace OE
{
class CSimpleXMLParser final : public IXMLParser, private CStreamParserBase
{
public:
    typedef CPooledComponentFactory<CSimpleXMLParser, 2> FACTORY;
    static constexpr oeConstStr SOURCE_FILE = __FILE__;
    static constexpr oeUInt READ_BUFFER_SIZE = 2048;
    // Open elements at most: a document from the network must not exhaust
    // the stack of whoever reads it.
    static constexpr oeUInt MAX_DEPTH = 256;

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
    bool refill();
    char get();
    char scanRun(uint16_t stopMask, CString* pOut);
    void consume();
    void unget(char c);
    char skipWhitespace(char c);

    void parseDocument();
    bool readStartTag(oeUInt depth, char first);
    char readAttribute(oeUInt index, char first);
    void readEntity(CString& out);
    void readText(CString& text);
    void deliverText(CString& text);
    void readCData();
    void readEndTag(oeUInt depth);
    void skipComment();
    void skipProcessingInstruction();

    [[noreturn]] void failEnd();

    FACTORY* m_pFactory;
    ITextStream* m_pStream = nullptr;
    oeUInt m_Pos = 0;
    oeUInt m_End = 0;
    // The stream writes its terminator behind the characters it reads.
    char m_Buffer[READ_BUFFER_SIZE + 1];
    // The scratch texts: names and texts being read, white space and entity
    // names. The attributes of the current start tag are the base's pairs.
    CString* m_pText;
    CString* m_pWhitespace;
    CString* m_pEntity;

    static FACTORY* s_pFactory;
};
}
