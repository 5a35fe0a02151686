/*
 * Turns a property-tree text into templates registered with the manager. loadTemplates prepares
 * the parser and makes this object its handler; the parser then calls startElement and endElement,
 * and the state together with the count of passed-over nodes tells where in the nesting each call
 * falls. A template is built wholly within the start of its node: its keys are sorted into its own
 * fields and the remaining properties, then applied as fields, tags, components, parents and
 * properties. The file name, the nesting state and the property list are members shared by these
 * steps, so one object reads one file at a time.
 */
#include "oeCore/entities/CPropTreeEntityTemplateLoader.h"

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/entities/Entities.h"
#include "oeCore/entities/TemplateFileKeys.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeTrace.h"
#include "oeCore/system/Components.h"

#include <algorithm>
#include <cstring>

namespace OE
{
namespace
{
// Dropped from the items of the lists and from component names.
const char LIST_BLANKS[] = "\r\n\t ";

// The lists' separators with their blanks, made once: every template reads its lists item by item.
const CTokenCharacters& ListItems()
{
    static const CTokenCharacters characters(",", LIST_BLANKS);
    return characters;
}
const CTokenCharacters& ComponentNames()
{
    static const CTokenCharacters characters(":", LIST_BLANKS);
    return characters;
}
const CTokenCharacters& PropertyComponents()
{
    static const CTokenCharacters characters(".", LIST_BLANKS);
    return characters;
}
const CTokenCharacters& Tags()
{
    static const CTokenCharacters characters(",", "\n\t ");
    return characters;
}
}

CPropTreeEntityTemplateLoader::~CPropTreeEntityTemplateLoader()
{
    // Null when no file was ever loaded, or when the parser could not be made.
    if (m_pParser)
        m_pParser->release();
}

oeResult CPropTreeEntityTemplateLoader::loadTemplates(oeConstStr szFile, ITextStream* pStream, oeConstStr szSymbols)
{
    CTraceScope trace("OE::CPropTreeEntityTemplateLoader::loadTemplates");
    oeResult result = 0;
    // The parser is kept for later files, so whatever belongs to a single load has to be set again
    // below.
    if (!m_pParser)
    {
        result = CreateComponentAs("SimplePropTreeParser", OE_IID_PROPTREE_PARSER, &m_pParser);
        if (OE_FAILED(result))
            return result;
    }
    // Given on each load, null included, so that a kept parser does not go on with the symbols of
    // the file before.
    result = m_pParser->setPreprocessorSymbols(szSymbols);
    if (OE_FAILED(result))
        return result;
    m_pParser->setHandler(this);
    // A parse that stopped at an error can leave the state inside a template, so every load starts
    // from the outside again.
    m_State = OUTSIDE;
    m_PassedOver = 0;
    m_szFile = szFile;
    oeConstStr szError = nullptr;
    result = m_pParser->parse(pStream, &szError);
    if (OE_FAILED(result))
        LogTexts(result, 1, __FILE__, __LINE__, {"Error loading entity template file:", szFile, szError});
    // Reached after a failed parse too: the file name is the caller's and the listed keys point at
    // the parser's texts, so neither is held beyond this call.
    m_szFile = nullptr;
    m_Properties.clear();
    return result;
}

oeResult CPropTreeEntityTemplateLoader::startElement(oeConstStr szName, oeUInt line, oeUInt count,
                                                     const KEY_VALUE_PAIR* pPairs)
{
    return parseEntityTemplates(szName, line, count, pPairs);
}

oeResult CPropTreeEntityTemplateLoader::endElement(oeConstStr, oeUInt)
{
    // Steps back one level without looking at the name. With a node "Other" inside
    // "EntityTemplates", its start makes the count 1, its end brings it back to 0, and only the
    // next end returns the state to OUTSIDE.
    if (m_State == IN_TEMPLATE)
        m_State = IN_TEMPLATES;
    else if (m_State == IN_TEMPLATES)
    {
        if (m_PassedOver)
            --m_PassedOver;
        else
            m_State = OUTSIDE;
    }
    return 0;
}

oeResult CPropTreeEntityTemplateLoader::parseEntityTemplates(oeConstStr szName, oeUInt line, oeUInt count,
                                                             const KEY_VALUE_PAIR* pPairs)
{
    CTraceScope trace("OE::CPropTreeEntityTemplateLoader::parseEntityTemplates");
    switch (m_State)
    {
    // Other nodes out here are accepted and leave the state alone, so an "EntityTemplates" nested
    // inside one of them is still found.
    case OUTSIDE:
        if (StrICmp(szName, "EntityTemplates") == 0)
            m_State = IN_TEMPLATES;
        return 0;
    case IN_TEMPLATES:
        // The count is not looked at, so an "EntityTemplate" inside a passed-over node is read as
        // well.
        if (StrICmp(szName, "EntityTemplate") == 0)
            return parseEntityTemplate(line, count, pPairs);
        // Counted, so that its end does not end "EntityTemplates".
        ++m_PassedOver;
        return 0;
    default:
        // A template holds no nodes.
        return OE_F_FAIL;
    }
}

oeResult CPropTreeEntityTemplateLoader::parseEntityTemplate(oeUInt line, oeUInt count, const KEY_VALUE_PAIR* pPairs)
{
    CTraceScope trace("OE::CPropTreeEntityTemplateLoader::parseEntityTemplate");
    // Set before the keys are read, because the node's end steps back from this state.
    m_State = IN_TEMPLATE;

    TEMPLATE_FILE_KEYS keys;
    const auto before = [](const KEY_VALUE_PAIR& a, const KEY_VALUE_PAIR& b) {
        return StrICmp(a.szKey, b.szKey) < 0;
    };
    // Emptied, its storage kept for the next template.
    m_Properties.erase(m_Properties.begin(), m_Properties.end());
    for (oeUInt i = 0; i < count; ++i)
    {
        const KEY_VALUE_PAIR& pair = pPairs[i];
        // A key that names one of the template's own fields is claimed here and does not join the
        // property list.
        if (keys.take(pair.szKey, pair.szValue))
            continue;
        // The search gives both the sorted place and the test for a duplicate. The first of two
        // equal keys wins: after "mesh.shadow", a later "Mesh.Shadow" finds it and is dropped.
        KEY_VALUE_PAIR* const pAt = std::lower_bound(m_Properties.begin(), m_Properties.end(), pair, before);
        if (pAt == m_Properties.end() || StrICmp(pAt->szKey, pair.szKey) != 0)
            m_Properties.insert(pAt, pair);
    }

    // Checked before createTemplate, so a node without a name leaves nothing in the manager.
    if (!keys.szName)
    {
        LogTexts(OE_F_ENTITY_TEMPLATE_FILE_PARSE_ERROR, 1, __FILE__, __LINE__, {"No entity template name specified."});
        return OE_F_ENTITY_TEMPLATE_FILE_PARSE_ERROR;
    }
    CEntityTemplate* pTemplate = nullptr;
    oeResult result = m_Manager.createTemplate(keys.szName, m_szFile, line, &pTemplate);
    if (OE_FAILED(result))
        return result;
    pTemplate->setDescription(keys.szDescription ? keys.szDescription : "");
    // A template that does not say otherwise is complete.
    pTemplate->setCompleteEntity(keys.szCompleteEntity ? StringToBool(keys.szCompleteEntity) : 1);
    // The number is narrowed to 16 bits, so 70000 would arrive as 4464.
    pTemplate->setPriority(keys.szPriority ? static_cast<int16_t>(TextToInt32(keys.szPriority)) : NULL_ENTITY_PRIORITY);
    pTemplate->setLayer(keys.szLayer);
    setupTemplateTags(*pTemplate, keys.szTags);
    // Made before the properties are set, so that a key such as "mesh.shadow" finds the listed
    // component with its type already in place.
    result = setupTemplateComponents(*pTemplate, keys.szComponents);
    if (OE_FAILED(result))
        return result;
    result = setupTemplateParents(*pTemplate, keys.szParents);
    if (OE_FAILED(result))
        return result;
    setupTemplateProperties(*pTemplate);
    return 0;
}

void CPropTreeEntityTemplateLoader::setupTemplateTags(CEntityTemplate& entityTemplate, oeConstStr szTags)
{
    CTraceScope trace("OE::CPropTreeEntityTemplateLoader::setupTemplateTags");
    char szTag[128];
    oeConstStr p = szTags;
    // An empty token, as between the commas of "a,,b", adds no tag.
    while (GetToken(sizeof szTag, p, szTag, Tags(), &p))
        if (*szTag)
            entityTemplate.addTag(szTag);
}

// "name:Type, name:Type": each component is made with its type.
oeResult CPropTreeEntityTemplateLoader::setupTemplateComponents(CEntityTemplate& entityTemplate,
                                                                oeConstStr szComponents)
{
    CTraceScope trace("OE::CPropTreeEntityTemplateLoader::setupTemplateComponents");
    char szName[64];
    char szType[256];
    oeConstStr p = szComponents;
    // One cursor runs through the list with two separators in turn: the name is read up to the
    // colon, the type up to the comma. "mesh:Mesh, body:Physics" gives mesh with Mesh, then body
    // with Physics.
    while (GetToken(sizeof szName, p, szName, ComponentNames(), &p))
    {
        // A missing type is judged by the name before it: "mesh:Mesh," ends well, while
        // "mesh:Mesh, body" is an error, though the component mesh has been made by then.
        const bool bType = GetToken(sizeof szType, p, szType, ListItems(), &p) && *szType;
        if (!bType)
        {
            // Nothing but blanks after the last item.
            if (!*szName)
                break;
            LogTexts(OE_F_FAIL, 1, __FILE__, __LINE__,
                     {"Invalid component string in template: ", entityTemplate.getName()});
            return OE_F_ENTITY_TEMPLATE_FILE_PARSE_ERROR;
        }
        IEntityTemplateComponent* pComponent = nullptr;
        oeResult result = entityTemplate.createComponent(szName, &pComponent);
        if (OE_FAILED(result))
            return result;
        result = pComponent->setType(szType);
        if (OE_FAILED(result))
            return result;
    }
    return 0;
}

oeResult CPropTreeEntityTemplateLoader::setupTemplateParents(CEntityTemplate& entityTemplate, oeConstStr szParents)
{
    CTraceScope trace("OE::CPropTreeEntityTemplateLoader::setupTemplateParents");
    char szParent[256];
    oeConstStr p = szParents;
    while (GetToken(sizeof szParent, p, szParent, ListItems(), &p))
    {
        if (!*szParent)
            continue;
        // Parents are added in the order of the list, and the first one refused ends it.
        const oeResult result = entityTemplate.addParent(szParent);
        if (OE_FAILED(result))
            return result;
    }
    return 0;
}

// Every key of the list: a component's property text, or a meta-property;
// one that cannot be set is a warning and the next one follows.
void CPropTreeEntityTemplateLoader::setupTemplateProperties(CEntityTemplate& entityTemplate)
{
    CTraceScope trace("OE::CPropTreeEntityTemplateLoader::setupTemplateProperties");
    for (const KEY_VALUE_PAIR& pair : m_Properties)
    {
        // Stays a success for a key with neither a leading underscore nor a dot: such a key is
        // passed over without a warning.
        oeResult result = 0;
        // Tested before the dot, since "_mesh.shadow" has one too and would otherwise be taken for
        // a property of a component called "_mesh".
        if (pair.szKey[0] == '_')
        {
            // "_selector" is the template's own; "_mesh.shadow" and "_a.b.c"
            // belong to the components "mesh" and "a.b".
            char szComponent[ITEM_PROPERTY_NAME_SIZE];
            char szProperty[ITEM_PROPERTY_NAME_SIZE];
            SplitItemPropertyName(pair.szKey + 1, szComponent, szProperty);
            result = entityTemplate.setMetaProperty(szComponent, szProperty, pair.szValue);
        }
        else if (std::strchr(pair.szKey, '.'))
            result = setupTemplateComponentProperty(entityTemplate, pair.szKey, pair.szValue);
        if (OE_FAILED(result))
            LogTexts(result, 2, __FILE__, __LINE__,
                     {"Error setting template property: ", pair.szKey, " = ", pair.szValue});
    }
}

// "component.property": a component that _components did not list is made
// without a type, which a parent's component of that name gives it.
oeResult CPropTreeEntityTemplateLoader::setupTemplateComponentProperty(CEntityTemplate& entityTemplate,
                                                                       oeConstStr szKey, oeConstStr szValue)
{
    CTraceScope trace("OE::CPropTreeEntityTemplateLoader::setupTemplateComponentProperty");
    char szComponent[256];
    oeConstStr szProperty = nullptr;
    // Cuts at the first dot and leaves the rest as the property, so "mesh.a.b" is property "a.b"
    // of "mesh"; the split of meta-property keys above takes the last dot instead.
    GetToken(sizeof szComponent, szKey, szComponent, PropertyComponents(), &szProperty);
    IEntityTemplateComponent* pComponent = entityTemplate.getComponent(szComponent);
    if (!pComponent)
    {
        const oeResult result = entityTemplate.createComponent(szComponent, &pComponent);
        if (OE_FAILED(result))
            return result;
    }
    return pComponent->setProperty(szProperty, szValue);
}
}
