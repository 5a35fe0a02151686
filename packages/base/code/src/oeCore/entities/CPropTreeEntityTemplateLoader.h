// The property-tree template file: the "EntityTemplate" nodes inside
// "EntityTemplates" are templates; their keys name the template's own fields
// (_name, _description, _priority, _completeEntity, _layer, _tags,
// _components, _parents), its components' property texts (component.property)
// and meta-properties (_property, _component.property).
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/oePropTreeParser.h"

#include <cstdint>

namespace OE
{
class CEntityTemplate;
class CEntityTemplateManager;

class CPropTreeEntityTemplateLoader final : public IXMLHandler
{
public:
    explicit CPropTreeEntityTemplateLoader(CEntityTemplateManager& manager) : m_Manager(manager) {}
    // Releases the parser.
    ~CPropTreeEntityTemplateLoader() override;
    CPropTreeEntityTemplateLoader(const CPropTreeEntityTemplateLoader&) = delete;
    CPropTreeEntityTemplateLoader& operator=(const CPropTreeEntityTemplateLoader&) = delete;

    // The symbols choose the "@IF" blocks; null means none. A failure is
    // logged with the file's name and the parser's error text.
    oeResult loadTemplates(oeConstStr szFile, ITextStream* pStream, oeConstStr szSymbols);

    oeResult startElement(oeConstStr szName, oeUInt line, oeUInt count, const KEY_VALUE_PAIR* pPairs) override;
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

    oeResult parseEntityTemplates(oeConstStr szName, oeUInt line, oeUInt count, const KEY_VALUE_PAIR* pPairs);
    oeResult parseEntityTemplate(oeUInt line, oeUInt count, const KEY_VALUE_PAIR* pPairs);
    void setupTemplateTags(CEntityTemplate& entityTemplate, oeConstStr szTags);
    oeResult setupTemplateComponents(CEntityTemplate& entityTemplate, oeConstStr szComponents);
    oeResult setupTemplateParents(CEntityTemplate& entityTemplate, oeConstStr szParents);
    void setupTemplateProperties(CEntityTemplate& entityTemplate);
    oeResult setupTemplateComponentProperty(CEntityTemplate& entityTemplate, oeConstStr szKey, oeConstStr szValue);

    CEntityTemplateManager& m_Manager;
    // Made on first use.
    IPropTreeParser* m_pParser = nullptr;
    oeConstStr m_szFile = nullptr;
    uint8_t m_State = OUTSIDE;
    // Nodes open inside "EntityTemplates" that are passed over: its own end
    // is the one that comes when none is open.
    oeUInt m_PassedOver = 0;
    // The property and meta-property keys of the template being read, in
    // case-insensitive key order, each once; the texts are the parser's.
    CArray<KEY_VALUE_PAIR> m_Properties;
};
}
