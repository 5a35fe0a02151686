/*
 * Runs a short editing session on a second scene and logs each result, provided the setting
 * Game.studioEdits is a nonzero number. RunStudioEdits registers the studio object, creates and
 * activates the studio scene, and then edits it through both direct calls and text commands. The
 * report command finds the scene through g_pStudioScene, so that pointer has to be set, and the
 * object registered, before "Studio.report" runs. The scene being played is remembered first and
 * made active again at the end.
 */
#include "GameStudio.h"

#include "oeCore/Utils/ScriptableTable.h"
#include "oeCore/oeCommands.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeStudio.h"
#include "oeCore/oeUndo.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Game
{
namespace
{
void LogLine(const std::string& line)
{
    LogString(OE::LOG_CHANNEL_INFO, line.c_str());
}

std::string Hex(oeResult result)
{
    // The longest text is ten characters and a terminator, such as 0x00000000 for success, so 16
    // bytes hold it.
    char szCode[16];
    std::snprintf(szCode, sizeof szCode, "0x%08X", static_cast<unsigned>(result));
    return szCode;
}

// Filled by CreateStudioScene and shared with CGameStudio::report; null before that call and again
// after ReleaseStudio, which drops it without releasing the scene.
OE::IStudioScene* g_pStudioScene = nullptr;

// What the studio is told, logged; "Studio.report" logs the studio scene's state.
class CGameStudio final : public OE::CScriptable<CGameStudio>, public OE::IStudio
{
public:
    static const OE::CScriptingTable<CGameStudio>& scriptingTable()
    {
        static const OE::CScriptingTable<CGameStudio> s_Table(
            "Game::CGameStudio", {},
            {OE::Command<&CGameStudio::report>("report", "Logs what the studio scene can undo and redo.")});
        return s_Table;
    }

    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        // Each cast picks the base the caller will use: the result travels as void*, and the two
        // bases lie at different addresses within the object.
        if (id == OE_IID_STUDIO || id == OE_IID_OBJECT)
            *ppInterface = static_cast<OE::IStudio*>(this);
        else if (id == OE_IID_SCRIPTABLE)
            *ppInterface = static_cast<OE::IScriptable*>(this);
        else
            return OE_F_NO_INTERFACE;
        return 0;
    }
    // The studio is a static object, so there is nothing to free when a holder lets go.
    void release() override {}
    oeResult notify(oeInt code, oeConstStr szText) override
    {
        LogLine("Game: studio hears " + std::to_string(code) + " \"" + (szText ? szText : "") + "\"");
        return 0;
    }

private:
    oeResult report(oeUInt, const OE::SCRIPT_VALUE*, OE::SCRIPT_VALUE*)
    {
        if (!g_pStudioScene)
            return OE_F_FAIL;
        // With no edit to name, the pointer is null and the log shows an empty description.
        OE::IUndoCommand* const pNewest = g_pStudioScene->getCurrentUndo();
        LogLine(std::string("Game: studio scene ") + g_pStudioScene->getName() + ", modified " +
                (g_pStudioScene->isModified() ? "1" : "0") + ", newest edit \"" +
                (pNewest ? pNewest->getDescription() : "") + "\"");
        return 0;
    }
};

CGameStudio g_Studio;

// "Game: studio entity SpareCrate from Game/Crate, layer Props, tags breakable prop wood, mesh crate_red.mesh"
void LogStudioEntities(OE::IStudioScene& studio)
{
    // Null asks for the first entity, and each entity then leads to the next, so the loop body
    // must not remove the current one.
    for (OE::IEntity* pEntity = studio.getNextEntity(nullptr); pEntity; pEntity = studio.getNextEntity(pEntity))
    {
        const OE::ISceneLayer* const pLayer = pEntity->getLayer();
        std::string line = std::string("Game: studio entity ") + pEntity->getName() + " from " +
                           (pEntity->getTemplate() ? pEntity->getTemplate() : "-") + ", layer " +
                           (pLayer ? pLayer->getName() : "none") + ", tags";
        for (const OE::ENTITY_TAG* pTag = pEntity->getTagList(); pTag; pTag = pTag->next)
            line += std::string(" ") + pTag->name;
        for (const char* szProperty : {"mesh.file", "light.range", "transform.position"})
        {
            // The part before the dot is the component's name: "mesh.file" looks for "mesh", and
            // an entity without it skips to the next property.
            const std::string property = szProperty;
            OE::IEntityComponent* pComponent = nullptr;
            if (OE_FAILED(pEntity->acquireEntityComponent(property.substr(0, property.find('.')).c_str(), &pComponent,
                                                          false)))
                continue;
            // Acquiring only tests that the component exists; the value is read by a command path
            // such as SpareCrate.mesh.file, so the reference goes back at once.
            pComponent->release();
            char szValue[64];
            const std::string path = std::string(pEntity->getName()) + "." + property;
            if (OE_SUCCEEDED(ExecuteCommand(path.c_str(), sizeof szValue - 1, nullptr, szValue)))
                line += ", " + property + " " + szValue;
        }
        LogLine(line);
    }
}

// Repeated sets of one property in a merging group: one edit, undone to
// where the crate stood before the first set.
void SlideTheCrate(OE::IStudioScene& studio)
{
    // The group is opened inside this log call, so removing the line would also remove the
    // grouping of the sets below.
    LogLine("Game: studio merging group (" + Hex(studio.beginMergingUndoGroup("Slide the crate")) + ")");
    // The inner quotes keep the three numbers together as one value for the property.
    for (const char* szPosition : {"1 0 0", "2 0 0", "3 0 0"})
        ExecuteCommand((std::string("/SpareCrate.transform.position \"") + szPosition + "\"").c_str(), 0, nullptr,
                       nullptr);
    // Closes the group before the report and the undo, so that they meet a finished edit.
    ExecuteCommand("Core.endUndoEditGroup", 0, nullptr, nullptr);
    ExecuteCommand("Studio.report", 0, nullptr, nullptr);
    for (const char* szStep : {"Core.undoEdit", "Core.redoEdit"})
    {
        ExecuteCommand(szStep, 0, nullptr, nullptr);
        char szPosition[64];
        ExecuteCommand("SpareCrate.transform.position", sizeof szPosition - 1, nullptr, szPosition);
        LogLine(std::string("Game: studio after ") + szStep + ", SpareCrate.transform.position is " + szPosition);
    }
}
}

void RunStudioEdits()
{
    const char* const szWanted = GetSystemConfigVal("Game.studioEdits");
    // A missing setting, "0" and text that does not start with a number all end here, before
    // anything is registered.
    if (!szWanted || std::atoi(szWanted) == 0)
        return;
    AddComponentInstance("Studio", &g_Studio);
    // No transmitter here: the studio scene mirrors nothing, and says so.
    const oeResult created = CreateStudioScene("StudioYard", &g_pStudioScene);
    LogLine("Game: studio scene made (" + Hex(created) + ")");
    // The pointer decides whether to go on; the result code is only logged.
    if (!g_pStudioScene)
        return;
    // Taken before the studio scene becomes active, because the last line of this function needs
    // it to hand play back.
    OE::IScene* const pPlaying = GetActiveScene();
    g_pStudioScene->setSceneMode(OE::SCENE_MODE_EDIT_STUDIO);
    // Made active before the load and the commands, since command texts such as "Core.undoEdit" do
    // not say which scene they mean.
    SetActiveStudioScene(g_pStudioScene);
    const oeResult loaded = g_pStudioScene->load("base/levels/Yard", OE::SCENE_LOAD_CLEAR | OE::SCENE_LOAD_WARM_UP, nullptr);
    LogLine("Game: studio opened the yard (" + Hex(loaded) + ")");
    ExecuteCommand("Studio.report", 0, nullptr, nullptr);
    // A studio names what it makes: an empty name takes the scene's next default name.
    OE::IEntity* pCrate = nullptr;
    const oeResult made =
        g_pStudioScene->createEntity("", "Game/Crate", OE::NULL_ENTITY_PRIORITY, 0, true, 0, false, &pCrate);
    LogLine(std::string("Game: studio made ") + (pCrate ? pCrate->getName() : "nothing") + " (" + Hex(made) + ")");
    // The name has been logged by now, so the reference from createEntity can be given back.
    if (pCrate)
        pCrate->release();
    LogLine("Game: studio command file done (" + Hex(ExecuteCommandFile("base\\commands\\Studio.cmd")) + ")");
    SlideTheCrate(*g_pStudioScene);
    LogStudioEntities(*g_pStudioScene);
    // The game plays on in its own scene; the studio scene stays until shut-down.
    SetActiveStudioScene(nullptr);
    SetActiveScene(pPlaying);
}

void ReleaseStudio()
{
    // From here on report answers OE_F_FAIL instead of reaching for a scene that is gone.
    g_pStudioScene = nullptr;
    RemoveComponentInstance("Studio");
}
}
