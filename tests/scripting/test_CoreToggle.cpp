// Core.toggle through the command language's property paths.
#include "commands/CoreWorld.h"

#include "oeCore/commands/CCommandParser.h"
#include "oeCore/oeCommands.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using OETest::CoreWorld;

// An instance with one property of each type toggle meets.
class CLamp final : public OE::CScriptable<CLamp>, public OE::IObject
{
public:
    // The table is built on first use and shared by all lamps. It ties each name to a member, so
    // toggle reads and writes the fields below directly.
    static const OE::CScriptingTable<CLamp>& scriptingTable()
    {
        static const OE::CScriptingTable<CLamp> s_Table(
            "CLamp", {OE::Property<&CLamp::m_bOn>("on", nullptr, OE::PROPERTY_FLAGS_GET_SET, "Lit."),
                      OE::Property<&CLamp::m_Level>("level", nullptr, OE::PROPERTY_FLAGS_GET_SET, "How bright."),
                      OE::Property<&CLamp::m_Mode>("mode", nullptr, OE::PROPERTY_FLAGS_GET_SET, "A number."),
                      OE::Property<&CLamp::m_Name>("name", nullptr, OE::PROPERTY_FLAGS_GET_SET, "A text.")});
        return s_Table;
    }
    // The two bases lie at different addresses in the object, so each id needs a cast to its own
    // interface before the pointer becomes void*.
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id == OE_IID_SCRIPTABLE)
            *ppInterface = static_cast<OE::IScriptable*>(this);
        else if (id == OE_IID_OBJECT)
            *ppInterface = static_cast<OE::IObject*>(this);
        else
            return OE_F_NO_INTERFACE;
        return 0;
    }
    // Nothing to free: the lamp is a member of the fixture.
    void release() override {}

    bool m_bOn = false;
    float m_Level = 0.25f;
    // Starts at 2, neither 0 nor 1, so that the first toggle of it has to be refused.
    oeInt m_Mode = 2;
    OE::CString m_Name;
};

// Adds the command parser and a "Lamp" instance to the core world. The parser is set up before the
// world and shut down after it, so it is there for as long as commands can run.
class CoreToggle : public CoreWorld
{
protected:
    void SetUp() override
    {
        OE::CCommandParser::init();
        OE::CreateCommandParserPool();
        CoreWorld::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so the failure is
        // checked before going on.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(AddComponentInstance("Lamp", &m_Lamp), 0);
    }
    void TearDown() override
    {
        // Removed before the world is torn down, while the registered pointer still leads to a
        // living member.
        RemoveComponentInstance("Lamp");
        CoreWorld::TearDown();
        OE::FreeCommandParserPool();
        OE::CCommandParser::shutdown();
    }

    CLamp m_Lamp;
};

TEST_F(CoreToggle, TogglesAnInstancesPropertyByItsType)
{
    EXPECT_EQ(m_pCore->toggle("Lamp.on"), 0);
    EXPECT_TRUE(m_Lamp.m_bOn);
    EXPECT_EQ(run("toggle", {"Lamp.on"}), 0);
    EXPECT_FALSE(m_Lamp.m_bOn);
    // A float toggles to one minus its value: 1 - 0.25 = 0.75.
    EXPECT_EQ(m_pCore->toggle("Lamp.level"), 0);
    EXPECT_FLOAT_EQ(m_Lamp.m_Level, 0.75f);
    // 1.5 lies outside 0 to 1, so it is refused and has to stay as it was.
    m_Lamp.m_Level = 1.5f;
    EXPECT_EQ(m_pCore->toggle("Lamp.level"), OE_F_INVALID_PROPERTY_TYPE);
    EXPECT_FLOAT_EQ(m_Lamp.m_Level, 1.5f);
    EXPECT_EQ(m_pCore->toggle("Lamp.mode"), OE_F_INVALID_PROPERTY_TYPE);
    EXPECT_EQ(m_Lamp.m_Mode, 2);
    // With 1 the integer counts as on or off and becomes 0, where 2 was refused above.
    m_Lamp.m_Mode = 1;
    EXPECT_EQ(m_pCore->toggle("Lamp.mode"), 0);
    EXPECT_EQ(m_Lamp.m_Mode, 0);
    EXPECT_EQ(m_pCore->toggle("Lamp.name"), OE_F_INVALID_PROPERTY_TYPE);
    EXPECT_TRUE(OE_FAILED(m_pCore->toggle("Lamp.none")));
    EXPECT_TRUE(OE_FAILED(m_pCore->toggle("")));
}

// An entity's property is written back through its scene.
TEST_F(CoreToggle, TogglesAnEntitysPropertyThroughItsScene)
{
    ASSERT_NE(create("Ship"), nullptr);
    // Gives the speed a known start, so that the toggle must lead to 1 - 0.25 = 0.75.
    ASSERT_EQ(ExecuteCommand("Ship.body.speed 0.25", 0, nullptr, nullptr), 0);
    EXPECT_EQ(run("toggle", {"Ship.body.speed"}), 0);
    char szResult[32] = {};
    // One byte less than the buffer is offered, so the last zero from the initialisation still
    // ends the text.
    ASSERT_EQ(ExecuteCommand("Ship.body.speed", sizeof szResult - 1, nullptr, szResult), 0);
    EXPECT_FLOAT_EQ(std::stof(szResult), 0.75f);
    EXPECT_EQ(m_pCore->toggle("Ship.body.label"), OE_F_INVALID_PROPERTY_TYPE);
    EXPECT_TRUE(OE_FAILED(m_pCore->toggle("Ghost.body.speed")));
}

// The command language reaches "Core", and its '.' rewrite uses the prefix.
TEST_F(CoreToggle, TheCommandLanguageFindsCore)
{
    char szResult[64] = {};
    EXPECT_EQ(ExecuteCommand("Core.help Core.exit", sizeof szResult - 1, nullptr, szResult), 0);
    EXPECT_STREQ(szResult, "Causes the application to exit immediately.");
    // Has to come before the next command: with the prefix set, ".toggle Lamp.on" is read as
    // "Core.toggle Lamp.on".
    EXPECT_EQ(ExecuteCommand("Core.commandPrefix Core", 0, nullptr, nullptr), 0);
    EXPECT_EQ(ExecuteCommand(".toggle Lamp.on", 0, nullptr, nullptr), 0);
    EXPECT_TRUE(m_Lamp.m_bOn);
}
}
