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
    using CStreamParserBase::READ_BUFFER_SIZE;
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

    oeResult parseStream(ITextStream* pStream, oeConstStr* pszError);
    bool refill();
    int next();
    int need();
    template <bool COUNT_LINES, class ADMITS>
    bool scanRun(ADMITS admits);

    void beginField();
    void appendRun(const char* pStart, const char* pEnd);
    void endField();
    bool inBuffer(oeConstStr szText) const;
    void spillRow();

    void parseText();
    int readRow(int c);
    int readField(int c);

    [[noreturn]] void failEnd();

    FACTORY* m_pFactory;
    ICSVHandler* m_pRowHandler = nullptr;
    // The current row's field texts: in the buffer while it holds them, in
    // m_Fields (kept for reuse) once a refill took it over.
    CArray<oeConstStr> m_FieldTexts;
    CArray<CString*> m_Fields;
    oeUInt m_NumFields = 0;
    // The field being read: from m_pFieldStart to m_pFieldEnd in the buffer,
    // or in m_pSpill once a refill took the buffer over.
    bool m_bInField = false;
    char* m_pFieldStart = nullptr;
    char* m_pFieldEnd = nullptr;
    CString* m_pSpill = nullptr;

    static FACTORY* s_pFactory;
};
}
