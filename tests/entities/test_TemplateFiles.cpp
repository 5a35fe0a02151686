/*
 * Loads entity template files through the template manager and checks the templates, log lines and
 * results that come out, for both property-tree and XML text. CTextFiles stands in as the
 * "ResourceManager" component: a test puts a text under a file name, the manager opens it by that
 * name, and the stub records what was asked of it. The TemplateFiles fixture registers the stub
 * before a test body runs and removes it afterwards. Tests then compare names(), the list in
 * manager order, and describe(), a template flattened to one line. Many tests load the same file
 * name repeatedly and rely on a load first dropping what that file gave before.
 */
#include "EntityFixture.h"

#include "oeCore/oeComponents.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/proptree/CSimplePropTreeParser.h"
#include "oeCore/xml/CSimpleXMLParser.h"

#include "../LogCapture.h"
#include "../ResourceManagerStub.h"
#include "../xml/XMLRecorder.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace
{
// Tail of the log line expected when property-tree text stops while a node is still open.
const char PROPTREE_END[] =
    "An exception occurred parsing property tree. Most likely an unexpected end of input stream.";

// A "ResourceManager" over texts held by name; a search finds every name.
class CTextFiles final : public OETest::CResourceManagerStub
{
public:
    // Records the request before looking the name up, so a failed open is listed too. On failure
    // *ppStream is left untouched, and the caller must go by the result.
    oeResult openTextFile(oeConstStr szName, oeUInt mode, OE::ITextStream** ppStream) override
    {
        m_Opened.push_back(std::string(szName) + " " + std::to_string(mode));
        // The match is exact in case and path separators, so a test must store a text under the
        // very name the manager will ask for.
        const auto found = m_Files.find(szName);
        if (found == m_Files.end())
            return static_cast<oeResult>(0x80000033u);
        // The stub owns the streams and keeps them after they are closed, which lets a test read
        // m_bClosed later. Growing the vector moves only the unique_ptrs, so pointers handed out
        // earlier stay valid.
        m_Streams.push_back(std::make_unique<OETest::CStringTextStream>(found->second));
        *ppStream = m_Streams.back().get();
        return 0;
    }
    // Starts a search over the whole map. Criteria and folder are only written to m_Search, not
    // applied, so a test that searches should store just the names it wants found.
    oeConstStr findFile(bool bRecursive, oeConstStr szCriteria, oeConstStr szFolder, oeConstStr,
                        uint16_t* phFind) override
    {
        m_Search = std::string(bRecursive ? "recursive " : "") + szCriteria + " in " + szFolder;
        m_Next = m_Files.begin();
        *phFind = 3;
        // Taking the first name through findNextFile makes an empty map return null at once.
        return findNextFile(3);
    }
    // The post-increment hands out the current name and steps on, and at the end the result stays
    // null. The pointer is into the map's own key, so it holds until that entry is erased.
    oeConstStr findNextFile(uint16_t) override { return m_Next == m_Files.end() ? nullptr : (m_Next++)->first.c_str(); }
    // Keeps the handles that were closed, so a test can see that a search was ended once and with
    // the handle findFile gave, 3.
    void endFindFile(uint16_t hFind) override { m_Ended.push_back(hFind); }

    // Text by file name, in byte order of the names, which is also the order a search returns them
    // in.
    std::map<std::string, std::string> m_Files;
    std::vector<std::unique_ptr<OETest::CStringTextStream>> m_Streams;
    // One entry for each open, the name and the mode in decimal, such as "templates\props.template
    // 5".
    std::vector<std::string> m_Opened;
    std::string m_Search;
    std::vector<uint16_t> m_Ended;

private:
    // Place of the running search. It is set only by findFile, so findNextFile must not be called
    // before it, and a second search would take over the place of the first.
    std::map<std::string, std::string>::const_iterator m_Next;
};

// A template's content as one line of text, to compare whole templates.
std::string Describe(const OE::IEntityTemplate* pTemplate)
{
    // A missing template becomes plain text, so a failed look-up shows as an ordinary string
    // mismatch instead of a crash.
    if (!pTemplate)
        return "(none)";
    // Building a std::string from a null pointer is undefined, so null is printed as "(null)".
    // This also keeps an unset text apart from an empty one.
    auto text = [](oeConstStr sz) { return std::string(sz ? sz : "(null)"); };
    // The description is joined without the null check, so it has to be a real string even when
    // unset; the expected texts show it as "". The number after @ is the source line, p the
    // priority and c the complete-entity flag as 0 or 1.
    std::string out = text(pTemplate->getName()) + " @" + std::to_string(pTemplate->getSourceLine()) + " \"" +
                      pTemplate->getDescription() + "\" p" + std::to_string(pTemplate->getPriority()) + " c" +
                      std::to_string(pTemplate->getCompleteEntity()) + " layer " + text(pTemplate->getLayer());
    out += " parents";
    for (oeUInt i = 0; i < pTemplate->getNumParents(); ++i)
        out += " " + text(pTemplate->getParent(i));
    out += " tags";
    for (uint16_t i = 0; i < pTemplate->getNumTags(); ++i)
        out += " " + text(pTemplate->getTag(i));
    // Components and their properties are printed in index order, so the expected strings also pin
    // down the order in which the manager keeps them.
    for (oeUInt i = 0; i < pTemplate->getNumComponents(); ++i)
    {
        const OE::IEntityTemplateComponent* pComponent = pTemplate->getComponentFromIndex(i);
        out += " | " + text(pComponent->getName()) + ":" + text(pComponent->getType());
        for (uint16_t p = 0; p < pComponent->getNumProperties(); ++p)
        {
            oeConstStr szName = nullptr;
            oeConstStr szValue = nullptr;
            pComponent->getPropertyFromIndex(p, &szName, &szValue);
            out += " " + text(szName) + "=" + text(szValue);
        }
    }
    // Meta properties are reached in two steps: the index gives a component name and a count, then
    // that name and a second index give each pair.
    for (uint16_t c = 0; c < pTemplate->getNumMetaPropertyComponents(); ++c)
    {
        oeConstStr szComponent = nullptr;
        uint16_t count = 0;
        pTemplate->getMetaPropertyComponentFromIndex(c, &szComponent, &count);
        out += " | meta " + text(szComponent) + ":";
        for (uint16_t p = 0; p < count; ++p)
        {
            oeConstStr szName = nullptr;
            oeConstStr szValue = nullptr;
            pTemplate->getMetaPropertyFromIndex(szComponent, p, &szName, &szValue);
            out += " " + text(szName) + "=" + text(szValue);
        }
    }
    return out;
}

// Gives each test its own stub and shorthands for loading and comparing. The stub is a member, so
// it outlives TearDown and the registered pointer stays valid until it is removed.
class TemplateFiles : public OETest::EntityFramework
{
protected:
    void SetUp() override
    {
        EntityFramework::SetUp();
        // The base set-up runs first, and only then is the stub's address registered under the
        // component name. No template file can be opened through the stub before this.
        ASSERT_EQ(AddComponentInstance("ResourceManager", &m_Files), 0);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, so the stub is no longer registered when the base
        // class tears down.
        RemoveComponentInstance("ResourceManager");
        EntityFramework::TearDown();
    }

    // Stores the text, replacing any earlier one under that name, and loads it. A second call with
    // the same name is therefore a reload with new content.
    oeResult load(const std::string& file, const std::string& text, oeConstStr szSymbols = nullptr)
    {
        m_Files.m_Files[file] = text;
        return manager().loadTemplateFile(file.c_str(), szSymbols);
    }

    std::string describe(oeConstStr szName) const { return Describe(manager().findTemplate(szName)); }

    // Lists the names by index. The expected lists rely on this being name order without regard to
    // case, as in "a0", "A1", "B1", and not the order of loading.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (oeUInt i = 0; i < manager().getNumTemplates(); ++i)
            out.push_back(manager().getTemplateFromIndex(i)->getName());
        return out;
    }

    CTextFiles m_Files;
};

typedef std::vector<std::string> NAMES;
}

TEST_F(TemplateFiles, PropertyTreeTemplatesFillEveryField)
{
    const char* const szText =
        "// Props of the first level.\n"
        "EntityTemplates\n"
        "{\n"
        "    EntityTemplate\n"
        "    {\n"
        "        _name = Props/Crate\n"
        "        _description = \"A wooden crate.\"\n"
        "        _priority = 70000\n"
        "        _completeEntity = no\n"
        "        _layer = Props\n"
        "        _tags = \"wood, box,\"\n"
        "        _components = \"mesh : Mesh,\n light:Light\"\n"
        "        _parents = \"Base, Props/Box\"\n"
        "        mesh.colour = red\n"
        "        mesh.mass = 5\n"
        "        MESH.colour = blue\n"
        "        sound.volume = 3\n"
        "        sound.fade.in = 2\n"
        "        _selector = Crates\n"
        "        _mesh.shadow = 1\n"
        "        _a.b.c = x\n"
        "        ignored = 1\n"
        "        _NAME = Twice\n"
        "    }\n"
        "    EntityTemplate { _name = Base }\n"
        "}\n";
    OETest::CLogCapture log;
    ASSERT_EQ(load("templates\\props.template", szText), 0);
    // The streamed text is evaluated only when the check fails, and then there is at least one
    // line to index.
    EXPECT_EQ(log.count(), 0u) << log.lines()[0].second;
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces. In the text compared next, 70000 - 65536 gives 4464. Tags and
    // components come out sorted, while parents keep their file order. An ordinary key splits at
    // its first dot, so sound.fade.in is property fade.in of sound; a meta key splits at its last,
    // so _a.b.c is property c of a.b.
    EXPECT_EQ(names(), (NAMES{"Base", "Props/Crate"}));
    // The priority is cut to 16 bits; the first of a repeated key counts.
    EXPECT_EQ(describe("props/crate"),
              "Props/Crate @4 \"A wooden crate.\" p4464 c0 layer Props parents Base Props/Box tags box wood"
              " | light:Light | mesh:Mesh colour=red mass=5 | sound:(null) fade.in=2 volume=3"
              " | meta : selector=Crates | meta a.b: c=x | meta mesh: shadow=1");
    // Only a name was given, so this shows the defaults: the lowest 16-bit priority, a complete
    // entity, no layer and an empty description.
    EXPECT_EQ(describe("Base"), "Base @26 \"\" p-32768 c1 layer (null) parents tags");
    EXPECT_STREQ(manager().findTemplate("Base")->getFileName(), "templates\\props.template");
    EXPECT_EQ(m_Files.m_Opened, NAMES{"templates\\props.template 5"});
    // Readable after the load because the stub still owns the stream.
    EXPECT_TRUE(m_Files.m_Streams[0]->m_bClosed);
}

TEST_F(TemplateFiles, XMLTemplatesHaveParentsButNoComponents)
{
    const char* const szText =
        "\n\r\n  \t<?xml version=\"1.0\"?>\n"
        "<Root>\n"
        "  <Ignored _name=\"Outside\"/>\n"
        "  <templates>\n"
        "    <Template _name=\"Ship\" _parents=\"Base,Props/Box, Spaced\" _description=\"A ship.\"\n"
        "              _completeEntity=\"false\" _priority=\"-5\" _layer=\"Ships\" _tags=\"no\" mesh.colour=\"red\"/>\n"
        "    <Anything _NAME=\"Base\" _priority=\"65537\"></Anything>\n"
        "  </templates>\n"
        "  <Template _name=\"After\"/>\n"
        "</Root>\n";
    ASSERT_EQ(load("ships.template", szText), 0);
    EXPECT_EQ(names(), (NAMES{"Base", "Ship"}));
    // " Spaced" breaks the name rule and is left out.
    EXPECT_EQ(describe("Ship"), "Ship @7 \"A ship.\" p-5 c0 layer Ships parents Base Props/Box tags");
    // 65537 is cut to 16 bits like the property-tree priority: 65537 - 65536 = 1.
    EXPECT_EQ(describe("Base"), "Base @9 \"\" p1 c1 layer (null) parents tags");
}

// What a file begins with decides its syntax; white space does not count.
TEST_F(TemplateFiles, TheFirstCharacterChoosesTheSyntax)
{
    const struct
    {
        const char* szText;
        oeResult result;
        NAMES names;
    } cases[] = {
        {"\n\n   <Templates><T _name=\"X\"/></Templates>", 0, {"X"}},
        {"\t\r\n// a comment\nEntityTemplates { EntityTemplate { _name = Y } }", 0, {"Y"}},
        {"/* a comment */ EntityTemplates { EntityTemplate { _name = Z } }", 0, {"Z"}},
        {"", OE_F_FAIL, {}},
        {" \r\n\t ", OE_F_FAIL, {}},
        // Property-tree text that starts like XML is read as XML.
        {"<EntityTemplates { EntityTemplate { _name = W } }", OE_F_FAIL, {}},
    };
    // The cases share one file name, so each load first clears the templates of the case before.
    // The empty lists expected after failures depend on that.
    for (const auto& c : cases)
    {
        OETest::CLogCapture log;
        EXPECT_EQ(load("a.template", c.szText), c.result) << c.szText;
        EXPECT_EQ(names(), c.names) << c.szText;
        // The error line must be there exactly when the load fails, so success is checked for its
        // absence as well. 2147483649 is OE_F_FAIL printed as an unsigned number.
        EXPECT_EQ(log.has(OE::LOG_CHANNEL_ERROR, "[2147483649:] Unable to load template file: a.template"),
                  c.result != 0)
            << c.szText;
    }
}

// Inside "EntityTemplates" other nodes are passed over, whatever they hold;
// what follows them still loads.
TEST_F(TemplateFiles, AnUnknownNodeIsPassedOverWithoutLoss)
{
    // Passing over a node does not hide templates nested in it: B sits inside Group and still
    // loads. Outside is left out because its node lies in Level but in neither EntityTemplates
    // block, and D shows that a second block is read too.
    const char* const szText =
        "Level {\n"
        "  EntityTemplates {\n"
        "    Notes { text = \"kept apart\" More { Deeper { } } }\n"
        "    EntityTemplate { _name = A }\n"
        "    Group { Inner { } EntityTemplate { _name = B } }\n"
        "    EntityTemplate { _name = C }\n"
        "  }\n"
        "  EntityTemplate { _name = Outside }\n"
        "  EntityTemplates { EntityTemplate { _name = D } }\n"
        "}\n";
    ASSERT_EQ(load("a.template", szText), 0);
    EXPECT_EQ(names(), (NAMES{"A", "B", "C", "D"}));
}

TEST_F(TemplateFiles, ConditionalBlocksFollowTheSymbols)
{
    // One condition encloses a whole template and the other a single property, so both uses are
    // covered.
    const std::string text =
        "EntityTemplates {\n"
        "@IF PC\n"
        "  EntityTemplate { _name = PcOnly }\n"
        "@END\n"
        "  EntityTemplate {\n"
        "    _name = Lamp\n"
        "@IF DEBUG\n"
        "    light.colour = red\n"
        "@END\n"
        "  }\n"
        "}\n";
    // The symbol list is split at semicolons and matched without regard to case: "pc" turns on @IF
    // PC.
    ASSERT_EQ(load("a.template", text, "pc;debug"), 0);
    EXPECT_EQ(names(), (NAMES{"Lamp", "PcOnly"}));
    EXPECT_EQ(describe("Lamp"), "Lamp @5 \"\" p-32768 c1 layer (null) parents tags | light:(null) colour=red");
    ASSERT_EQ(load("a.template", text, nullptr), 0);
    EXPECT_EQ(names(), NAMES{"Lamp"});
    EXPECT_EQ(describe("Lamp"), "Lamp @5 \"\" p-32768 c1 layer (null) parents tags");
}

// A failure ends the file; the templates made before it stay, and the log
// names the file with the parser's error text.
TEST_F(TemplateFiles, AFailureEndsTheFileAndIsLogged)
{
    // Each case gives the result, the names left and the complete log in order. A template exists
    // once its name is taken, so one that fails later, on its components, parents or a child,
    // stays in the list itself.
    const struct
    {
        const char* szText;
        oeResult result;
        NAMES names;
        std::vector<OETest::LOG_LINE> lines;
    } cases[] = {
        {"EntityTemplates {\n EntityTemplate { _name = A }\n EntityTemplate { _description = x }\n}",
         OE_F_ENTITY_TEMPLATE_FILE_PARSE_ERROR,
         {"A"},
         {{"_error", "[2147483854:OE_F_ENTITY_TEMPLATE_FILE_PARSE_ERROR] No entity template name specified."},
          {"_error", "[2147483854:OE_F_ENTITY_TEMPLATE_FILE_PARSE_ERROR] Error loading entity template file:a.template"},
          {"_error", "[2147483854:OE_F_ENTITY_TEMPLATE_FILE_PARSE_ERROR] Unable to load template file: a.template"}}},
        {"EntityTemplates { EntityTemplate { _name = A _components = \"m:Mesh, broken\" } }",
         OE_F_ENTITY_TEMPLATE_FILE_PARSE_ERROR,
         {"A"},
         {{"_error", "[2147483649:] Invalid component string in template: A"},
          {"_error", "[2147483854:OE_F_ENTITY_TEMPLATE_FILE_PARSE_ERROR] Error loading entity template file:a.template"},
          {"_error", "[2147483854:OE_F_ENTITY_TEMPLATE_FILE_PARSE_ERROR] Unable to load template file: a.template"}}},
        {"EntityTemplates { EntityTemplate { _name = A } EntityTemplate { _name = a } EntityTemplate { _name = B } }",
         OE_F_ENTITY_TEMPLATE_NAME_ALREADY_EXISTS,
         {"A"},
         {{"_error", "[2147483855:OE_F_ENTITY_TEMPLATE_NAME_ALREADY_EXISTS] Error loading entity template file:a.template"},
          {"_error", "[2147483855:OE_F_ENTITY_TEMPLATE_NAME_ALREADY_EXISTS] Unable to load template file: a.template"}}},
        // A template holds no nodes.
        {"EntityTemplates { EntityTemplate { _name = A Child { } } EntityTemplate { _name = B } }",
         OE_F_FAIL,
         {"A"},
         {{"_error", "[2147483649:] Error loading entity template file:a.template"},
          {"_error", "[2147483649:] Unable to load template file: a.template"}}},
        {"EntityTemplates { EntityTemplate { _name = A _parents = \"Base, 2nd\" } }",
         OE_F_INVALID_ENTITY_TEMPLATE_NAME,
         {"A"},
         {{"_error", "[2147483853:OE_F_INVALID_ENTITY_TEMPLATE_NAME] Error loading entity template file:a.template"},
          {"_error", "[2147483853:OE_F_INVALID_ENTITY_TEMPLATE_NAME] Unable to load template file: a.template"}}},
        {"EntityTemplates {\n EntityTemplate { _name = A }\n EntityTemplate { _name = \"B\\q\" }\n}",
         OE_F_FAIL,
         {"A"},
         {{"_error", "[2147483649:] Error loading entity template file:a.templateError around line: 3. Unknown "
                     "escape character in property value: B"},
          {"_error", "[2147483649:] Unable to load template file: a.template"}}},
        {"EntityTemplates {\n EntityTemplate { _name = A }\n",
         OE_F_FAIL,
         {"A"},
         {{"_error", std::string("[2147483649:] Error loading entity template file:a.templateError around line: 3. ") +
                         PROPTREE_END},
          {"_error", "[2147483649:] Unable to load template file: a.template"}}},
        // XML: a template holds no elements.
        {"<Templates><T _name=\"A\"/><T _name=\"B\"><Child/></T><T _name=\"C\"/></Templates>",
         OE_F_NOT_IMPLEMENTED,
         {"A", "B"},
         {{"_error", "[2147483651:] Error loading entity template file:a.template"},
          {"_error", "[2147483651:] Unable to load template file: a.template"}}},
        {"<Templates><T _name=\"A\"/><T _parents=\"A\"/></Templates>",
         OE_F_INVALID_ARG,
         {"A"},
         {{"_error", "[2147483652:] Error loading entity template file:a.template"},
          {"_error", "[2147483652:] Unable to load template file: a.template"}}},
        {"<Templates>\n<T _name=\"A\"/>\n</templates>",
         OE_F_FAIL,
         {"A"},
         {{"_error", "[2147483649:] Error loading entity template file:a.templateError around line: 3. Start tag "
                     "name: Templates does not match close tag name: templates"},
          {"_error", "[2147483649:] Unable to load template file: a.template"}}},
    };
    for (const auto& c : cases)
    {
        // A new capture in each round starts empty, so lines of an earlier case cannot leak into
        // the comparison.
        OETest::CLogCapture log;
        EXPECT_EQ(load("a.template", c.szText), c.result) << c.szText;
        // What follows the failure must be absent. With A, a and B in one file, "a" collides with
        // A regardless of case and B is never reached.
        EXPECT_EQ(names(), c.names) << c.szText;
        EXPECT_EQ(log.lines(), c.lines) << c.szText;
    }

    OETest::CLogCapture log;
    // The stub's own failure code comes back unchanged. 0x80000033 is 2147483699 in decimal, the
    // number in the log line.
    EXPECT_EQ(manager().loadTemplateFile("missing.template", nullptr), static_cast<oeResult>(0x80000033u));
    EXPECT_EQ(log.lines(), (std::vector<OETest::LOG_LINE>{
                               {"_error", "[2147483699:OE_F_FILE_NOT_FOUND] Unable to open template file: missing.template"}}));
}

// A property that cannot be set is a warning; the template still loads.
TEST_F(TemplateFiles, PropertyProblemsAreWarnings)
{
    // The text tries a component name with a hyphen and one starting with a digit, both refused.
    // "_.x", with nothing between underscore and dot, is accepted as a meta property and gives no
    // warning.
    OETest::CLogCapture log;
    ASSERT_EQ(load("a.template",
                   "EntityTemplates { EntityTemplate { _name = A\n"
                   "  bad-name.x = 1  2d.x = 2  _.x = 3  mesh.colour = red } }"),
              0);
    EXPECT_EQ(describe("A"), "A @1 \"\" p-32768 c1 layer (null) parents tags | mesh:(null) colour=red | meta : x=3");
    // The warning for 2d.x comes first although bad-name.x stands first in the file: properties
    // are applied in key order, not file order.
    EXPECT_EQ(log.on("_warning"),
              (NAMES{"[2147483869:OE_F_INVALID_ENTITY_COMPONENT_NAME] Error setting template property: 2d.x = 2",
                     "[2147483869:OE_F_INVALID_ENTITY_COMPONENT_NAME] Error setting template property: bad-name.x = 1"}));
}

// Loading a file again replaces its templates; others stay.
TEST_F(TemplateFiles, ReloadingAFileReplacesItsTemplates)
{
    ASSERT_EQ(load("b.template", "EntityTemplates { EntityTemplate { _name = Other } }"), 0);
    ASSERT_EQ(load("a.template", "EntityTemplates { EntityTemplate { _name = A } EntityTemplate { _name = B } }"), 0);
    EXPECT_EQ(names(), (NAMES{"A", "B", "Other"}));
    // The same file name now holds XML. The syntax is chosen from the content at each load, so a
    // reload may change it.
    ASSERT_EQ(load("a.template", "<Templates><T _name=\"B\" _description=\"new\"/></Templates>"), 0);
    EXPECT_EQ(names(), (NAMES{"B", "Other"}));
    EXPECT_EQ(describe("B"), "B @1 \"new\" p-32768 c1 layer (null) parents tags");
    // Even a file that cannot be opened loses its templates first.
    m_Files.m_Files.erase("a.template");
    // Results are signed and failures negative, hence the comparison with zero. The text was
    // erased from the stub, so the open itself fails.
    EXPECT_LT(manager().loadTemplateFile("a.template", nullptr), 0);
    EXPECT_EQ(names(), NAMES{"Other"});
}

// Unloading a file takes its templates from among other files' in name
// order, whether they lie at the ends, in runs or one by one between others,
// and keeps the order of the rest for look-ups and reloads.
TEST_F(TemplateFiles, UnloadingAFileLeavesTheOtherFilesTemplatesInOrder)
{
    // The names are chosen for their places among the other files: A1, E1 and G1 stand alone
    // between others, while C1 and C2 form a run.
    ASSERT_EQ(load("a.template", "<Templates><T _name=\"A1\"/><T _name=\"C1\"/><T _name=\"C2\"/>"
                                 "<T _name=\"E1\"/><T _name=\"G1\"/></Templates>"),
              0);
    ASSERT_EQ(load("b.template", "<Templates><T _name=\"B1\"/><T _name=\"D1\"/><T _name=\"F1\"/></Templates>"), 0);
    ASSERT_EQ(load("c.template", "<Templates><T _name=\"a0\"/><T _name=\"e2\"/><T _name=\"Z9\"/></Templates>"), 0);
    EXPECT_EQ(names(), (NAMES{"a0", "A1", "B1", "C1", "C2", "D1", "E1", "e2", "F1", "G1", "Z9"}));
    // Five separate places are removed from eleven, and the remaining six must close up without
    // changing their order.
    ASSERT_EQ(manager().unloadTemplateFile("a.template"), 0);
    EXPECT_EQ(names(), (NAMES{"a0", "B1", "D1", "e2", "F1", "Z9"}));
    // Look-ups by name must agree with the listed order after the removal, so every name still
    // listed is searched for.
    for (const std::string& name : names())
        EXPECT_NE(manager().findTemplate(name.c_str()), nullptr) << name;
    EXPECT_EQ(manager().findTemplate("C2"), nullptr);
    // This file holds the first and last names, a0 and Z9, so the removal now works at both ends
    // as well as in the middle.
    ASSERT_EQ(manager().unloadTemplateFile("c.template"), 0);
    EXPECT_EQ(names(), (NAMES{"B1", "D1", "F1"}));
    // A file that gave nothing, and one never loaded, change nothing.
    ASSERT_EQ(manager().unloadTemplateFile("c.template"), 0);
    ASSERT_EQ(manager().unloadTemplateFile("none.template"), 0);
    // E1 stands before A1 in the text, yet the list below has A1 first.
    ASSERT_EQ(load("a.template", "<Templates><T _name=\"E1\"/><T _name=\"A1\"/></Templates>"), 0);
    EXPECT_EQ(names(), (NAMES{"A1", "B1", "D1", "E1", "F1"}));
    ASSERT_EQ(manager().unloadTemplateFile("b.template"), 0);
    EXPECT_EQ(names(), (NAMES{"A1", "E1"}));
    EXPECT_EQ(describe("E1"), "E1 @1 \"\" p-32768 c1 layer (null) parents tags");
}

// Files whose names interleave load into one name order, whatever the order
// within each file. A name held already, by another file or earlier in the
// same one, in any case, ends its file there; what it loaded before stays.
TEST_F(TemplateFiles, FilesWhoseNamesInterleaveLoadIntoOneOrder)
{
    ASSERT_EQ(load("a.template", "<Templates><T _name=\"B\"/><T _name=\"D\"/><T _name=\"F\"/></Templates>"), 0);
    // Only some of these names come after the one before them, so the file mixes steps forward
    // with steps back, and "e" falls between D and E2 despite its case.
    ASSERT_EQ(load("b.template", "<Templates><T _name=\"e\"/><T _name=\"A\"/><T _name=\"C\"/><T _name=\"C2\"/>"
                                 "<T _name=\"G\"/><T _name=\"A0\"/><T _name=\"E2\"/></Templates>"),
              0);
    EXPECT_EQ(names(), (NAMES{"A", "A0", "B", "C", "C2", "D", "e", "E2", "F", "G"}));
    for (const std::string& name : names())
        EXPECT_NE(manager().findTemplate(name.c_str()), nullptr) << name;
    // Comparing with a std::string compares the text; two plain pointers would be compared by
    // address.
    EXPECT_EQ(GetEntityTemplate("c")->getFileName(), std::string("b.template"));
    EXPECT_EQ(GetEntityTemplate("d")->getFileName(), std::string("a.template"));
    {
        OETest::CLogCapture log;
        // Cc and Bb load, then cC repeats Cc from the same file and ends it, so Ab is never made.
        EXPECT_LT(load("c.template", "<Templates><T _name=\"Cc\"/><T _name=\"Bb\"/><T _name=\"cC\"/>"
                                     "<T _name=\"Ab\"/></Templates>"),
                  0);
        // Here the clash is with another file: a0 matches A0 from b.template, so Dd stays and Ac
        // is never reached.
        EXPECT_LT(load("d.template", "<Templates><T _name=\"Dd\"/><T _name=\"a0\"/><T _name=\"Ac\"/></Templates>"),
                  0);
        // Each of the two failed loads writes two error lines: one for the parse, one for the
        // file.
        EXPECT_EQ(log.on("_error").size(), 4u);
    }
    EXPECT_EQ(names(), (NAMES{"A", "A0", "B", "Bb", "C", "C2", "Cc", "D", "Dd", "e", "E2", "F", "G"}));
    // Any number placed after the last while one waits to join, whatever
    // room the order had left.
    for (int count = 1; count <= 40; ++count)
    {
        // Ba belongs near the front of the order, but the names after it in the file all go past
        // the end.
        std::string text = "<Templates><T _name=\"Ba\"/>";
        NAMES after;
        for (int i = 0; i < count; ++i)
        {
            // Starting at 100 keeps the numbers at three digits, X100 to X139, so text order
            // equals number order. Without that, X10 would sort before X2.
            after.push_back("X" + std::to_string(100 + i));
            text += "<T _name=\"" + after.back() + "\"/>";
        }
        ASSERT_EQ(load("e.template", text + "</Templates>"), 0);
        const NAMES all = names();
        // Thirteen names were held before, and Ba makes fourteen. After A, A0 and B it has index
        // 3.
        ASSERT_EQ(all.size(), 14u + after.size());
        EXPECT_EQ(all[3], "Ba");
        EXPECT_EQ(NAMES(all.end() - count, all.end()), after);
        // Each round ends with the thirteen names it began with, and the list expected after the
        // loop counts on e.template being gone.
        ASSERT_EQ(manager().unloadTemplateFile("e.template"), 0);
    }
    // Reloaded, a file takes its places again.
    ASSERT_EQ(load("b.template", "<Templates><T _name=\"G\"/><T _name=\"A\"/><T _name=\"E2\"/></Templates>"), 0);
    EXPECT_EQ(names(), (NAMES{"A", "B", "Bb", "Cc", "D", "Dd", "E2", "F", "G"}));
    EXPECT_EQ(manager().findTemplate("C2"), nullptr);
}

// A file far out of name order holds back more templates than a node of the
// waiting set takes: they join the order whole, and a name that waits already,
// in another case, ends the file there with what came before it loaded.
TEST_F(TemplateFiles, AShuffledFileLoadsIntoTheOrder)
{
    NAMES held;
    NAMES shuffled;
    char szName[16];
    for (int i = 0; i < 3000; ++i)
    {
        // Four digits with leading zeros make byte order the same as name order. Every seventh
        // name goes to held, 429 of them, and the other 2571 to shuffled.
        std::snprintf(szName, sizeof szName, "T%04d", i);
        (i % 7 == 0 ? held : shuffled).push_back(szName);
    }
    // The seed is fixed, but std::shuffle may order the names differently between standard
    // libraries, so the checks below must not depend on a particular order.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    const auto file = [](const NAMES& names) {
        std::string text = "<Templates>";
        for (const std::string& name : names)
            text += "<T _name=\"" + name + "\"/>";
        return text + "</Templates>";
    };
    ASSERT_EQ(load("a.template", file(held)), 0);
    ASSERT_EQ(load("b.template", file(shuffled)), 0);
    NAMES all = held;
    all.insert(all.end(), shuffled.begin(), shuffled.end());
    // std::sort tells upper from lower case and the manager's order does not. They agree here
    // because all these names start with the same capital T.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(names(), all);
    for (const std::string& name : all)
        EXPECT_NE(manager().findTemplate(name.c_str()), nullptr) << name;

    // The reload takes the first 1000 shuffled names, then one of them again with a small t, then
    // one more that is not among the 1000. The repeat must end the file, so the last name must not
    // appear.
    NAMES again(shuffled.begin(), shuffled.begin() + 1000);
    std::string doubled = again[400];
    doubled[0] = 't';
    again.push_back(doubled);
    again.push_back(shuffled[1500]);
    {
        OETest::CLogCapture log;
        EXPECT_EQ(load("b.template", file(again)), OE_F_ENTITY_TEMPLATE_NAME_ALREADY_EXISTS);
    }
    all = held;
    // Only the first 1000 entries count as loaded, leaving out the repeat and the name after it.
    // With held that makes 1429.
    all.insert(all.end(), again.begin(), again.begin() + 1000);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(names(), all);
}

// A file loaded again makes its templates in the room of those it replaces:
// each new one starts from nothing the old ones held. The keys come in other
// spellings, and near misses of them are passed over.
TEST_F(TemplateFiles, ATemplateMadeAfterAReloadHoldsNothingOfTheOldOnes)
{
    // Full1 fills every field that describe() prints, so anything left behind after a reload would
    // show. Full2 sets most of the same fields with keys in other cases.
    const char* const szFull =
        "EntityTemplates {\n"
        " EntityTemplate { _name = Full1 _description = \"Old text.\" _priority = 7 _completeEntity = no\n"
        "  _layer = Props _tags = \"t1, t2\" _components = \"mesh:Mesh\" _parents = \"Base\"\n"
        "  mesh.colour = red _selector = S }\n"
        " EntityTemplate { _name = Full2 _DESCRIPTION = \"Other.\" _PRIORITY = 9 _CompleteEntity = 0\n"
        "  _LAYER = Ships _TAGS = t3 _COMPONENTS = \"light:Light\" _PARENTS = Base }\n"
        "}\n";
    ASSERT_EQ(load("a.template", szFull), 0);
    EXPECT_EQ(describe("Full2"), "Full2 @5 \"Other.\" p9 c0 layer Ships parents Base tags t3 | light:Light");
    // _comp, _p and _c are beginnings of real keys and must match none of them, so B has to come
    // out as bare as A. The value "n" turns the complete-entity flag off, as "no", "0" and "false"
    // do elsewhere.
    ASSERT_EQ(load("a.template", "<Templates><T _name=\"A\"/><T _name=\"B\" _comp=\"x\" _p=\"x\" _c=\"x\"/>"
                                 "<T _name=\"C\" _Parents=\"Base\" _PRIORITY=\"3\" _completeENTITY=\"n\"/></Templates>"),
              0);
    EXPECT_EQ(names(), (NAMES{"A", "B", "C"}));
    EXPECT_EQ(describe("A"), "A @1 \"\" p-32768 c1 layer (null) parents tags");
    EXPECT_EQ(describe("B"), "B @1 \"\" p-32768 c1 layer (null) parents tags");
    EXPECT_EQ(describe("C"), "C @1 \"\" p3 c0 layer (null) parents Base tags");
    // And in the other direction, property-tree templates after XML ones.
    ASSERT_EQ(load("a.template", szFull), 0);
    EXPECT_EQ(describe("Full1"), "Full1 @2 \"Old text.\" p7 c0 layer Props parents Base tags t1 t2"
                                 " | mesh:Mesh colour=red | meta : selector=S");
    EXPECT_EQ(manager().findTemplate("A"), nullptr);
    // A template made through the manager after its file went is as bare.
    ASSERT_EQ(manager().unloadTemplateFile("a.template"), 0);
    OE::CEntityTemplate* pFresh = nullptr;
    ASSERT_EQ(manager().createTemplate("Fresh", nullptr, 0, &pFresh), 0);
    EXPECT_EQ(Describe(pFresh), "Fresh @0 \"\" p-32768 c1 layer (null) parents tags");
    EXPECT_EQ(pFresh->getFileName(), nullptr);
}

// The search of a folder loads every template file it finds, each with the
// symbols; a file that fails does not stop the others.
TEST_F(TemplateFiles, AFolderSearchLoadsEveryFile)
{
    // A lies in a conditional block and loads only if the symbol "x" given to the search reaches
    // this file.
    m_Files.m_Files["t\\a.template"] = "EntityTemplates {\n@IF X\n EntityTemplate { _name = A }\n@END\n}";
    // Neither syntax can make templates from this text. It sits between two good files by name, so
    // C loads only if the search goes on after a failure.
    m_Files.m_Files["t\\b.template"] = "broken";
    m_Files.m_Files["t\\c.template"] = "<Templates><T _name=\"C\"/></Templates>";
    OETest::CLogCapture log;
    // The overall result is 0 even though one file failed; that failure shows only in the log.
    EXPECT_EQ(LoadEntityTemplates("templates", "x"), 0);
    EXPECT_EQ(m_Files.m_Search, "recursive *.template in templates");
    // A single entry 3 means the search was closed once, with the handle it was given.
    EXPECT_EQ(m_Files.m_Ended, std::vector<uint16_t>{3});
    EXPECT_EQ(names(), (NAMES{"A", "C"}));
    EXPECT_TRUE(log.has("_error", "[2147483649:] Unable to load template file: t\\b.template"));
    EXPECT_EQ(GetEntityTemplate("A")->getFileName(), std::string("t\\a.template"));
}

// Each syntax makes its parser once and keeps it until the manager goes.
TEST_F(TemplateFiles, TheParsersAreMadeOnceAndReleasedWithTheManager)
{
    OE::CSimpleXMLParser::FACTORY* const pXML = OE::CSimpleXMLParser::getFactory();
    OE::CSimplePropTreeParser::FACTORY* const pTree = OE::CSimplePropTreeParser::getFactory();
    // Repeated rounds that switch between the syntaxes would raise the live counts if a parser
    // were made for each load or each change of syntax.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(load("a.template", "EntityTemplates { EntityTemplate { _name = A } }"), 0);
        ASSERT_EQ(load("b.template", "<Templates><T _name=\"B\"/></Templates>"), 0);
    }
    EXPECT_EQ(pXML->getLiveCount(), 1u);
    EXPECT_EQ(pTree->getLiveCount(), 1u);
    // Destroying the manager in mid-test is the only way to see the parsers go, as the counts have
    // to be read afterwards.
    OE::CEntityTemplateManager::destroy();
    EXPECT_EQ(pXML->getLiveCount(), 0u);
    EXPECT_EQ(pTree->getLiveCount(), 0u);
    // Puts a manager in place again before TearDown runs.
    ASSERT_EQ(OE::CEntityTemplateManager::create(), 0);
}
