#include "GameStudioLink.h"
#include "GameStudioParts.h"

#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeGraphics.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeRemoteControl.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeTime.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace Game
{
namespace
{
// How long the game keeps trying to reach its studio.
constexpr oeUInt CONNECT_MILLISECONDS = 10000;
// A linked game waits on its studio: no need to spin.
constexpr int LINKED_FRAME_MILLISECONDS = 5;

void LogLine(const std::string& line)
{
    LogString(OE::LOG_CHANNEL_INFO, line.c_str());
}

// The sample draws nothing: a refresh is a line in the log.
class CSampleGraphics final : public OE::IGraphics
{
public:
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id != OE_IID_GRAPHICS && id != OE_IID_OBJECT)
            return OE_F_NO_INTERFACE;
        *ppInterface = static_cast<OE::IGraphics*>(this);
        return 0;
    }
    void release() override {}
    oeResult refresh() override
    {
        LogString(OE::LOG_CHANNEL_INFO, "Graphics: refreshed");
        return 0;
    }
};

// The rig's entities, made at once where they are missing: the studio's
// camera moves may follow a load within the same update.
void PlaceCamera(OE::IScene& scene)
{
    static const char* const RIG[][2] = {{"PriCamera", "Game/Camera"}, {"PriInput", "Game/CameraInput"}};
    for (const auto& part : RIG)
    {
        OE::IEntity* pEntity = nullptr;
        if (OE_SUCCEEDED(scene.acquireEntity(part[0], &pEntity, false)) && pEntity)
        {
            pEntity->release();
            continue;
        }
        scene.createEntity(part[0], part[1], OE::NULL_ENTITY_PRIORITY, 0, true, 0, false, nullptr);
    }
}

// A load of the scene the game plays clears it first.
class CRigKeeper final : public OE::IEventHandler
{
public:
    oeResult handleEvent(oeUInt eventTypeId, const void* pData, const OE::IEvent*) override
    {
        OE::IScene* const pScene = static_cast<const OE::SCENE_EVENT_DATA*>(pData)->pScene;
        if (eventTypeId == OE::EVENT_TYPE_SCENE_LOADED && pScene && pScene == GetActiveScene())
            PlaceCamera(*pScene);
        return 0;
    }
};

// "Game: the studio left A, B, C": what its edits left in the scene.
void LogScene()
{
    OE::IScene* const pScene = GetActiveScene();
    OE::ENTITY_LIST list = {0, nullptr, nullptr};
    if (!pScene || OE_FAILED(pScene->matchEntities("", &list, 0, OE::ENTITY_FILTER_ALL)))
        return;
    std::string line = "Game: the studio left";
    for (oeUInt i = 0; i < list.count; ++i)
        line += std::string(i ? ", " : " ") + list.entities[i]->getName();
    pScene->releaseEntityList(&list);
    LogLine(line);
}

struct LINK
{
    CSampleGraphics graphics;
    CRigKeeper rigKeeper;
    OE::IRemoteControlReceiver* pReceiver = nullptr;
    std::string host;
    uint16_t port = 0;
    bool bStarted = false;
    bool bLinked = false;
    bool bGaveUp = false;
    oeUInt startTime = 0;
};

LINK* g_pLink = nullptr;

bool Connect(LINK& link)
{
    if (OE_FAILED(link.pReceiver->connect(link.host.c_str(), link.port)))
        return false;
    link.bLinked = true;
    LogLine("Game: linked to the studio at " + link.host + ":" + std::to_string(link.port));
    return true;
}
}

oeResult StartStudioLink()
{
    const char* const szStudio = GetSystemConfigVal("Game.studio");
    if (!szStudio || !*szStudio || g_pLink)
        return 0;
    const char* const szColon = std::strrchr(szStudio, ':');
    const long port = szColon ? std::strtol(szColon + 1, nullptr, 10) : 0;
    if (!szColon || szColon == szStudio || port <= 0 || port > 0xFFFF)
    {
        LogLine(std::string("Game: Game.studio is not <host>:<port>: ") + szStudio);
        return OE_F_INVALID_ARG;
    }
    oeResult result = RegisterStudioParts();
    if (OE_FAILED(result))
        return result;
    g_pLink = new LINK;
    g_pLink->host.assign(szStudio, szColon);
    g_pLink->port = static_cast<uint16_t>(port);
    // The receiver is made only where the graphics can be refreshed.
    AddComponentInstance("Graphics", &g_pLink->graphics);
    void* pFace = nullptr;
    result = CreateComponent("RemoteControlReceiver", OE_IID_REMOTE_CONTROL_RECEIVER, &pFace);
    if (OE_FAILED(result))
    {
        LogLine("Game: no remote-control receiver");
        return result;
    }
    g_pLink->pReceiver = static_cast<OE::IRemoteControlReceiver*>(pFace);
    return 0;
}

bool UpdateStudioLink()
{
    LINK* const pLink = g_pLink;
    if (!pLink || !pLink->pReceiver || pLink->bGaveUp)
        return false;
    if (!pLink->bStarted)
    {
        // The scene the game plays is the active one by now.
        pLink->bStarted = true;
        RegisterForEvent(OE::EVENT_TYPE_SCENE_LOADED, &pLink->rigKeeper, 0);
        if (OE::IScene* const pScene = GetActiveScene())
            PlaceCamera(*pScene);
        pLink->startTime = GetRunTime();
    }
    if (!pLink->bLinked)
    {
        // The studio may still be starting: again each frame, for a while.
        if (!Connect(*pLink))
        {
            if (GetRunTime() - pLink->startTime > CONNECT_MILLISECONDS)
            {
                LogLine("Game: no studio at " + pLink->host + ":" + std::to_string(pLink->port));
                pLink->bGaveUp = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return false;
        }
    }
    pLink->pReceiver->update();
    if (!pLink->pReceiver->getConnection())
    {
        LogLine("Game: the studio has gone");
        LogScene();
        return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(LINKED_FRAME_MILLISECONDS));
    return false;
}

void StopStudioLink()
{
    LINK* const pLink = g_pLink;
    g_pLink = nullptr;
    if (!pLink)
        return;
    UnregisterForEvent(OE::EVENT_TYPE_SCENE_LOADED, &pLink->rigKeeper);
    if (pLink->pReceiver)
        pLink->pReceiver->release();
    RemoveComponentInstance("Graphics");
    delete pLink;
    UnregisterStudioParts();
}
}
