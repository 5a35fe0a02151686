/*
 * Turns start and end events of an environment file into calls on IEnvironment. A state records
 * the place in the nesting: Environment, then a section, then an element of that section, then the
 * entries of a group. Opening a known element moves the state inwards and hands its attributes to
 * handleElement; the matching end moves it back by the STATES table. Elements that are unknown at
 * their place leave the state alone, so they are passed over. Sections that do not fit the chosen
 * mode are followed in the same way but add nothing, and the first element to fail is remembered
 * with its line.
 */
#include "oeCore/system/CEnvironmentFileHandler.h"

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/Utils/TextUtils.h"

namespace OE
{
namespace
{
struct STATE_ELEMENT
{
    CEnvironmentFileHandler::STATE state;
    oeConstStr szName;
};

typedef CEnvironmentFileHandler HANDLER;

// The elements that open a state from within a section, and those that open
// one from within a group.
const STATE_ELEMENT SECTION_CHILDREN[] = {
    {HANDLER::STATE_MEMORY, "Memory"},           {HANDLER::STATE_COMPONENT_TYPE_MAPS, "ComponentTypeMaps"},
    {HANDLER::STATE_DLLS, "DLLs"},               {HANDLER::STATE_BUNDLES, "Bundles"},
    {HANDLER::STATE_PACKAGES, "Packages"},       {HANDLER::STATE_PLUGINS, "Plugins"},
    {HANDLER::STATE_PROFILES, "Profiles"},       {HANDLER::STATE_WATCHES, "Watches"},
    {HANDLER::STATE_EXTRA_DLL_PATH, "ExtraDLLPath"}, {HANDLER::STATE_APPLICATION, "Application"},
    {HANDLER::STATE_LOG, "Log"},                 {HANDLER::STATE_SYSTEM_CONFIG, "SystemConfig"},
};

// Each state's element and the state its end goes back to.
struct STATE_INFO
{
    // Null means that this table has no name for the state: outside has nothing to close, and a
    // section takes its name from SECTION_ELEMENTS.
    oeConstStr szElement;
    // Read in both directions: endElement goes back to it, and startElement uses it to find which
    // elements may open inside a group.
    CEnvironmentFileHandler::STATE parent;
};

// Indexed by the state's value, so the rows must stand in the order of the STATE enum. For
// example, the end of a Block leads to STATE_MEMORY, and the end of Memory from there to
// STATE_SECTION.
const STATE_INFO STATES[] = {
    {nullptr, HANDLER::STATE_OUTSIDE},                           // outside
    {"Environment", HANDLER::STATE_OUTSIDE},                     // Environment
    {nullptr, HANDLER::STATE_ENVIRONMENT},                       // a section: its own element
    {"Memory", HANDLER::STATE_SECTION},
    {"Block", HANDLER::STATE_MEMORY},
    {"BreakOnAllocID", HANDLER::STATE_MEMORY},
    {"ComponentTypeMaps", HANDLER::STATE_SECTION},
    {"Map", HANDLER::STATE_COMPONENT_TYPE_MAPS},
    {"ExtraDLLPath", HANDLER::STATE_SECTION},
    {"DLLs", HANDLER::STATE_SECTION},
    {"DLL", HANDLER::STATE_DLLS},
    {"Bundles", HANDLER::STATE_SECTION},
    {"Bundle", HANDLER::STATE_BUNDLES},
    {"Packages", HANDLER::STATE_SECTION},
    {"Package", HANDLER::STATE_PACKAGES},
    {"Plugins", HANDLER::STATE_SECTION},
    {"Plugin", HANDLER::STATE_PLUGINS},
    {"Application", HANDLER::STATE_SECTION},
    {"Log", HANDLER::STATE_SECTION},
    {"SystemConfig", HANDLER::STATE_SECTION},
    {"Profiles", HANDLER::STATE_SECTION},
    {"Profile", HANDLER::STATE_PROFILES},
    {"Watches", HANDLER::STATE_SECTION},
    {"Watch", HANDLER::STATE_WATCHES},
};
// Checks the number of rows, with STATE_WATCH as the last state; their order has to be kept by
// hand.
static_assert(sizeof STATES / sizeof STATES[0] == HANDLER::STATE_WATCH + 1, "one entry per state");

// Indexed by the SECTION value, so the order must match that enum. The null entry has no element,
// and the search in startElement begins at SECTION_COMMON.
const oeConstStr SECTION_ELEMENTS[] = {nullptr, "Common", "Runtime", "Studio"};

bool Is(oeConstStr szName, oeConstStr szElement)
{
    return StrICmp(szName, szElement) == 0;
}

// The value of the attribute's last occurrence, or null.
oeConstStr Attribute(oeUInt count, const KEY_VALUE_PAIR* pAttributes, oeConstStr szKey)
{
    // The loop does not stop at a match, so id="3" followed by id="7" gives "7". A null attribute
    // list is allowed and gives null.
    oeConstStr szValue = nullptr;
    for (oeUInt i = 0; pAttributes && i < count; ++i)
        if (Is(pAttributes[i].szKey, szKey))
            szValue = pAttributes[i].szValue;
    return szValue;
}

// A missing number counts as 0, so a Block without minSize is still added, with a minimum size of
// 0.
oeUInt Decimal(oeConstStr szValue)
{
    return szValue ? TextToUInt32(szValue) : 0;
}
}

CEnvironmentFileHandler::CEnvironmentFileHandler(IEnvironment& environment, bool bStudioMode)
    : m_Environment(environment), m_Selected(bStudioMode ? SECTION_STUDIO : SECTION_RUNTIME)
{
}

// In studio mode Common and Studio apply and Runtime does not; otherwise Common and Runtime apply.
bool CEnvironmentFileHandler::applies() const
{
    return m_Section == SECTION_COMMON || m_Section == m_Selected;
}

oeResult CEnvironmentFileHandler::startElement(oeConstStr szName, oeUInt line, oeUInt count,
                                               const KEY_VALUE_PAIR* pAttributes)
{
    switch (m_State)
    {
    case STATE_OUTSIDE:
        if (Is(szName, "Environment"))
            m_State = STATE_ENVIRONMENT;
        return 0;
    case STATE_ENVIRONMENT:
        // Every section is entered, even one that does not apply, so that its end is matched as
        // usual; handleElement does the filtering.
        for (oeUInt section = SECTION_COMMON; section <= SECTION_STUDIO; ++section)
            if (Is(szName, SECTION_ELEMENTS[section]))
            {
                m_State = STATE_SECTION;
                m_Section = static_cast<SECTION>(section);
            }
        return 0;
    case STATE_SECTION:
        for (const STATE_ELEMENT& child : SECTION_CHILDREN)
            if (Is(szName, child.szName))
            {
                // Set before the element is handled, because noteRefusal takes the element's name
                // from m_State. The state stays entered when handling fails.
                m_State = child.state;
                return noteRefusal(handleElement(child.state, count, pAttributes), line);
            }
        return 0;
    default:
        break;
    }
    // The groups: each opens the state of its one kind of child.
    for (oeUInt state = STATE_BLOCK; state <= STATE_WATCH; ++state)
        if (STATES[state].parent == m_State && Is(szName, STATES[state].szElement))
        {
            // In STATE_MEMORY, "BreakOnAllocID" passes the Block row, which has the right parent
            // but another name, and matches the next one. The return straight after matters: the
            // loop compares parents with m_State, which has just changed.
            m_State = static_cast<STATE>(state);
            return noteRefusal(handleElement(m_State, count, pAttributes), line);
        }
    // Also reached inside entries such as Block, which are no row's parent, so whatever is nested
    // in them is ignored.
    return 0;
}

oeResult CEnvironmentFileHandler::endElement(oeConstStr szName, oeUInt /*line*/)
{
    // The three sections share one state, so the name to wait for comes from m_Section.
    oeConstStr szElement = m_State == STATE_SECTION ? SECTION_ELEMENTS[m_Section] : STATES[m_State].szElement;
    // An end that does not match is that of a passed-over element: an unknown Foo inside DLLs
    // changes nothing, neither at its start nor at its end.
    if (szElement && Is(szName, szElement))
        m_State = STATES[m_State].parent;
    return 0;
}

// Text between the tags is accepted and dropped, since the settings are read from attributes.
oeResult CEnvironmentFileHandler::characters(oeConstStr)
{
    return 0;
}

oeResult CEnvironmentFileHandler::whitespace(oeConstStr)
{
    return 0;
}

// Hands the result through unchanged and keeps the place of the first failure. The null name
// doubles as the mark that nothing has failed yet, so later failures do not overwrite it.
oeResult CEnvironmentFileHandler::noteRefusal(oeResult result, oeUInt line)
{
    if (OE_FAILED(result) && !m_szRefusedElement)
    {
        m_RefusedLine = line;
        m_szRefusedElement = STATES[m_State].szElement;
    }
    return result;
}

oeResult CEnvironmentFileHandler::handleElement(STATE state, oeUInt count, const KEY_VALUE_PAIR* pAttributes)
{
    // A section that does not apply is read, but adds nothing and needs nothing.
    if (!applies())
        return 0;
    auto value = [&](oeConstStr szKey) { return Attribute(count, pAttributes, szKey); };
    // An element whose one attribute goes to one operation; without it the
    // element fails, or is passed over when it is optional.
    auto single = [&](oeConstStr szKey, oeResult (IEnvironment::*operation)(oeConstStr), oeResult missing) {
        oeConstStr szValue = value(szKey);
        // An attribute that is present but empty still counts as given; the missing result is for
        // an absent one.
        return szValue ? (m_Environment.*operation)(szValue) : missing;
    };
    switch (state)
    {
    case STATE_BLOCK:
        return m_Environment.addMemoryBlock(Decimal(value("size")), Decimal(value("minSize")),
                                            Decimal(value("chunkSize")));
    case STATE_BREAK_ON_ALLOC_ID:
        return m_Environment.addBreakOnAllocID(Decimal(value("id")));
    case STATE_MAP:
    {
        oeConstStr szAlias = value("name");
        oeConstStr szType = value("type");
        if (!szAlias || !szType)
            return OE_F_FAIL;
        return m_Environment.addComponentTypeMap(szAlias, szType);
    }
    case STATE_EXTRA_DLL_PATH:
        return single("path", &IEnvironment::setExtraDLLPath, OE_F_FAIL);
    case STATE_DLL:
        return single("file", &IEnvironment::addDLL, OE_F_FAIL);
    case STATE_BUNDLE:
    {
        oeConstStr szFile = value("file");
        if (!szFile)
            return OE_F_FAIL;
        // Any number other than 0 asks for loading into memory, and a missing attribute means no.
        // The root is passed on even when null, leaving the default to addBundle.
        return m_Environment.addBundle(szFile, Decimal(value("memory")) != 0, value("root"));
    }
    case STATE_PACKAGE:
    {
        oeConstStr szName = value("name");
        oeConstStr szPath = value("path");
        if (!szName || !szPath)
            return OE_F_FAIL;
        return m_Environment.addPackage(szName, szPath);
    }
    case STATE_PLUGIN:
        return single("file", &IEnvironment::addPlugin, OE_F_FAIL);
    case STATE_APPLICATION:
        return single("file", &IEnvironment::setApplicationFile, OE_F_FAIL);
    case STATE_LOG:
        return single("defaultFile", &IEnvironment::setDefaultLogFile, OE_F_FAIL);
    case STATE_SYSTEM_CONFIG:
    {
        // Either file or userFile is enough, but debugFile alone fails. Names that are absent are
        // not set, so an earlier SystemConfig element keeps its effect for them.
        oeConstStr szFile = value("file");
        oeConstStr szUserFile = value("userFile");
        oeConstStr szDebugFile = value("debugFile");
        if (!szFile && !szUserFile)
            return OE_F_FAIL;
        if (szFile)
            m_Environment.setSystemConfigFile(szFile);
        if (szUserFile)
            m_Environment.setUserConfigFile(szUserFile);
        if (szDebugFile)
            m_Environment.setDebugConfigFile(szDebugFile);
        return 0;
    }
    case STATE_PROFILE:
        // Without a name there is nothing to show: the element is passed over.
        return single("name", &IEnvironment::addProfile, 0);
    case STATE_WATCH:
        return single("name", &IEnvironment::addWatch, 0);
    // Groups such as Memory or DLLs end up here: they carry no setting themselves, and opening
    // them succeeds.
    default:
        return 0;
    }
}
}
