/*
 * Turns an XML stream into templates in the template manager. loadTemplates hands this object to
 * the parser as its handler, and the parser calls back into startElement and endElement while
 * parse runs. A small state machine tracks the depth, so that an element directly inside
 * "Templates" reaches loadTemplate. The file name travels through a member because the callbacks
 * have no parameter for it.
 */
#include "oeCore/entities/CXMLEntityTemplateLoader.h"

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/entities/TemplateFileKeys.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeTrace.h"
#include "oeCore/system/Components.h"

namespace OE
{
CXMLEntityTemplateLoader::~CXMLEntityTemplateLoader()
{
    if (m_pParser)
        m_pParser->release();
}

oeResult CXMLEntityTemplateLoader::loadTemplates(oeConstStr szFile, ITextStream* pStream, oeConstStr)
{
    CTraceScope trace("OE::CXMLEntityTemplateLoader::loadTemplates");
    if (!m_pParser)
    {
        const oeResult result = CreateComponentAs("SimpleXMLParser", OE_IID_XML_PARSER, &m_pParser);
        if (OE_FAILED(result))
            return result;
    }
    m_pParser->setHandler(this);
    // The parser and this object are reused between files, and a parse that failed midway can
    // leave the state inside an element, so each load starts from OUTSIDE.
    m_State = OUTSIDE;
    m_szFile = szFile;
    oeConstStr szError = nullptr;
    const oeResult result = m_pParser->parse(pStream, &szError);
    if (OE_FAILED(result))
        LogTexts(result, 1, __FILE__, __LINE__, {"Error loading entity template file:", szFile, szError});
    // The name is the caller's pointer, needed only while the callbacks run.
    m_szFile = nullptr;
    return result;
}

oeResult CXMLEntityTemplateLoader::startElement(oeConstStr szName, oeUInt line, oeUInt count,
                                                const KEY_VALUE_PAIR* pAttributes)
{
    switch (m_State)
    {
    // An element with another name leaves the state alone, so "Templates" is also found below a
    // differently named root.
    case OUTSIDE:
        if (StrICmp(szName, "Templates") == 0)
            m_State = IN_TEMPLATES;
        return 0;
    case IN_TEMPLATES:
        // Whatever its name, a child of "Templates" is a template.
        m_State = IN_TEMPLATE;
        return loadTemplate(line, count, pAttributes);
    // Reached for an element inside a template, which is refused.
    default:
        return OE_F_NOT_IMPLEMENTED;
    }
}

oeResult CXMLEntityTemplateLoader::endElement(oeConstStr, oeUInt)
{
    // One level up per end tag; without this step the second template of a file would be taken for
    // a child of the first.
    if (m_State == IN_TEMPLATE)
        m_State = IN_TEMPLATES;
    else if (m_State == IN_TEMPLATES)
        m_State = OUTSIDE;
    return 0;
}

oeResult CXMLEntityTemplateLoader::loadTemplate(oeUInt line, oeUInt count, const KEY_VALUE_PAIR* pAttributes)
{
    // The six that XML templates have; the others are passed over.
    TEMPLATE_FILE_KEYS keys;
    for (oeUInt i = 0; i < count; ++i)
        keys.take(pAttributes[i].szKey, pAttributes[i].szValue);

    CEntityTemplate* pTemplate = nullptr;
    // Name, file and line go in at creation; on failure the attributes are dropped and the
    // manager's result goes back to the parser.
    const oeResult result = m_Manager.createTemplate(keys.szName, m_szFile, line, &pTemplate);
    if (OE_FAILED(result))
        return result;
    pTemplate->setDescription(keys.szDescription ? keys.szDescription : "");
    // A template without _completeEntity counts as complete.
    pTemplate->setCompleteEntity(keys.szCompleteEntity ? StringToBool(keys.szCompleteEntity) : 1);
    pTemplate->setPriority(keys.szPriority ? static_cast<int16_t>(TextToInt32(keys.szPriority)) : NULL_ENTITY_PRIORITY);
    pTemplate->setLayer(keys.szLayer);
    // Blanks stay part of the names: "A, B" names " B", which no template may be called.
    static const CTokenCharacters PARENTS(",", "\t\n");
    char szParent[256];
    oeConstStr p = keys.szParents;
    // GetToken moves p past each parent it copies out: "A,B" adds A, then B, in file order.
    while (GetToken(sizeof szParent, p, szParent, PARENTS, &p))
        pTemplate->addParent(szParent);
    return 0;
}
}
