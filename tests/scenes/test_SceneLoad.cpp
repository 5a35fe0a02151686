// Loading scenes: the road from a file (log lines, events, progress, the
// scene's name), the choice of syntax, both syntaxes giving the same
// entities, priorities, tags by scene mode, malformed files, cancellation,
// passed-over elements, the state form, and the merge of referenced files
// with their prefixes.
#include "SceneFiles.h"
#include "SceneWorld.h"

#include "oeCore/entities/CSceneState.h"
#include "oeCore/scenes/CSceneLoader.h"

#include <cstdio>
#include <filesystem>
#include <map>

using namespace OETest;

namespace
{
// Hears the load's events as "preload", "loading N", "loaded", "created NAME".
class CLoadJournal final : public OE::IEventHandler
{
public:
    // The event type decides what pData points to, so each case casts to the struct of its own
    // event. Every line is built as the event arrives, so the order in heard is the order in which
    // the load raised its events.
    oeResult handleEvent(oeUInt eventTypeId, const void* pData, const OE::IEvent*) override
    {
        switch (eventTypeId)
        {
        case OE::EVENT_TYPE_SCENE_PRE_LOAD:
            heard.push_back("preload");
            break;
        case OE::EVENT_TYPE_SCENE_LOADING:
        {
            const oeInt progress = static_cast<const OE::SCENE_PROGRESS_EVENT_DATA*>(pData)->progress;
            heard.push_back("loading " + std::to_string(progress));
            // One mark is added for each progress event and none for the other events, so the
            // index here matches the "loading N" lines and not the positions in heard.
            loadingMarks.push_back(OE::CEventManager::getInstance()->isSceneLoading());
            // The cancel is asked for from inside the progress event, while the load is still
            // running. That lets a test stop a load at an exact point without a second thread.
            if (progress == cancelAt && pScene)
                pScene->setCancelLoad(true);
            break;
        }
        case OE::EVENT_TYPE_SCENE_LOADED:
            heard.push_back("loaded");
            break;
        case OE::EVENT_TYPE_ENTITY_CREATED:
            // The name is copied into the journal at once, so the line stays readable after the
            // entity is gone, for example after a later clear of the scene.
            heard.push_back(std::string("created ") +
                            static_cast<const OE::ENTITY_EVENT_DATA*>(pData)->pEntity->getName());
            break;
        default:
            break;
        }
        return 0;
    }

    // Picks the lines that start with the prefix and keeps their order. The prefix has to be long
    // enough to tell the events apart: "loading" leaves out "loaded", while "load" would match
    // both.
    std::vector<std::string> only(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& line : heard)
            if (line.compare(0, prefix.size(), prefix) == 0)
                out.push_back(line);
        return out;
    }

    std::vector<std::string> heard;
    std::vector<bool> loadingMarks;
    OE::IScene* pScene = nullptr;
    // The progress value at which to cancel. Progress runs from 0 to 100, so -1 matches no event
    // and the load runs through.
    oeInt cancelAt = -1;
};

// The entities stand in the order b, A, Top, which is not the order in which they are made: Top
// has priority 20, and A and b share 10, so the name decides between those two. The layer flags
// are written once as "true" and once as "1", and the tag list has a blank after its comma, so
// both spellings and the trimming are covered by the tests that load this text.
const char XML_LEVEL[] = R"(<?xml version="1.1"?>
<Scene _version="1.0" _nextDefaultNameID="7" _referenceID="T" _compiled="true" _activeLayer="Props">
    <Layers>
        <Layer _name="Default"/>
        <Layer _name="Props" _hidden="true" _frozen="1"/>
    </Layers>
    <Entities>
        <b _template="Thing" _priority="10" _layer="Props" _tags="red, _edit">
            <body speed="4.5" label="bee"/>
        </b>
        <A _template="Thing" _priority="10"/>
        <Top _template="Thing" _priority="20">
            <body count="9"/>
            <extra _type="Probe" _priority="3" label="more"/>
        </Top>
    </Entities>
</Scene>
)";

// Makes a null pointer printable, as a std::string must not be built from one. An empty string
// stays empty, so "-" in an expected line means that there was no string.
std::string Text(oeConstStr sz)
{
    return sz ? sz : "-";
}
}

class SceneLoad : public SceneWorld
{
protected:
    // The base comes first, because it provides the scene that the journal keeps a pointer to. The
    // file component has to be in place before a test loads by name, and the templates before an
    // entity uses them. The journal is registered last, and from then on it also hears the
    // entities a test makes itself.
    void SetUp() override
    {
        SceneWorld::SetUp();
        ASSERT_EQ(AddComponentInstance("ResourceManager", &m_Files), 0);
        makeTemplate("Thing", {{"body", "Probe"}, {"skin", "Plain"}});
        // Ranked carries a priority of its own, which an entity gets when its file gives none:
        // Boss in the syntax test ends at 30 this way.
        makeTemplate("Ranked", {{"body", "Probe"}})->setPriority(30);
        makeTemplate("Loose");
        m_Journal.pScene = m_pScene;
        for (oeUInt type : {OE::EVENT_TYPE_SCENE_PRE_LOAD, OE::EVENT_TYPE_SCENE_LOADING, OE::EVENT_TYPE_SCENE_LOADED,
                            OE::EVENT_TYPE_ENTITY_CREATED})
            ASSERT_EQ(RegisterForEvent(type, &m_Journal, 0), 0);
    }
    // Undoes the set-up in reverse: the journal stops listening and the file component is removed
    // before the base takes the world down. The check for open files covers every load of the
    // test, including those that failed or were cancelled.
    void TearDown() override
    {
        for (oeUInt type : {OE::EVENT_TYPE_SCENE_PRE_LOAD, OE::EVENT_TYPE_SCENE_LOADING, OE::EVENT_TYPE_SCENE_LOADED,
                            OE::EVENT_TYPE_ENTITY_CREATED})
            UnregisterForEvent(type, &m_Journal);
        EXPECT_TRUE(m_Files.allClosed());
        RemoveComponentInstance("ResourceManager");
        SceneWorld::TearDown();
    }

    // Every live entity in priority order, one line each.
    std::vector<std::string> describeScene() const
    {
        // The order is part of the result: higher priority first, then the name without regard to
        // case. At priority 0, "_Thing_3" comes before "Top", because "_" sorts before a small
        // "t", though it would sort after a capital "T".
        std::vector<std::string> out;
        m_pScene->forEachEntityByPriority([&out](OE::CEntity* pEntity) { out.push_back(describe(pEntity)); });
        return out;
    }

    // Builds one line that holds what a load can set on an entity, so that two scenes can be
    // compared as lists of strings. Entity b of XML_LEVEL gives "b t=Thing p=10 layer=Props
    // tags=red, | body:Probe 4.500000 bee 0 | skin:Plain". Each tag is followed by a comma, the
    // last one too.
    static std::string describe(OE::CEntity* pEntity)
    {
        std::string out = Text(pEntity->getName()) + " t=" + Text(pEntity->getTemplate()) +
                          " p=" + std::to_string(pEntity->getPriority());
        const OE::ISceneLayer* pLayer = pEntity->getLayer();
        out += " layer=" + Text(pLayer ? pLayer->getName() : nullptr) + " tags=";
        for (const OE::ENTITY_TAG* pTag = pEntity->getTagList(); pTag; pTag = pTag->next)
            out += std::string(pTag->name) + ",";
        for (uint16_t i = 0; i < pEntity->getNumEntityComponents(); ++i)
        {
            const std::string type = Text(pEntity->getEntityComponentType(i));
            out += " | " + Text(pEntity->getEntityComponentName(i)) + ":" + type;
            // Only a Probe has the values read below, and probe() casts without a check, so this
            // test of the type has to stay in front of it. The speed is written with six decimals
            // by std::to_string: 4.5 becomes "4.500000".
            if (type == "Probe")
            {
                const CProbe& body = probe(pEntity, pEntity->getEntityComponentName(i));
                out += " " + std::to_string(body.m_Speed) + " " + body.m_Label.c_str() + " " +
                       std::to_string(body.m_Count);
            }
        }
        return out;
    }

    // The caller must name a component of type Probe that the entity has. The static_cast takes
    // the type on trust, and the reference is good only as long as the entity keeps the component.
    static CProbe& probe(OE::CEntity* pEntity, oeConstStr szComponent)
    {
        OE::CEntityComponent* const pComponent = pEntity->findEntityComponent(szComponent);
        EXPECT_NE(pComponent, nullptr) << szComponent;
        return *static_cast<CProbe*>(pComponent->getImpl());
    }

    // Reads a file into a fresh state with the loader flags.
    OE::ISceneState* read(oeConstStr szFile, oeUInt flags, oeResult* pResult)
    {
        // Goes to the loader directly, so the scene is not touched and the result can be studied
        // as plain state. The state is returned on failure as well, and the caller releases it in
        // both cases.
        OE::ISceneState* const pState = CreateSceneState();
        OE::SCENE_LOAD_CONTEXT context;
        *pResult = OE::CSceneLoader::loadFile(&context, szFile, flags, pState);
        return pState;
    }

    // Stands in for the resource manager between SetUp and TearDown, so the scene files named in
    // the tests come from memory. As the component list is given its address, it has to be removed
    // there before the fixture goes.
    CSceneFiles m_Files;
    CLoadJournal m_Journal;
};

// The name is given without an extension, and ".scene" is added to it: the log, the opened file
// and the scene's new name all show the full form. The success line alone drops the folder.
TEST_F(SceneLoad, LoadsAFileAlongTheWholeRoad)
{
    m_Files.add("levels/alpha.scene", XML_LEVEL);
    // This entity shows later that the clear took place. The journal already listens, so its own
    // "created Old" is dropped before the load starts.
    ASSERT_NE(create("Old"), nullptr);
    m_Journal.heard.clear();
    const oeUInt loadID = m_pScene->getLoadID();
    // Switched on beforehand, so that the check after the load can tell that the load leaves the
    // setting on.
    SetAllowGraphicsThreadAssert(true);
    CLogCapture log;
    EXPECT_EQ(m_pScene->load("levels/alpha", OE::SCENE_LOAD_CLEAR, nullptr), 0);

    EXPECT_EQ(log.on("_info"), (std::vector<std::string>{"Loading scene: levels/alpha.scene",
                                                         "Load scene succeeded: alpha.scene"}));
    EXPECT_EQ(m_Files.opened, (std::vector<std::string>{"levels/alpha.scene 5"}));
    EXPECT_STREQ(m_pScene->getName(), "levels/alpha.scene");
    // The entities share the range from 5 to 95 evenly. With three of them each step is 90 / 3 =
    // 30, which gives 35, 65 and 95, each raised after its entity was created. The 100 comes once
    // the entities are done, and "loaded" follows it.
    EXPECT_EQ(m_Journal.heard,
              (std::vector<std::string>{"preload", "loading 0", "loading 1", "loading 2", "loading 5", "created Top",
                                        "loading 35", "created A", "loading 65", "created b", "loading 95",
                                        "loading 100", "loaded"}));
    // The mark stands from the first progress after the read to the last.
    EXPECT_EQ(m_Journal.loadingMarks, (std::vector<bool>{false, true, true, true, true, true, true, true}));
    EXPECT_FALSE(OE::CEventManager::getInstance()->isSceneLoading());
    EXPECT_FALSE(m_pScene->isLoading());
    EXPECT_TRUE(GetAllowGraphicsThreadAssert());
    EXPECT_GT(m_pScene->getLoadID(), loadID);
    EXPECT_EQ(m_pScene->getNextDefaultNameID(), 7u);
    EXPECT_TRUE(m_pScene->getCompiled());
    ASSERT_NE(m_pScene->getLayer("Props"), nullptr);
    // Two bits together: hidden is 0x01 and frozen is 0x02. The part file of the merge tests,
    // whose layer is only frozen, gives 0x02 alone.
    EXPECT_EQ(m_pScene->getLayer("Props")->getFlags(), 0x03);

    // Cleared first; in the play mode the editor's tag stays out.
    EXPECT_EQ(describeScene(),
              (std::vector<std::string>{
                  "Top t=Thing p=20 layer=Default tags= | body:Probe 2.000000 plain 9 | extra:Probe 2.000000 more 0 | "
                  "skin:Plain",
                  "A t=Thing p=10 layer=Default tags= | body:Probe 2.000000 plain 0 | skin:Plain",
                  "b t=Thing p=10 layer=Props tags=red, | body:Probe 4.500000 bee 0 | skin:Plain"}));
    // The template knows no "extra". The component is made from the _type in the file, and it
    // takes its priority from the file as well.
    EXPECT_EQ(m_pScene->findLiveEntity("Top")->findEntityComponent("extra")->getPriorityValue(), 3);
}

// A name is never cut into another file's name: a scene name that does not
// fit with its extension is refused before anything opens or is raised, and
// a command file whose name would be cut is not run.
TEST_F(SceneLoad, NamesThatDoNotFitAreNeverCutIntoOthers)
{
    // The command files have to be real files on disk, while the scenes come from memory, so both
    // are set up under one folder name. What an earlier, broken-off run left behind is removed
    // first, since a leftover command file could change the result.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "oeSceneLoadLongNames";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    // Appending an empty part gives the path a closing separator. The folder's length then
    // includes it, and stem() can fill up to the exact number of characters.
    const std::string folder = (root / "").string();
    // A name of that many characters, without extension, in the folder.
    auto stem = [&](size_t length) { return folder + std::string(length - folder.size(), 'x'); };
    // An ASSERT leaves its function with a plain return, so it can stand in this lambda only
    // because the lambda returns nothing. A failure ends the lambda and not the test.
    auto write = [](const std::string& name, const std::string& line) {
        std::FILE* pFile = std::fopen(name.c_str(), "wb");
        ASSERT_NE(pFile, nullptr) << name;
        std::fputs(line.c_str(), pFile);
        std::fclose(pFile);
    };

    // 246 + ".commands" fits; 249 + ".commands" would be cut to ".comma".
    const std::string fits = stem(246);
    // The longest name that fits has 255 characters. 246 + 9 for ".commands" is exactly 255, but
    // 249 + 9 is 258, and cutting three characters leaves ".comma". The scene's own name still
    // fits, as 249 + 6 for ".scene" is 255, so this load succeeds and just its command file is
    // passed over.
    const std::string cut = stem(249);
    m_Files.add(fits + ".scene", XML_LEVEL);
    m_Files.add(cut + ".scene", XML_LEVEL);
    write(fits + ".commands", "Nobody.fits 1\n");
    // A file under the cut name, which must stay unread. If it were run, its command would leave a
    // second warning.
    write(cut + ".comma", "Nobody.cut 1\n");
    {
        CLogCapture log;
        EXPECT_EQ(m_pScene->load(fits.c_str(), OE::SCENE_LOAD_CLEAR, nullptr), 0);
        EXPECT_EQ(m_pScene->load(cut.c_str(), OE::SCENE_LOAD_CLEAR, nullptr), 0);
        // The command is addressed to nobody, so running it leaves a warning, and that warning is
        // the proof that the file was read. The whole list is compared, so a line from the cut
        // name would fail the test.
        EXPECT_EQ(log.on(OE::LOG_CHANNEL_WARNING), (std::vector<std::string>{"Command failed: Nobody.fits 1"}));
    }

    // 250 + ".scene" does not fit: it would open "....scen".
    const std::string tooLong = stem(250);
    // The file exists under the cut name, 250 + 5 = 255 characters long. A load that shortened the
    // name would therefore find it and succeed, which the checks on the opened files and the
    // events rule out.
    m_Files.add(tooLong + ".scen", XML_LEVEL);
    m_Files.opened.clear();
    m_Journal.heard.clear();
    EXPECT_EQ(m_pScene->load(tooLong.c_str(), 0, nullptr), static_cast<oeResult>(OE_F_FAIL));
    EXPECT_TRUE(m_Files.opened.empty());
    EXPECT_TRUE(m_Journal.heard.empty());
    std::error_code error;
    // The form with an error code does not throw, so a folder that cannot be removed does not turn
    // a passed test into a failed one.
    std::filesystem::remove_all(root, error);
}

TEST_F(SceneLoad, KeepsTheEditorsTagsInTheEditMode)
{
    // The mode has to be set before the load, because the tags are sorted out while the entities
    // are made. In the play mode the same file leaves b with "red" alone.
    ASSERT_EQ(m_pScene->setSceneMode(OE::SCENE_MODE_EDIT_STUDIO), 0);
    m_Files.add("a.scene", XML_LEVEL);
    EXPECT_EQ(m_pScene->load("a.scene", 0, nullptr), 0);
    OE::CEntity* const pB = m_pScene->findLiveEntity("b");
    ASSERT_NE(pB, nullptr);
    EXPECT_TRUE(pB->hasTag("red"));
    EXPECT_TRUE(pB->hasTag("_edit"));
}

TEST_F(SceneLoad, BothSyntaxesGiveTheSameEntities)
{
    // Everything a load can take from these files is compared through describeScene() and the next
    // name ID. The ID is 2^32 - 1, the largest unsigned 32-bit value, so reading it as a signed
    // number would show.
    m_Files.add("x.scene", R"(
<Scene _nextDefaultNameID="4294967295">
    <PrimaryEntities>
        <Boss _template="Ranked"><body label="boss"/></Boss>
    </PrimaryEntities>
    <Entities>
        <b _template="Thing" _priority="70000"><body speed="4.5" label="bee"/></b>
        <A _template="Thing" _priority="-3"/>
        <Top _template="Loose"><extra _type="Probe" count="9" label="more"/><spare _type="Plain"/></Top>
        <_Thing_3 _template="Thing"><skin/></_Thing_3>
    </Entities>
</Scene>)");
    // The counterpart of each XML entity. A component's value is written as component.property,
    // and components the template lacks are declared in _components. The values of "extra" stand
    // on both sides of that declaration, so the order inside an entity's block must not matter.
    // Entities are gathered from Runtime and StudioOnly alike.
    m_Files.add("x.ptree", R"(
// The same by hand, in the other syntax.
Entities
{
    _nextTempNameID = 4294967295
    Runtime
    {
        Entities
        {
            b { _template = Thing _priority = 70000 body.speed = 4.5 body.label = bee }
            A { _template = Thing _priority = -3 }
            Top { extra.count = 9 _template = Loose _components = "extra : Probe, spare:Plain" extra.label = more }
        }
    }
    StudioOnly
    {
        PrimaryEntities { Boss { _template = Ranked body.label = boss } }
        Entities { _Thing_3 { _template = Thing skin.x = 1 } }
    }
}
)");
    ASSERT_EQ(m_pScene->load("x.scene", OE::SCENE_LOAD_CLEAR, nullptr), 0);
    // Kept as text, because the clear below destroys the entities it describes.
    const std::vector<std::string> fromXML = describeScene();
    const oeUInt nextFromXML = m_pScene->getNextDefaultNameID();
    ASSERT_EQ(m_pScene->clear(), 0);
    ASSERT_EQ(m_pScene->load("x.ptree", OE::SCENE_LOAD_CLEAR, nullptr), 0);
    EXPECT_EQ(describeScene(), fromXML);
    EXPECT_EQ(m_pScene->getNextDefaultNameID(), nextFromXML);
    // The same care applies to the priorities below: 70000 - 65536 = 4464, still positive in 16
    // signed bits, so b stays at the head of the list. The -3 keeps its sign and puts A last.
    EXPECT_EQ(nextFromXML, 4294967295u);
    // 70000 is read in 32 bits and cut to 16; the template gives Boss its 30.
    EXPECT_EQ(fromXML,
              (std::vector<std::string>{
                  "b t=Thing p=4464 layer=Default tags= | body:Probe 4.500000 bee 0 | skin:Plain",
                  "Boss t=Ranked p=30 layer=Default tags= | body:Probe 2.000000 boss 0",
                  "_Thing_3 t=Thing p=0 layer=Default tags= | body:Probe 2.000000 plain 0 | skin:Plain",
                  "Top t=Loose p=0 layer=Default tags= | extra:Probe 2.000000 more 9 | spare:Plain",
                  "A t=Thing p=-3 layer=Default tags= | body:Probe 2.000000 plain 0 | skin:Plain"}));
}

// The extension has no say: "xml.ptree" holds XML, and "tree.scene" and "tree.xml" hold property
// trees. Blanks, tabs and both kinds of line end are skipped, then "<" means XML and anything else
// a property tree. A file with nothing but blanks fails like an empty one.
TEST_F(SceneLoad, TheFirstNonBlankByteChoosesTheSyntax)
{
    const struct
    {
        oeConstStr szName;
        oeConstStr szText;
        oeResult expected;
    } cases[] = {
        {"xml.ptree", "\r\n\t <Scene><Entities><e _template=\"Loose\"/></Entities></Scene>", 0},
        {"tree.scene", "\n\n  \r\nEntities { Runtime { Entities { e { _template = Loose } } } }", 0},
        {"tree.xml", "Entities { Runtime { Entities { e { _template = Loose } } } }", 0},
        {"blank.scene", " \t\r\n\n", OE_F_FAIL},
        {"empty.scene", "", OE_F_FAIL},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szName);
        m_Files.add(c.szName, c.szText);
        m_Journal.heard.clear();
        CLogCapture log;
        // The clear flag matters to the next check. Without it, the "e" of an earlier row would
        // still be live when the blank and the empty file fail.
        EXPECT_EQ(m_pScene->load(c.szName, OE::SCENE_LOAD_CLEAR, nullptr), c.expected);
        EXPECT_EQ(live("e"), c.expected == 0);
        if (c.expected)
        {
            EXPECT_TRUE(log.contains("_error", std::string("Unable to load entities file: ") + c.szName));
            EXPECT_TRUE(m_Journal.only("loaded").empty());
        }
    }
}

TEST_F(SceneLoad, AFileThatFailsLeavesWhatTheClearLeft)
{
    // Each text breaks off inside the entity list, after an entity was already read: the XML
    // closes Entities while e is still open, and the tree lacks two closing braces. The checks for
    // "e" below show that an entity from a half-read file does not reach the scene.
    m_Files.add("broken.scene", "<Scene>\n<Entities>\n<e _template=\"Loose\">\n</Entities>\n</Scene>\n");
    m_Files.add("broken.ptree", "Entities\n{\n Runtime { Entities { e { _template = Loose } }\n");
    ASSERT_NE(create("Kept", "Loose"), nullptr);
    {
        CLogCapture log;
        // A file that cannot be opened is reported with a line of its own, "Unable to open", while
        // one that opens but does not parse says "Unable to load".
        EXPECT_EQ(m_pScene->load("missing.scene", 0, nullptr), static_cast<oeResult>(0x80000033u));
        EXPECT_TRUE(log.contains("_error", "Unable to open entities file: missing.scene"));
    }
    for (oeConstStr szFile : {"broken.scene", "broken.ptree"})
    {
        SCOPED_TRACE(szFile);
        m_Journal.heard.clear();
        CLogCapture log;
        EXPECT_EQ(m_pScene->load(szFile, 0, nullptr), OE_F_FAIL);
        EXPECT_TRUE(log.contains("_error", "Error around line: "));
        EXPECT_TRUE(log.contains("_error", std::string("Unable to load entities file: ") + szFile));
        // The one line is the "Loading scene" at the start; a load that succeeds adds a second.
        EXPECT_TRUE(log.on("_info").size() == 1);
        EXPECT_TRUE(m_Journal.only("loaded").empty());
        // Without the clear flag the scene is as it was.
        EXPECT_TRUE(live("Kept"));
        EXPECT_FALSE(live("e"));
    }
    // Blank lines before the first "<" count in the error's line.
    {
        m_Files.add("late.scene", "\n\r\n  \n<Scene>\n<Entities>\n<e _template=\"Loose\">\n</Entities>\n</Scene>\n");
        CLogCapture log;
        EXPECT_EQ(m_pScene->load("late.scene", 0, nullptr), OE_F_FAIL);
        EXPECT_TRUE(log.contains("_error", "Error around line: 7. ")) << log.on("_error")[0];
    }
    // The clear comes before the file is read, so it is not undone when the reading fails: "Kept"
    // is gone and the scene is empty.
    EXPECT_EQ(m_pScene->load("broken.scene", OE::SCENE_LOAD_CLEAR, nullptr), OE_F_FAIL);
    EXPECT_EQ(m_pScene->getNumEntities(), 0u);
    EXPECT_FALSE(m_pScene->isLoading());
    // The cast picks the form that takes a file name, since a bare nullptr would fit the one that
    // takes a state as well.
    EXPECT_EQ(m_pScene->load(static_cast<oeConstStr>(nullptr), 0, nullptr), OE_F_FAIL);
    EXPECT_EQ(m_pScene->load("", 0, nullptr), OE_F_FAIL);
}

// These files are well-formed XML that lacks a required attribute, so the failure comes from the
// loader's own checks. An entity without a template has its own result code, while both gaps in a
// reference scene give the general one. No flag is needed for the latter: a reference is checked
// when it is read, even if it is not followed.
TEST_F(SceneLoad, RefusesWhatAnXMLFileLeavesOut)
{
    const struct
    {
        oeConstStr szText;
        oeResult expected;
        oeConstStr szLine;
    } cases[] = {
        {"<Scene><Entities><Crate _priority=\"3\"/></Entities></Scene>", OE_F_INVALID_ENTITY_TEMPLATE_NAME,
         "No entity template specified for entity: Crate"},
        {"<Scene><ReferenceScenes><R _entity=\"R\"/></ReferenceScenes></Scene>", OE_F_FAIL,
         "No location specified for reference scene."},
        {"<Scene><ReferenceScenes><R _location=\"r.scene\"/></ReferenceScenes></Scene>", OE_F_FAIL,
         "No entity specified for reference scene."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szLine);
        OE::ISceneState* const pState = CreateSceneState();
        OETest::CStringTextStream stream(c.szText);
        OE::SCENE_LOAD_CONTEXT context;
        CLogCapture log;
        EXPECT_EQ(OE::CSceneLoader::loadState(&context, &stream, 0, pState), c.expected);
        EXPECT_TRUE(log.contains("_error", c.szLine));
        pState->release();
    }
    OE::SCENE_LOAD_CONTEXT context;
    // This text loads, so the second call below can fail only for its missing state.
    OETest::CStringTextStream stream("<Scene/>");
    EXPECT_EQ(OE::CSceneLoader::loadState(&context, nullptr, 0, CreateSceneState()), OE_F_INVALID_ARG);
    EXPECT_EQ(OE::CSceneLoader::loadState(&context, &stream, 0, nullptr), OE_F_INVALID_ARG);
}

// One bad entity does not end the load: y is still made, and the result tells afterwards that
// something was skipped. With the warm-up flag that result is replaced by the warm-up's, so a
// caller who needs to know about skipped entities cannot rely on the result of such a load.
TEST_F(SceneLoad, AnEntityWithAnUnknownTemplateIsSkipped)
{
    m_Files.add("a.scene", "<Scene><Entities><x _template=\"Nope\"/><y _template=\"Loose\"/></Entities></Scene>");
    CLogCapture log;
    EXPECT_EQ(m_pScene->load("a.scene", 0, nullptr), OE_F_UNKNOWN_ENTITY_TEMPLATE);
    EXPECT_TRUE(live("y"));
    EXPECT_FALSE(live("x"));
    EXPECT_TRUE(log.contains("_error", "Nope"));
    // The warm-up answers for the whole load.
    const oeResult loaded = m_pScene->load("a.scene", OE::SCENE_LOAD_CLEAR | OE::SCENE_LOAD_WARM_UP, nullptr);
    EXPECT_EQ(loaded, m_pScene->warmUpEntities());
}

// Three entities give steps of 30, so 35 is the progress right after the first, Top. A and b are
// then not made, but Top stays in the scene. The final 100 is still raised, so a listener that
// shows progress gets its end, while "loaded" is left out.
TEST_F(SceneLoad, ACancelStopsAfterTheCurrentEntity)
{
    m_Files.add("a.scene", XML_LEVEL);
    m_Journal.cancelAt = 35;
    g_Calls.clear();
    EXPECT_EQ(m_pScene->load("a.scene", OE::SCENE_LOAD_WARM_UP, nullptr), OE_F_LOAD_CANCELLED);
    EXPECT_EQ(m_Journal.heard, (std::vector<std::string>{"preload", "loading 0", "loading 1", "loading 2",
                                                         "loading 5", "created Top", "loading 35", "loading 100"}));
    EXPECT_TRUE(live("Top"));
    EXPECT_EQ(m_pScene->getNumEntities(), 1u);
    // No warm-up after a cancel.
    EXPECT_TRUE(CallsOf(" warmUp").empty());
    // The next load starts with the flag down.
    m_Journal.cancelAt = -1;
    EXPECT_EQ(m_pScene->load("a.scene", OE::SCENE_LOAD_CLEAR, nullptr), 0);
    EXPECT_EQ(m_pScene->getNumEntities(), 3u);
}

// Unknown elements stand at every depth: beside the entity list, inside a layer and inside a
// component, some nested and some closed in themselves. A reader that took the end of such an
// element for the end of its parent would lose what follows, such as f or the layer M.
TEST_F(SceneLoad, APassedOverElementDoesNotEndItsParent)
{
    m_Files.add("a.scene", R"(<Scene>
    <Notes><Note text="x"/><Note/></Notes>
    <Layers><Layer _name="L"><Comment/></Layer><Layer _name="M"/></Layers>
    <Entities>
        <e _template="Thing"><body label="one"><Extra><Deeper/></Extra></body><skin/></e>
        <f _template="Loose"/>
    </Entities>
</Scene>)");
    m_Files.add("a.ptree", R"(Entities
{
    Notes { n = 1 Inner { } }
    Runtime
    {
        Other { Entities { lost { _template = Loose } } }
        Entities
        {
            e { _template = Thing body.label = one Child { Grand { } } }
            f { _template = Loose }
        }
    }
})");
    for (oeConstStr szFile : {"a.scene", "a.ptree"})
    {
        SCOPED_TRACE(szFile);
        EXPECT_EQ(m_pScene->load(szFile, OE::SCENE_LOAD_CLEAR, nullptr), 0);
        EXPECT_TRUE(live("e"));
        EXPECT_TRUE(live("f"));
        // An entity list counts only in its proper place. The one inside "Other" is passed over
        // with its parent, although it has the right name.
        EXPECT_FALSE(live("lost"));
        OE::CEntity* const pE = m_pScene->findLiveEntity("e");
        ASSERT_NE(pE, nullptr);
        EXPECT_STREQ(probe(pE, "body").m_Label.c_str(), "one");
        // The third character tells "a.scene" from "a.ptree". Only the XML text has layers, and M
        // comes after the layer with the unknown child.
        if (szFile[2] == 's')
        {
            EXPECT_NE(m_pScene->getLayer("M"), nullptr);
        }
    }
}

// Both lists hold a "twin", and the primary one stands second in the text. The twin that is read
// first keeps the name, so the template Thing shows that the primary list was taken first. The
// double name does not make the load fail.
TEST_F(SceneLoad, PrimaryEntitiesComeFirstInAPropertyTree)
{
    m_Files.add("a.ptree", R"(Entities
{
    Runtime
    {
        Entities { twin { _template = Loose } }
        PrimaryEntities { twin { _template = Thing } }
    }
})");
    EXPECT_EQ(m_pScene->load("a.ptree", 0, nullptr), 0);
    ASSERT_TRUE(live("twin"));
    EXPECT_STREQ(m_pScene->findLiveEntity("twin")->getTemplate(), "Thing");
}

// A load from a state starts at progress 1 and raises neither "preload" nor "loaded", and it logs
// no information lines, as all of these belong to the reading of a file. The third argument is a
// tag that is put on each entity of the load.
TEST_F(SceneLoad, TheStateFormAppliesWithoutTheFileRoad)
{
    OE::ISceneState* const pState = CreateSceneState();
    ASSERT_EQ(pState->createEntityState("p", "Thing", 5, nullptr), 0);
    ASSERT_EQ(pState->createEntityState("q", "Loose", OE::NULL_ENTITY_PRIORITY, nullptr), 0);
    ASSERT_EQ(pState->createLayer("Side", 0x04), 0);
    ASSERT_NE(create("Old", "Loose"), nullptr);
    CLogCapture log;
    EXPECT_EQ(m_pScene->load(pState, OE::SCENE_LOAD_CLEAR, "wave1"), 0);
    EXPECT_FALSE(live("Old"));
    EXPECT_TRUE(m_pScene->findLiveEntity("p")->hasTag("wave1"));
    EXPECT_TRUE(m_pScene->findLiveEntity("q")->hasTag("wave1"));
    EXPECT_EQ(m_pScene->getLayer("Side")->getFlags(), 0x04);
    EXPECT_TRUE(log.on("_info").empty());
    // The same range of 5 to 95 as in a file load, now shared by two entities: 90 / 2 = 45 gives
    // 50 and 95.
    EXPECT_EQ(m_Journal.only("loading"),
              (std::vector<std::string>{"loading 1", "loading 2", "loading 5", "loading 50", "loading 95",
                                        "loading 100"}));
    EXPECT_TRUE(m_Journal.only("loaded").empty());
    EXPECT_TRUE(m_Journal.only("preload").empty());
    // An existing layer takes the state's flags.
    ASSERT_EQ(pState->setLayerFlags("Side", 0x01), 0);
    // The same state is loaded a second time after a change. A load does not use it up or take it
    // over, so the test still has to release it at the end.
    EXPECT_EQ(m_pScene->load(pState, OE::SCENE_LOAD_CLEAR, nullptr), 0);
    EXPECT_EQ(m_pScene->getLayer("Side")->getFlags(), 0x01);
    EXPECT_EQ(m_pScene->load(static_cast<OE::ISceneState*>(nullptr), 0, nullptr), OE_F_INVALID_ARG);
    pState->release();
}

// A load that clears takes the file's active layer when the file names a
// layer the scene then has; any other load keeps the scene's own.
TEST_F(SceneLoad, AClearingLoadTakesTheFilesActiveLayer)
{
    // "Side" is the active layer before every row, so each expected name tells what the load did:
    // "Props" was taken from the file, "Default" means that the clear reset it and the file named
    // no usable layer, and "Side" means that it was left alone. "PROPS" is found without regard to
    // case, and the scene keeps its own spelling.
    const struct
    {
        const char* szActive;
        oeUInt flags;
        const char* szExpected;
    } cases[] = {
        {"Props", OE::SCENE_LOAD_CLEAR, "Props"},
        {"PROPS", OE::SCENE_LOAD_CLEAR, "Props"},
        {"Default", OE::SCENE_LOAD_CLEAR, "Default"},
        {"Nowhere", OE::SCENE_LOAD_CLEAR, "Default"},
        {"", OE::SCENE_LOAD_CLEAR, "Default"},
        {"Props", 0, "Side"},
        {"Props", OE::SCENE_LOAD_WARM_UP, "Side"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.szActive) + " " + std::to_string(c.flags));
        const std::string file = "active" + std::to_string(n++) + ".scene";
        m_Files.add(file.c_str(), std::string("<Scene _activeLayer=\"") + c.szActive +
                                      "\"><Layers><Layer _name=\"Default\"/><Layer _name=\"Props\"/></Layers>"
                                      "<Entities><e _template=\"Loose\"/></Entities></Scene>");
        m_pScene->clear();
        ASSERT_EQ(m_pScene->createLayer("Side", 0, nullptr), 0);
        ASSERT_EQ(m_pScene->setActiveLayer("Side"), 0);
        EXPECT_EQ(m_pScene->load(file.c_str(), c.flags, nullptr), 0);
        const OE::ISceneLayer* const pActive = m_pScene->getActiveLayer();
        // Text() turns a missing active layer into "-", which then fails the comparison as a
        // readable string.
        EXPECT_EQ(Text(pActive ? pActive->getName() : nullptr), c.szExpected);
    }

    // The state form alike.
    OE::ISceneState* const pState = CreateSceneState();
    ASSERT_EQ(pState->createLayer("Props", 0), 0);
    pState->setActiveLayer("Props");
    // This relies on the last row above, which left "Side" active. The state holds a layer but no
    // entities, so the active layer can change without any entity being made.
    EXPECT_EQ(m_pScene->load(pState, 0, nullptr), 0);
    EXPECT_STREQ(m_pScene->getActiveLayer()->getName(), "Side");
    EXPECT_EQ(m_pScene->load(pState, OE::SCENE_LOAD_CLEAR, nullptr), 0);
    EXPECT_STREQ(m_pScene->getActiveLayer()->getName(), "Props");
    pState->release();
}

// Merges of referenced files.

namespace
{
// Its entity e brings a layer, two tags and values for a component that the template Loose does
// not have, so a test can see what survives a merge. The reference ID "P" must not turn up in any
// prefix: layers are prefixed with the ID of the file that refers to this one.
const char PART_FILE[] = R"(<Scene _referenceID="P">
    <Layers><Layer _name="L" _frozen="true"/></Layers>
    <Entities>
        <e _template="Loose" _layer="L" _tags="red,blue"><body label="x"/></e>
        <hidden _template="Loose" _noExport="true"/>
    </Entities>
</Scene>)";
}

class SceneMerge : public SceneLoad
{
protected:
    // Describes an entity of a state, not a live one, so a merge can be checked without a scene.
    // The number of components counts those written in the file, not those of the template. An
    // absent entity gives "(none)", which lets a test expect its absence in the same way.
    std::string entity(OE::ISceneState* pState, oeConstStr szName)
    {
        const OE::IEntityState* const pEntity = pState->getEntityState(szName);
        if (!pEntity)
            return "(none)";
        std::string out = Text(pEntity->getLayer()) + " ref=" + Text(pEntity->getReferenceScene()) + " tags=";
        for (const OE::ENTITY_TAG* pTag = pEntity->getTagList(); pTag; pTag = pTag->next)
            out += std::string(pTag->name) + ",";
        out += " components=" + std::to_string(pEntity->getNumEntityComponentStates());
        return out;
    }
};

// The two prefixes have different sources. Entities take the name of the reference entity, so e
// becomes "R_e" and "Q_e". Layers take the reference ID of the file that refers, so L becomes
// "T_L". Q asks for no layer prefix, and its e stays on "L".
TEST_F(SceneMerge, PrefixesNamesAndLayersOfReferencedFiles)
{
    m_Files.add("top.scene", R"(<Scene _referenceID="T">
    <ReferenceScenes>
        <R _location="parts/b.scene" _entity="R" _id="one" _prefixEntities="true" _prefixLayers="true"/>
        <Q _location="parts\B.scene" _entity="Q" _prefixEntities="1"/>
    </ReferenceScenes>
    <Entities>
        <R _template="Loose" _layer="Default"/>
        <Q _template="Loose"/>
        <local _template="Loose" _noExport="true"/>
    </Entities>
</Scene>)");
    m_Files.add("parts/b.scene", PART_FILE);
    oeResult result = 0;
    CLogCapture log;
    OE::ISceneState* const pState = read("top.scene", OE::SCENE_LOAD_REFERENCE_SCENES, &result);
    EXPECT_EQ(result, 0);
    // The second reference is written with a backslash and a capital B, yet the log shows the
    // spelling of the first: case and the kind of slash make no difference to a location.
    EXPECT_EQ(log.on("_info"), (std::vector<std::string>{"Loading scene: top.scene",
                                                         "Loading reference scene: parts/b.scene",
                                                         "Loading reference scene: parts/b.scene"}));
    EXPECT_EQ(entity(pState, "R_e"), "T_L ref=R tags=red,blue, components=1");
    EXPECT_EQ(entity(pState, "Q_e"), "L ref=Q tags=red,blue, components=1");
    uint8_t flags = 0;
    EXPECT_EQ(pState->getLayerFlags("T_L", &flags), 0);
    // Frozen in the part file, so the flags travel with the layer under its new name.
    EXPECT_EQ(flags, 0x02);
    EXPECT_EQ(pState->getLayerFlags("L", &flags), 0);
    // Both locations name one file, shared as the first was written.
    // Not exported: left out of a merge, kept in the file that holds it.
    EXPECT_EQ(entity(pState, "R_hidden"), "(none)");
    EXPECT_EQ(entity(pState, "Q_hidden"), "(none)");
    EXPECT_NE(pState->getEntityState("local"), nullptr);
    EXPECT_EQ(pState->getNumReferenceScenes(), 2u);
    EXPECT_TRUE(m_Files.allClosed());
    pState->release();
}

// With _useReferenceLayer, the layer of the reference entity R, "Stage", replaces the one each
// merged entity had. The layers of the file are then not needed, so _prefixLayers has nothing to
// act on, and neither "L" nor "T_L" appears.
TEST_F(SceneMerge, AReferenceLayerTakesEveryEntityAndNoLayerIsCopied)
{
    m_Files.add("top.scene", R"(<Scene _referenceID="T">
    <Layers><Layer _name="Stage"/></Layers>
    <ReferenceScenes>
        <R _location="parts/b.scene" _entity="R" _useReferenceLayer="true" _prefixLayers="true"/>
    </ReferenceScenes>
    <Entities><R _template="Loose" _layer="Stage"/></Entities>
</Scene>)");
    m_Files.add("parts/b.scene", PART_FILE);
    oeResult result = 0;
    OE::ISceneState* const pState = read("top.scene", OE::SCENE_LOAD_REFERENCE_SCENES, &result);
    EXPECT_EQ(result, 0);
    // No entity prefix: the reference entity's name is the reference name.
    EXPECT_EQ(entity(pState, "e"), "Stage ref=R tags=red,blue, components=1");
    // A null pointer for the flags is enough to ask whether the layer exists.
    EXPECT_EQ(pState->getLayerFlags("L", nullptr), OE_F_UNKNOWN_LAYER_NAME);
    EXPECT_EQ(pState->getLayerFlags("T_L", nullptr), OE_F_UNKNOWN_LAYER_NAME);
    pState->release();
}

// Each level adds its own prefix in front: e becomes "S_e" in mid.scene and "R_S_e" in top.scene.
// The layer is prefixed by mid.scene alone, because the outer reference does not ask for it, and
// so stays "M_L".
TEST_F(SceneMerge, NestedReferencesStackTheirPrefixes)
{
    m_Files.add("top.scene", R"(<Scene _referenceID="T">
    <ReferenceScenes><R _location="mid.scene" _entity="R" _prefixEntities="1" _bindOnCompile="1"/></ReferenceScenes>
    <Entities><R _template="Loose"/></Entities>
</Scene>)");
    m_Files.add("mid.scene", R"(<Scene _referenceID="M">
    <ReferenceScenes><S _location="parts/b.scene" _entity="S" _prefixEntities="1" _prefixLayers="1"/></ReferenceScenes>
    <Entities><S _template="Loose"/><m _template="Loose"/></Entities>
</Scene>)");
    m_Files.add("parts/b.scene", PART_FILE);
    oeResult result = 0;
    OE::ISceneState* const pState = read("top.scene", OE::SCENE_LOAD_REFERENCE_SCENES, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(entity(pState, "R_S_e"), "M_L ref=R_S tags=red,blue, components=1");
    EXPECT_EQ(entity(pState, "R_m"), "Default ref=R tags= components=0");
    // The nested reference scene joins the outer one and takes its bind bit.
    ASSERT_NE(pState->getEntityState("R_S"), nullptr);
    // The nested reference entity belongs to the outer reference R, while the entities it brought
    // belong to "R_S". The renaming has to reach the reference scene's name too, or those entities
    // would point to a scene that the state does not have.
    EXPECT_EQ(entity(pState, "R_S"), "Default ref=R tags= components=0");
    uint8_t flags = 0;
    EXPECT_EQ(pState->getReferenceSceneFlags("R_S", &flags), 0);
    // Both prefix bits come from mid.scene, and the bind bit is added from the outer reference.
    EXPECT_EQ(flags, OE::REFERENCE_PREFIX_ENTITIES | OE::REFERENCE_PREFIX_LAYERS | OE::REFERENCE_BIND_ON_COMPILE);
    pState->release();
}

// "Loop.scene" differs from the loading file only in case and still counts as the same file;
// otherwise the two would load each other without end. A failure in a reference also makes the
// file that holds it fail, and the log names that outer file.
TEST_F(SceneMerge, AFailingOrCircularReferenceFailsTheLoad)
{
    m_Files.add("loop.scene", R"(<Scene>
    <ReferenceScenes><R _location="Loop.scene" _entity="R"/></ReferenceScenes>
    <Entities><R _template="Loose"/></Entities>
</Scene>)");
    m_Files.add("gone.scene", R"(<Scene>
    <ReferenceScenes><R _location="nowhere.scene" _entity="R"/></ReferenceScenes>
</Scene>)");
    for (oeConstStr szFile : {"loop.scene", "gone.scene"})
    {
        SCOPED_TRACE(szFile);
        oeResult result = 0;
        CLogCapture log;
        OE::ISceneState* const pState = read(szFile, OE::SCENE_LOAD_REFERENCE_SCENES, &result);
        EXPECT_TRUE(OE_FAILED(result));
        EXPECT_TRUE(log.contains("_error", std::string("Unable to load entities file: ") + szFile));
        pState->release();
    }
    // Without the flag the references are only recorded.
    oeResult result = 0;
    // The missing file is not looked for, so the load succeeds, and the reference is kept in the
    // state as data.
    OE::ISceneState* const pState = read("gone.scene", 0, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(pState->getNumReferenceScenes(), 1u);
    pState->release();
}

// R asks for no prefix, so the e of the part file meets the e of top.scene. Between files a double
// name is an error that ends the merge, unlike the double name inside one file in the property
// tree test. The error line names the reference, R, and not the entity.
TEST_F(SceneMerge, ANameTakenInTheTargetEndsTheMergeWithItsLine)
{
    m_Files.add("top.scene", R"(<Scene>
    <ReferenceScenes><R _location="parts/b.scene" _entity="R"/></ReferenceScenes>
    <Entities><R _template="Loose"/><e _template="Loose"/></Entities>
</Scene>)");
    m_Files.add("parts/b.scene", PART_FILE);
    oeResult result = 0;
    CLogCapture log;
    OE::ISceneState* const pState = read("top.scene", OE::SCENE_LOAD_REFERENCE_SCENES, &result);
    EXPECT_EQ(result, OE_F_ENTITY_NAME_ALREADY_EXISTS);
    EXPECT_TRUE(log.contains("_error", "Unable to transform reference scene state: R"));
    pState->release();
}

// Follows a merged file into a real scene: both flags are needed, one to empty the scene and one
// to follow the reference. The state's reference name becomes a pointer to the scene's own
// reference object, and the prefixed layer "T_L" becomes a real layer. In the order of creation,
// "local" precedes "R_e" because names are compared without regard to case.
TEST_F(SceneMerge, TheSceneMakesReferenceScenesAndTheirEntitiesJoinThem)
{
    m_Files.add("top.scene", R"(<Scene _referenceID="T">
    <ReferenceScenes>
        <R _location="parts/b.scene" _entity="R" _id="one" _prefixEntities="true" _prefixLayers="true"/>
    </ReferenceScenes>
    <Entities><R _template="Loose" _priority="50"/><local _template="Loose"/></Entities>
</Scene>)");
    m_Files.add("parts/b.scene", PART_FILE);
    CLogCapture log;
    EXPECT_EQ(m_pScene->load("top.scene", OE::SCENE_LOAD_CLEAR | OE::SCENE_LOAD_REFERENCE_SCENES, nullptr), 0);
    EXPECT_TRUE(log.has("_info", "Load scene succeeded: top.scene"));
    ASSERT_NE(m_pScene->getReferenceScene("R"), nullptr);
    EXPECT_EQ(m_pScene->getNumReferenceScenes(), 1u);
    OE::CEntity* const pMerged = m_pScene->findLiveEntity("R_e");
    ASSERT_NE(pMerged, nullptr);
    EXPECT_EQ(pMerged->getReferenceScene(), m_pScene->getReferenceScene("R"));
    EXPECT_STREQ(pMerged->getLayer()->getName(), "T_L");
    EXPECT_TRUE(pMerged->hasTag("blue"));
    EXPECT_TRUE(live("R"));
    EXPECT_TRUE(live("local"));
    EXPECT_FALSE(live("R_hidden"));
    // The reference entity is made with its reference scene, before the others
    // (which follow by name: equal priorities).
    EXPECT_EQ(m_Journal.only("created"),
              (std::vector<std::string>{"created R", "created local", "created R_e"}));
}
