// What the streaming XML, property-tree and CSV parsers share: the stream
// read in blocks of 2048 characters, scratch texts from the string-buffer
// pool, the names of the open nodes, the pairs handed to the handler, and the
// error text with the line it names.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/oeFile.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeXMLParser.h"

namespace OE
{
class CStreamParserBase
{
public:
    static constexpr oeUInt READ_BUFFER_SIZE = 2048;
    // The error text of a parse started from inside one of the same parser.
    static constexpr char ALREADY_PARSING[] = "A parse is already running on this parser.";

    // The parser's own errors. The error text is set before one is thrown;
    // the entry points catch it and answer OE_F_FAIL.
    class CException
    {
    };

protected:
    // A handler's answer that ends the parse.
    struct STOP
    {
        oeResult result;
    };

    CStreamParserBase();
    ~CStreamParserBase();
    CStreamParserBase(const CStreamParserBase&) = delete;
    CStreamParserBase& operator=(const CStreamParserBase&) = delete;

    // A new read of pStream from its first block, at line 1.
    void startStream(ITextStream* pStream)
    {
        m_pStream = pStream;
        m_Pos = m_End = 0;
        m_Line = 1;
        m_NameLine = 1;
    }

    // The stream's next block into m_Block, read from its start; false at
    // the end of the input. A read that fails, or answers more than it was
    // asked for, is an unexpected end: the parse fails with szUnexpectedEnd.
    bool readBlock(oeConstStr szUnexpectedEnd);

    // Scratch texts: from the string-buffer pool when there was one at
    // construction and still is.
    CString* takeString();
    void giveString(CString* pString);

    // The scratch text at index of list, which grows with scratch texts
    // to hold it; they go back in the destructor of whoever owns the list.
    CString& scratchAt(CArray<CString*>& list, oeUInt index)
    {
        if (index >= list.size())
            growScratch(list, index);
        return *list[static_cast<oeInt>(index)];
    }

    // The name text of the open node at depth.
    CString& nameAt(oeUInt depth) { return scratchAt(m_Names, depth); }

    // The key and value texts of pair index, the value emptied: the property
    // tree swaps its key in.
    void preparePair(oeUInt index)
    {
        scratchAt(m_Keys, index);
        scratchAt(m_Values, index).resize(0);
    }

    // The first count pairs for the handler; null when there are none.
    const KEY_VALUE_PAIR* pairs(oeUInt count)
    {
        m_Pairs.resize(count);
        for (oeUInt i = 0; i < count; ++i)
        {
            KEY_VALUE_PAIR& pair = m_Pairs[static_cast<oeInt>(i)];
            pair.szKey = m_Keys[static_cast<oeInt>(i)]->c_str();
            pair.szValue = m_Values[static_cast<oeInt>(i)]->c_str();
        }
        return count ? m_Pairs.begin() : nullptr;
    }

    // A failure or 1 from the handler ends the parse with that answer.
    void check(oeResult result)
    {
        if (OE_FAILED(result) || result == 1)
            throw STOP{result};
    }

    // "Error around line: <line>. " and the texts given.
    void setError(oeConstStr szMessage, oeConstStr szDetail = nullptr, oeConstStr szMore = nullptr,
                  oeConstStr szLast = nullptr);
    [[noreturn]] void fail(oeConstStr szMessage, oeConstStr szDetail = nullptr, oeConstStr szMore = nullptr,
                           oeConstStr szLast = nullptr);

    // Runs the parse; answers its result, OE_F_FAIL for an error of the
    // parser's, or the handler's answer that stopped it. Anything else thrown
    // (a handler's exception, a failed allocation) must not leave the
    // library: it ends the parse like an error of its own, szUnknownError.
    template <class BODY>
    oeResult guard(BODY&& body, oeConstStr szUnknownError)
    {
        oeResult result = 0;
        try
        {
            body();
        }
        catch (const CException&)
        {
            result = OE_F_FAIL;
        }
        catch (const STOP& stop)
        {
            result = stop.result;
        }
        catch (...)
        {
            result = OE_F_FAIL;
            try
            {
                setError(szUnknownError);
            }
            catch (...)
            {
                m_pError->resize(0);
            }
        }
        return result;
    }

    // Runs an entry point of self. One called while a parse of this parser
    // runs (from its handler) answers OE_F_FAIL with ALREADY_PARSING and
    // touches nothing of that parse. A release meanwhile waits until the
    // parse returns; its error text, which goes with the parser, is then "".
    template <class ENTRY>
    oeResult enter(IObject& self, oeConstStr* pszError, ENTRY&& entry)
    {
        if (m_bParsing)
        {
            if (pszError)
                *pszError = ALREADY_PARSING;
            return OE_F_FAIL;
        }
        m_bParsing = true;
        const oeResult result = entry();
        m_bParsing = false;
        if (m_bReleased)
        {
            if (pszError)
                *pszError = "";
            self.release();
        }
        return result;
    }

    // True while a parse runs: the release is then left to its return.
    bool releaseLater()
    {
        m_bReleased = m_bParsing;
        return m_bParsing;
    }

    // Opens szFileName through the resource manager and hands the stream to
    // parse; szOpenError is the error text when it would not open.
    template <class PARSE>
    oeResult parseResourceFile(oeConstStr szFileName, oeConstStr szOpenError, oeConstStr* pszError, PARSE&& parse)
    {
        // A reused parser must not show the line where its last parse ended.
        m_Line = 1;
        oeResult result = 0;
        try
        {
            ITextStream* pStream = nullptr;
            result = openFile(szFileName, szOpenError, &pStream);
            if (pStream)
            {
                result = parse(pStream);
                pStream->close();
            }
        }
        catch (...)
        {
            result = OE_F_OUT_OF_MEMORY;
            m_pError->resize(0);
        }
        if (pszError)
            *pszError = m_pError->c_str();
        return result;
    }

    // parseResourceFile as an entry point of self.
    template <class PARSE>
    oeResult enterFile(IObject& self, oeConstStr szFileName, oeConstStr szOpenError, oeConstStr* pszError,
                       PARSE&& parse)
    {
        return enter(self, pszError, [&] { return parseResourceFile(szFileName, szOpenError, pszError, parse); });
    }

    bool m_bPooledStrings;
    ITextStream* m_pStream = nullptr;
    // The position and the end of the characters read in m_Block.
    oeUInt m_Pos = 0;
    oeUInt m_End = 0;
    // The stream writes its terminator behind the characters it reads.
    char m_Block[READ_BUFFER_SIZE + 1];
    IXMLHandler* m_pHandler = nullptr;
    oeUInt m_Line = 1;
    // The line of the current name's last character.
    oeUInt m_NameLine = 1;
    // The names of the open nodes, one string per depth, kept for reuse.
    CArray<CString*> m_Names;
    // The keys and values of the current node and the pairs handed out.
    CArray<CString*> m_Keys;
    CArray<CString*> m_Values;
    CArray<KEY_VALUE_PAIR> m_Pairs;
    CString* m_pError;

private:
    bool m_bParsing = false;
    bool m_bReleased = false;

    void growScratch(CArray<CString*>& list, oeUInt index);
    // The stream, or null with the error text set.
    oeResult openFile(oeConstStr szFileName, oeConstStr szOpenError, ITextStream** ppStream);
};
}
