#include "StudioStandIns.h"
#include "VirtualSlot.h"
#include "commands/CoreWorld.h"
#include "scenes/SceneFiles.h"

#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/oeCommands.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeRemoteControl.h"
#include "oeCore/oeScene.h"
#include "oeCore/system/Config.h"
#include "oeCore/system/Directories.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using OETest::CLogCapture;
using OETest::CoreWorld;

using OETest::CRecordingStudio;
using OETest::CRecordingTransmitter;

// Adds text access to the component's properties on top of the shared world. Both helpers go
// through the scriptable face by index, as a generic caller would, not through the component's own
// members.
class CoreScripting : public CoreWorld
{
protected:
    // The property's value as text through the scriptable face; "(null)" for a null text.
    std::string property(uint16_t index, oeResult expected = 0)
    {
        // Zeroed first, so that a refused read leaves a null text and comes back as "(null)". That
        // keeps a failed read apart from an empty text, which comes back as "".
        OE::PROPERTY_VALUE value = {};
        value.index = index;
        EXPECT_EQ(core().getProperty(&value), expected) << index;
        const std::string text = value.value.data.szText ? value.value.data.szText : "(null)";
        // The text has been copied into the string by now, so the result does not depend on the
        // value being reset here.
        OE::ResetPropertyValue(&value);
        return text;
    }
    oeResult setText(uint16_t index, oeConstStr szText)
    {
        // The result of setProperty is handed back unchecked so that callers can expect a refusal;
        // the value is reset whether or not it was taken.
        OE::PROPERTY_VALUE value = {};
        value.index = index;
        EXPECT_EQ(OE::SetScriptValueFromString(&value.value, "STRING", szText), 0);
        const oeResult result = core().setProperty(&value);
        OE::ResetPropertyValue(&value);
        return result;
    }

    // Positions in the component's property table. They are also used to index
    // getScriptingInfo()->properties, so a property inserted in the table must be followed here.
    static constexpr uint16_t ACTIVE_TEMPLATE = 0;
    static constexpr uint16_t BUILD_ID = 1;
    static constexpr uint16_t COMMAND_PREFIX = 2;
};

TEST_F(CoreScripting, PublishedAsCoreWithItsFaces)
{
    void* pFound = nullptr;
    ASSERT_EQ(GetComponentInstance("Core", OE_IID_OBJECT, &pFound), 0);
    // The lookups give back void pointers, which compare by raw address. An object with several
    // bases can have a different address for each, so each expected pointer is first cast to the
    // very interface that was asked for.
    OE::ICoreScripting* const pMain = static_cast<OE::ICoreScripting*>(m_pCore);
    EXPECT_EQ(pFound, pMain);
    void* pFace = nullptr;
    EXPECT_EQ(pMain->getInterface(OE_IID_SCRIPTABLE, &pFace), 0);
    EXPECT_EQ(pFace, static_cast<OE::IScriptable*>(m_pCore));
    EXPECT_EQ(pMain->getInterface(OE_IID_CORE_SCRIPTING, &pFace), 0);
    EXPECT_EQ(pFace, pMain);
    // Starts as a non-null address to show that a refused interface leaves the caller's pointer
    // alone and does not null it.
    void* pUntouched = &pFace;
    EXPECT_EQ(pMain->getInterface(OE_IID_EVENT, &pUntouched), OE_F_NO_INTERFACE);
    EXPECT_EQ(pUntouched, &pFace);

    // A second request shares the one object.
    void* pAgain = nullptr;
    ASSERT_EQ(CreateComponent("CoreScripting", OE_IID_OBJECT, &pAgain), 0);
    EXPECT_EQ(pAgain, pMain);
    // One reference is the fixture's and one is from CreateComponent just above. The lookup by
    // name and the successful getInterface calls before it were not released and do not show in
    // the count, so they hand out borrowed pointers.
    EXPECT_EQ(OE::CCoreScripting::getFactory()->getRefCount(), 2);
    static_cast<OE::IObject*>(pAgain)->release();
    EXPECT_EQ(GetComponentInstance("Core", OE_IID_OBJECT, &pFound), 0);

    const OE::COMPONENT_FACTORY_INFO* const pInfo = OE::CCoreScripting::getFactory()->getInfo();
    EXPECT_STREQ(pInfo->szType, "CoreScripting");
    EXPECT_STREQ(pInfo->szDescription, "Core Scripting.");
    EXPECT_EQ(pInfo->pScriptingInfo->numProperties, 3u);
    // The valid command indexes are therefore 0 to 39, and index 40 is the first that must be
    // refused.
    EXPECT_EQ(pInfo->pScriptingInfo->numCommands, 40u);
}

TEST_F(CoreScripting, PropertiesGiveOneByteEmptyTextsAndBuildIdIsReadOnly)
{
    EXPECT_EQ(property(ACTIVE_TEMPLATE), "");
    EXPECT_EQ(property(COMMAND_PREFIX), "");
    EXPECT_EQ(property(BUILD_ID), "");
    EXPECT_EQ(setText(COMMAND_PREFIX, "Core"), 0);
    EXPECT_EQ(property(COMMAND_PREFIX), "Core");
    EXPECT_EQ(setText(ACTIVE_TEMPLATE, "Ship"), 0);
    EXPECT_EQ(property(ACTIVE_TEMPLATE), "Ship");
    // The build id has a property slot like the others but refuses to be set, with a code of its
    // own that differs from the one for an unknown index.
    EXPECT_EQ(setText(BUILD_ID, "77"), OE_F_PROPERTY_SET_NOT_SUPPORTED);
    EXPECT_EQ(property(BUILD_ID), "");
    // Three properties make 3 the first index out of range. The read leaves the zeroed value
    // untouched, hence the "(null)".
    EXPECT_EQ(property(3, OE_F_INVALID_PROPERTY), "(null)");
    EXPECT_EQ(setText(3, "x"), OE_F_INVALID_PROPERTY);
    EXPECT_STREQ(m_pCore->getBuildId(), "");

    const OE::SCRIPTING_INFO* const pInfo = core().getScriptingInfo();
    EXPECT_STREQ(pInfo->properties[ACTIVE_TEMPLATE].szName, "activeTemplate");
    EXPECT_EQ(pInfo->properties[ACTIVE_TEMPLATE].flags, 0xCC);
    EXPECT_EQ(pInfo->properties[BUILD_ID].flags, 0xC4);
    EXPECT_EQ(pInfo->properties[COMMAND_PREFIX].flags, 0xCC);
    EXPECT_STREQ(pInfo->properties[COMMAND_PREFIX].szDescription,
                 "Value to prepend commands starting with the '.' token.");

    // The empty text is a one-byte heap text, not null.
    OE::PROPERTY_VALUE value = {};
    value.index = BUILD_ID;
    ASSERT_EQ(core().getProperty(&value), 0);
    ASSERT_NE(value.value.data.szText, nullptr);
    EXPECT_EQ(value.value.data.szText[0], 0);
    OE::ResetPropertyValue(&value);
}

TEST_F(CoreScripting, LoadsWithoutLoadFlagsAndSavesNothing)
{
    OE::PROPERTY_VALUE values[3] = {};
    // The array is out of table order on purpose: each value is placed by its own index, not by
    // its position in the array.
    values[0].index = COMMAND_PREFIX;
    values[1].index = BUILD_ID;
    values[2].index = ACTIVE_TEMPLATE;
    ASSERT_EQ(OE::SetScriptValueFromString(&values[0].value, "STRING", "Core"), 0);
    ASSERT_EQ(OE::SetScriptValueFromString(&values[1].value, "STRING", "99"), 0);
    ASSERT_EQ(OE::SetScriptValueFromString(&values[2].value, "STRING", "Crate"), 0);
    // The last value's result; the build id stays as built.
    EXPECT_EQ(core().loadProperties(2, values), OE_F_PROPERTY_SET_NOT_SUPPORTED);
    // With two values the refused build id is last and its failure is the result. With three, the
    // template name follows it and succeeds, so the result is 0 although the build id was refused
    // again. A caller cannot tell from 0 that all values were taken.
    EXPECT_EQ(core().loadProperties(3, values), 0);
    EXPECT_EQ(core().loadProperties(0, nullptr), 0);
    EXPECT_EQ(property(COMMAND_PREFIX), "Core");
    EXPECT_EQ(property(BUILD_ID), "");
    EXPECT_EQ(property(ACTIVE_TEMPLATE), "Crate");
    for (OE::PROPERTY_VALUE& value : values)
        OE::ResetPropertyValue(&value);

    uint16_t count = 3;
    EXPECT_EQ(core().saveProperties(&count, values), OE_F_NOT_IMPLEMENTED);
}

TEST(CoreScriptingBuildId, TheLeadingDigitsOfTheRevisionText)
{
    // The first run of digits counts, wherever it stands: "42x7" stops at the x and gives "42",
    // and "R2D2" gives "2". A text without digits, an empty one and a null all give an empty id.
    const std::pair<const char*, const char*> cases[] = {
        {"NoRevisionID", ""}, {"$Rev: 2183 $", "2183"}, {"\t $*:Rev 42x7", "42"}, {"", ""}, {"R2D2", "2"},
        {"vvv", ""},          {nullptr, ""}};
    for (const auto& c : cases)
        EXPECT_STREQ(OE::CCoreScripting::ExtractBuildId(c.first).c_str(), c.second) << (c.first ? c.first : "null");
}

TEST_F(CoreScripting, ToggleValuesByType)
{
    struct CASE
    {
        const char* szType;
        const char* szBefore;
        oeResult result;
        // For a refused toggle this repeats szBefore, as the value must then be left unchanged.
        const char* szAfter;
    };
    // Floats turn into 1 - x: 0.25 gives 0.75 and -0.5 gives 1.5. Above 1 they are refused, so
    // toggling -0.5 twice does not lead back. Integers are taken only as 0 or 1, and texts are
    // refused even when they read "1".
    const CASE cases[] = {
        {"BOOL", "0", 0, "1"},
        {"BOOL", "1", 0, "0"},
        {"FLOAT", "0.25", 0, "0.75"},
        {"FLOAT", "1", 0, "0"},
        {"FLOAT", "1.5", OE_F_INVALID_PROPERTY_TYPE, "1.5"},
        {"FLOAT", "-0.5", 0, "1.5"},
        {"INT", "1", 0, "0"},
        {"INT", "0", 0, "1"},
        {"INT", "2", OE_F_INVALID_PROPERTY_TYPE, "2"},
        {"INT", "-1", OE_F_INVALID_PROPERTY_TYPE, "-1"},
        {"UINT", "1", 0, "0"},
        {"UINT", "7", OE_F_INVALID_PROPERTY_TYPE, "7"},
        {"STRING", "1", OE_F_INVALID_PROPERTY_TYPE, "1"},
    };
    for (const CASE& c : cases)
    {
        OE::SCRIPT_VALUE value = {};
        OE::SCRIPT_VALUE expected = {};
        ASSERT_EQ(OE::SetScriptValueFromString(&value, c.szType, c.szBefore), 0) << c.szType;
        ASSERT_EQ(OE::SetScriptValueFromString(&expected, c.szType, c.szAfter), 0) << c.szType;
        EXPECT_EQ(OE::CCoreScripting::ToggleValue(&value), c.result) << c.szType << " " << c.szBefore;
        // Compared through the type itself, with the expected value parsed by the same function as
        // the input. The floats in the table are exact in binary, so rounding plays no part.
        EXPECT_TRUE(value.pType->isEqual(&value.data, &expected.data)) << c.szType << " " << c.szBefore;
        OE::FreeScriptValue(&value);
        OE::FreeScriptValue(&expected);
    }
    OE::SCRIPT_VALUE notANumber = {};
    ASSERT_EQ(OE::SetScriptValueFromString(&notANumber, "FLOAT", "0"), 0);
    // Parsed as 0 first to get the FLOAT type, then overwritten. Every ordered comparison with a
    // NaN is false, so a range check that only asks whether the value is too large would let it
    // through.
    notANumber.data.floatValue = std::nanf("");
    EXPECT_EQ(OE::CCoreScripting::ToggleValue(&notANumber), OE_F_INVALID_PROPERTY_TYPE);
}

TEST_F(CoreScripting, TheCommandTableChecksIndexAndCount)
{
    EXPECT_EQ(core().executeCommand(40, 0, nullptr, &m_Result), OE_F_INVALID_COMMAND);
    // The number of arguments is checked in both directions: version takes none and gets one, help
    // needs one and gets none.
    EXPECT_EQ(run("version", {"extra"}), OE_F_INCORRECT_NUMBER_OF_COMMAND_ARGS);
    EXPECT_EQ(run("help", {}), OE_F_INCORRECT_NUMBER_OF_COMMAND_ARGS);
    const OE::SCRIPTING_INFO* const pInfo = core().getScriptingInfo();
    // The index is the command's identity for executeCommand, so these samples from the start,
    // middle and end of the table catch a command that was inserted or moved.
    EXPECT_STREQ(pInfo->commands[0].szName, "addEntityComponent");
    EXPECT_STREQ(pInfo->commands[5].szDescription, "Clears the undo amd redo lists on the current studio scene");
    EXPECT_STREQ(pInfo->commands[15].szDescription, "Destroys the specified level.");
    EXPECT_STREQ(pInfo->commands[17].szReturnType, "RESULT");
    EXPECT_STREQ(pInfo->commands[19].args[0].szName, "Location");
    EXPECT_STREQ(pInfo->commands[19].args[0].szType, "FILENAME");
    EXPECT_STREQ(pInfo->commands[39].szName, "version");
}

// Each command with what it leaves behind; every one answers 0.
TEST_F(CoreScripting, CommandsWithTheirResults)
{
    ASSERT_EQ(SetSystemConfigVal("Game.speed", "fast"), 0);
    struct CASE
    {
        const char* szCommand;
        std::vector<const char*> args;
        std::string result;
    };
    // Help wants the whole name: "Core.vers" begins "Core.version" but finds nothing. Letter case
    // does not matter, as "core.SAVE" shows, and properties are found as well as commands. An
    // unknown name is an ordinary answer, not a failure.
    const CASE cases[] = {
        {"help", {"Core.version"}, "Returns the current build version number."},
        {"help", {"Core.vers"}, "No help for item."},
        // An exact name that begins others still has its help.
        {"help", {"Core.load"}, "Loads the current level from the specified location."},
        {"help", {"core.SAVE"}, "Saves the current level to the specified location."},
        {"help", {"Core.commandPrefix"}, "Value to prepend commands starting with the '.' token."},
        {"help", {"Ship.body"}, "No help for item."},
        {"help", {""}, "No help for item."},
        {"getConfigVal", {"Game.speed"}, "fast"},
        {"getConfigVal", {"Game.none"}, "(null)"},
        {"listEntityTags", {"Ghost"}, "(null)"},
    };
    for (const CASE& c : cases)
    {
        EXPECT_EQ(run(c.szCommand, c.args), 0) << c.szCommand;
        EXPECT_EQ(resultText(), c.result) << c.szCommand << " " << (c.args.empty() ? "" : c.args[0]);
        // The result is typed as STRING even when its text is null, so a caller has to test the
        // text and not only the type.
        EXPECT_STREQ(m_Result.pType ? m_Result.pType->getTypeInfo()->szName : "", "STRING") << c.szCommand;
    }

    EXPECT_EQ(run("setConfigVal", {"Game.speed", "slow"}), 0);
    EXPECT_STREQ(GetSystemConfigVal("Game.speed"), "slow");
    // The loop above left a STRING in m_Result; a command without a return value must leave no
    // type behind.
    EXPECT_EQ(m_Result.pType, nullptr);

    // Two results are in play: the command itself answers 0 because it ran, while the failure to
    // run the missing file travels in the RESULT value.
    EXPECT_EQ(run("executeCommandFile", {"none.commands"}), 0);
    ASSERT_NE(m_Result.pType, nullptr);
    EXPECT_STREQ(m_Result.pType->getTypeInfo()->szName, "RESULT");
    EXPECT_TRUE(OE_FAILED(m_Result.data.resultValue));

    for (const char* szNothing : {"createEntityTemplateFile", "saveConfig"})
        EXPECT_EQ(run(szNothing, {"x.txt"}), 0);
    // No studio scene: the undo commands do nothing.
    EXPECT_EQ(run("beginUndoEditGroup", {"edit"}), 0);
    for (const char* szUndo : {"endUndoEditGroup", "cancelUndoEditGroup", "undoEdit", "redoEdit", "clearUndoRedo"})
        EXPECT_EQ(run(szUndo), 0) << szUndo;
}

// A command file that runs itself stops at the nesting bound instead of
// running the stack out; each level runs its lines, and the bound is per
// call chain, so the next file starts from the top again.
TEST_F(CoreScripting, CommandFilesRunningThemselvesStopAtTheNestingBound)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "oeCoreScriptingNestedFiles";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    // The parser and its pool are needed for the lines of a command file to be run. They are set
    // up here and taken down in the opposite order below.
    OE::CCommandParser::init();
    OE::CreateCommandParserPool();
    // The first line fails and logs one warning, which marks each level entered; the second line
    // then runs the same file one level deeper.
    std::ofstream(root / "loop.cmd", std::ios::binary) << "Nobody.part.count 1\nCore.executeCommandFile loop.cmd\n";
    // The setting alone is not enough: CopyDirectoriesFromConfig has to run after it for the file
    // lookup to use the new directory.
    ASSERT_EQ(SetSystemConfigVal("Core.PackageDir", (root.string() + "\\").c_str()), 0);
    OE::CopyDirectoriesFromConfig();

    const std::vector<std::string> expected = [] {
        // Levels 1 to 16 each log their failing line before going deeper, and the seventeenth run
        // is refused, which gives 16 warnings and then the nesting message.
        std::vector<std::string> lines(16, "Command failed: Nobody.part.count 1");
        lines.push_back("Command files nested too deeply, not run: loop.cmd");
        return lines;
    }();
    // The second round shows that the depth is counted back down on the way out. Left at 16, it
    // would log the nesting message alone.
    for (int round = 0; round < 2; ++round)
    {
        CLogCapture log;
        // Neither the failing lines nor the refused nested run reach the result of the outermost
        // file; they show only in the log.
        EXPECT_EQ(ExecuteCommandFile("loop.cmd"), 0);
        EXPECT_EQ(log.on(OE::LOG_CHANNEL_WARNING), expected) << round;
    }

    // The directory is about to be deleted, so the setting is emptied and copied again to keep
    // later tests from looking there.
    SetSystemConfigVal("Core.PackageDir", "");
    OE::CopyDirectoriesFromConfig();
    OE::FreeCommandParserPool();
    OE::CCommandParser::shutdown();
    std::error_code error;
    std::filesystem::remove_all(root, error);
}

TEST_F(CoreScripting, VersionLogsTwoInfoLines)
{
    // The version goes to the log and not into m_Result, so the capture has to be in place before
    // the command runs.
    CLogCapture log;
    EXPECT_EQ(run("version"), 0);
    EXPECT_EQ(log.on("_info"), (std::vector<std::string>{"Oriel Studio v0.90.1694", "Build Date: $WCNOW$"}));
    EXPECT_EQ(m_Result.pType, nullptr);
}

TEST_F(CoreScripting, ListEntityTagsJoinsTheEntitysTags)
{
    OE::IEntity* const pEntity = create("Ship");
    ASSERT_NE(pEntity, nullptr);
    // An entity without tags gives an empty text, an unknown entity gives null. Without an active
    // scene the command gives an empty text again, so empty alone does not prove that the entity
    // exists.
    EXPECT_EQ(run("listEntityTags", {"Ship"}), 0);
    EXPECT_EQ(resultText(), "");
    ASSERT_TRUE(OE_SUCCEEDED(pEntity->addTag("blue")));
    ASSERT_TRUE(OE_SUCCEEDED(pEntity->addTag("red")));
    EXPECT_EQ(run("listEntityTags", {"Ship"}), 0);
    EXPECT_EQ(resultText(), "blue,red");
    // The component's own text, overwritten by the next call.
    EXPECT_STREQ(m_pCore->listEntityTags("Ship"), "blue,red");
    EXPECT_EQ(m_pCore->listEntityTags("Ghost"), nullptr);
    ASSERT_EQ(SetActiveScene(nullptr), 0);
    EXPECT_EQ(run("listEntityTags", {"Ship"}), 0);
    EXPECT_EQ(resultText(), "");
}

TEST_F(CoreScripting, CreateSceneSetsItsMode)
{
    EXPECT_EQ(run("createScene", {"Play", "0"}), 0);
    EXPECT_EQ(run("createScene", {"Edit", "1"}), 0);
    OE::IScene* pScene = nullptr;
    ASSERT_EQ(GetScene("Play", &pScene), 0);
    // The flag of createScene is mapped to a mode: "0" gives mode 3 and "1" gives mode 0.
    EXPECT_EQ(pScene->getSceneMode(), 3);
    ASSERT_EQ(GetScene("Edit", &pScene), 0);
    EXPECT_EQ(pScene->getSceneMode(), 0);
    EXPECT_EQ(run("destroyScene", {"Edit"}), 0);
    EXPECT_EQ(GetScene("Edit", &pScene), OE_F_FAIL);
    EXPECT_EQ(run("destroyScene", {"Nowhere"}), 0);
}

TEST_F(CoreScripting, ComponentInstancesOnlyItsOwnAreDestroyed)
{
    void* pFound = nullptr;
    EXPECT_EQ(run("createComponentInstance", {"Undo", "UndoManager"}), 0);
    ASSERT_EQ(GetComponentInstance("Undo", OE_IID_UNDO_MANAGER, &pFound), 0);
    void* const pUndo = pFound;
    // The direct call reports the name as taken, while the same request through run() answers 0.
    // The lookup after it proves that the first instance was kept and not replaced.
    EXPECT_EQ(m_pCore->createComponentInstance("Undo", "UndoManager"), OE_F_COMPONENT_INSTANCE_ALREADY_EXISTS);
    EXPECT_EQ(run("createComponentInstance", {"Undo", "UndoManager"}), 0);
    ASSERT_EQ(GetComponentInstance("Undo", OE_IID_UNDO_MANAGER, &pFound), 0);
    EXPECT_EQ(pFound, pUndo);
    EXPECT_EQ(m_pCore->createComponentInstance("Other", "NoSuchType"), OE_F_UNKNOWN_COMPONENT_TYPE);
    EXPECT_EQ(GetComponentInstance("Other", OE_IID_OBJECT, &pFound), OE_F_UNKNOWN_COMPONENT_INSTANCE);

    CLogCapture log;
    EXPECT_EQ(run("destroyComponentInstance", {"Undo"}), 0);
    EXPECT_EQ(GetComponentInstance("Undo", OE_IID_OBJECT, &pFound), OE_F_UNKNOWN_COMPONENT_INSTANCE);
    // The core's own is refused and stays; so is one of a plug-in.
    CRecordingStudio studio;
    ASSERT_EQ(AddComponentInstance("Studio", &studio), 0);
    EXPECT_EQ(run("destroyComponentInstance", {"Core"}), 0);
    EXPECT_EQ(run("destroyComponentInstance", {"Studio"}), 0);
    EXPECT_EQ(run("destroyComponentInstance", {"Nobody"}), 0);
    EXPECT_EQ(GetComponentInstance("Core", OE_IID_OBJECT, &pFound), 0);
    EXPECT_EQ(GetComponentInstance("Studio", OE_IID_OBJECT, &pFound), 0);
    // Of the destroy commands under this capture, the successful one included, only two leave a
    // warning.
    EXPECT_EQ(log.on("_warning").size(), 2u);
    EXPECT_TRUE(log.contains("_warning", "Core"));
    EXPECT_EQ(RemoveComponentInstance("Studio"), 0);

    // One still held goes with "Core".
    EXPECT_EQ(run("createComponentInstance", {"Undo2", "UndoManager"}), 0);
    // Gives up the fixture's reference, the last one, which ends the component and with it the
    // instances it created. The pointer is cleared because it must not be used or released again.
    static_cast<OE::ICoreScripting*>(m_pCore)->release();
    m_pCore = nullptr;
    EXPECT_EQ(GetComponentInstance("Undo2", OE_IID_OBJECT, &pFound), OE_F_UNKNOWN_COMPONENT_INSTANCE);
    EXPECT_EQ(GetComponentInstance("Core", OE_IID_OBJECT, &pFound), OE_F_UNKNOWN_COMPONENT_INSTANCE);
}

TEST_F(CoreScripting, TemplateCommandsEditTheActiveTemplate)
{
    // No active template: nothing happens.
    EXPECT_EQ(m_pCore->addEntityTemplateComponent("body", "Probe"), OE_F_UNKNOWN_ENTITY_TEMPLATE);
    EXPECT_EQ(run("addEntityTemplateComponent", {"body", "Probe"}), 0);

    EXPECT_EQ(run("createEntityTemplate", {"Crate"}), 0);
    // Creating a template also makes it the active one. The editing commands that follow name only
    // the component and property, and find the template through this setting.
    EXPECT_EQ(property(ACTIVE_TEMPLATE), "Crate");
    OE::IEntityTemplate* const pTemplate = GetEntityTemplate("Crate");
    ASSERT_NE(pTemplate, nullptr);
    EXPECT_EQ(run("addEntityTemplateComponent", {"body", "Probe"}), 0);
    OE::IEntityTemplateComponent* const pComponent = pTemplate->getComponent("body");
    ASSERT_NE(pComponent, nullptr);
    EXPECT_STREQ(pComponent->getType(), "Probe");
    EXPECT_EQ(run("setEntityTemplateProperty", {"body", "speed", "5"}), 0);
    EXPECT_STREQ(pComponent->getProperty("speed"), "5");
    // No component "hull" was ever added. Setting a property does not create the component on the
    // way.
    EXPECT_EQ(m_pCore->setEntityTemplateProperty("hull", "speed", "5"), OE_F_UNKNOWN_ENTITY_TEMPLATE_COMPONENT);
    EXPECT_EQ(run("removeEntityTemplateProperty", {"body", "speed"}), 0);
    EXPECT_EQ(pComponent->getProperty("speed"), nullptr);
    EXPECT_EQ(m_pCore->removeEntityTemplateProperty("hull", "speed"), OE_F_UNKNOWN_ENTITY_TEMPLATE_COMPONENT);
    EXPECT_EQ(run("removeEntityTemplateComponent", {"body"}), 0);
    EXPECT_EQ(pTemplate->getComponent("body"), nullptr);

    EXPECT_EQ(run("destroyEntityTemplate", {"Crate"}), 0);
    EXPECT_EQ(GetEntityTemplate("Crate"), nullptr);
}

TEST_F(CoreScripting, EntityCommandsOnTheActiveScene)
{
    ASSERT_NE(create("Ship"), nullptr);
    // Queued until the scene's creations are carried out.
    EXPECT_EQ(run("createEntity", {"Comet", "Thing"}), 0);
    EXPECT_FALSE(live("Comet"));
    ASSERT_EQ(m_pScene->threadSynchCreateEntities(), 0);
    EXPECT_TRUE(live("Comet"));

    EXPECT_EQ(run("addEntityComponent", {"Ship", "extra", "Plain"}), 0);
    OE::IEntity* pShip = nullptr;
    // Unlike a plain lookup, this takes a reference, which is given back by the release() further
    // down.
    ASSERT_EQ(m_pScene->acquireEntity("Ship", &pShip, false), 0);
    // An added component counts at once, without an update, whereas the removal below is only
    // checked after one.
    EXPECT_EQ(pShip->getNumEntityComponents(), 3u);
    EXPECT_EQ(m_pCore->addEntityComponent("Ship", "more", nullptr), OE_F_FAIL);
    // A null type fails, but a null name answers 0 and still adds nothing: the count goes from 3
    // to 2 once "extra" is removed, with no further component left over.
    EXPECT_EQ(m_pCore->addEntityComponent("Ship", nullptr, "Plain"), 0);
    EXPECT_EQ(run("removeEntityComponent", {"Ship", "extra"}), 0);
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_EQ(pShip->getNumEntityComponents(), 2u);
    pShip->release();

    // Deferred: marked now, gone after the scene's updates.
    EXPECT_EQ(run("destroyEntity", {"Comet"}), 0);
    ASSERT_TRUE(live("Comet"));
    EXPECT_TRUE(m_pScene->findLiveEntity("Comet")->isToBeDestroyed());
    ASSERT_EQ(m_pScene->update(), 0);
    ASSERT_EQ(m_pScene->update(), 0);
    EXPECT_FALSE(live("Comet"));

    // Tags, copies and property resets through the scene.
    EXPECT_EQ(run("addEntityTag", {"Ship", "red"}), 0);
    EXPECT_EQ(run("addEntityTag", {"Ship", "blue"}), 0);
    EXPECT_EQ(run("removeEntityTag", {"Ship", "red"}), 0);
    EXPECT_EQ(run("listEntityTags", {"Ship"}), 0);
    EXPECT_EQ(resultText(), "blue");
    EXPECT_EQ(run("cloneEntity", {"Ship", "Ship2"}), 0);
    // A clone is live as soon as the command returns, while createEntity above had to wait for
    // threadSynchCreateEntities().
    EXPECT_TRUE(live("Ship2"));
    EXPECT_EQ(m_pCore->cloneEntity("Ghost", "Ghost2"), OE_F_UNKNOWN_ENTITY_NAME);
    OE::SCRIPT_VALUE speed = {};
    ASSERT_EQ(OE::SetScriptValueFromString(&speed, "FLOAT", "9"), 0);
    ASSERT_EQ(m_pScene->setEntityProperty("Ship", "body", "speed", &speed), 0);
    OE::FreeScriptValue(&speed);
    // The template is changed after the entity was made and after its own value was set to 9. The
    // reset yields 4, so it reads the template as it is now, not a value remembered from creation.
    ASSERT_EQ(GetEntityTemplate("Thing")->getComponent("body")->setProperty("speed", "4"), 0);
    EXPECT_EQ(run("resetEntityProperty", {"Ship.body.speed"}), 0);
    ASSERT_EQ(m_pScene->getEntityProperty("Ship", "body", "speed", &speed), 0);
    EXPECT_FLOAT_EQ(speed.data.floatValue, 4.0f);
    OE::FreeScriptValue(&speed);

    // Only the active scene is unset; m_pScene still exists with its entities. The direct calls
    // must report the missing scene, the commands answer 0, and load must not clear anything,
    // which the last check on "Ship" confirms.
    ASSERT_EQ(SetActiveScene(nullptr), 0);
    EXPECT_EQ(m_pCore->addEntityComponent("Ship", "extra", "Plain"), OE_F_NO_ACTIVE_SCENE);
    EXPECT_EQ(m_pCore->removeEntityComponent("Ship", "body"), OE_F_NO_ACTIVE_SCENE);
    EXPECT_EQ(m_pCore->cloneEntity("Ship", "Ship2"), OE_F_NO_ACTIVE_SCENE);
    EXPECT_EQ(m_pCore->renameEntity("Ship", "Ship2"), OE_F_NO_ACTIVE_SCENE);
    EXPECT_EQ(m_pCore->resetEntityProperty("Ship.body.speed"), OE_F_NO_ACTIVE_SCENE);
    for (const char* szCommand : {"createEntity", "addEntityTag", "removeEntityTag"})
        EXPECT_EQ(run(szCommand, {"Ship", "x"}), 0) << szCommand;
    EXPECT_EQ(run("load", {"level.xml"}), 0);
    EXPECT_EQ(run("save", {"level.xml"}), 0);
    EXPECT_TRUE(live("Ship"));
}

TEST_F(CoreScripting, LoadReplacesTheActiveScenesContentFromAFile)
{
    OETest::CSceneFiles files;
    files.add("levels/beta.scene", R"(<?xml version="1.0"?>
<Scene>
    <Entities>
        <Rover _template="Thing" _priority="5">
            <body speed="3"/>
        </Rover>
    </Entities>
</Scene>
)");
    // From here on the loader reads from the files held in memory. They belong to this function,
    // so the registration is undone at its end.
    ASSERT_EQ(AddComponentInstance("ResourceManager", &files), 0);
    ASSERT_NE(create("Old"), nullptr);
    EXPECT_EQ(run("load", {"levels/beta"}), 0);
    // Cleared first, then filled and warmed up.
    EXPECT_FALSE(live("Old"));
    ASSERT_TRUE(live("Rover"));
    EXPECT_TRUE(m_pScene->findLiveEntity("Rover")->isWarmedUp());
    // The path was given without an extension; ".scene" was added to it, and the full path became
    // the scene's name.
    EXPECT_STREQ(m_pScene->getName(), "levels/beta.scene");
    OE::SCRIPT_VALUE speed = {};
    ASSERT_EQ(m_pScene->getEntityProperty("Rover", "body", "speed", &speed), 0);
    EXPECT_FLOAT_EQ(speed.data.floatValue, 3.0f);
    OE::FreeScriptValue(&speed);
    EXPECT_TRUE(files.allClosed());
    RemoveComponentInstance("ResourceManager");
}

TEST_F(CoreScripting, RenameReachesRunningGamesOnlyWhenItHappened)
{
    ASSERT_NE(create("Ship"), nullptr);
    ASSERT_NE(create("Comet"), nullptr);
    CRecordingStudio studio;
    CRecordingTransmitter transmitter;
    ASSERT_EQ(AddComponentInstance("RemoteControlTransmitter", &transmitter), 0);

    // No studio: the fetch's failure is the result and nothing is sent,
    // whether the scene renamed the entity or not.
    EXPECT_EQ(m_pCore->renameEntity("Ship", "Ship2"), OE_F_UNKNOWN_COMPONENT_INSTANCE);
    EXPECT_TRUE(transmitter.messages.empty());
    // Finds out whether the call above renamed the entity even though it returned a failure. The
    // rest of the test goes on under whichever name is now live.
    const bool bRenames = !live("Ship");
    const std::string name = bRenames ? "Ship2" : "Ship";

    ASSERT_EQ(AddComponentInstance("Studio", &studio), 0);
    // Onto a name in use: the rename fails, so no game hears of it.
    EXPECT_EQ(m_pCore->renameEntity(name.c_str(), "Comet"), 0);
    EXPECT_TRUE(transmitter.messages.empty());
    EXPECT_TRUE(live(name.c_str()));
    EXPECT_EQ(m_pCore->renameEntity("Ghost", "Ghost2"), OE_F_UNKNOWN_ENTITY_NAME);

    // The longest name an entity may have fills its field but the terminator.
    const std::string newName(255, 'n');
    EXPECT_EQ(run("renameEntity", {name.c_str(), newName.c_str()}), 0);
    if (bRenames)
    {
        EXPECT_TRUE(live(newName.c_str()));
        ASSERT_EQ(transmitter.messages.size(), 1u);
        const std::string& bytes = transmitter.messages[0];
        // Asserted rather than expected, so that the memcpy below does not run on a message of
        // another size.
        ASSERT_EQ(bytes.size(), 521u);
        OE::RC_RENAME_ENTITY_MESSAGE message;
        std::memcpy(&message, bytes.data(), sizeof message);
        EXPECT_EQ(message.header.type, OE::RC_MESSAGE_RENAME_ENTITY);
        // The cast passes a copy, since EXPECT_EQ takes its arguments by reference and a field in
        // a packed message may not allow that.
        EXPECT_EQ(uint32_t(message.header.size), 521u);
        EXPECT_STREQ(message.szOldName, name.c_str());
        EXPECT_EQ(std::string(message.szNewName), newName);
    }
    else
    {
        // The scene cannot rename yet.
        EXPECT_TRUE(transmitter.messages.empty());
    }
    EXPECT_EQ(RemoveComponentInstance("Studio"), 0);
    EXPECT_EQ(RemoveComponentInstance("RemoteControlTransmitter"), 0);
}
}

namespace
{
using OETest::Slot;

// A virtual call goes by position in the table, so code built against these interfaces depends on
// the order of declaration. Inserting or moving a virtual method shifts those after it and makes
// such callers reach the wrong one.
TEST(CoreScriptingSlots, TheFacesOfCoreTheMatchListAndTheTransmitter)
{
    EXPECT_EQ(Slot(&OE::ICoreScripting::getInterface), 0);
    EXPECT_EQ(Slot(&OE::ICoreScripting::release), 1);
    EXPECT_EQ(Slot(&OE::ICoreScripting::getBuildId), 2);
    EXPECT_EQ(Slot(&OE::ICoreScripting::loadProperty_NoSet), 3);
    EXPECT_EQ(Slot(&OE::ICoreScripting::saveProperty_NoGet), 4);
    EXPECT_EQ(Slot(&OE::IScriptable::saveProperties), 5);

    // This interface does not begin with getInterface and release like the two others here: its
    // release comes last, in slot 2.
    EXPECT_EQ(Slot(&OE::ICommandMatchList::getNumMatches), 0);
    EXPECT_EQ(Slot(&OE::ICommandMatchList::getMatch), 1);
    EXPECT_EQ(Slot(&OE::ICommandMatchList::release), 2);

    EXPECT_EQ(Slot(&OE::IRemoteControlTransmitter::getInterface), 0);
    EXPECT_EQ(Slot(&OE::IRemoteControlTransmitter::release), 1);
    EXPECT_EQ(Slot(&OE::IRemoteControlTransmitter::getNumReceivers), 2);
    EXPECT_EQ(Slot(&OE::IRemoteControlTransmitter::getReceiverAddress), 3);
    EXPECT_EQ(Slot(&OE::IRemoteControlTransmitter::send), 4);
    EXPECT_EQ(Slot(&OE::IRemoteControlTransmitter::update), 5);
}
}
