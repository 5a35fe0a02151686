// Command lines and command files of any bytes, run against a stand-in "Core"
// and the entities Ship and Tug (Engine components) of the active scene and
// of the studio scene Level2. A line must never fault nor write past its result
// buffer; a failing line ends with its "Command failed: " line and a
// succeeding one logs none of its own; a file always answers 0.
//
// Input: the first byte chooses the form (bit 0 clear: one command line, set:
// a command file; bit 1 set: Level2 is the active studio scene);
// the rest is the line or the file.
#include "FuzzCheck.h"
#include "SceneSystem.h"
#include "commands/CommandFakes.h"

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/commands/CCommandParser.h"
#include "oeCore/entities/CEntityTemplate.h"
#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeStudio.h"
#include "oeCore/studio/CStudioScene.h"
#include "oeCore/system/ModuleRegistry.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
class CWarnings final : public OE::ILogListener
{
public:
    oeResult logString(oeConstStr szChannel, oeConstStr szText) override
    {
        lines.emplace_back(std::string(szChannel ? szChannel : "") + "|" + (szText ? szText : ""));
        return 0;
    }
    std::vector<std::string> lines;
};

struct WORLD
{
    WORLD()
    {
        OETest::StartSceneSystem(&module);
        OE::CCommandParser::init();
        OE::CreateCommandParserPool();
        AddComponentInstance("Core", &core);

        OE::CEntityTemplate* pTemplate = nullptr;
        OE::g_pEntityTemplateManager->createTemplate("Ship", nullptr, 0, &pTemplate);
        OE::IEntityTemplateComponent* pComponent = nullptr;
        pTemplate->createComponent("Engine", &pComponent);
        pComponent->setType("Engine");
        pActive = GetActiveScene();
        // Without a "Studio" instance, handed out all the same.
        CreateStudioScene("Level2", &pStudio);
        pLevel = pStudio->getScene();
        restore();

        filePath = (std::filesystem::temp_directory_path() /
                    ("oeFuzzCommandParser_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".cmd"))
                       .string();
        RegisterLog(&warnings);
    }
    // Each input starts from Ship and Tug alone in both scenes: what a studio
    // command made goes, what it destroyed comes back.
    void restore()
    {
        for (OE::IScene* pScene : {GetActiveScene(), pLevel})
        {
            std::vector<std::string> extra;
            for (OE::IEntity* pEntity = pScene->getNextEntity(nullptr); pEntity;
                 pEntity = pScene->getNextEntity(pEntity))
                if (std::strcmp(pEntity->getName(), "Ship") != 0 && std::strcmp(pEntity->getName(), "Tug") != 0)
                    extra.push_back(pEntity->getName());
            for (const std::string& name : extra)
                pScene->destroyEntity(name.c_str(), false);
            for (oeConstStr szName : {"Ship", "Tug"})
                pScene->createEntity(szName, "Ship", OE::NULL_ENTITY_PRIORITY, 0, true, 0, false, nullptr);
        }
    }
    ~WORLD()
    {
        UnregisterLog(&warnings);
        DestroyStudioScenes();
        RemoveComponentInstance("Core");
        OE::FreeCommandParserPool();
        OE::CCommandParser::shutdown();
        OETest::StopSceneSystem();
    }

    OETest::CCommandWorldModule module;
    OETest::CFakeCore core;
    CWarnings warnings;
    std::string filePath;
    OE::IScene* pActive = nullptr;
    OE::IStudioScene* pStudio = nullptr;
    OE::IScene* pLevel = nullptr;
};

WORLD& World()
{
    static WORLD s_World;
    return s_World;
}

bool ContainsSave(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 4 <= size; ++i)
        if (OE::StrNICmp(reinterpret_cast<const char*>(data + i), "save", 4) == 0)
            return true;
    return false;
}

void RunLine(WORLD& world, const std::string& text)
{
    // The buffer holds resultSize + 1 characters; the rest must stay untouched.
    char szResult[24];
    std::memset(szResult, 0x5A, sizeof szResult);
    oeUInt length = 0xFFFFFFFFu;
    world.warnings.lines.clear();
    const oeResult result = ExecuteCommand(text.c_str(), 15, &length, szResult);
    for (size_t i = 16; i < sizeof szResult; ++i)
        FUZZ_CHECK(static_cast<unsigned char>(szResult[i]) == 0x5A);
    FUZZ_CHECK(std::memchr(szResult, 0, 16) != nullptr);
    FUZZ_CHECK(length >= std::strlen(szResult));
    // The scene may log on its own (an unknown template), and nested commands
    // ("Core.run") log their failures first: the call's own line comes last.
    const std::string own = std::string("_warning|Command failed: ") + text.c_str();
    const std::string* pLast = nullptr;
    for (const std::string& line : world.warnings.lines)
        if (line.compare(0, 25, "_warning|Command failed: ") == 0)
            pLast = &line;
    if (OE_FAILED(result))
        FUZZ_CHECK(pLast && *pLast == own);
    else
        FUZZ_CHECK(!pLast || *pLast != own);
}

void RunFile(WORLD& world, const uint8_t* data, size_t size)
{
    std::FILE* pFile = std::fopen(world.filePath.c_str(), "wb");
    if (!pFile)
        return;
    std::fwrite(data, 1, size, pFile);
    std::fclose(pFile);
    world.warnings.lines.clear();
    FUZZ_CHECK(ExecuteCommandFile(world.filePath.c_str()) == 0);
    std::remove(world.filePath.c_str());
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    WORLD& world = World();
    // The studio's "save" would write files: such inputs run without a studio scene.
    const bool bStudio = (data[0] & 2) && !ContainsSave(data, size);
    // The active scene stays the first one either way.
    SetActiveStudioScene(bStudio ? world.pStudio : nullptr);
    SetActiveScene(world.pActive);
    if (data[0] & 1)
        RunFile(world, data + 1, size - 1);
    else
        RunLine(world, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    world.restore();
    OE::CStudioScene::fromInterface(world.pStudio)->clearHistory();
    return 0;
}
