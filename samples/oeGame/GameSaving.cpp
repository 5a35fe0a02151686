/*
 * Checks that a scene survives being saved: the saved file is loaded into a second scene and the
 * two LogLevel texts are compared. A match therefore covers what LogLevel writes, such as layers,
 * templates, priorities and tags, not the property values of components. The dump at the end runs
 * even if saving failed.
 */
#include "GameSaving.h"
#include "GameDocuments.h"
#include "GameLevels.h"

#include "oeCore/oeLog.h"

#include <cstdio>
#include <string>

namespace Game
{
namespace
{
const char SAVED_FILE[] = "base/levels/Field.saved.scene";
const char DUMP_NAME[] = "Levels.dump.xml";

void LogLine(const std::string& line)
{
    LogString(OE::LOG_CHANNEL_INFO, line.c_str());
}

std::string Result(oeResult result)
{
    // "0x" and eight digits take ten characters plus the terminator; a result of 0 gives
    // "0x00000000".
    char szCode[16];
    std::snprintf(szCode, sizeof szCode, "0x%08X", static_cast<unsigned>(result));
    return szCode;
}
}

void SaveLevels(OE::IScene& levels, const std::string& logged)
{
    const oeResult saved = levels.save(SAVED_FILE, 0);
    LogLine(std::string("Game: level saved to ") + SAVED_FILE + " (" + Result(saved) + ")");
    if (OE_SUCCEEDED(saved))
    {
        OE::IScene* pCopy = nullptr;
        if (OE_SUCCEEDED(CreateScene("SavedField", &pCopy)) && pCopy)
        {
            // The two logs of the field, without their first lines, are the same.
            const oeResult loaded = pCopy->load(SAVED_FILE, OE::SCENE_LOAD_CLEAR | OE::SCENE_LOAD_WARM_UP, nullptr);
            const std::string copy = LogLevel(*pCopy, SAVED_FILE, loaded);
            LogLine(std::string("Game: the saved level ") + (logged == copy ? "matches" : "differs from") +
                    " the level");
            // The text in copy is a string of its own, so the scene can go once it is logged.
            DestroyScene(pCopy);
        }
    }
    const std::string dump = LogFolder() + DUMP_NAME;
    const oeResult dumped = DumpSceneToFile(&levels, dump.c_str());
    LogLine(std::string("Game: levels dumped to ") + DUMP_NAME + " (" + Result(dumped) + ")");
}
}
