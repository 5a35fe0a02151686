// The simple XML parser against expat on every input expat accepts: the same
// elements, attributes and texts in order (expat's brought to the parser's
// rules). A document that uses what the parser's smaller XML leaves out is
// only read, for it is refused or read otherwise as the parser's rules say
// (a processing instruction in an element's content reads as an element). Expat is
// found at run time (libexpat.so.1), so the harness links nothing more than
// the others; without it, or off Linux, every input passes.
#include "oeCore/xml/CSimpleXMLParser.h"

#include "xml/XMLRecorder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(__linux__) && __has_include(<expat.h>)
#  include <dlfcn.h>
#  include <expat.h>
#  define OE_FUZZ_EXPAT 1
#endif

#if defined(OE_FUZZ_EXPAT)
namespace
{
struct EXPAT
{
    decltype(&XML_ParserCreate) pCreate = nullptr;
    decltype(&XML_ParserFree) pFree = nullptr;
    decltype(&XML_SetUserData) pSetUserData = nullptr;
    decltype(&XML_SetElementHandler) pSetElementHandler = nullptr;
    decltype(&XML_SetCharacterDataHandler) pSetCharacterDataHandler = nullptr;
    decltype(&XML_SetCommentHandler) pSetCommentHandler = nullptr;
    decltype(&XML_SetCdataSectionHandler) pSetCdataSectionHandler = nullptr;
    decltype(&XML_SetProcessingInstructionHandler) pSetProcessingInstructionHandler = nullptr;
    decltype(&XML_Parse) pParse = nullptr;
    bool bLoaded = false;

    EXPAT()
    {
        void* const hLibrary = dlopen("libexpat.so.1", RTLD_NOW);
        if (!hLibrary)
            return;
        load(hLibrary, pCreate, "XML_ParserCreate");
        load(hLibrary, pFree, "XML_ParserFree");
        load(hLibrary, pSetUserData, "XML_SetUserData");
        load(hLibrary, pSetElementHandler, "XML_SetElementHandler");
        load(hLibrary, pSetCharacterDataHandler, "XML_SetCharacterDataHandler");
        load(hLibrary, pSetCommentHandler, "XML_SetCommentHandler");
        load(hLibrary, pSetCdataSectionHandler, "XML_SetCdataSectionHandler");
        load(hLibrary, pSetProcessingInstructionHandler, "XML_SetProcessingInstructionHandler");
        load(hLibrary, pParse, "XML_Parse");
        bLoaded = pCreate && pFree && pSetUserData && pSetElementHandler && pSetCharacterDataHandler &&
                  pSetCommentHandler && pSetCdataSectionHandler && pSetProcessingInstructionHandler && pParse;
    }

    template <class F>
    static void load(void* hLibrary, F& pFunction, const char* szName)
    {
        pFunction = reinterpret_cast<F>(dlsym(hLibrary, szName));
    }
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Both sides write their reports in these words.
struct EVENTS
{
    std::vector<std::string> list;
    std::string text;
    bool bInCData = false;
    size_t depth = 0;
    size_t maxDepth = 0;

    // A text as the parser reports it.
    void flush()
    {
        const size_t first = text.find_first_not_of(" \t\r\n");
        if (first != std::string::npos)
        {
            size_t last = text.size();
            while (IsBlank(text[last - 1]))
                --last;
            if (first)
                list.push_back("ws " + text.substr(0, first));
            list.push_back("chars " + text.substr(first, last - first));
            if (last != text.size())
                list.push_back("ws " + std::string(text.rbegin(), text.rbegin() + (text.size() - last)));
        }
        text.clear();
    }

    static EVENTS& of(void* p) { return *static_cast<EVENTS*>(p); }
    static void XMLCALL start(void* p, const XML_Char* szName, const XML_Char** pAttributes)
    {
        EVENTS& e = of(p);
        e.flush();
        std::string event = "start " + std::string(szName);
        for (; *pAttributes; pAttributes += 2)
            event += " " + std::string(pAttributes[0]) + "=" + pAttributes[1];
        e.list.push_back(event);
        if (++e.depth > e.maxDepth)
            e.maxDepth = e.depth;
    }
    static void XMLCALL end(void* p, const XML_Char* szName)
    {
        EVENTS& e = of(p);
        e.flush();
        e.list.push_back("end " + std::string(szName));
        --e.depth;
    }
    static void XMLCALL characters(void* p, const XML_Char* s, int length)
    {
        of(p).text.append(s, static_cast<size_t>(length));
    }
    static void XMLCALL comment(void* p, const XML_Char*) { of(p).flush(); }
    static void XMLCALL instruction(void* p, const XML_Char*, const XML_Char*) { of(p).flush(); }
    // A CDATA section is one report, as it stands.
    static void XMLCALL startCData(void* p) { of(p).flush(); }
    static void XMLCALL endCData(void* p)
    {
        EVENTS& e = of(p);
        e.list.push_back("chars " + e.text);
        e.text.clear();
    }
};

class CRecorder final : public OE::IXMLHandler
{
public:
    oeResult startElement(oeConstStr szName, oeUInt, oeUInt count, const OE::KEY_VALUE_PAIR* pPairs) override
    {
        std::string event = "start " + std::string(szName);
        for (oeUInt i = 0; i < count; ++i)
        {
            // Expat turns tabs and line feeds in values into blanks.
            std::string value = pPairs[i].szValue;
            for (char& c : value)
                if (c == '\t' || c == '\n')
                    c = ' ';
            event += " " + std::string(pPairs[i].szKey) + "=" + value;
        }
        m_Events.push_back(event);
        return 0;
    }
    oeResult endElement(oeConstStr szName, oeUInt) override
    {
        m_Events.push_back("end " + std::string(szName));
        return 0;
    }
    oeResult characters(oeConstStr szText) override
    {
        m_Events.push_back("chars " + std::string(szText));
        return 0;
    }
    oeResult whitespace(oeConstStr szText) override
    {
        m_Events.push_back("ws " + std::string(szText));
        return 0;
    }

    std::vector<std::string> m_Events;
};

// Whether the document uses what the parser leaves out of XML: a DOCTYPE,
// character references, a byte-order mark, processing instructions but one at
// the start, more than one comment before the root, white space in an end
// tag, or nesting past the parser's limit.
bool UsesWhatTheParserLeavesOut(const std::string& text, size_t maxDepth)
{
    if (text.find("<!DOCTYPE") != std::string::npos || text.find("&#") != std::string::npos ||
        text.compare(0, 3, "\xEF\xBB\xBF") == 0 || maxDepth > OE::CSimpleXMLParser::MAX_DEPTH)
        return true;
    const size_t first = text.find('<');
    const size_t instruction = text.find("<?");
    if (instruction != std::string::npos &&
        (instruction != first || text.find("<?", instruction + 2) != std::string::npos))
        return true;
    // The prolog: up to the first '<' that starts an element.
    size_t root = first;
    while (root != std::string::npos && root + 1 < text.size() &&
           (text[root + 1] == '?' || text[root + 1] == '!'))
        root = text.find('<', root + 1);
    const std::string prolog = text.substr(0, root);
    const size_t comment = prolog.find("<!--");
    if (comment != std::string::npos && prolog.find("<!--", comment + 4) != std::string::npos)
        return true;
    for (size_t end = text.find("</"); end != std::string::npos; end = text.find("</", end + 2))
    {
        const size_t close = text.find('>', end);
        for (size_t i = end + 2; close != std::string::npos && i < close; ++i)
            if (IsBlank(text[i]))
                return true;
    }
    return false;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const EXPAT s_Expat;
    // Expat makes "\r\n" and "\r" line feeds; the parser keeps them.
    if (!s_Expat.bLoaded || std::memchr(data, '\r', size) || size > 1000000)
        return 0;
    EVENTS expat;
    // The encoding is fixed, as the parser reads bytes as they are.
    XML_Parser pParser = s_Expat.pCreate("UTF-8");
    s_Expat.pSetUserData(pParser, &expat);
    s_Expat.pSetElementHandler(pParser, &EVENTS::start, &EVENTS::end);
    s_Expat.pSetCharacterDataHandler(pParser, &EVENTS::characters);
    s_Expat.pSetCommentHandler(pParser, &EVENTS::comment);
    s_Expat.pSetProcessingInstructionHandler(pParser, &EVENTS::instruction);
    s_Expat.pSetCdataSectionHandler(pParser, &EVENTS::startCData, &EVENTS::endCData);
    const bool bAccepted =
        s_Expat.pParse(pParser, reinterpret_cast<const char*>(data), static_cast<int>(size), 1) == XML_STATUS_OK;
    s_Expat.pFree(pParser);
    if (!bAccepted)
        return 0;

    OE::CSimpleXMLParser* pOurs = new OE::CSimpleXMLParser();
    CRecorder recorder;
    OETest::CStringTextStream stream(std::string(reinterpret_cast<const char*>(data), size));
    pOurs->setHandler(&recorder);
    const oeResult result = pOurs->parse(&stream, nullptr);
    pOurs->release();
    if (UsesWhatTheParserLeavesOut(std::string(reinterpret_cast<const char*>(data), size), expat.maxDepth))
        return 0;
    if (result != 0 || recorder.m_Events != expat.list)
        __builtin_trap();
    return 0;
}
#else
extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t)
{
    return 0;
}
#endif
