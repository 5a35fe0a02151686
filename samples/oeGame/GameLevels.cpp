/*
 * Loads two levels in turn into one scene, logs their progress and content, and passes the second
 * level's log on to be compared with a saved copy. LoadLevels makes its scene the active one for
 * the duration and puts the former one back at the end. LogLevel turns a scene's content into
 * text; the saving code calls it again for the reloaded file, so both sides are described in the
 * same way.
 */
#include "GameLevels.h"
#include "GameLua.h"
#include "GameSaving.h"

#include "oeCore/oeCommands.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeScene.h"

#include <cstdio>
#include <string>

namespace Game
{
namespace
{
void LogLine(const std::string& line)
{
    LogString(OE::LOG_CHANNEL_INFO, line.c_str());
}

// "Game: loading levels/Yard.scene 35%"
class CLoadingProgress final : public OE::IEventHandler
{
public:
    // The type behind pData depends on the event, so the id is checked before the cast.
    oeResult handleEvent(oeUInt eventTypeId, const void* pData, const OE::IEvent*) override
    {
        if (eventTypeId != OE::EVENT_TYPE_SCENE_LOADING)
            return 0;
        const OE::SCENE_PROGRESS_EVENT_DATA* const pProgress = static_cast<const OE::SCENE_PROGRESS_EVENT_DATA*>(pData);
        LogLine(std::string("Game: loading ") + pProgress->pScene->getName() + " " +
                std::to_string(pProgress->progress) + "%");
        return 0;
    }
};

CLoadingProgress g_Progress;
}

// The line with file name and code is logged but not returned, since a saved copy has another file
// name and would never compare equal with it.
std::string LogLevel(OE::IScene& scene, const char* szFile, oeResult result)
{
    char szLine[160];
    std::snprintf(szLine, sizeof szLine, "Game: level %s loaded (0x%08X)", szFile, static_cast<unsigned>(result));
    LogLine(szLine);
    std::string layers = "Game: level layers";
    for (oeUInt i = 0; i < scene.getNumLayers(); ++i)
        layers += std::string(" ") + scene.getLayerNameFromIndex(i);
    LogLine(layers);
    std::string logged = layers + "\n";
    // A null argument starts the walk and a null result ends it. The scene's order goes into the
    // returned text, so the same entities in another order give a different text.
    for (OE::IEntity* pEntity = scene.getNextEntity(nullptr); pEntity; pEntity = scene.getNextEntity(pEntity))
    {
        // Both can be null: a missing layer is logged as "none", a missing reference scene adds
        // nothing to the line.
        const OE::ISceneLayer* const pLayer = pEntity->getLayer();
        const OE::IReferenceScene* const pReference = pEntity->getReferenceScene();
        std::string line = std::string("Game: level entity ") + pEntity->getName() + " from " +
                           pEntity->getTemplate() + ", priority " + std::to_string(pEntity->getPriority()) +
                           ", layer " + (pLayer ? pLayer->getName() : "none") + ", tags";
        for (const OE::ENTITY_TAG* pTag = pEntity->getTagList(); pTag; pTag = pTag->next)
            line += std::string(" ") + pTag->name;
        if (pReference)
            line += std::string(", in reference scene ") + pReference->getName();
        LogLine(line);
        logged += line + "\n";
    }
    return logged;
}

void LoadLevels()
{
    OE::IScene* pScene = nullptr;
    if (OE_FAILED(CreateScene("Levels", &pScene)) || !pScene)
    {
        LogLine("Game: no scene for the levels");
        return;
    }
    // Active while its levels load, so that their command files, which name
    // no scene, work on it; a load names the scene after its file.
    OE::IScene* const pPlaying = GetActiveScene();
    SetActiveScene(pScene);
    pScene->registerForEvent(&g_Progress, OE::EVENT_TYPE_SCENE_LOADING, 0);
    // The yard with its shed merged in: clear first, warm up, referenced files.
    const char* const szYard = "base/levels/Yard";
    LogLevel(*pScene, szYard,
             pScene->load(szYard, OE::SCENE_LOAD_CLEAR | OE::SCENE_LOAD_WARM_UP | OE::SCENE_LOAD_REFERENCE_SCENES,
                          nullptr));
    // Its command file, levels/Yard.commands, ran after the load.
    char szRange[64];
    oeUInt length = 0;
    // The buffer is read only if the command succeeded; otherwise the line says "unknown".
    const oeResult read = ExecuteCommand("GateLamp.light.range", sizeof szRange - 1, &length, szRange);
    LogLine(std::string("Game: level GateLamp.light.range is ") + (OE_SUCCEEDED(read) ? szRange : "unknown"));
    // The field replaces it, every entity tagged as part of it.
    const char* const szField = "base/levels/Field.scene";
    // The load is an argument, so it has finished before LogLevel reads the scene. It also clears
    // the yard, so anything wanted from that level has to be read above.
    const std::string field =
        LogLevel(*pScene, szField, pScene->load(szField, OE::SCENE_LOAD_CLEAR | OE::SCENE_LOAD_WARM_UP, "field"));
    // Needs the scene still active and already named by the load, because it stores the active
    // scene's name for the later frames.
    NoteFieldLua();
    SaveLevels(*pScene, field);
    pScene->unregisterForEvent(&g_Progress, OE::EVENT_TYPE_SCENE_LOADING);
    // The levels scene is not destroyed here: RunFieldScript looks it up by name in later frames.
    SetActiveScene(pPlaying);
}
}
