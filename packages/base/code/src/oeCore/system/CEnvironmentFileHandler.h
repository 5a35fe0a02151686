// The reader of the environment file: a state machine over the XML parser's
// reports that fills the environment with the common section and the
// section of the mode (runtime, or studio when "Core.StudioMode" is true).
#pragma once

#include "oeCore/oeEnvironment.h"
#include "oeCore/oeXMLParser.h"

namespace OE
{
class CEnvironmentFileHandler final : public IXMLHandler
{
public:
    enum SECTION : oeUInt
    {
        SECTION_NONE = 0,
        SECTION_COMMON = 1,
        SECTION_RUNTIME = 2,
        SECTION_STUDIO = 3,
    };

    // The states, one per element of the grammar the reader is inside.
    enum STATE : oeUInt
    {
        STATE_OUTSIDE = 0,
        STATE_ENVIRONMENT,
        STATE_SECTION,
        STATE_MEMORY,
        STATE_BLOCK,
        STATE_BREAK_ON_ALLOC_ID,
        STATE_COMPONENT_TYPE_MAPS,
        STATE_MAP,
        STATE_EXTRA_DLL_PATH,
        STATE_DLLS,
        STATE_DLL,
        STATE_BUNDLES,
        STATE_BUNDLE,
        STATE_PACKAGES,
        STATE_PACKAGE,
        STATE_PLUGINS,
        STATE_PLUGIN,
        STATE_APPLICATION,
        STATE_LOG,
        STATE_SYSTEM_CONFIG,
        STATE_PROFILES,
        STATE_PROFILE,
        STATE_WATCHES,
        STATE_WATCH,
    };

    // The environment is borrowed; bStudioMode selects the studio section.
    CEnvironmentFileHandler(IEnvironment& environment, bool bStudioMode);
    ~CEnvironmentFileHandler() override = default;

    // OE_F_FAIL for an element of an applying section that lacks a required
    // attribute; 0 otherwise.
    oeResult startElement(oeConstStr szName, oeUInt line, oeUInt count, const KEY_VALUE_PAIR* pAttributes) override;
    oeResult endElement(oeConstStr szName, oeUInt line) override;
    oeResult characters(oeConstStr szText) override;
    oeResult whitespace(oeConstStr szText) override;

    STATE getState() const { return m_State; }
    SECTION getSection() const { return m_Section; }
    // The element that lacked a required attribute, and its line; null and 0
    // while nothing was refused.
    oeConstStr getRefusedElement() const { return m_szRefusedElement; }
    oeUInt getRefusedLine() const { return m_RefusedLine; }

private:
    bool applies() const;
    oeResult handleElement(STATE state, oeUInt count, const KEY_VALUE_PAIR* pAttributes);
    // The result, after noting a refusal of the current state's element.
    oeResult noteRefusal(oeResult result, oeUInt line);

    IEnvironment& m_Environment;
    STATE m_State = STATE_OUTSIDE;
    SECTION m_Section = SECTION_NONE;
    const SECTION m_Selected;
    oeConstStr m_szRefusedElement = nullptr;
    oeUInt m_RefusedLine = 0;
};

// Start-up step 5: the environment folder followed by "Core.EnvironmentFile"
// (or "default.env"), read through the bootstrap file manager into the
// system's environment, which is made when there is none. The file manager's
// result for a file that does not open; the parser's or the reader's for one
// that does not read. Either failure logs one "_error" line with the file and
// why: start-up stops before the log file is open, and the launcher shows it.
oeResult ReadEnvironmentFile();
}
