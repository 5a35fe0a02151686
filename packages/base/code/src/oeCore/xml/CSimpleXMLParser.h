// The simple XML parser: a streaming reader that reports elements, texts and
// white space to a handler as it reads, in blocks of 2048 characters.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/oeXMLParser.h"

#include <cstdint>

namespace OE
{
class CSimpleXMLParser final : public IXMLParser
{
public:
    typedef CPooledComponentFactory<CSimpleXMLParser, 2> FACTORY;
    static constexpr oeConstStr SOURCE_FILE = __FILE__;
    static constexpr oeUInt READ_BUFFER_SIZE = 2048;
    // Open elements at most: a document from the network must not exhaust
    // the stack of whoever reads it.
    static constexpr oeUInt MAX_DEPTH = 256;

    // The parser's own errors. The error text is set before one is thrown;
    // the entry points catch it and answer OE_F_FAIL.
    class CException
    {
    };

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
    // A handler's answer that ends the parse.
    struct STOP
    {
        oeResult result;
    };

    // Scratch texts: from the string-buffer pool when there is one.
    CString* takeString();
    void giveString(CString* pString);
    CString& nameAt(oeUInt depth);
    void prepareAttribute(oeUInt index);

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

    void check(oeResult result);
    void setError(oeConstStr szMessage, oeConstStr szDetail = nullptr, oeConstStr szMore = nullptr,
                  oeConstStr szLast = nullptr);
    [[noreturn]] void fail(oeConstStr szMessage, oeConstStr szDetail = nullptr, oeConstStr szMore = nullptr,
                           oeConstStr szLast = nullptr);
    [[noreturn]] void failEnd();

    FACTORY* m_pFactory;
    bool m_bPooledStrings;
    IXMLHandler* m_pHandler = nullptr;
    ITextStream* m_pStream = nullptr;
    oeUInt m_Line = 1;
    oeUInt m_NameLine = 1;
    oeUInt m_Pos = 0;
    oeUInt m_End = 0;
    // The stream writes its terminator behind the characters it reads.
    char m_Buffer[READ_BUFFER_SIZE + 1];
    // The names of the open elements, one string per depth, kept for reuse.
    CArray<CString*> m_Names;
    // The attributes of the current start tag and the pairs handed out.
    CArray<CString*> m_AttributeNames;
    CArray<CString*> m_AttributeValues;
    CArray<KEY_VALUE_PAIR> m_Pairs;
    // The four scratch texts: names and texts being read, white space, the
    // error text and entity names.
    CString* m_pText;
    CString* m_pWhitespace;
    CString* m_pError;
    CString* m_pEntity;

    static FACTORY* s_pFactory;
};
}
