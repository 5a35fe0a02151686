// The sample studio: a runtime application for Kitehawk that edits the game's
// yard and mirrors every edit to a running game. It publishes its "Studio"
// instance, makes the remote-control transmitter and waits (bounded) for a
// game to connect; then it opens base/levels/Yard.scene as a studio scene,
// which sends the file to the game, runs its command file of edits one line a
// frame, moves the game's camera, has its graphics refreshed, and ends, which
// tells the game it has gone.
#include "oeCore/Utils/CModule.h"
#include "oeCore/oeApplication.h"
#include "oeCore/oeCommands.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeFile.h"
#include "oeCore/oeFileManager.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeRemoteControl.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeStudio.h"
#include "oeCore/oeSystem.h"
#include "oeCore/oeTime.h"

#include "GameEntryPoints.h"
#include "GameProps.h"
#include "GameStudioParts.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
// How long the studio waits for a game.
constexpr oeUInt RECEIVER_WAIT_MILLISECONDS = 60000;
// One edit a frame, and frames apart: a game applies queued creations in its
// frame after the one that read them.
constexpr int FRAME_MILLISECONDS = 30;
constexpr const char* LEVEL = "base/levels/Yard.scene";
constexpr const char* COMMAND_FILE = "base\\commands\\RemoteEdits.cmd";

void LogLine(const std::string& line)
{
    LogString(OE::LOG_CHANNEL_INFO, line.c_str());
}

std::string Hex(oeResult result)
{
    char szHex[16];
    std::snprintf(szHex, sizeof szHex, "0x%08X", static_cast<unsigned>(result));
    return szHex;
}

// What the studio scenes tell the studio: the undo history changed.
class CStudio final : public OE::IStudio
{
public:
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id != OE_IID_STUDIO && id != OE_IID_OBJECT)
            return OE_F_NO_INTERFACE;
        *ppInterface = static_cast<OE::IStudio*>(this);
        return 0;
    }
    void release() override {}
    oeResult notify(oeInt code, oeConstStr szText) override
    {
        if (code == OE::STUDIO_NOTIFY_UNDO_HISTORY)
            LogLine(std::string("Studio: undo history now at ") + (szText ? szText : "its start"));
        return 0;
    }
};

// The types of the levels the studio opens, as the game has them.
class CStudioModule final : public OE::CModule
{
public:
    CStudioModule()
    {
        m_Info.id = 0x4A2;
        m_Info.szName = "StudioProps";
        m_Info.szDescription = "The game's prop parts, for the studio.";
        m_Info.szFilename = __FILE__;
        m_Info.szPackage = "base";
        m_Props.addTo(*this);
    }

private:
    Game::CPropPartFactories m_Props;
};

// The lines of the command file that are not empty and not comments.
std::vector<std::string> ReadCommands(const char* szFile)
{
    std::vector<std::string> lines;
    void* pFace = nullptr;
    if (OE_FAILED(GetComponentInstance("FileManager", OE_IID_FILE_MANAGER, &pFace)))
        return lines;
    OE::ITextStream* pStream = nullptr;
    if (OE_FAILED(static_cast<OE::IFileManager*>(pFace)->openTextFile(szFile, OE::FILE_OPEN_READ, &pStream)))
        return lines;
    char szLine[1024];
    oeUInt count = 0;
    while (pStream->readLine(szLine, sizeof szLine - 1, &count) == 0)
        if (szLine[0] && szLine[0] != '#')
            lines.emplace_back(szLine);
    pStream->close();
    return lines;
}

OE::RC_CAMERA_MESSAGE CameraMessage(uint8_t type, const char* szValue)
{
    OE::RC_CAMERA_MESSAGE message;
    std::memset(&message, 0, sizeof message);
    OE::SetRCHeader(message.header, type, sizeof message);
    OE::SetRCText(message.szValue, szValue);
    return message;
}

class CStudioApplication final : public OE::IRuntimeApplication, public OE::INetworkApplication
{
public:
    oeResult init() override
    {
        oeResult result = RegisterModule(&m_Module);
        // Before the package's templates: the names they share keep the
        // spelling the game's do.
        if (OE_SUCCEEDED(result))
            result = Game::RegisterStudioParts();
        if (OE_FAILED(result))
            return result;
        LoadEntityTemplates("templates", GetSystemConfigVal("Core.PreProcessorSymbols"));
        AddComponentInstance("Studio", &m_Studio);
        void* pFace = nullptr;
        result = CreateComponent("RemoteControlTransmitter", OE_IID_REMOTE_CONTROL_TRANSMITTER, &pFace);
        if (OE_FAILED(result))
        {
            LogLine("Studio: no transmitter (" + Hex(result) + ")");
            return result;
        }
        m_pTransmitter = static_cast<OE::IRemoteControlTransmitter*>(pFace);
        m_Commands = ReadCommands(COMMAND_FILE);
        m_WaitStart = GetRunTime();
        LogLine("Studio: waiting for a receiver");
        return 0;
    }
    void activate() override {}
    void deactivate() override {}

    oeResult update() override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(FRAME_MILLISECONDS));
        if (!m_pTransmitter)
            return OE_F_FAIL;
        m_pTransmitter->update();
        switch (m_Step)
        {
        case STEP_WAIT:
            if (m_pTransmitter->getNumReceivers())
                m_Step = STEP_OPEN;
            else if (GetRunTime() - m_WaitStart > RECEIVER_WAIT_MILLISECONDS)
            {
                LogLine("Studio: no receiver came");
                return OE_F_FAIL;
            }
            return 0;
        case STEP_OPEN:
            return open();
        case STEP_EDIT:
            if (m_NextCommand < m_Commands.size())
            {
                const std::string& line = m_Commands[m_NextCommand++];
                LogLine("Studio: " + line + " gives " + Hex(ExecuteCommand(line.c_str(), 0, nullptr, nullptr)));
                return 0;
            }
            m_Step = STEP_CAMERA;
            return 0;
        case STEP_CAMERA:
        {
            OE::RC_CAMERA_MESSAGE position = CameraMessage(OE::RC_MESSAGE_CAMERA_POSITION, "1 2 3");
            OE::RC_CAMERA_MESSAGE look = CameraMessage(OE::RC_MESSAGE_LOOK_DIRECTION, "0 0 1");
            OE::RC_MESSAGE_HEADER refresh;
            OE::SetRCHeader(refresh, OE::RC_MESSAGE_GRAPHICS_REFRESH, OE::RC_HEADER_SIZE);
            const oeResult moved = m_pTransmitter->send(&position.header);
            const oeResult turned = m_pTransmitter->send(&look.header);
            const oeResult refreshed = m_pTransmitter->send(&refresh);
            LogLine("Studio: camera moved " + Hex(moved) + ", turned " + Hex(turned) + ", graphics refreshed " +
                    Hex(refreshed));
            m_Step = STEP_END;
            return 0;
        }
        default:
            // Its going tells the game.
            m_pTransmitter->release();
            m_pTransmitter = nullptr;
            LogLine("Studio: done");
            return OE_S_EXIT_SYSTEM;
        }
    }

    void release() override
    {
        if (m_pTransmitter)
            m_pTransmitter->release();
        m_pTransmitter = nullptr;
        RemoveComponentInstance("Studio");
        Game::UnregisterStudioParts();
        UnregisterModule(&m_Module);
        LogLine("Studio: released");
    }
    oeUInt getNumThreads() override { return 0; }
    oeUInt getThreadID(oeUInt) override { return 0xFFFFFFFFu; }
    oeUInt getNetworkMode() override { return OE::NETWORK_MODE_NONE; }

private:
    enum STEP
    {
        STEP_WAIT,
        STEP_OPEN,
        STEP_EDIT,
        STEP_CAMERA,
        STEP_END
    };

    // The yard as a studio scene, active, so that the built-ins work on it;
    // its load sends the file to the game.
    oeResult open()
    {
        LogLine("Studio: receiver connected");
        OE::IStudioScene* pScene = nullptr;
        oeResult result = CreateStudioScene("Yard", &pScene);
        if (OE_SUCCEEDED(result))
            result = SetActiveStudioScene(pScene);
        if (OE_SUCCEEDED(result))
            result = pScene->load(LEVEL, OE::SCENE_LOAD_CLEAR | OE::SCENE_LOAD_WARM_UP | OE::SCENE_LOAD_REFERENCE_SCENES,
                                  nullptr);
        LogLine(std::string("Studio: opened ") + LEVEL + " (" + Hex(result) + ")");
        m_Step = STEP_EDIT;
        return OE_FAILED(result) ? result : 0;
    }

    CStudio m_Studio;
    CStudioModule m_Module;
    OE::IRemoteControlTransmitter* m_pTransmitter = nullptr;
    std::vector<std::string> m_Commands;
    size_t m_NextCommand = 0;
    STEP m_Step = STEP_WAIT;
    oeUInt m_WaitStart = 0;
};

CStudioApplication g_Studio;
}

OE_GAME_ENTRY_POINTS(g_Studio)
