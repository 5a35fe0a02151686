// The property-tree parser: a streaming reader of brace-structured text that
// reports nodes to an XML handler as it reads, in blocks of 2048 characters,
// with the "@IF"/"@END" blocks of the line preprocessor taken out in its
// character reader.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/oePropTreeParser.h"
#include "oeCore/xml/CStreamParserBase.h"

#include <cstdint>

namespace OE
{
class CSimplePropTreeParser final : public IPropTreeParser, private CStreamParserBase
{
public:
    typedef CPooledComponentFactory<CSimplePropTreeParser, 2> FACTORY;
    static constexpr oeConstStr SOURCE_FILE = __FILE__;
    using CStreamParserBase::READ_BUFFER_SIZE;
    // Open nodes at most, as for the XML parser.
    static constexpr oeUInt MAX_DEPTH = 256;

    // Made by the pooled factory of "SimplePropTreeParser"; release gives it back.
    explicit CSimplePropTreeParser(FACTORY& factory);
    // Made directly; release deletes it.
    CSimplePropTreeParser();
    ~CSimplePropTreeParser() override;
    CSimplePropTreeParser(const CSimplePropTreeParser&) = delete;
    CSimplePropTreeParser& operator=(const CSimplePropTreeParser&) = delete;

    oeResult getInterface(oeUInt id, void** ppInterface) override;
    void release() override;
    oeResult setHandler(IXMLHandler* pHandler) override;
    oeResult setPreprocessorSymbols(oeConstStr szSymbols) override;
    oeResult parse(ITextStream* pSource, oeConstStr* pszError) override;
    oeResult parseFile(oeConstStr szFileName, oeConstStr* pszError) override;

    // "PC;DEBUG;" for the symbols pc and debug.
    oeConstStr getPreprocessorSymbols() const { return m_Symbols.c_str(); }

    // The factory of "SimplePropTreeParser", made on first use; the core
    // module adopts it with deleteFactory, which also forgets it.
    static FACTORY* getFactory();
    static void deleteFactory(void* pFactory);

private:
    // Block states of the preprocessor.
    enum BLOCK_STATE : uint8_t
    {
        BLOCK_NONE = 0,
        BLOCK_DROPPED = 1,
        BLOCK_KEPT = 2,
    };

    oeResult parseStream(ITextStream* pSource, oeConstStr* pszError);

    // The character reader: the next character into m_C, with directives
    // processed and dropped blocks left out. False only at the end of the
    // input when no more is required (m_bEnd is then set).
    bool next(bool bRequired);
    bool nextSlow(bool bRequired);
    bool readRaw(char& c, bool bRequired);
    bool directive(char& c);
    bool readDirectiveWord(char& c, CString& word);
    // Appends the characters after the current one that are outside the stop
    // classes, straight from the buffer, and makes the last of them current.
    void appendRun(CString& text, uint8_t stopMask);

    void parseDocument();
    void parseNode(oeUInt depth, oeUInt nameLine);
    void readValue(CString& value);
    void skipBlockComment();
    void skipLine();
    void reportStart(oeUInt depth, oeUInt nameLine);

    [[noreturn]] void failEnd();

    FACTORY* m_pFactory;
    // The current character, and whether the input has ended instead.
    char m_C = 0;
    bool m_bEnd = false;
    // Set at the start and after every line feed or carriage return: an '@'
    // there starts a directive.
    bool m_bLineStart = true;
    uint8_t m_BlockState = BLOCK_NONE;
    // The properties of the current node.
    oeUInt m_NumProperties = 0;
    // The name being read, swapped into its place when it turns out to be a
    // property's or a child's.
    CString* m_pName;
    CString* m_pWord;
    CString m_Symbols;

    static FACTORY* s_pFactory;
};
}
