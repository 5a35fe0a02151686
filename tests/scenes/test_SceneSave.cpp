// Saving scenes as XML scene files and dumping them: the layouts byte for
// byte, what is left to the templates, escaping, progress, compiling, the
// file that only a whole document replaces, the state a save holds its scene
// in, and save, load, save round trips over the sample game's files and a
// scene of 10,000 entities.
#include "SaveWorld.h"
#include "SceneFiles.h"
#include "SceneWorld.h"

#include "oeCore/entities/CEntityComponent.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntityTemplates.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace OETest;

namespace
{
// Hears SceneSaving as "saving N"; an action runs for each.
class CSaveJournal final : public OE::IEventHandler
{
public:
    // The entry is recorded before the action runs, so a handler that unregisters the journal or
    // destroys the scene from its action still leaves the share it acted on in heard.
    oeResult handleEvent(oeUInt eventTypeId, const void* pData, const OE::IEvent*) override
    {
        // pData has the progress layout only for this event, so the type is checked before the
        // cast below.
        if (eventTypeId != OE::EVENT_TYPE_SCENE_SAVING)
            return 0;
        const oeInt progress = static_cast<const OE::SCENE_PROGRESS_EVENT_DATA*>(pData)->progress;
        heard.push_back("saving " + std::to_string(progress));
        if (action)
            action(progress);
        return 0;
    }

    std::vector<std::string> heard;
    // Empty in tests that only listen, which is why handleEvent tests it before the call. A test
    // that sets it captures its own locals by reference, so the action must not run after that
    // test's body has ended.
    std::function<void(oeInt)> action;
};

// The exact bytes of a scene that holds nothing. The "Default" layer is there without being
// created and is the active one, the empty sections still have their opening and closing tags, and
// no newline follows the last tag.
const char EMPTY_SCENE[] = "<?xml version=\"1.1\"?>\n"
                           "<Scene\n"
                           "    _version=\"1.0\"\n"
                           "    _nextDefaultNameID=\"0\"\n"
                           "    _numEntities=\"0\"\n"
                           "    _referenceID=\"\"\n"
                           "    _compiled=\"0\"\n"
                           "    _activeLayer=\"Default\"\n"
                           "    >\n"
                           "    <Layers>\n"
                           "        <Layer\n"
                           "            _name=\"Default\"\n"
                           "            _hidden=\"0\"\n"
                           "            _frozen=\"0\"\n"
                           "            _export=\"0\"\n"
                           "        />\n"
                           "    </Layers>\n"
                           "    <ReferenceScenes>\n"
                           "    </ReferenceScenes>\n"
                           "    <Entities>\n"
                           "    </Entities>\n"
                           "</Scene>";

// Reads in binary so that line endings reach the parser as they are on disk. A file that cannot be
// opened gives an empty string and no error here.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Keeps a null pointer out of the string concatenations in describe(), where it would be undefined
// behaviour. An empty string stays empty, so null and empty can still be told apart in a failure
// message.
oeConstStr Text(oeConstStr sz)
{
    return sz ? sz : "-";
}
}

// Fixture that puts m_Files in place of the resource manager and m_Manager in place of the file
// manager. What a save writes can then be read back with saved(), and opens, writes and moves can
// be made to fail through their switches. The journal listens to m_pScene from SetUp on.
class SceneSave : public SceneWorld
{
protected:
    void SetUp() override
    {
        // The base comes first because it provides the scene and the engine that the following
        // steps register with. TearDown goes the other way round and calls its base last.
        SceneWorld::SetUp();
        ASSERT_EQ(RegisterModule(&m_SaveWorld), 0);
        ASSERT_EQ(AddComponentInstance("ResourceManager", &m_Files), 0);
        ASSERT_EQ(AddComponentInstance("FileManager", &m_Manager), 0);
        // "Thing" has two components and no priority of its own, "Ranked" has one component and
        // priority 30. The expected files below depend on this: an entity made from "Ranked" sorts
        // by 30, yet its file entry carries no "_priority".
        makeTemplate("Thing", {{"body", "Tidy"}, {"skin", "Plain"}});
        makeTemplate("Ranked", {{"body", "Tidy"}})->setPriority(30);
        ASSERT_EQ(m_pScene->registerForEvent(&m_Journal, OE::EVENT_TYPE_SCENE_SAVING, 0), 0);
    }
    void TearDown() override
    {
        // The scene can be gone by now, since one test destroys it during its own save. That test
        // has to unregister the journal itself.
        if (GetActiveScene())
            GetActiveScene()->unregisterForEvent(&m_Journal, OE::EVENT_TYPE_SCENE_SAVING);
        // Checked after each test, the failing saves included: a save has to close what it opened
        // for writing on its error paths too.
        EXPECT_EQ(m_Files.openWrites, 0);
        // Both instances are members of this fixture, so the engine must let go of them before
        // they are destroyed. A test that removes one for a while has to add it again before it
        // ends.
        RemoveComponentInstance("FileManager");
        RemoveComponentInstance("ResourceManager");
        SceneWorld::TearDown();
    }

    // Takes the full name as written, extension included: save("plain") is read back as
    // "plain.scene", while a dump has just the name it was given. A file that does not exist gives
    // "(none)", which differs from a file that exists and is empty.
    std::string saved(oeConstStr szName)
    {
        const std::string* const pText = m_Files.find(szName);
        return pText ? *pText : "(none)";
    }

    // Every live entity in priority order with its template, priority,
    // layer, tags, reference scene and every component's type and readable
    // values: what a save and a load must give back.
    static std::string describe(OE::CScene* pScene)
    {
        // The result is only compared with another result of this function, so its format is free.
        // It needs to be deterministic, though: a pointer or an address in it would make two equal
        // scenes differ.
        std::string out;
        pScene->forEachEntityByPriority([&out](OE::CEntity* pEntity) {
            out += std::string(pEntity->getName()) + " t=" + Text(pEntity->getTemplate()) +
                   " p=" + std::to_string(pEntity->getPriority()) + " l=" +
                   (pEntity->getLayer() ? pEntity->getLayer()->getName() : "-") + " r=" +
                   (pEntity->getReferenceScene() ? Text(pEntity->getReferenceScene()->getName()) : "none") + " tags=";
            for (const OE::ENTITY_TAG* pTag = pEntity->getTagList(); pTag; pTag = pTag->next)
                out += std::string(pTag->name) + ",";
            for (OE::CEntityComponent* pComponent : pEntity->getComponents())
            {
                out += std::string(" ") + pComponent->getName() + ":" + Text(pComponent->getType()) + "(";
                OE::IScriptable* const pScriptable = OE::CScene::scriptableOf(pComponent);
                const OE::SCRIPTING_INFO* const pInfo = pScriptable ? pScriptable->getScriptingInfo() : nullptr;
                // A component without scripting info skips the loop and shows as its name and type
                // with empty parentheses.
                for (uint16_t p = 0; pInfo && p < pInfo->numProperties; ++p)
                {
                    OE::PROPERTY_VALUE value{};
                    value.index = p;
                    // A property that refuses to be read is left out instead of failing the test.
                    // The text is copied into out here, before the reset below gives up what the
                    // value holds.
                    if (OE_SUCCEEDED(pScriptable->getProperty(&value)))
                        out += std::string(pInfo->properties[p].szName) + "=" + Text(PropertyValueToString(&value)) +
                               ";";
                    // Runs after a failed read too, which is fine because the value was zeroed
                    // first.
                    OE::ResetPropertyValue(&value);
                }
                out += ")";
            }
            out += "\n";
        });
        // Layers are listed on their own so that a layer without entities, or one whose flags
        // changed, also makes the comparison fail.
        for (oeUInt i = 0; i < pScene->getNumLayers(); ++i)
            out += std::string("layer ") + pScene->getLayerNameFromIndex(i) + " " +
                   std::to_string(pScene->getLayer(pScene->getLayerNameFromIndex(i))->getFlags()) + "\n";
        return out;
    }

    // Load, save, load into a scene of its own, save: both saves alike, both
    // scenes alike. The first save is answered.
    std::string roundTrip(oeConstStr szFile, oeUInt flags)
    {
        // Callers pass SCENE_LOAD_CLEAR in the flags. m_pScene is used again by each call, and
        // without it the entities of the previous file would be mixed into this one.
        EXPECT_EQ(m_pScene->load(szFile, flags, nullptr), 0) << szFile;
        EXPECT_EQ(m_pScene->save("trip/first.scene", 0), 0);
        OE::IScene* pCopy = nullptr;
        EXPECT_EQ(CreateScene("Copy", &pCopy), 0);
        // Reads what the save above wrote: both go through m_Files, so nothing touches the disk.
        EXPECT_EQ(pCopy->load("trip/first.scene", flags, nullptr), 0);
        EXPECT_EQ(pCopy->save("trip/second.scene", 0), 0);
        // This check and the next find different losses. If the saver dropped a value each time,
        // both files would still be the same, but the first scene would have the value and the
        // copy would not, so only the descriptions would differ.
        EXPECT_EQ(saved("trip/first.scene"), saved("trip/second.scene")) << szFile;
        EXPECT_EQ(describe(m_pScene), describe(OE::CScene::fromInterface(pCopy))) << szFile;
        // The next call makes a scene named "Copy" again and overwrites both trip files, so
        // nothing of this trip is kept but the returned text.
        DestroyScene(pCopy);
        return saved("trip/first.scene");
    }

    CSaveWorldModule m_SaveWorld;
    CSceneFiles m_Files;
    // Takes m_Files by reference in its initializer, so it must stay declared after it: members
    // are built in the order of their declaration.
    CSceneFilesManager m_Manager{m_Files};
    CSaveJournal m_Journal;
};

TEST_F(SceneSave, AnEmptySceneIsItsFrameAlone)
{
    // A name without extension gets ".scene".
    ASSERT_EQ(m_pScene->save("maps/test", 0), 0);
    EXPECT_EQ(saved("maps/test.scene"), EMPTY_SCENE);
    // With no entities there is no share to report, so the closing 100 is all that is heard.
    EXPECT_EQ(m_Journal.heard, (std::vector<std::string>{"saving 100"}));
    // Looks at the whole list of files, so a working file left behind by the save would show here.
    EXPECT_EQ(m_Files.names(), (std::vector<std::string>{"maps/test.scene"}));
}

// What the templates give back is left out: an unchanged entity is its
// template's name alone; a changed value, a priority, a layer, tags and a
// component of its own are written, attribute values escaped.
TEST_F(SceneSave, WritesOnlyWhatTheTemplatesDoNotGiveBack)
{
    // The flags 0x05 come out below as "_hidden" 1, "_frozen" 0 and "_export" 1. The dump test
    // uses 0x02, which sets "_frozen" alone.
    ASSERT_EQ(m_pScene->createLayer("Props", 0x05, nullptr), 0);
    create("Plain");
    createWithPriority("Ranked7", 7);
    create("Changed");
    // The text holds the five characters XML has named entities for, so each one must show up
    // escaped in the expected file.
    ASSERT_EQ(m_pScene->setEntityProperty("Changed", "body", "label", "say \"a & b\" <'>"), 0);
    create("Placed");
    ASSERT_EQ(m_pScene->setEntityLayer("Placed", "Props"), 0);
    // "zeta" is added first, but the file is expected to list "alpha,zeta": tags are not written
    // in the order they were added.
    ASSERT_EQ(m_pScene->addEntityTag("Placed", "zeta"), 0);
    ASSERT_EQ(m_pScene->addEntityTag("Placed", "alpha"), 0);
    create("Extra");
    // "more" is not a part of "Thing", so the file has to name its "_type" for the reader to make
    // it. A component the template provides, such as "body" of "Changed", is written without one.
    ASSERT_EQ(m_pScene->addEntityComponent("Extra", "more", "Tidy", 0, 0, nullptr), 0);
    ASSERT_EQ(m_pScene->setEntityProperty("Extra", "more", "speed", "9"), 0);
    create("Ranked", "Ranked");
    // The two flags act differently: "Kept" is written with "_noExport" set, "Unsaved" does not
    // appear in the file.
    for (const auto& flagged : {std::make_pair("Kept", OE::ENTITY_FLAG_NOT_EXPORTED),
                                std::make_pair("Unsaved", OE::ENTITY_FLAG_NOT_SAVED)})
    {
        OE::IEntity* pEntity = nullptr;
        ASSERT_EQ(m_pScene->createEntity(flagged.first, "Thing", OE::NULL_ENTITY_PRIORITY, flagged.second, false, 0,
                                         false, &pEntity),
                  0);
        // createEntity hands back a reference through its last argument. Releasing it leaves the
        // entity in the scene, as "Kept" in the file shows.
        pEntity->release();
    }
    ASSERT_EQ(m_pScene->setActiveLayer("Props"), 0);
    ASSERT_EQ(m_pScene->setReferenceID("Yard"), 0);
    ASSERT_EQ(m_pScene->setNextDefaultNameID(12), 0);

    ASSERT_EQ(m_pScene->save("out.scene", 0), 0);
    // "_numEntities" is 8 although seven entities follow, because "Unsaved" is counted but not
    // written. Priority puts "Ranked" (30) and "Ranked7" (7) first, the others share a priority
    // and come by name, not in the order they were created. An entity without written components
    // ends in "/>" on the attribute indent, one with components gets a closing tag.
    EXPECT_EQ(saved("out.scene"), "<?xml version=\"1.1\"?>\n"
                                  "<Scene\n"
                                  "    _version=\"1.0\"\n"
                                  "    _nextDefaultNameID=\"12\"\n"
                                  "    _numEntities=\"8\"\n"
                                  "    _referenceID=\"Yard\"\n"
                                  "    _compiled=\"0\"\n"
                                  "    _activeLayer=\"Props\"\n"
                                  "    >\n"
                                  "    <Layers>\n"
                                  "        <Layer\n"
                                  "            _name=\"Default\"\n"
                                  "            _hidden=\"0\"\n"
                                  "            _frozen=\"0\"\n"
                                  "            _export=\"0\"\n"
                                  "        />\n"
                                  "        <Layer\n"
                                  "            _name=\"Props\"\n"
                                  "            _hidden=\"1\"\n"
                                  "            _frozen=\"0\"\n"
                                  "            _export=\"1\"\n"
                                  "        />\n"
                                  "    </Layers>\n"
                                  "    <ReferenceScenes>\n"
                                  "    </ReferenceScenes>\n"
                                  "    <Entities>\n"
                                  "        <Ranked\n"
                                  "            _template=\"Ranked\"\n"
                                  "            />\n"
                                  "        <Ranked7\n"
                                  "            _template=\"Thing\"\n"
                                  "            _priority=\"7\"\n"
                                  "            />\n"
                                  "        <Changed\n"
                                  "            _template=\"Thing\"\n"
                                  "            >\n"
                                  "            <body\n"
                                  "                label=\"say &quot;a &amp; b&quot; &lt;&apos;&gt;\"\n"
                                  "            />\n"
                                  "        </Changed>\n"
                                  "        <Extra\n"
                                  "            _template=\"Thing\"\n"
                                  "            >\n"
                                  "            <more\n"
                                  "                _type=\"Tidy\"\n"
                                  "                speed=\"9\"\n"
                                  "            />\n"
                                  "        </Extra>\n"
                                  "        <Kept\n"
                                  "            _template=\"Thing\"\n"
                                  "            _noExport=\"1\"\n"
                                  "            />\n"
                                  "        <Placed\n"
                                  "            _template=\"Thing\"\n"
                                  "            _layer=\"Props\"\n"
                                  "            _tags=\"alpha,zeta\"\n"
                                  "            />\n"
                                  "        <Plain\n"
                                  "            _template=\"Thing\"\n"
                                  "            />\n"
                                  "    </Entities>\n"
                                  "</Scene>");

    // An entity left without a layer is written without "_layer", which the
    // reader would refuse empty: it comes back in "Default".
    ASSERT_EQ(m_pScene->destroyLayer("Props"), 0);
    ASSERT_EQ(m_pScene->save("out.scene", 0), 0);
    const std::string unlayered = saved("out.scene");
    // The text searched for has "_tags" directly after "_template", so a "_layer" line between
    // them, even an empty one, would break the match.
    EXPECT_NE(unlayered.find("        <Placed\n"
                             "            _template=\"Thing\"\n"
                             "            _tags=\"alpha,zeta\"\n"),
              std::string::npos)
        << unlayered;
    // Clearing first makes sure that the "Placed" looked up next is the one read from the file and
    // not the one that was saved.
    ASSERT_EQ(m_pScene->load("out.scene", OE::SCENE_LOAD_CLEAR, nullptr), 0);
    ASSERT_NE(m_pScene->findLiveEntity("Placed"), nullptr);
    EXPECT_STREQ(m_pScene->findLiveEntity("Placed")->getLayerLink()->getName(), "Default");
}

// SceneSaving with the share of the entities done, 99 for the last, then 100.
TEST_F(SceneSave, ReportsItsProgress)
{
    // Four entities give 25, 50, 75 and 100 percent. The last is held at 99, because 100 is kept
    // for a save that has succeeded.
    for (const char* szName : {"a", "b", "c", "d"})
        create(szName);
    ASSERT_EQ(m_pScene->save("four", 0), 0);
    EXPECT_EQ(m_Journal.heard,
              (std::vector<std::string>{"saving 25", "saving 50", "saving 75", "saving 99", "saving 100"}));
    // Entities that are not written count too; each share is heard once.
    m_Journal.heard.clear();
    // With the four from above the scene now holds 304 entities, so one entity is less than one
    // percent and neighbours often have the same share.
    for (int i = 0; i < 300; ++i)
        create(("e" + std::to_string(i)).c_str());
    ASSERT_EQ(m_pScene->save("many", 0), 0);
    // Shares 1 to 99 once each and the final 100 make 100 entries. The first three of 304 entities
    // are still below one percent and are not heard, the fourth brings 1. Index 98 therefore holds
    // 99.
    EXPECT_EQ(m_Journal.heard.size(), 100u);
    EXPECT_EQ(m_Journal.heard[98], "saving 99");
    EXPECT_EQ(m_Journal.heard[99], "saving 100");
}

// A compiling save writes a scene of its own: a reference scene that binds on
// compile is dissolved into it, entities flagged for compiling stay out.
TEST_F(SceneSave, CompilingDissolvesTheReferenceScenesThatBindOnCompile)
{
    // R and S differ in "_bindOnCompile" only as far as compiling goes, so the two saves below
    // show both outcomes side by side. "_prefixEntities" puts the controlling entity's name before
    // the loaded ones: "in" becomes "R_in" and "kept" becomes "S_kept".
    m_Files.add("top.scene", R"(<Scene _referenceID="T">
    <ReferenceScenes>
        <R _location="parts/b.scene" _entity="R" _id="bee" _prefixEntities="1" _bindOnCompile="1"/>
        <S _location="parts/c.scene" _entity="S" _prefixEntities="1"/>
    </ReferenceScenes>
    <Entities><R _template="Thing" _priority="50"/><S _template="Thing"/><local _template="Thing"/></Entities>
</Scene>)");
    // A speed of 5 differs from the template's 2, so the value has to appear in the compiled file
    // once "in" is written as an entity of its own.
    m_Files.add("parts/b.scene", R"(<Scene><Entities><in _template="Thing"><body speed="5"/></in></Entities></Scene>)");
    m_Files.add("parts/c.scene", R"(<Scene><Entities><kept _template="Thing"/></Entities></Scene>)");
    // SCENE_LOAD_REFERENCE_SCENES is what brings in "R_in" and "S_kept". Without them there would
    // be nothing to dissolve.
    ASSERT_EQ(m_pScene->load("top.scene", OE::SCENE_LOAD_CLEAR | OE::SCENE_LOAD_REFERENCE_SCENES, nullptr), 0);
    OE::IEntity* pCompiled = nullptr;
    ASSERT_EQ(m_pScene->createEntity("editorOnly", "Thing", OE::NULL_ENTITY_PRIORITY, OE::ENTITY_FLAG_COMPILE, false,
                                     0, false, &pCompiled),
              0);
    pCompiled->release();

    ASSERT_EQ(m_pScene->save("plain", 0), 0);
    const std::string plain = saved("plain.scene");
    // Flags the source file did not give, such as "_prefixLayers", are written out as 0. The text
    // stops after the entity of the second reference scene, which has no "_id" to write.
    EXPECT_NE(plain.find("    <ReferenceScenes>\n"
                         "        <ReferenceScene\n"
                         "            _location=\"parts/b.scene\"\n"
                         "            _entity=\"R\"\n"
                         "            _id=\"bee\"\n"
                         "            _useReferenceLayer=\"0\"\n"
                         "            _prefixLayers=\"0\"\n"
                         "            _prefixEntities=\"1\"\n"
                         "            _bindOnCompile=\"1\"\n"
                         "        />\n"
                         "        <ReferenceScene\n"
                         "            _location=\"parts/c.scene\"\n"
                         "            _entity=\"S\"\n"),
              std::string::npos)
        << plain;
    // The newline in each text ends the element name, so "<R\n" matches the entity R but neither
    // "<R_in" nor "<ReferenceScene".
    for (const char* szWritten : {"<R\n", "<S\n", "<local\n", "<editorOnly\n"})
        EXPECT_NE(plain.find(szWritten), std::string::npos) << szWritten;
    // Entities that came from a reference scene are not written in a plain save. The reference
    // itself is, and loading it brings them back.
    for (const char* szLeft : {"<R_in", "<S_kept"})
        EXPECT_EQ(plain.find(szLeft), std::string::npos) << szLeft;
    EXPECT_NE(plain.find("_compiled=\"0\""), std::string::npos);

    // A second argument of 1 asks for compiling, the other saves in these tests pass 0.
    ASSERT_EQ(m_pScene->save("compiled", 1), 0);
    const std::string compiled = saved("compiled.scene");
    EXPECT_EQ(compiled.find("parts/b.scene"), std::string::npos) << compiled;
    EXPECT_NE(compiled.find("parts/c.scene"), std::string::npos);
    // "R_in" keeps its prefixed name and now stands among the scene's own entities, with the value
    // that differs from its template.
    EXPECT_NE(compiled.find("        <R_in\n"
                            "            _template=\"Thing\"\n"
                            "            >\n"
                            "            <body\n"
                            "                speed=\"5\"\n"),
              std::string::npos)
        << compiled;
    // R only stood for the reference scene that was dissolved, so it goes with it. "S_kept" is
    // missing for another reason: its reference is still in the file and will load it.
    for (const char* szLeft : {"<R\n", "<editorOnly", "<S_kept"})
        EXPECT_EQ(compiled.find(szLeft), std::string::npos) << szLeft;
    EXPECT_NE(compiled.find("_compiled=\"1\""), std::string::npos);

    // The compiled file loads as a scene without that reference scene.
    OE::IScene* pCopy = nullptr;
    ASSERT_EQ(CreateScene("Copy", &pCopy), 0);
    ASSERT_EQ(pCopy->load("compiled.scene", OE::SCENE_LOAD_CLEAR | OE::SCENE_LOAD_REFERENCE_SCENES, nullptr), 0);
    // The one left is the reference to parts/c.scene. "R_in" must therefore come from the compiled
    // file itself, while "S_kept" is loaded through the reference.
    EXPECT_EQ(pCopy->getNumReferenceScenes(), 1u);
    EXPECT_TRUE(pCopy->getCompiled());
    EXPECT_NE(OE::CScene::fromInterface(pCopy)->findLiveEntity("R_in"), nullptr);
    EXPECT_NE(OE::CScene::fromInterface(pCopy)->findLiveEntity("S_kept"), nullptr);
    DestroyScene(pCopy);
}

// A save that goes wrong leaves the file it would replace as it was, and
// raises no SceneSaving 100.
TEST_F(SceneSave, AFailedSaveKeepsTheOldFile)
{
    // The short text "old" cannot be mistaken for a saved scene, so any write to the target would
    // be noticed.
    m_Files.add("keep.scene", "old");
    // Each entity takes 62 to 65 characters in the file, so 2000 of them make roughly 129,000,
    // well past the 70000 set below. With a handful of entities the save would be finished before
    // the failure came.
    for (int i = 0; i < 2000; ++i)
        create(("entity" + std::to_string(i)).c_str());
    // Writes that fail half way.
    m_Files.failWriteAt = 70000;
    EXPECT_EQ(m_pScene->save("keep", 0), OE_F_FAIL);
    EXPECT_EQ(saved("keep.scene"), "old");
    // The old file is the only one: what had been written before the failure is gone as well.
    EXPECT_EQ(m_Files.names(), (std::vector<std::string>{"keep.scene"}));
    EXPECT_TRUE(std::find(m_Journal.heard.begin(), m_Journal.heard.end(), "saving 100") == m_Journal.heard.end());
    // Each switch is put back before the next step, so that a step fails for its own reason only.
    m_Files.failWriteAt = CSceneFiles::NEVER;

    // A move that fails.
    m_Manager.failMoves = true;
    // Here the document was written in full and only putting it in place fails. The old content
    // still being there shows that the save works on another file and moves it over the target at
    // the end.
    EXPECT_EQ(m_pScene->save("keep", 0), OE_F_FAIL);
    EXPECT_EQ(saved("keep.scene"), "old");
    EXPECT_EQ(m_Files.names(), (std::vector<std::string>{"keep.scene"}));
    m_Manager.failMoves = false;

    // A file that will not open is logged.
    {
        // The capture lives in a block of its own, so it covers this one save and not the refusals
        // further down.
        CLogCapture log;
        m_Files.failOpens = true;
        EXPECT_EQ(m_pScene->save("keep", 0), static_cast<oeResult>(0x80000032u));
        m_Files.failOpens = false;
        // The message names the file the caller asked for, extension added, and not the one the
        // save works on.
        EXPECT_TRUE(log.contains("_error", "Unable to open entities file: keep.scene")) << log.count();
    }

    EXPECT_EQ(saved("keep.scene"), "old");
    EXPECT_EQ(m_Files.names(), (std::vector<std::string>{"keep.scene"}));

    // A name that does not fit with its extension, or none, is refused.
    EXPECT_EQ(m_pScene->save(std::string(251, 'n').c_str(), 0), OE_F_FAIL);
    EXPECT_EQ(m_pScene->save(nullptr, 0), OE_F_FAIL);
    EXPECT_EQ(m_pScene->save("", 0), OE_F_FAIL);

    // Without a resource manager nothing is written.
    RemoveComponentInstance("ResourceManager");
    // Only failure is asked for, not a certain code.
    EXPECT_LT(m_pScene->save("keep", 0), 0);
    // Put back at once: TearDown removes the instance by name and expects it to be there.
    ASSERT_EQ(AddComponentInstance("ResourceManager", &m_Files), 0);
    EXPECT_EQ(saved("keep.scene"), "old");
}

// The scene is in its saving state for the whole save: a SceneSaving handler
// cannot make, destroy, clear or save under the saver's walk, and a scene
// deleted from one goes once the save is done.
TEST_F(SceneSave, HandlersCannotChangeTheEntitiesUnderTheSave)
{
    // Three entities give the shares 33, 66 and 99. The action runs at 33, when two entities are
    // still to be written, so a change to the scene would hit the walk in the middle.
    for (const char* szName : {"a", "b", "c"})
        create(szName);
    std::vector<oeResult> answers;
    // Taken before the save, because DestroyScene is called inside it.
    const oeUInt scenes = GetNumScenes();
    m_Journal.action = [&](oeInt progress) {
        if (progress != 33)
            return;
        EXPECT_EQ(m_pScene->getState(), OE::SCENE_STATE_SAVING);
        // The answers are collected in call order and compared as one list below. clear() answers
        // OE_F_FAIL, the other four OE_F_SCENE_SAVING, so moving a call here means moving its
        // entry there.
        answers.push_back(m_pScene->save("again", 0));
        answers.push_back(m_pScene->destroyEntity("c", false));
        answers.push_back(m_pScene->createEntity("d", "Thing", OE::NULL_ENTITY_PRIORITY, 0, false, 0, false, nullptr));
        answers.push_back(m_pScene->clear());
        answers.push_back(m_pScene->update());
        // Must happen here, while the scene still exists. It also explains why the journal ends
        // with 33 although the save goes on to write the remaining entities.
        m_pScene->unregisterForEvent(&m_Journal, OE::EVENT_TYPE_SCENE_SAVING);
        // The scene is only marked to go. The save goes on using it and returns success, and after
        // that m_pScene points to a scene that is gone, so the checks below use only the files,
        // the journal and the number of scenes.
        DestroyScene(m_pScene);
    };
    ASSERT_EQ(m_pScene->save("busy", 0), 0);
    EXPECT_EQ(answers, (std::vector<oeResult>{OE_F_SCENE_SAVING, OE_F_SCENE_SAVING, OE_F_SCENE_SAVING, OE_F_FAIL,
                                              OE_F_SCENE_SAVING}));
    EXPECT_EQ(m_Journal.heard, (std::vector<std::string>{"saving 33"}));
    // "c" was to be destroyed before the walk reached it. Finding it in the file proves that the
    // refusal had no side effect.
    EXPECT_NE(saved("busy.scene").find("<c\n"), std::string::npos);
    EXPECT_EQ(saved("again.scene"), "(none)");
    EXPECT_EQ(GetNumScenes(), scenes - 1);
}

// Load, save, load, save: the sample game's files and a generated scene of
// 10,000 entities with layers, tags, a reference scene and changed values
// give the same file twice and the same scene twice.
TEST_F(SceneSave, SavesWhatLoadsBackTheSame)
{
    const std::filesystem::path sample(OE_SAMPLE_DIR);
    // The files are copied from disk into m_Files under "base/", so loads see them by their game
    // names and the saves cannot touch the originals.
    for (const char* szFile : {"templates/Props.template", "templates/Level.template", "levels/Yard.scene",
                               "levels/Shed.scene", "levels/Field.scene"})
        m_Files.add(std::string("base/") + szFile, ReadFile(sample / szFile));
    ASSERT_EQ(LoadEntityTemplatesFile("base/templates/Props.template", ""), 0);
    ASSERT_EQ(LoadEntityTemplatesFile("base/templates/Level.template", ""), 0);
    // The game makes its Lua holder's template itself.
    makeTemplate("game/FieldLua", {{"lua", "Plain"}});
    // The same flags go into both loads of a trip, otherwise the two scenes could not be compared.
    const oeUInt flags = OE::SCENE_LOAD_CLEAR | OE::SCENE_LOAD_REFERENCE_SCENES;
    const std::string yard = roundTrip("base/levels/Yard.scene", flags);
    EXPECT_NE(yard.find("            _id=\"shed\"\n"), std::string::npos);
    // Checks a single entity from the real level, so that a trip in which both files lost the same
    // thing does not pass on their equality alone.
    EXPECT_NE(yard.find("        <GateLamp\n            _template=\"Game/StreetLamp\"\n            _priority=\"5\"\n"),
              std::string::npos)
        << yard;
    // A load that clears gives the scene its file's reference ID, or none.
    EXPECT_NE(yard.find("    _referenceID=\"Yard\"\n"), std::string::npos);
    roundTrip("base/levels/Shed.scene", flags);
    // Texts left at their empty defaults are the template's too.
    const std::string field = roundTrip("base/levels/Field.scene", flags);
    // The end of the file from the entities on. Values the file shares with its template are
    // missing: "FieldCrate" writes only its mass, "Beacon" only the range of its light. "Haystack"
    // has "straw" as a component of its own, so that one comes with its "_type".
    const std::string fieldEntities = "    <Entities>\n"
                                      "        <FieldCrate\n"
                                      "            _template=\"Game/Crate\"\n"
                                      "            _priority=\"3\"\n"
                                      "            _layer=\"Default\"\n"
                                      "            _tags=\"breakable,prop,wood\"\n"
                                      "            >\n"
                                      "            <body\n"
                                      "                mass=\"60\"\n"
                                      "            />\n"
                                      "        </FieldCrate>\n"
                                      "        <Beacon\n"
                                      "            _template=\"Game/Lamp\"\n"
                                      "            _layer=\"Default\"\n"
                                      "            _tags=\"prop\"\n"
                                      "            >\n"
                                      "            <light\n"
                                      "                range=\"40\"\n"
                                      "            />\n"
                                      "        </Beacon>\n"
                                      "        <Haystack\n"
                                      "            _template=\"Game/Prop\"\n"
                                      "            _layer=\"Default\"\n"
                                      "            _tags=\"prop\"\n"
                                      "            >\n"
                                      "            <straw\n"
                                      "                _type=\"Mesh\"\n"
                                      "                file=\"hay.mesh\"\n"
                                      "            />\n"
                                      "        </Haystack>\n"
                                      "        <PriLua\n"
                                      "            _template=\"game/FieldLua\"\n"
                                      "            />\n"
                                      "    </Entities>\n"
                                      "</Scene>";
    EXPECT_NE(field.find("    _referenceID=\"\"\n"), std::string::npos);
    // Guards the subtraction below: sizes are unsigned, so a shorter file would wrap around to a
    // huge offset and substr would throw.
    ASSERT_GE(field.size(), fieldEntities.size());
    EXPECT_EQ(field.substr(field.size() - fieldEntities.size()), fieldEntities);
    // A file saved with those texts written out loads into the same scene.
    std::string older = field;
    const std::string light = "            <light\n";
    // Inserted right after the opening line of the component, so the two empty texts stand before
    // its "range".
    older.insert(older.find(light) + light.size(), "                file=\"\"\n                icon=\"\"\n");
    const std::string endLamp = "        </Beacon>\n";
    // Inserted before the closing tag, so "Beacon" gets a further component element whose only
    // value is an empty text.
    older.insert(older.find(endLamp), "            <transform\n                file=\"\"\n            />\n");
    m_Files.add("old/Field.saved.scene", older);
    // The result must be the file as it was before the insertions: the empty texts are dropped
    // again, and so is the transform element that held nothing else.
    EXPECT_EQ(roundTrip("old/Field.saved.scene", flags), field);

    // Ten entities in a layer of their own. The big scene loads them with both prefixes on, so
    // their names and that of the layer are changed on the way in.
    std::string part = "<Scene _referenceID=\"Part\"><Layers><Layer _name=\"Inside\"/></Layers><Entities>";
    for (int i = 0; i < 10; ++i)
        part += "<p" + std::to_string(i) + " _template=\"Thing\" _layer=\"Inside\"/>";
    m_Files.add("gen/part.scene", part + "</Entities></Scene>");
    std::string big = "<Scene _referenceID=\"Big\" _nextDefaultNameID=\"4\"><Layers>";
    // Ten layers, L0 to L9, of which the odd ones are frozen.
    for (int i = 0; i < 10; ++i)
        big += "<Layer _name=\"L" + std::to_string(i) + "\" _frozen=\"" + (i % 2 ? "1" : "0") + "\"/>";
    big += "</Layers><ReferenceScenes><R _location=\"gen/part.scene\" _entity=\"Ref\" _prefixEntities=\"1\" "
           "_prefixLayers=\"1\"/></ReferenceScenes><Entities><Ref _template=\"Thing\"/>";
    for (int i = 0; i < 10000; ++i)
    {
        const std::string n = std::to_string(i);
        // The conditions use the remainders by 2, 3, 5, 7 and 11, which share no factor, so each
        // combination turns up within 2310 entities. For example, e0 is a "Ranked" of priority -25
        // in L0 with tags, a speed of 0.5 and the extra component, while e21 is a "Ranked" of
        // priority -4 in L1 with nothing else.
        big += "<e" + n + " _template=\"" + (i % 3 ? "Thing" : "Ranked") + "\"" +
               (i % 7 == 0 ? " _priority=\"" + std::to_string(i % 50 - 25) + "\"" : "") + " _layer=\"L" +
               std::to_string(i % 10) + "\"" + (i % 5 == 0 ? " _tags=\"t" + std::to_string(i % 4) + ",all\"" : "") +
               ">";
        // The escaped ampersand in the label has to survive being read and written twice.
        if (i % 2 == 0)
            big += "<body speed=\"" + std::to_string(i % 13) + ".5\" label=\"n&amp;" + n + "\"/>";
        if (i % 11 == 0)
            big += "<extra _type=\"Tidy\" label=\"x\"/>";
        big += "</e" + n + ">";
    }
    m_Files.add("gen/big.scene", big + "</Entities></Scene>");
    const std::string saved = roundTrip("gen/big.scene", flags);
    // 10000 generated entities, "Ref" and the ten from gen/part.scene. Those ten are counted
    // although the file holds only the reference to them.
    EXPECT_NE(saved.find("    _numEntities=\"10011\"\n"), std::string::npos);
}

// The dump: everything, no template consulted, the file named as given.
TEST_F(SceneSave, DumpsEverythingTheSceneHolds)
{
    // Made before the load, which goes without SCENE_LOAD_CLEAR, so the layer is still there for
    // "quiet" to be put into.
    ASSERT_EQ(m_pScene->createLayer("Props", 0x02, nullptr), 0);
    m_Files.add("top.scene", R"(<Scene _referenceID="T">
    <ReferenceScenes><R _location="parts/b.scene" _entity="R" _prefixEntities="1"/></ReferenceScenes>
    <Entities><R _template="Thing" _priority="50"/></Entities>
</Scene>)");
    m_Files.add("parts/b.scene", R"(<Scene><Entities><in _template="Thing"/></Entities></Scene>)");
    ASSERT_EQ(m_pScene->load("top.scene", OE::SCENE_LOAD_REFERENCE_SCENES, nullptr), 0);
    OE::IEntity* pUnsaved = nullptr;
    // Flagged as not saved, so this entity shows the difference between the dump, which holds it
    // with "_noSave", and the save at the end, which does not.
    ASSERT_EQ(m_pScene->createEntity("quiet", "Thing", 3, OE::ENTITY_FLAG_NOT_SAVED, false, 0, false, &pUnsaved), 0);
    pUnsaved->release();
    ASSERT_EQ(m_pScene->setEntityLayer("quiet", "Props"), 0);
    ASSERT_EQ(m_pScene->addEntityTag("quiet", "t&a"), 0);

    EXPECT_EQ(DumpSceneToFile(m_pScene, "dumps/scene"), 0);
    // Each entity holds its template's two parts, every value as it stands.
    const std::string thingParts = "            <body\n"
                                   "                _type=\"Tidy\"\n"
                                   "                label=\"none\"\n"
                                   "                seen=\"1\"\n"
                                   "                speed=\"2\"\n"
                                   "            />\n"
                                   "            <skin\n"
                                   "                _type=\"Plain\"\n"
                                   "            />\n";
    // Three entities are listed by priority: R (50), "quiet" (3) and "R_in" (0), the last one
    // although it came from a reference scene. Values equal to the template's are written too.
    // Within a layer the names follow the order of the entities' addresses, which changes from run
    // to run, so the expected text is put together by comparing the two pointers.
    EXPECT_EQ(saved("dumps/scene"), "<?xml version=\"1.1\"?>\n"
                                    "<SceneDump\n"
                                    "    _version=\"1.0\"\n"
                                    "    _nextDefaultNameID=\"0\"\n"
                                    "    _numEntities=\"3\"\n"
                                    "    _referenceID=\"T\"\n"
                                    "    _activeLayer=\"Default\"\n"
                                    "    >\n"
                                    "    <Layers>\n"
                                    "        <Layer\n"
                                    "            _name=\"Default\"\n"
                                    "            _hidden=\"0\"\n"
                                    "            _frozen=\"0\"\n"
                                    "            _export=\"0\"\n"
                                    "            >\n"
                                    "            <Entities>\n"
                                    + std::string(m_pScene->findLiveEntity("R") < m_pScene->findLiveEntity("R_in")
                                                      ? "                R\n                R_in\n"
                                                      : "                R_in\n                R\n") +
                                    "            </Entities>\n"
                                    "        </Layer>\n"
                                    "        <Layer\n"
                                    "            _name=\"Props\"\n"
                                    "            _hidden=\"0\"\n"
                                    "            _frozen=\"1\"\n"
                                    "            _export=\"0\"\n"
                                    "            >\n"
                                    "            <Entities>\n"
                                    "                quiet\n"
                                    "            </Entities>\n"
                                    "        </Layer>\n"
                                    "    </Layers>\n"
                                    "    <ReferenceScenes>\n"
                                    "        <ReferenceScene\n"
                                    "            _location=\"parts/b.scene\"\n"
                                    "            _entity=\"R\"\n"
                                    "            _useReferenceLayer=\"0\"\n"
                                    "            _prefixLayers=\"0\"\n"
                                    "            _prefixEntities=\"1\"\n"
                                    "            >\n"
                                    "            <Entities>\n"
                                    "                R_in\n"
                                    "            </Entities>\n"
                                    "        </ReferenceScene>\n"
                                    "    </ReferenceScenes>\n"
                                    "    <Entities>\n"
                                    "        <R\n"
                                    "            _template=\"Thing\"\n"
                                    "            _priority=\"50\"\n"
                                    "            _noExport=\"0\"\n"
                                    "            _refSceneController=\"1\"\n"
                                    "            _layer=\"Default\"\n"
                                    "            >\n"
                                    + thingParts +
                                    "        </R>\n"
                                    "        <quiet\n"
                                    "            _template=\"Thing\"\n"
                                    "            _noSave=\"1\"\n"
                                    "            _priority=\"3\"\n"
                                    "            _noExport=\"0\"\n"
                                    "            _refSceneController=\"0\"\n"
                                    "            _layer=\"Props\"\n"
                                    "            _tags=\"t&amp;a\"\n"
                                    "            >\n"
                                    + thingParts +
                                    "        </quiet>\n"
                                    "        <R_in\n"
                                    "            _template=\"Thing\"\n"
                                    "            _priority=\"0\"\n"
                                    "            _noExport=\"0\"\n"
                                    "            _refSceneController=\"0\"\n"
                                    "            _layer=\"Default\"\n"
                                    "            >\n"
                                    + thingParts +
                                    "        </R_in>\n"
                                    "    </Entities>\n"
                                    "</SceneDump>");
    // The saver leaves out what the dump keeps.
    ASSERT_EQ(m_pScene->save("saved", 0), 0);
    // Searches for the bare name and not for an element, so no trace of the entity may remain
    // anywhere in the file.
    EXPECT_EQ(saved("saved.scene").find("quiet"), std::string::npos);

    // A null scene is refused as an argument error before the file name matters.
    EXPECT_EQ(DumpSceneToFile(nullptr, "x"), OE_F_INVALID_ARG);
    CLogCapture log;
    m_Files.failOpens = true;
    // The same code as for a save whose file will not open, but with a message of its own that
    // names the dump file as given, without an extension.
    EXPECT_EQ(DumpSceneToFile(m_pScene, "dumps/other"), static_cast<oeResult>(0x80000032u));
    m_Files.failOpens = false;
    EXPECT_TRUE(log.contains("_error", "Unable to open scene dump file: dumps/other"));
}
