// The module description file, written for a started system.
//
// The description of the core's own modules is compared with the golden file
// tests/data/moduleinfo/CoreModules.xml (CRLF line ends, every filename
// attribute masked). When factories join the core the golden file changes with
// them: rewrite it with tools/update-golden.sh, or run this executable with
// OE_UPDATE_GOLDEN=1 set, and review the difference before committing it.
#include "oeCore/system/CModuleInfoGenerator.h"

#include "oeCore/Utils/CModule.h"
#include "oeCore/oeCommandLine.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeEntityComponentFactory.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeFileManager.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeScriptValue.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeSystem.h"
#include "oeCore/oeTrace.h"
#include "oeCore/system/Config.h"

#include "FileManagerStub.h"
#include "LogCapture.h"
#include "SystemRoot.h"

#include "InertValueType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Made absolute before any test moves the current folder: under Wine a path
// from the root is taken on the current drive.
const fs::path GOLDEN_FILE = fs::absolute(fs::path(OE_TEST_DATA_DIR) / "moduleinfo" / "CoreModules.xml");

// Binary mode keeps the "\r\n" bytes that the tests compare. A file that cannot be opened gives an
// empty string rather than an error, so callers check for emptiness where a missing file matters.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text with every "\n" written as "\r\n", as the text stream writes it.
std::string Crlf(const std::string& text)
{
    // Only bare "\n" may go in: text that already holds "\r\n" would come out with "\r\r\n". The
    // expected raw strings below are written with plain line feeds for this reason.
    std::string out;
    for (char c : text)
    {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Source paths differ between builds and machines.
std::string MaskFilenames(const std::string& text)
{
    static const std::string KEY = "filename=\"";
    std::string out;
    size_t from = 0;
    // Each round copies the text up to and including the opening quote, then writes "(masked)" in
    // place of the value. For example filename="a/b.h" becomes filename="(masked)".
    for (size_t at; (at = text.find(KEY, from)) != std::string::npos;)
    {
        // A value with no closing quote stops the masking, and the append after the loop copies
        // the remainder unchanged.
        const size_t valueEnd = text.find('"', at + KEY.size());
        if (valueEnd == std::string::npos)
            break;
        out.append(text, from, at + KEY.size() - from);
        out += "(masked)";
        // The search resumes on the closing quote itself, so that quote is copied with the next
        // stretch of text.
        from = valueEnd;
    }
    out.append(text, from, std::string::npos);
    return out;
}

// The Module elements' names, in file order.
std::vector<std::string> ModuleNames(const std::string& text)
{
    // The key holds the indentation, the line break and the start of the name attribute, so the
    // root's "<ModuleInfo" and the nested items do not match. A change to the written layout has
    // to be made here and in ModuleElement as well.
    static const std::string KEY = "    <Module\r\n        name=\"";
    std::vector<std::string> names;
    for (size_t at = text.find(KEY); at != std::string::npos; at = text.find(KEY, at + 1))
    {
        const size_t begin = at + KEY.size();
        // The name is taken as written, with escapes left in place. Without a closing quote the
        // length becomes huge, and substr cuts it at the end of the text.
        names.push_back(text.substr(begin, text.find('"', begin) - begin));
    }
    return names;
}

// The whole Module element of the named module, its blank line included.
std::string ModuleElement(const std::string& text, const std::string& name)
{
    // The closing quote belongs to the search, so asking for "oeCore" does not stop at
    // "oeCore_Win32".
    const size_t begin = text.find("    <Module\r\n        name=\"" + name + "\"");
    if (begin == std::string::npos)
        return "(no module " + name + ")";
    static const std::string END = "    </Module>\r\n\r\n";
    const size_t end = text.find(END, begin);
    // If the end mark is absent, everything from the module onwards is returned, so the mismatch
    // shows up in the comparison.
    return end == std::string::npos ? text.substr(begin) : text.substr(begin, end + END.size() - begin);
}

std::string Lower(std::string text)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, and a plain char may be negative.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// --- A plug-in's module with an item of every kind --------------------------

class CFakeValueType final : public OETest::CInertValueType
{
public:
    // The base is constructed before m_Info, so the address passed to it refers to a member that
    // is not filled yet. It may be read through only after this constructor has finished.
    explicit CFakeValueType(const OE::SCRIPT_VALUE_TYPE_INFO& info) : CInertValueType(&m_Info), m_Info(info) {}

private:
    OE::SCRIPT_VALUE_TYPE_INFO m_Info;
};

// Answers with its own copy of an event type's info. The tests here describe factories and do not
// create events, so createEvent refuses and leaves its out pointer untouched.
class CFakeEventFactory final : public OE::IEventFactory
{
public:
    explicit CFakeEventFactory(const OE::EVENT_TYPE_INFO& info) : m_Info(info) {}
    const OE::EVENT_TYPE_INFO* getEventTypeInfo() override { return &m_Info; }
    oeResult createEvent(OE::IEvent**) override { return OE_F_NOT_IMPLEMENTED; }

private:
    OE::EVENT_TYPE_INFO m_Info;
};

// The component counterpart of CFakeEventFactory: the info, with its pointer to a scripting table,
// is the only thing the description needs from it.
class CFakeComponentFactory final : public OE::IComponentFactory
{
public:
    explicit CFakeComponentFactory(const OE::COMPONENT_FACTORY_INFO& info) : m_Info(info) {}
    const OE::COMPONENT_FACTORY_INFO* getInfo() override { return &m_Info; }
    oeResult createInstance(OE::IObject**) override { return OE_F_NOT_IMPLEMENTED; }

private:
    OE::COMPONENT_FACTORY_INFO m_Info;
};

// Holds the info of an entity component and refuses to create one. As nothing is allocated,
// freeAll has no work and the memory used is 0.
class CFakeImplFactory final : public OE::IEntityComponentImplFactory
{
public:
    explicit CFakeImplFactory(const OE::ENTITY_COMPONENT_INFO& info) : m_Info(info) {}
    const OE::ENTITY_COMPONENT_INFO* getInfo() override { return &m_Info; }
    oeResult createImpl(OE::IEntityComponent*, OE::IEntityComponentImpl**) override { return OE_F_NOT_IMPLEMENTED; }
    void freeAll() override {}
    oeUInt getMemoryUsed() override { return 0; }

private:
    OE::ENTITY_COMPONENT_INFO m_Info;
};

// The three rows cover different flag sets. PERSISTENT is expected to give get, set, load and save
// as 1, and READ_ONLY to give get alone. The raw bits of "trace" are expected to give save,
// advanced and diagnostic as 1 and the other three as 0. The null validation texts must come out
// as empty attributes.
const OE::PROPERTY_INFO RADAR_PROPERTIES[] = {
    {"range", "How far it sees, in metres.", "FLOAT", "100", nullptr, OE::PROPERTY_FLAGS_PERSISTENT},
    {"target", "The entity it follows.", "ENTITY", nullptr, "entity", OE::PROPERTY_FLAGS_READ_ONLY},
    {"trace", "Draws its sweep.", "BOOL", "false", nullptr, 0x80 | 0x20 | 0x10 | 0x01},
};
const OE::COMMAND_ARG_INFO PING_ARGS[] = {
    {"count", "UINT"},
    {"label", "STRING"},
};
// The number before each argument table is its length: "clear" has 0 and no table, "ping" has 2
// and PING_ARGS. The description of "ping" carries the characters < > & and ', while the double
// quote is covered by THRUSTER_PROPERTIES.
const OE::COMMAND_INFO RADAR_COMMANDS[] = {
    {"clear", "Forgets every contact.", 0, nullptr, 0, nullptr},
    {"ping", "Sends <count> pings & answers the 'first' echo.", 2, PING_ARGS, 0, "RESULT"},
};
// The counts are written by hand and must stay equal to the array lengths, here 3 properties and 2
// commands. A row added to either array needs its count raised and its element added to the
// expected text.
const OE::SCRIPTING_INFO RADAR_SCRIPTING = {3, RADAR_PROPERTIES, 2, RADAR_COMMANDS};
// A table of neither, as a class without properties or commands has.
const OE::SCRIPTING_INFO EMPTY_SCRIPTING = {0, nullptr, 0, nullptr};

// GET_SET is the case between READ_ONLY and PERSISTENT: get and set are expected as 1, load and
// save as 0.
const OE::PROPERTY_INFO THRUSTER_PROPERTIES[] = {
    {"power", "Thrust in \"newtons\".", "INT", "0", nullptr, OE::PROPERTY_FLAGS_GET_SET},
};
const OE::COMMAND_ARG_INFO FIRE_ARGS[] = {{"seconds", "FLOAT"}};
const OE::COMMAND_INFO THRUSTER_COMMANDS[] = {
    {"fire", "Fires for a while.", 1, FIRE_ARGS, 0, nullptr},
};
const OE::SCRIPTING_INFO THRUSTER_SCRIPTING = {1, THRUSTER_PROPERTIES, 1, THRUSTER_COMMANDS};

// A module that owns its items as members, so they live exactly as long as it does. The
// constructor fills in the inherited m_Info and hands the members' addresses to the base class's
// lists. A test must unregister the module before it goes out of scope.
class CPluginModule final : public OE::CModule
{
public:
    // The items are chosen for their edge cases. COLOUR has null texts, which must be written as
    // empty attributes. Logger has no scripting table and Beacon has an empty one, and both must
    // give an element without children.
    CPluginModule()
        : m_Vector({"VECTOR3", "Three floats <x, y, z>.", "plugin/Vector3.h", "String"}),
          m_Colour({"COLOUR", nullptr, nullptr, "Int"}),
          m_Docked({1001, "ShipDocked", "Raised when a ship docks & stops.", "plugin/Events.h", 0x01}),
          m_Undocked({1002, "ShipUndocked", "Raised when a ship leaves.", "plugin/Events.h", 0}),
          m_Radar({"Radar", "Finds ships.", "plugin/Radar.h", &RADAR_SCRIPTING}),
          m_Logger({"Logger", "Keeps no state.", "plugin/Logger.h", nullptr}),
          m_Empty({"Beacon", "Has an empty table.", "plugin/Beacon.h", &EMPTY_SCRIPTING}),
          m_Thruster({"Thruster", "Pushes its entity.", "plugin/Thruster.h", &THRUSTER_SCRIPTING, 0, 0}),
          m_Marker({"Marker", "Marks a place.", "plugin/Marker.h", nullptr, 0, 0})
    {
        // The id has to differ from that of each module registered at the same time, or
        // RegisterModule refuses. The core's modules hold 0 and 1, and CEmptyModule takes 0x7F02.
        m_Info.id = 0x7F01;
        m_Info.szName = "oeTestPlugin";
        m_Info.szDescription = "Ships for the tests.";
        m_Info.szFilename = "plugin/TestPlugin.h";
        m_Info.szPackage = "Test";
        // Within a kind, the order of these calls is the order in which the elements are expected
        // in the file.
        addScriptValueType(&m_Vector);
        addScriptValueType(&m_Colour);
        addEventFactory(&m_Docked);
        addEventFactory(&m_Undocked);
        addComponentFactory(&m_Radar);
        addComponentFactory(&m_Logger);
        addComponentFactory(&m_Empty);
        addEntityComponentImplFactory(&m_Thruster);
        addEntityComponentImplFactory(&m_Marker);
    }

private:
    CFakeValueType m_Vector, m_Colour;
    CFakeEventFactory m_Docked, m_Undocked;
    CFakeComponentFactory m_Radar, m_Logger, m_Empty;
    CFakeImplFactory m_Thruster, m_Marker;
};

// A module with nothing in its lists, and no package.
class CEmptyModule final : public OE::CModule
{
public:
    CEmptyModule()
    {
        // The package is left as the base class set it, which must be written as package="". The
        // name begins with "a" so that it sorts ahead of the core's modules.
        m_Info.id = 0x7F02;
        m_Info.szName = "aFirst";
        m_Info.szDescription = "Sorts first.";
        m_Info.szFilename = "plugin/First.h";
    }
};

// --- A file manager whose stream fails, to stand in for "FileManager" --------

class CFailingStream final : public OE::ITextStream
{
public:
    // Calls that writing a description does not need are refused, so a generator that came to rely
    // on one would get an error code back.
    oeResult setPos(oeInt, oeUInt) override { return OE_F_NOT_IMPLEMENTED; }
    oeResult getPos(oeUInt*) override { return OE_F_NOT_IMPLEMENTED; }
    oeResult getSize(oeUInt*) override { return OE_F_NOT_IMPLEMENTED; }
    void close() override { ++m_Closes; }
    oeResult read(char*, oeUInt, oeUInt*) override { return OE_F_NOT_IMPLEMENTED; }
    oeResult readLine(char*, oeUInt, oeUInt*) override { return OE_F_NOT_IMPLEMENTED; }
    oeResult writeString(oeConstStr szText) override
    {
        ++m_Writes;
        // Taken on every write, refused ones included, so after a run it holds the call stack of
        // the last write attempted.
        m_StackTrace = GetStackTrace();
        // The write is counted before the test, so m_GoodWrites is the number of writes that
        // succeed. With 0 the first write fails, and with 2 the third does. Refused text is not
        // added to m_Text.
        if (m_Writes > m_GoodWrites)
            return static_cast<oeResult>(0x80000032u);  // OE_F_NO_WRITE_PERMISSION
        m_Text += szText;
        return 0;
    }

    // The default of 0 refuses every write. Assigning a fresh CFailingStream therefore both clears
    // the counters and switches the failure on.
    int m_GoodWrites = 0;
    int m_Writes = 0;
    int m_Closes = 0;
    std::string m_Text;
    std::string m_StackTrace;
};

// Replaces the instance named "FileManager" and hands out its own stream whatever name is asked
// for. The name and mode are recorded for the test to check.
class CFakeFileManager final : public OETest::CFileManagerStub
{
public:
    oeResult openTextFile(oeConstStr szName, oeUInt mode, OE::ITextStream** ppStream) override
    {
        // A null name is recorded as visible text, because a std::string cannot be built from a
        // null pointer.
        m_OpenedName = szName ? szName : "(null)";
        m_OpenMode = mode;
        *ppStream = &m_Stream;
        return 0;
    }

    // A member rather than a new object, so it can still be inspected after close. Opening again
    // returns the same stream with its counters unchanged.
    CFailingStream m_Stream;
    std::string m_OpenedName;
    oeUInt m_OpenMode = 0;
};

// Each test starts the system in a root folder of its own; files are written
// under its package folder.
class ModuleInfo : public ::testing::Test, protected OETest::CSystemRoot
{
protected:
    // The folders are made and the system is pointed at them before CreateSystem, so start-up
    // already works in the test's own root. If CreateSystem fails, the ASSERT keeps the test body
    // from running, but TearDown is still called.
    void SetUp() override
    {
        enterRoot("oeModuleInfo_", {"packages", "log"});
        pointSystemAtRoot();
        ASSERT_EQ(CreateSystem(false), 0);
    }

    void TearDown() override
    {
        // The reverse of SetUp: the root is left last, when the system that worked in it has been
        // destroyed.
        PreDestroySystem();
        DestroySystem();
        leaveRoot();
    }

    // Writes the description to the package folder and gives the file's bytes.
    std::string generate(const char* szName = "moduleinfo.xml")
    {
        OE::CModuleInfoGenerator generator;
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a string. After a failure the file is still read, and the caller
        // may get an empty text.
        EXPECT_EQ(generator.generateInfo(szName), 0);
        return ReadFile(m_Root / "packages" / szName);
    }
};
}

TEST_F(ModuleInfo, TheCoreModulesMatchTheGoldenDescription)
{
    const std::string text = MaskFilenames(generate());
    // Only the presence of the variable counts, so even OE_UPDATE_GOLDEN=0 rewrites the file. The
    // text is already masked at this point, and binary mode keeps its line ends.
    if (std::getenv("OE_UPDATE_GOLDEN"))
    {
        fs::create_directories(GOLDEN_FILE.parent_path());
        std::ofstream(GOLDEN_FILE, std::ios::binary) << text;
        // A rewriting run is reported as skipped, so it cannot be mistaken for a comparison that
        // passed.
        GTEST_SKIP() << "rewrote " << GOLDEN_FILE.string();
    }
    const std::string golden = ReadFile(GOLDEN_FILE);
    ASSERT_FALSE(golden.empty()) << GOLDEN_FILE.string() << " is missing";
    if (text == golden)
        return;
    // Point at the first line that differs rather than print both files.
    size_t line = 1, at = 0;
    while (at < text.size() && at < golden.size() && text[at] == golden[at])
        if (text[at++] == '\n')
            ++line;
    // Searching from the byte before the difference keeps a line feed at the difference itself on
    // the current line. In the example above it finds index 2 and gives 3. With no earlier line
    // feed rfind returns npos, and adding 1 wraps it to 0.
    const size_t lineStart = text.rfind('\n', at ? at - 1 : 0) + 1;
    // One start offset serves both texts because they are equal up to the difference. A text that
    // ends there has no line to show and gets the end-of-file note.
    auto lineOf = [lineStart](const std::string& s) {
        return lineStart < s.size() ? s.substr(lineStart, s.find('\n', lineStart) - lineStart) : "(end of file)";
    };
    ADD_FAILURE() << "line " << line << " differs from " << GOLDEN_FILE.string() << "\n  written: " << lineOf(text)
                  << "\n  golden:  " << lineOf(golden)
                  << "\nIf the core's factories changed, rewrite it with tools/update-golden.sh and review the diff.";
}

// Every line ends "\r\n", and the modules come in name order ignoring case,
// not in the order they were registered.
TEST_F(ModuleInfo, WritesCrlfLinesAndModulesInNameOrder)
{
    // The plug-in is registered before the module that must come first in the file, so output in
    // registration order would fail the checks below.
    CPluginModule plugin;
    CEmptyModule first;
    ASSERT_EQ(RegisterModule(&plugin), 0);
    ASSERT_EQ(RegisterModule(&first), 0);
    const std::string text = generate();
    // Both modules are locals, so they leave the registry before the ASSERTs on the text: a failed
    // ASSERT returns at once and would destroy them while still registered.
    UnregisterModule(&first);
    UnregisterModule(&plugin);

    ASSERT_FALSE(text.empty());
    // A line feed at byte 0 has no byte before it, so the position is tested before text[at - 1]
    // is read.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "a bare line feed at byte " << at;
    // The root line is 26 characters long and its "\r\n" makes 28. The closing line is 13 and 2,
    // hence the 15 below.
    EXPECT_EQ(text.substr(0, 28), "<ModuleInfo version=\"1.0\">\r\n");
    EXPECT_EQ(text.substr(text.size() - 15), "</ModuleInfo>\r\n");

    const std::vector<std::string> names = ModuleNames(text);
    // A sorted copy is compared with the written order, so the test need not know the full list of
    // modules. Two names equal but for case cannot occur, as registration refuses them.
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    EXPECT_EQ(names, sorted);
    // The two test modules and the core's two make four. More are allowed, so a further module
    // does not break this test.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names.front(), "aFirst");  // registered last
    EXPECT_NE(std::find(names.begin(), names.end(), "oeCore"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "oeCore_Win32"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "oeTestPlugin"), names.end());

    // A module with nothing to list still opens and closes.
    EXPECT_EQ(ModuleElement(text, "aFirst"), Crlf(R"(    <Module
        name="aFirst"
        description="Sorts first."
        filename="plugin/First.h"
        package=""
    >
    </Module>

)"));
}

// Each kind of item in its form; the factories' properties and commands in
// table order; the five special characters escaped; null texts empty; the
// default value never written.
TEST_F(ModuleInfo, APluginModuleShowsEveryKindOfElement)
{
    // Registers the module whose items cover every kind, generates the file, and compares that one
    // module's element as a whole. The core's modules in the same file do not affect the result.
    CPluginModule plugin;
    ASSERT_EQ(RegisterModule(&plugin), 0);
    const std::string text = generate();
    UnregisterModule(&plugin);

    // The kinds are expected in a fixed order: value types, event factories, component factories,
    // then implementation factories. Inside a factory the properties come before the commands. A
    // blank line follows each item except an Arg.
    EXPECT_EQ(ModuleElement(text, "oeTestPlugin"), Crlf(R"(    <Module
        name="oeTestPlugin"
        description="Ships for the tests."
        filename="plugin/TestPlugin.h"
        package="Test"
    >
        <ScriptValueType
            name="VECTOR3"
            description="Three floats &lt;x, y, z&gt;."
            filename="plugin/Vector3.h"
            format="String"
        />

        <ScriptValueType
            name="COLOUR"
            description=""
            filename=""
            format="Int"
        />

        <EventFactory
            type="ShipDocked"
            description="Raised when a ship docks &amp; stops."
            filename="plugin/Events.h"
        />

        <EventFactory
            type="ShipUndocked"
            description="Raised when a ship leaves."
            filename="plugin/Events.h"
        />

        <ComponentFactory
            type="Radar"
            description="Finds ships."
            filename="plugin/Radar.h"
        >
            <Property
                name="range"
                description="How far it sees, in metres."
                type="FLOAT"
                validation=""
                get="1"
                set="1"
                load="1"
                save="1"
                advanced="0"
                diagnostic="0"
            />

            <Property
                name="target"
                description="The entity it follows."
                type="ENTITY"
                validation="entity"
                get="1"
                set="0"
                load="0"
                save="0"
                advanced="0"
                diagnostic="0"
            />

            <Property
                name="trace"
                description="Draws its sweep."
                type="BOOL"
                validation=""
                get="0"
                set="0"
                load="0"
                save="1"
                advanced="1"
                diagnostic="1"
            />

            <Command
                name="clear"
                description="Forgets every contact."
                returnType=""
            >
            </Command>

            <Command
                name="ping"
                description="Sends &lt;count&gt; pings &amp; answers the &apos;first&apos; echo."
                returnType="RESULT"
            >
                <Arg
                    name="count"
                    type="UINT"
                />
                <Arg
                    name="label"
                    type="STRING"
                />
            </Command>

        </ComponentFactory>

        <ComponentFactory
            type="Logger"
            description="Keeps no state."
            filename="plugin/Logger.h"
        >
        </ComponentFactory>

        <ComponentFactory
            type="Beacon"
            description="Has an empty table."
            filename="plugin/Beacon.h"
        >
        </ComponentFactory>

        <EntityComponentImplFactory
            type="Thruster"
            description="Pushes its entity."
            filename="plugin/Thruster.h"
        >
            <Property
                name="power"
                description="Thrust in &quot;newtons&quot;."
                type="INT"
                validation=""
                get="1"
                set="1"
                load="0"
                save="0"
                advanced="0"
                diagnostic="0"
            />

            <Command
                name="fire"
                description="Fires for a while."
                returnType=""
            >
                <Arg
                    name="seconds"
                    type="FLOAT"
                />
            </Command>

        </EntityComponentImplFactory>

        <EntityComponentImplFactory
            type="Marker"
            description="Marks a place."
            filename="plugin/Marker.h"
        >
        </EntityComponentImplFactory>

    </Module>

)"));
}

// One generator goes through two different failures and then a success, so any state left behind
// by a failed run would show in the last step.
TEST_F(ModuleInfo, NoFileManagerOrNoFileIsReturnedAndNothingIsWritten)
{
    // The file cannot be made: its folder is missing.
    OE::CModuleInfoGenerator generator;
    EXPECT_EQ(generator.generateInfo("missing\\folder\\moduleinfo.xml"), OE_F_FAIL);
    // The generator must not create the folder on its own to make the open succeed.
    EXPECT_FALSE(fs::exists(m_Root / "packages" / "missing"));

    // Without the "FileManager" instance nothing is opened.
    void* pInterface = nullptr;
    // The real manager's pointer is kept so that the same object can go back under its name. The
    // success case below and the system's shut-down need it there.
    ASSERT_EQ(GetComponentInstance("FileManager", OE_IID_OBJECT, &pInterface), 0);
    OE::IObject* const pManager = static_cast<OE::IObject*>(pInterface);
    ASSERT_EQ(RemoveComponentInstance("FileManager"), 0);
    // The code of the failed instance lookup is returned as it is, which tells this case apart
    // from the OE_F_FAIL of a file that cannot be opened.
    EXPECT_EQ(generator.generateInfo("moduleinfo.xml"), OE_F_UNKNOWN_COMPONENT_INSTANCE);
    EXPECT_EQ(AddComponentInstance("FileManager", pManager), 0);
    EXPECT_FALSE(fs::exists(m_Root / "packages" / "moduleinfo.xml"));

    // The generator is ready for the next file after a failure.
    EXPECT_EQ(generator.generateInfo("moduleinfo.xml"), 0);
    // No plug-in is registered here, so "oeCore" comes first, ahead of "oeCore_Win32".
    EXPECT_EQ(ModuleNames(ReadFile(m_Root / "packages" / "moduleinfo.xml")).front(), "oeCore");
}

// A failed write ends the writing and is logged; the result stays 0 and the
// stream is closed. Writing runs under the generator's trace label.
TEST_F(ModuleInfo, AFailedWriteIsLoggedAndStillAnswersSuccess)
{
    // Swaps the real file manager for a fake one and runs the generator twice, first with a stream
    // that accepts its writes and then with one that refuses. The real manager is put back at the
    // end for TearDown.
    void* pInterface = nullptr;
    ASSERT_EQ(GetComponentInstance("FileManager", OE_IID_OBJECT, &pInterface), 0);
    OE::IObject* const pManager = static_cast<OE::IObject*>(pInterface);
    ASSERT_EQ(RemoveComponentInstance("FileManager"), 0);
    CFakeFileManager fake;
    ASSERT_EQ(AddComponentInstance("FileManager", &fake), 0);

    // First a stream that takes everything.
    fake.m_Stream.m_GoodWrites = 1000000;
    OE::CModuleInfoGenerator generator;
    {
        // The capture has a block of its own, so its log is separate from that of the second run.
        OETest::CLogCapture log;
        EXPECT_EQ(generator.generateInfo("out.xml"), 0);
        EXPECT_TRUE(log.on("_error").empty());
    }
    EXPECT_EQ(fake.m_OpenedName, "out.xml");
    EXPECT_EQ(fake.m_OpenMode, OE::FILE_OPEN_WRITE);
    EXPECT_EQ(fake.m_Stream.m_Closes, 1);
    // The stream is handed a bare "\n", 27 characters in all. The real text stream turns it into
    // "\r\n", which is why the file's first line counts 28.
    EXPECT_EQ(fake.m_Stream.m_Text.substr(0, 27), "<ModuleInfo version=\"1.0\">\n");
    EXPECT_NE(fake.m_Stream.m_StackTrace.find("OE::CModuleInfoGenerator::generateInfo"), std::string::npos)
        << fake.m_Stream.m_StackTrace;

    // Then one that refuses its first write.
    fake.m_Stream = CFailingStream();
    {
        OETest::CLogCapture log;
        EXPECT_EQ(generator.generateInfo("out.xml"), 0);
        const std::vector<std::string> errors = log.on("_error");
        // Exactly one entry is wanted: a generator that carried on after the failure could log one
        // per write. The ASSERT also guards the errors[0] below.
        ASSERT_EQ(errors.size(), 1u);
        // The log must give the result's name, not just its number, along with the file name that
        // was asked for.
        EXPECT_NE(errors[0].find("OE_F_NO_WRITE_PERMISSION"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("Unable to write the module description: out.xml"), std::string::npos) << errors[0];
    }
    EXPECT_EQ(fake.m_Stream.m_Writes, 1);  // nothing more was tried
    EXPECT_EQ(fake.m_Stream.m_Closes, 1);

    // The fake is a local variable, so it has to leave the instance table before the test returns.
    ASSERT_EQ(RemoveComponentInstance("FileManager"), 0);
    EXPECT_EQ(AddComponentInstance("FileManager", pManager), 0);
}
