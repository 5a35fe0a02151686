// The simple CSV parser: reads comma-separated text in blocks of 2048
// characters and hands each row's field texts to a handler.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/oeCSVParser.h"
#include "oeCore/xml/CStreamParserBase.h"

namespace OE
{
class CSimpleCSVParser final : public ICSVParser, private CStreamParserBase
{
public:
    typedef CPooledComponentFactory<CSimpleCSVParser, 2> FACTORY;
    static constexpr oeConstStr SOURCE_FILE = __FILE__;
    static constexpr oeUInt READ_BUFFER_SIZE = 2048;
    // The parser's own errors.
    using CStreamParserBase::CException;

    // Made by the pooled factory of "SimpleCSVParser"; release gives it back.
    explicit CSimpleCSVParser(FACTORY& factory);
    // Made directly; release deletes it.
    CSimpleCSVParser();
    ~CSimpleCSVParser() override;
    CSimpleCSVParser(const CSimpleCSVParser&) = delete;
    CSimpleCSVParser& operator=(const CSimpleCSVParser&) = delete;

    oeResult getInterface(oeUInt id, void** ppInterface) override;
    void release() override;
    oeResult setHandler(ICSVHandler* pHandler) override;
    oeResult parse(ITextStream* pStream, oeConstStr* pszError) override;
    oeResult parseFile(oeConstStr szFileName, oeConstStr* pszError) override;

    // The factory of "SimpleCSVParser", made on first use; the core module
    // adopts it with deleteFactory, which also forgets it.
    static FACTORY* getFactory();
    static void deleteFactory(void* pFactory);

private:
    // A character as next() answers it, or the end of the input.
    static constexpr int END = -1;

    bool refill();
    int next();
    int need();
    int scanBlanks(CString& field);
    int scanField(CString& field);
    void scanQuoted(CString& field);

    void parseText();
    int readRow(int c);
    int readField(CString& field, int c);
    CString& fieldAt(oeUInt index);

    [[noreturn]] void failEnd();

    FACTORY* m_pFactory;
    ICSVHandler* m_pRowHandler = nullptr;
    ITextStream* m_pStream = nullptr;
    oeUInt m_Pos = 0;
    oeUInt m_End = 0;
    // The stream writes its terminator behind the characters it reads.
    char m_Buffer[READ_BUFFER_SIZE + 1];
    // The texts of the current row's fields, kept for reuse, and the
    // pointers handed to the handler.
    CArray<CString*> m_Fields;
    CArray<oeConstStr> m_FieldTexts;

    static FACTORY* s_pFactory;
};
}
