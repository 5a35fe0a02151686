// The sample game: a runtime application that loads the entity templates of
// its package and logs them, moves the frame clock and the timers each frame
// and logs them, plays a scene (GameScene.h), asks the system to stop after
// "Game.numFrames" frames, and hears the system's destroy-system event on the
// way out.
#include "oeCore/oeApplication.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeEnvironment.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeSystem.h"
#include "oeCore/oeTime.h"
#include "oeCore/oeTimer.h"

#include "GameCoreCommands.h"
#include "GameDiagnostics.h"
#include "GameEntryPoints.h"
#include "GameEntityCommands.h"
#include "GameLua.h"
#include "GameScene.h"
#include "GameStudio.h"
#include "GameStudioLink.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr int DEFAULT_NUM_FRAMES = 3;

// The launcher's start-up settings, as the configuration hands them to the game.
constexpr const char* LOGGED_SETTINGS[] = {
    "OperationMode", "Core.windowName", "Graphics.RegistryKey", "Steam.ConnectToServerIP",
    "Steam.NetworkInterface", "Config.IgnoreSystemSettings",
};

void LogSetting(const char* szName)
{
    char szLine[512];
    if (const char* szValue = GetSystemConfigVal(szName))
        std::snprintf(szLine, sizeof szLine, "Game: %s = \"%s\"", szName, szValue);
    else
        std::snprintf(szLine, sizeof szLine, "Game: %s not set", szName);
    LogString(OE::LOG_CHANNEL_INFO, szLine);
}

// What the environment file told the core: its packages.
void LogPackages()
{
    OE::IEnvironment* const pEnvironment = GetEnvironment();
    const oeUInt count = pEnvironment ? pEnvironment->getNumPackages() : 0;
    for (oeUInt i = 0; i < count; ++i)
    {
        const char* szName = nullptr;
        const char* szPath = nullptr;
        if (OE_FAILED(pEnvironment->getPackage(i, &szName, &szPath)))
            continue;
        char szLine[600];
        std::snprintf(szLine, sizeof szLine, "Game: package %s in %s", szName, szPath);
        LogString(OE::LOG_CHANNEL_INFO, szLine);
    }
}

// The names of a template's parents, components, tags or meta-properties, one
// line for the log.
std::string DescribeTemplate(const OE::IEntityTemplate& entityTemplate)
{
    const char* szFile = entityTemplate.getFileName() ? entityTemplate.getFileName() : "";
    for (const char* p = szFile; *p; ++p)
        if (*p == '\\' || *p == '/')
            szFile = p + 1;
    std::string line = std::string("Game: template ") + entityTemplate.getName() + " (" + szFile + ", line " +
                       std::to_string(entityTemplate.getSourceLine()) + "):";
    line += " parents";
    for (oeUInt i = 0; i < entityTemplate.getNumParents(); ++i)
        line += std::string(" ") + entityTemplate.getParent(i);
    const char* szSelector = nullptr;
    if (OE_SUCCEEDED(entityTemplate.getMetaProperty("", "selector", &szSelector)))
        line += std::string("; selector ") + szSelector;
    line += "; components";
    for (oeUInt i = 0; i < entityTemplate.getNumComponents(); ++i)
    {
        const OE::IEntityTemplateComponent* pComponent = entityTemplate.getComponentFromIndex(i);
        line += std::string(" ") + pComponent->getName() + ":" + (pComponent->getType() ? pComponent->getType() : "-");
        for (uint16_t p = 0; p < pComponent->getNumProperties(); ++p)
        {
            const char* szName = nullptr;
            const char* szValue = nullptr;
            if (OE_SUCCEEDED(pComponent->getPropertyFromIndex(p, &szName, &szValue)))
                line += std::string(p ? "," : "(") + szName + "=" + szValue;
        }
        if (pComponent->getNumProperties())
            line += ")";
    }
    line += "; tags";
    for (uint16_t i = 0; i < entityTemplate.getNumTags(); ++i)
        line += std::string(" ") + entityTemplate.getTag(i);
    return line;
}

// Every template file of the game's package, with the symbols of the
// configuration that choose their "@IF" blocks.
void LoadTemplates()
{
    LoadEntityTemplates("templates", GetSystemConfigVal("Core.PreProcessorSymbols"));
    const oeUInt count = GetNumEntityTemplates();
    char szLine[64];
    std::snprintf(szLine, sizeof szLine, "Game: %u templates loaded", count);
    LogString(OE::LOG_CHANNEL_INFO, szLine);
    for (oeUInt i = 0; i < count; ++i)
        if (const OE::IEntityTemplate* pTemplate = GetEntityTemplateFromIndex(i))
            LogString(OE::LOG_CHANNEL_INFO, DescribeTemplate(*pTemplate).c_str());
}

class CGameApplication final : public OE::IRuntimeApplication,
                               public OE::INetworkApplication,
                               public OE::IEventHandler
{
public:
    oeResult init() override
    {
        RegisterForEvent(OE::EVENT_TYPE_DESTROY_SYSTEM, this, 0);
        const char* szFrames = GetSystemConfigVal("Game.numFrames");
        m_NumFrames = szFrames && *szFrames ? std::atoi(szFrames) : DEFAULT_NUM_FRAMES;
        // Its file of "Core" commands runs in that frame (the last by default) and ends it with "Core.exit".
        const char* szCommandFrame = GetSystemConfigVal("Game.commandFrame");
        m_CommandFrame = szCommandFrame && *szCommandFrame ? std::atoi(szCommandFrame) : m_NumFrames;
        // Its diagnostics pages from that frame on (the last by default).
        const char* szDiagnosticsFrame = GetSystemConfigVal("Game.diagnosticsFrame");
        m_DiagnosticsFrame = szDiagnosticsFrame && *szDiagnosticsFrame ? std::atoi(szDiagnosticsFrame) : m_NumFrames;
        Game::StartDiagnostics();
        m_Frame = 0;
        for (const char* szName : LOGGED_SETTINGS)
            LogSetting(szName);
        LogPackages();
        // Its types and templates before the package's: their names keep the spelling the studio sends.
        const oeResult linkResult = Game::StartStudioLink();
        LoadTemplates();
        // The game's own clock, which the frames move on.
        const oeResult result = CreateTimer("Game", nullptr, &m_pTimer);
        if (OE_FAILED(result))
            return result;
        m_pTimer->start();
        if (OE_FAILED(Game::InitLua()))
            LogString(OE::LOG_CHANNEL_INFO, "Game: no Lua");
        const oeResult sceneResult = Game::InitScene();
        Game::RunEntityCommands();
        Game::RunStudioEdits();
        return OE_FAILED(sceneResult) ? sceneResult : linkResult;
    }
    void activate() override {}
    void deactivate() override {}
    oeResult update() override
    {
        ++m_Frame;
        NewFrame(false);
        UpdateTimers(GetLastFrameDelta());
        // A studio's edits come in before the scene moves on; its going ends the game.
        if (Game::UpdateStudioLink())
            return OE_S_EXIT_SYSTEM;
        Game::UpdateScene(m_Frame);
        Game::RunFieldScript();
        // The pages show the scene as this frame left it.
        Game::UpdateDiagnostics(m_Frame == m_DiagnosticsFrame);
        char szLine[128];
        std::snprintf(szLine, sizeof szLine, "Game: frame %d of %d, frame number %d, game time %d ms", m_Frame,
                      m_NumFrames, GetCurrentFrameNumber(), m_pTimer ? m_pTimer->getTime() : 0);
        LogString(OE::LOG_CHANNEL_INFO, szLine);
        if (m_Frame == m_CommandFrame)
        {
            // Under the package folder: the game's own package is "base".
            const char* szFile = GetSystemConfigVal("Game.coreCommandFile");
            Game::RunCoreCommandFile(szFile && *szFile ? szFile : "base\\commands\\Core.cmd");
        }
        return m_Frame >= m_NumFrames ? OE_S_EXIT_SYSTEM : 0;
    }
    void release() override
    {
        Game::ReleaseStudio();
        Game::StopStudioLink();
        Game::ReleaseScene();
        Game::StopDiagnostics();
        UnregisterForEvent(OE::EVENT_TYPE_DESTROY_SYSTEM, this);
        if (m_pTimer)
            m_pTimer->release();
        m_pTimer = nullptr;
        LogString(OE::LOG_CHANNEL_INFO, "Game: released");
    }
    oeUInt getNumThreads() override { return 0; }
    oeUInt getThreadID(oeUInt) override { return 0xFFFFFFFFu; }
    oeUInt getNetworkMode() override { return OE::NETWORK_MODE_NONE; }

    oeResult handleEvent(oeUInt eventTypeId, const void*, const OE::IEvent*) override
    {
        if (eventTypeId == OE::EVENT_TYPE_DESTROY_SYSTEM)
        {
            LogString(OE::LOG_CHANNEL_INFO, "Game: the system is about to be destroyed");
            Game::ReleaseLua();
        }
        return 0;
    }

private:
    int m_NumFrames = DEFAULT_NUM_FRAMES;
    int m_Frame = 0;
    int m_CommandFrame = DEFAULT_NUM_FRAMES;
    int m_DiagnosticsFrame = DEFAULT_NUM_FRAMES;
    OE::CTimer* m_pTimer = nullptr;
};

CGameApplication g_Game;
}

OE_GAME_ENTRY_POINTS(g_Game)
