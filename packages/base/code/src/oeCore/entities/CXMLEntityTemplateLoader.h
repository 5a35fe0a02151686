// The XML template file: the elements inside "Templates" are templates, each
// with the attributes _name, _parents, _description, _completeEntity,
// _priority and _layer, and nothing inside.
#pragma once

#include "oeCore/oeXMLParser.h"

#include <cstdint>

namespace OE
{
class CEntityTemplateManager;

class CXMLEntityTemplateLoader final : public IXMLHandler
{
public:
    explicit CXMLEntityTemplateLoader(CEntityTemplateManager& manager) : m_Manager(manager) {}
    // Releases the parser.
    ~CXMLEntityTemplateLoader() override;
    CXMLEntityTemplateLoader(const CXMLEntityTemplateLoader&) = delete;
    CXMLEntityTemplateLoader& operator=(const CXMLEntityTemplateLoader&) = delete;

    // The symbols are not used: XML has no conditional blocks. A failure is
    // logged with the file's name and the parser's error text.
    oeResult loadTemplates(oeConstStr szFile, ITextStream* pStream, oeConstStr szSymbols);

    oeResult startElement(oeConstStr szName, oeUInt line, oeUInt count, const KEY_VALUE_PAIR* pAttributes) override;
    oeResult endElement(oeConstStr szName, oeUInt line) override;
    oeResult characters(oeConstStr) override { return 0; }
    oeResult whitespace(oeConstStr) override { return 0; }

private:
    enum STATE : uint8_t
    {
        OUTSIDE = 0,
        IN_TEMPLATES = 1,
        IN_TEMPLATE = 2,
    };

    oeResult loadTemplate(oeUInt line, oeUInt count, const KEY_VALUE_PAIR* pAttributes);

    CEntityTemplateManager& m_Manager;
    // Made on first use.
    IXMLParser* m_pParser = nullptr;
    oeConstStr m_szFile = nullptr;
    uint8_t m_State = OUTSIDE;
};
}
