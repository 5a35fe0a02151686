// The core's "SceneUpdater" component: its properties and registration, the
// waiting list, members joining and leaving during an update (themselves
// included), the dead-member sweep and its diagnostics line.
#include "PropertyText.h"
#include "SceneWorld.h"

#include "oeCore/Utils/CModule.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeModule.h"
#include "oeCore/scenes/CSceneUpdater.h"

#include <algorithm>
#include <map>
#include <random>

using namespace OETest;

namespace
{
// Ticks land here in call order, so comparing the whole vector also checks the order of the walk.
// It is shared by every updater in a scene and only grows, so a test clears it just before the
// update it wants to look at.
std::vector<std::string> g_Ticks;

// Notes each update as "<component>:<user value>@<updater>" and runs the
// action kept under its component name.
class CTicker final : public OE::CEntityComponentImplBase
{
public:
    typedef OE::CPooledFactory<CTicker, 16> FACTORY;

    CTicker(FACTORY& factory, OE::IEntityComponent* pOwner) : CEntityComponentImplBase(pOwner), m_Factory(factory) {}

    // The object goes back to the factory that made it, so that factory has to outlive every
    // ticker. The fixture's TearDown order depends on this.
    void release() override { m_Factory.releaseObject(this); }
    const OE::ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return m_Factory.getInfo(); }
    oeResult updateEntityComponent(const OE::UPDATE_INFO* pInfo) override
    {
        // Copied before the action runs, because an action may destroy this component's own
        // entity. After the action nothing of this object is touched; keep it so when adding to
        // this method.
        const std::string name = getOwner()->getName();
        g_Ticks.push_back(name + ":" + std::to_string(pInfo->userValue) + "@" + pInfo->pUpdater->getName());
        // Overwritten by each ticker, so after an update these hold what the last one walked was
        // given.
        s_LastTotal = pInfo->totalTime;
        s_LastStep = pInfo->lastStep;
        // A component without an entry only notes its tick. The tick is noted before the action
        // runs, so a member that removes itself still shows up in g_Ticks for that walk.
        const auto action = s_Actions.find(name);
        if (action != s_Actions.end())
            action->second(pInfo);
        return 0;
    }

    // Keyed by component name, which for entities made by ticker() is also the entity's name. The
    // lambdas capture locals of the running test by reference, so no entry may still be called
    // once that test's body has returned.
    static inline std::map<std::string, std::function<void(const OE::UPDATE_INFO*)>> s_Actions;
    static inline oeUInt s_LastTotal = 0;
    static inline oeUInt s_LastStep = 0;

private:
    FACTORY& m_Factory;
};

// Offers the Ticker component type to the core for as long as the fixture keeps the module
// registered.
class CTickerModule final : public OE::CModule
{
public:
    CTickerModule()
    {
        m_Info.id = 62;
        m_Info.szName = "UpdaterWorld";
        // The constructor body runs after the members are built, so the address handed over is
        // that of a finished factory.
        addEntityComponentImplFactory(&ticker);
    }
    // A member of the module and not a static, so each test's fixture starts with a pool of its
    // own.
    CTicker::FACTORY ticker{{"Ticker", "Notes its updates.", __FILE__, nullptr, 0, 0}};
};

// Gives each test a scene world with two templates: "Host", whose component "movers" is the
// updater under test, and "Ticking", whose component "tick" notes its updates. The helpers create
// entities from such templates and hand back the component or its implementation.
class SceneUpdater : public SceneWorld
{
protected:
    void SetUp() override
    {
        SceneWorld::SetUp();
        // The Ticker type is registered before the "Ticking" template below names it.
        ASSERT_EQ(RegisterModule(&m_Tickers), 0);
        g_Ticks.clear();
        CTicker::s_Actions.clear();
        // The component's name matters: the scene finds the updater as "movers", and it is the
        // part after the "@" in each tick.
        makeTemplate("Host", {{"movers", "SceneUpdater"}});
        makeTemplate("Ticking", {{"tick", "Ticker"}});
    }
    void TearDown() override
    {
        // The order counts. The actions refer to locals of a test body that has ended, so they go
        // first. The scenes go while the module is still registered, since their tickers are
        // released into its factory. The base class is taken down last, mirroring SetUp.
        CTicker::s_Actions.clear();
        DestroyScenes();
        UnregisterModule(&m_Tickers);
        SceneWorld::TearDown();
    }

    // Creates an entity and returns the updater behind its named component, or null with a failed
    // expectation if either is missing, so callers check the result before use. The cast is
    // unchecked: szComponent must name a component of type "SceneUpdater" in the given template.
    OE::CSceneUpdater* host(oeConstStr szName = "Host", oeConstStr szTemplate = "Host", oeConstStr szComponent = "movers")
    {
        OE::IEntity* const pEntity = create(szName, szTemplate);
        EXPECT_NE(pEntity, nullptr) << szName;
        OE::CEntityComponent* const pComponent =
            pEntity ? OE::CEntity::fromInterface(pEntity)->findEntityComponent(szComponent) : nullptr;
        EXPECT_NE(pComponent, nullptr);
        return pComponent ? static_cast<OE::CSceneUpdater*>(pComponent->getImpl()) : nullptr;
    }

    // Each ticker's component is named after its entity: "tick" belongs to every
    // one, so the entities get components of their own names.
    OE::IEntityComponent* ticker(oeConstStr szName)
    {
        // The template is made only the first time a name is asked for. ticker("A") makes a
        // template "A" with one component "A" of type Ticker, then an entity "A" from it, so its
        // ticks read like "A:7@movers".
        if (!OE::g_pEntityTemplateManager->findTemplate(szName))
            makeTemplate(szName, {{szName, "Ticker"}});
        OE::IEntity* const pEntity = create(szName, szName);
        EXPECT_NE(pEntity, nullptr) << szName;
        OE::CEntityComponent* const pComponent =
            pEntity ? OE::CEntity::fromInterface(pEntity)->findEntityComponent(szName) : nullptr;
        EXPECT_NE(pComponent, nullptr);
        return pComponent;
    }

    static OE::IScriptable* scriptable(OE::CSceneUpdater* pUpdater) { return OETest::ScriptableOf(pUpdater); }

    // Returns the property as text. A BOOL comes back as "0" or "1", although write() is given
    // "false" or "true" and the table's defaults are spelled that way too.
    static std::string read(OE::CSceneUpdater* pUpdater, oeConstStr szName)
    {
        return OETest::ReadPropertyText(scriptable(pUpdater), szName);
    }

    // Passes on the result of the set, so a test can expect a refusal as well as a success.
    static oeResult write(OE::CSceneUpdater* pUpdater, oeConstStr szName, oeConstStr szType, oeConstStr szText)
    {
        return OETest::WritePropertyText(scriptable(pUpdater), szName, szType, szText);
    }

    // For tests that care which members ticked but not in what order: the walk goes by address,
    // and two tickers created one after the other may lie either way round. Works on its own copy,
    // leaving g_Ticks as it was.
    static std::vector<std::string> sorted(std::vector<std::string> texts)
    {
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    // The members in the order the updater walks them: by address.
    static std::vector<OE::IEntityComponent*> byAddress(std::vector<OE::IEntityComponent*> components)
    {
        // Compared as integers because the built-in < on pointers to unrelated objects has no
        // specified result.
        std::sort(components.begin(), components.end(), [](OE::IEntityComponent* a, OE::IEntityComponent* b) {
            return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
        });
        return components;
    }

    // Built before SetUp and destroyed after TearDown, so the ticker factory is there for the
    // whole life of the scene's entities.
    CTickerModule m_Tickers;
};

TEST_F(SceneUpdater, ANewUpdaterHasItsDefaultsAndRegistersWithItsScene)
{
    OE::CSceneUpdater* const pUpdater = host();
    ASSERT_NE(pUpdater, nullptr);
    EXPECT_STREQ(pUpdater->getName(), "movers");
    EXPECT_TRUE(pUpdater->isActive());
    // 0x1F is the active bit 0x01 together with the four mode bits 0x02, 0x04, 0x08 and 0x10.
    EXPECT_EQ(pUpdater->getFlags(), 0x1F);
    for (oeInt mode = 0; mode < 4; ++mode)
        EXPECT_TRUE(pUpdater->isModeEnabled(mode)) << mode;
    // Modes run from 0 to 3; a number on either side of that range answers false and does not test
    // some other bit.
    EXPECT_FALSE(pUpdater->isModeEnabled(4));
    EXPECT_FALSE(pUpdater->isModeEnabled(-1));
    EXPECT_STREQ(pUpdater->getEditModeConfig(), "");
    EXPECT_EQ(pUpdater->getPriority(), 0);
    EXPECT_EQ(pUpdater->getSize(), 0u);
    // Creating the entity is enough to register the updater; no scene update has run yet.
    EXPECT_EQ(m_pScene->getUpdater("movers"), static_cast<OE::ISceneUpdater*>(pUpdater));

    // The interface comes back as a bare void pointer, so the expected side is cast to the exact
    // base first. With several bases, the same object can have a different address for each.
    void* pFace = nullptr;
    ASSERT_EQ(pUpdater->getInterface(OE_IID_SCENE_UPDATER, &pFace), 0);
    EXPECT_EQ(pFace, static_cast<OE::ISceneUpdater*>(pUpdater));
    ASSERT_EQ(pUpdater->getInterface(OE_IID_ENTITY_COMPONENT_IMPL, &pFace), 0);
    EXPECT_EQ(pFace, static_cast<OE::IEntityComponentImpl*>(pUpdater));
    EXPECT_STREQ(pUpdater->getEntityComponentInfo()->szType, "SceneUpdater");
    EXPECT_STREQ(pUpdater->getEntityComponentInfo()->szDescription, "Manages a set of entity components for update.");
}

TEST_F(SceneUpdater, ItsEightPropertiesGoThroughTheUpdatersOperations)
{
    OE::CSceneUpdater* const pUpdater = host();
    ASSERT_NE(pUpdater, nullptr);
    const OE::SCRIPTING_INFO* const pInfo = scriptable(pUpdater)->getScriptingInfo();
    // An ASSERT, because the loop below indexes the table up to 7 and must not run past a shorter
    // one.
    ASSERT_EQ(pInfo->numProperties, 8u);
    // The rows stand in the order of the property table, since they are matched by index and not
    // by name.
    const struct
    {
        oeConstStr szName;
        oeConstStr szType;
        oeConstStr szDefault;
        uint8_t flags;
        oeConstStr szDescription;
    } rows[] = {
        {"active", "BOOL", "true", 0xCF, "The current active state."},
        {"editMode", "BOOL", "true", 0xCF,
         "If set to true, this updater will be active when the scene is in EDIT mode."},
        {"editModeConfig", "STRING", "", 0xCF,
         "Specifies a boolean config value to use to switch this updater on /off. Only used if the scene is in "
         "EDIT_MODE and the .editMode property is set to true."},
        {"playRuntimeMode", "BOOL", "true", 0xCF,
         "If set to true, this updater will be active when the scene is in PLAY_RUNTIME mode."},
        {"playStudioMode", "BOOL", "true", 0xCF,
         "If set to true, this updater will be active when the scene is in PLAY_STUDIO mode."},
        {"priority", "INT", "0", 0xCF,
         "Scene updaters with higher priority are updated before those with lower priority."},
        {"remoteControlMode", "BOOL", "true", 0xCF,
         "If set to true, this updater will be active when the scene is in REMOTE_CONTROL mode."},
        {"size", "UINT", nullptr, 0xC4, "The number of members in this updater."},
    };
    for (uint16_t i = 0; i < 8; ++i)
    {
        const OE::PROPERTY_INFO& info = pInfo->properties[i];
        EXPECT_STREQ(info.szName, rows[i].szName);
        EXPECT_STREQ(info.szType, rows[i].szType) << rows[i].szName;
        // A missing default is a null pointer, which is not the same as the empty string that
        // editModeConfig has. Only "size" has none.
        if (rows[i].szDefault)
        {
            EXPECT_STREQ(info.szDefault, rows[i].szDefault) << rows[i].szName;
        }
        else
        {
            EXPECT_EQ(info.szDefault, nullptr);
        }
        EXPECT_EQ(info.flags, rows[i].flags) << rows[i].szName;
        EXPECT_STREQ(info.szDescription, rows[i].szDescription);
    }

    // Each mode property is its own bit, seen by isModeEnabled.
    const struct
    {
        oeConstStr szName;
        oeInt mode;
        uint8_t flag;
    } modes[] = {{"editMode", OE::SCENE_MODE_EDIT_STUDIO, 0x02},
                 {"remoteControlMode", OE::SCENE_MODE_REMOTE_CONTROL, 0x04},
                 {"playStudioMode", OE::SCENE_MODE_PLAY_STUDIO, 0x08},
                 {"playRuntimeMode", OE::SCENE_MODE_PLAY_RUNTIME, 0x10}};
    // Each round clears one bit and sets it again, so the next one starts from 0x1F. For editMode
    // the flags become 0x1F & ~0x02 = 0x1D. Checking the whole value shows that no other bit
    // moved.
    for (const auto& mode : modes)
    {
        ASSERT_EQ(write(pUpdater, mode.szName, "BOOL", "false"), 0);
        EXPECT_FALSE(pUpdater->isModeEnabled(mode.mode)) << mode.szName;
        EXPECT_EQ(pUpdater->getFlags(), 0x1F & ~mode.flag) << mode.szName;
        EXPECT_EQ(read(pUpdater, mode.szName), "0");
        ASSERT_EQ(write(pUpdater, mode.szName, "BOOL", "true"), 0);
        EXPECT_EQ(pUpdater->getFlags(), 0x1F);
    }
    // Written as a property and read by method, then the other way round, to show that both work
    // on the same state.
    EXPECT_EQ(write(pUpdater, "active", "BOOL", "false"), 0);
    EXPECT_FALSE(pUpdater->isActive());
    EXPECT_EQ(pUpdater->setActive(true), 0);
    EXPECT_EQ(read(pUpdater, "active"), "1");
    EXPECT_EQ(write(pUpdater, "editModeConfig", "STRING", "Game.ShowMovers"), 0);
    EXPECT_STREQ(pUpdater->getEditModeConfig(), "Game.ShowMovers");
    EXPECT_EQ(read(pUpdater, "editModeConfig"), "Game.ShowMovers");
    // A null config is accepted and reads back as an empty string, so getEditModeConfig does not
    // return null here.
    EXPECT_EQ(pUpdater->setEditModeConfig(nullptr), 0);
    EXPECT_STREQ(pUpdater->getEditModeConfig(), "");
    EXPECT_EQ(write(pUpdater, "priority", "INT", "-7"), 0);
    EXPECT_EQ(pUpdater->getPriority(), -7);
    EXPECT_EQ(read(pUpdater, "priority"), "-7");

    // Size is read-only; what lies past the table is no property; no commands.
    EXPECT_EQ(read(pUpdater, "size"), "0");
    EXPECT_EQ(write(pUpdater, "size", "UINT", "4"), OE_F_PROPERTY_SET_NOT_SUPPORTED);
    OE::PROPERTY_VALUE value = {};
    // The valid indexes are 0 to 7, so 8 is the first one past the table. Each of the four ways to
    // reach a property has to refuse it.
    value.index = 8;
    EXPECT_EQ(scriptable(pUpdater)->getProperty(&value), OE_F_INVALID_PROPERTY);
    EXPECT_EQ(scriptable(pUpdater)->setProperty(&value), OE_F_INVALID_PROPERTY);
    EXPECT_EQ(pUpdater->loadProperty_NoSet(&value), OE_F_INVALID_PROPERTY);
    EXPECT_EQ(pUpdater->saveProperty_NoGet(&value), OE_F_INVALID_PROPERTY);
    // Even index 0 is refused, since the updater has no commands.
    EXPECT_EQ(scriptable(pUpdater)->executeCommand(0, 0, nullptr, nullptr), OE_F_INVALID_COMMAND);
}

TEST_F(SceneUpdater, ComponentsWaitForTheNextUpdateAndAreRefusedTwiceOrNull)
{
    OE::CSceneUpdater* const pUpdater = host();
    OE::IEntityComponent* const pA = ticker("A");
    OE::IEntityComponent* const pB = ticker("B");
    ASSERT_TRUE(pUpdater && pA && pB);
    // The user value is passed by address so that it can be left out: with a null pointer the
    // component ticks with 0, as B does below.
    const oeUInt seven = 7;
    EXPECT_EQ(pUpdater->addComponent(pA, &seven), 0);
    EXPECT_EQ(pUpdater->addComponent(pB, nullptr), 0);
    // A is still on the waiting list here, and a second add is refused. Once it is a member the
    // same call succeeds, as shown further down.
    EXPECT_EQ(pUpdater->addComponent(pA, nullptr), OE_F_ALREADY_IN_SCENE_UPDATER);
    EXPECT_TRUE(pUpdater->isMember(pA));
    EXPECT_EQ(pUpdater->getSize(), 0u) << "waiting components are not counted";
    {
        // The null component is refused with an error and also raises an assert. The capture takes
        // that report, and its expression text shows which check fired. The inner scope ends the
        // capture before the rest of the test.
        CAssertCapture asserts;
        EXPECT_EQ(pUpdater->addComponent(nullptr, &seven), OE_F_INVALID_ARG);
        ASSERT_EQ(asserts.count(), 1u);
        EXPECT_EQ(asserts.reports()[0].expression, "pComponent");
    }

    // The waiting components join at the start of the update and tick in that same one.
    m_pScene->update();
    EXPECT_EQ(sorted(g_Ticks), (std::vector<std::string>{"A:7@movers", "B:0@movers"}));
    // The updater hands on the scene timer's total time and last step to its members.
    EXPECT_EQ(CTicker::s_LastTotal, m_pScene->getTimer()->getTime());
    EXPECT_EQ(CTicker::s_LastStep, m_pScene->getTimer()->getDelta());
    EXPECT_EQ(pUpdater->getSize(), 2u);
    EXPECT_EQ(read(pUpdater, "size"), "2");

    // A member given again joins as a duplicate that the next update drops.
    EXPECT_EQ(pUpdater->addComponent(pA, &seven), 0);
    g_Ticks.clear();
    m_pScene->update();
    EXPECT_EQ(sorted(g_Ticks), (std::vector<std::string>{"A:7@movers", "B:0@movers"}));
    EXPECT_EQ(pUpdater->getSize(), 2u);

    // Removing what is not there is no failure; removing a waiting one drops it.
    EXPECT_EQ(pUpdater->removeComponent(nullptr), 0);
    OE::IEntityComponent* const pC = ticker("C");
    EXPECT_EQ(pUpdater->addComponent(pC, nullptr), 0);
    EXPECT_EQ(pUpdater->removeComponent(pC), 0);
    EXPECT_FALSE(pUpdater->isMember(pC));
    // Removing a member takes effect at once: isMember is false before any update has run.
    EXPECT_EQ(pUpdater->removeComponent(pA), 0);
    EXPECT_FALSE(pUpdater->isMember(pA));
    g_Ticks.clear();
    m_pScene->update();
    // Neither A, which was a member, nor C, which was only waiting, ticks again.
    EXPECT_EQ(g_Ticks, (std::vector<std::string>{"B:0@movers"}));

    // At this point B is a member and C is waiting, so removeAllComponents has to empty both
    // lists.
    EXPECT_EQ(pUpdater->addComponent(pC, nullptr), 0);
    EXPECT_EQ(pUpdater->removeAllComponents(), 0);
    EXPECT_FALSE(pUpdater->isMember(pB));
    EXPECT_FALSE(pUpdater->isMember(pC));
    EXPECT_EQ(pUpdater->getSize(), 0u);
}

// Components join in any order and are walked once each by address; those
// that leave between updates, more than half of them at the end, are not
// walked again, and one that leaves and comes back walks with its new value.
TEST_F(SceneUpdater, MembersJoiningAndLeavingInAnyOrderAreWalkedOnceByAddress)
{
    OE::CSceneUpdater* const pUpdater = host();
    ASSERT_NE(pUpdater, nullptr);
    std::vector<OE::IEntityComponent*> members;
    for (oeConstStr szName : {"A", "B", "C", "D", "E", "F", "G", "H"})
        members.push_back(ticker(szName));
    // Sorted before the values are given out, so a member's index is both its place in the walk
    // and its user value.
    members = byAddress(members);
    // Builds the tick texts expected for a walk from pairs of component and user value, in the
    // order given.
    const auto ticks = [](const std::vector<std::pair<OE::IEntityComponent*, oeUInt>>& walked) {
        std::vector<std::string> texts;
        for (const auto& member : walked)
            texts.push_back(std::string(member.first->getName()) + ":" + std::to_string(member.second) + "@movers");
        return texts;
    };
    // Counts down from 7 to 0 without the unsigned index wrapping, so the members are added in the
    // reverse of the walk order. The variable passed by address changes each round, so the
    // expected values only match if each is taken during the call.
    for (oeUInt i = static_cast<oeUInt>(members.size()); i-- > 0;)
        ASSERT_EQ(pUpdater->addComponent(members[i], &i), 0);
    m_pScene->update();
    std::vector<std::pair<OE::IEntityComponent*, oeUInt>> expected;
    for (oeUInt i = 0; i < members.size(); ++i)
        expected.push_back({members[i], i});
    EXPECT_EQ(g_Ticks, ticks(expected));

    // Five of eight leave, the fifth packing the rest; the second comes back
    // with 9, and a member given again stays once with its own value.
    for (const size_t gone : {1, 3, 4, 6, 7})
        ASSERT_EQ(pUpdater->removeComponent(members[gone]), 0);
    EXPECT_EQ(pUpdater->getSize(), 3u);
    const oeUInt nine = 9;
    ASSERT_EQ(pUpdater->addComponent(members[1], &nine), 0);
    // Index 5 is still a member with the value 5. The add is accepted, but the walk below expects
    // 5 and not 9: the record already there wins over the newcomer.
    ASSERT_EQ(pUpdater->addComponent(members[5], &nine), 0);
    EXPECT_TRUE(pUpdater->isMember(members[1]));
    EXPECT_FALSE(pUpdater->isMember(members[3]));
    g_Ticks.clear();
    m_pScene->update();
    // Index 1 had really left, so it ticks with its new 9, and it is back in its place by address
    // and not at the end.
    EXPECT_EQ(g_Ticks, ticks({{members[0], 0}, {members[1], 9}, {members[2], 2}, {members[5], 5}}));
    EXPECT_EQ(pUpdater->getSize(), 4u);
}

TEST_F(SceneUpdater, AComponentAddedDuringAnUpdateIsUpdatedFromTheNextOne)
{
    OE::CSceneUpdater* const pUpdater = host();
    OE::IEntityComponent* const pA = ticker("A");
    OE::IEntityComponent* const pLate = ticker("Late");
    ASSERT_TRUE(pUpdater && pA && pLate);
    ASSERT_EQ(pUpdater->addComponent(pA, nullptr), 0);
    // Starts at a size the updater cannot have here, so the check below fails if the action never
    // ran.
    oeUInt sizeSeen = 99;
    CTicker::s_Actions["A"] = [&](const OE::UPDATE_INFO* pInfo) {
        // This local is gone long before "Late" joins in the next update, yet 5 is expected then,
        // so the value has to be taken during the call.
        const oeUInt five = 5;
        EXPECT_EQ(pInfo->pUpdater->addComponent(pLate, &five), 0);
        sizeSeen = pUpdater->getSize();
        // Comes last, because erasing the entry destroys the very closure that is running,
        // captures included.
        CTicker::s_Actions.erase("A");
    };
    m_pScene->update();
    EXPECT_EQ(g_Ticks, (std::vector<std::string>{"A:0@movers"}));
    EXPECT_EQ(sizeSeen, 1u);
    EXPECT_EQ(pUpdater->getSize(), 1u);
    g_Ticks.clear();
    m_pScene->update();
    EXPECT_EQ(sorted(g_Ticks), (std::vector<std::string>{"A:0@movers", "Late:5@movers"}));
    EXPECT_EQ(pUpdater->getSize(), 2u);
}

// For each place in the walk: the member there removes itself, or the first
// member, or the last one. No member is skipped, and one removed before its
// turn is not updated.
TEST_F(SceneUpdater, MembersLeavingDuringAnUpdateMakeNoOtherBeSkipped)
{
    OE::CSceneUpdater* const pUpdater = host();
    ASSERT_NE(pUpdater, nullptr);
    std::vector<OE::IEntityComponent*> members;
    for (oeConstStr szName : {"A", "B", "C", "D"})
        members.push_back(ticker(szName));
    members = byAddress(members);
    const auto nameOf = [](OE::IEntityComponent* p) { return std::string(p->getName()); };

    // Picks the member that is removed; the inner loop picks the one that does the removing. Three
    // choices for four places give twelve rounds.
    enum WHOM
    {
        ITSELF,
        FIRST,
        LAST
    };
    for (WHOM whom : {ITSELF, FIRST, LAST})
        for (size_t remover = 0; remover < members.size(); ++remover)
        {
            // Each round starts from an empty updater and adds all four anew, so a removal in one
            // round does not carry over to the next.
            ASSERT_EQ(pUpdater->removeAllComponents(), 0);
            for (OE::IEntityComponent* p : members)
                ASSERT_EQ(pUpdater->addComponent(p, nullptr), 0);
            OE::IEntityComponent* const pGone =
                whom == ITSELF ? members[remover] : (whom == FIRST ? members.front() : members.back());
            CTicker::s_Actions.clear();
            CTicker::s_Actions[nameOf(members[remover])] = [&](const OE::UPDATE_INFO* pInfo) {
                EXPECT_EQ(pInfo->pUpdater->removeComponent(pGone), 0);
            };
            g_Ticks.clear();
            m_pScene->update();

            std::vector<std::string> expected;
            // The removed member still ticks if its place is not after the remover's. With LAST
            // and remover 1, index 3 is gone before its turn and three tick. With FIRST and
            // remover 2, index 0 has had its turn and all four tick. With ITSELF, the tick comes
            // before the action.
            for (size_t i = 0; i < members.size(); ++i)
                if (members[i] != pGone || i <= remover)
                    expected.push_back(nameOf(members[i]) + ":0@movers");
            EXPECT_EQ(g_Ticks, expected) << "whom " << whom << ", remover " << remover;
            EXPECT_EQ(pUpdater->getSize(), members.size() - 1);
            EXPECT_FALSE(pUpdater->isMember(pGone));
        }
}

TEST_F(SceneUpdater, AMemberEmptyingTheUpdaterEndsTheWalkAndAnUpdateInsideAnUpdateFails)
{
    OE::CSceneUpdater* const pUpdater = host();
    ASSERT_NE(pUpdater, nullptr);
    std::vector<OE::IEntityComponent*> members = byAddress({ticker("A"), ticker("B"), ticker("C")});
    for (OE::IEntityComponent* p : members)
        ASSERT_EQ(pUpdater->addComponent(p, nullptr), 0);
    // Starts as success, so only a nested call that was really refused can leave OE_F_FAIL here.
    oeResult inner = 0;
    // Set on the middle member, so there is one before it that has ticked and one after it that
    // must not. That makes two ticks in all.
    CTicker::s_Actions[members[1]->getName()] = [&](const OE::UPDATE_INFO* pInfo) {
        inner = pInfo->pUpdater->update(m_pScene, 0, 0);
        pInfo->pUpdater->removeAllComponents();
    };
    m_pScene->update();
    EXPECT_EQ(inner, OE_F_FAIL);
    EXPECT_EQ(g_Ticks.size(), 2u);
    EXPECT_EQ(pUpdater->getSize(), 0u);
    // The updating state ended with the walk.
    EXPECT_EQ(pUpdater->getFlags() & 0x20, 0);
    // The same call that failed inside the walk succeeds now, even with no members left.
    EXPECT_EQ(pUpdater->update(m_pScene, 0, 0), 0);
}

TEST_F(SceneUpdater, AMemberWhoseEntityWentIsDroppedWithALineOnlyWhenAsked)
{
    for (const bool bShow : {false, true})
    {
        SCOPED_TRACE(bShow ? "shown" : "silent");
        // Set before the round's updater is created. The key has to be spelled exactly like this,
        // which differs from the spelling in the accessor's name.
        ASSERT_EQ(SetSystemConfigVal("Diagnostics.ShowNonExistantEntityUpdates", bShow ? "true" : "false"), 0);
        OE::CSceneUpdater* const pUpdater = host(bShow ? "Host2" : "Host1");
        ASSERT_NE(pUpdater, nullptr);
        EXPECT_EQ(OE::CSceneUpdater::ShowNonExistentEntityUpdates(), bShow);
        OE::IEntityComponent* const pA = ticker(bShow ? "A2" : "A1");
        OE::IEntityComponent* const pB = ticker(bShow ? "B2" : "B1");
        ASSERT_EQ(pUpdater->addComponent(pA, nullptr), 0);
        ASSERT_EQ(pUpdater->addComponent(pB, nullptr), 0);
        // Both have to be members, not just waiting, before one is destroyed; the sweep is checked
        // here on a member that has joined.
        m_pScene->update();
        ASSERT_EQ(pUpdater->getSize(), 2u);

        // A deferred destruction marks it at once; the updater drops it next.
        ASSERT_EQ(m_pScene->destroyEntity(pA->getEntity(), true), 0);
        g_Ticks.clear();
        // Opened after the destruction, so it holds what the following update logs.
        CLogCapture log;
        m_pScene->update();
        EXPECT_EQ(g_Ticks, (std::vector<std::string>{std::string(pB->getName()) + ":0@movers"}));
        EXPECT_EQ(pUpdater->getSize(), 1u);
        // There is no space between "member" and the name in the expected line, and the two
        // literals below join into one string.
        const std::vector<std::string> expected =
            bShow ? std::vector<std::string>{"CSceneUpdater::update removing non-existent entity component from "
                                             "updater movers memberA2 !"}
                  : std::vector<std::string>{};
        EXPECT_EQ(log.on("_noConsole"), expected);
        m_pScene->update();
        // Each round's updater is called "movers", so this one leaves the scene before the next is
        // created.
        m_pScene->destroyEntity(bShow ? "Host2" : "Host1", false);
    }
    SetSystemConfigVal("Diagnostics.ShowNonExistantEntityUpdates", "false");
}

// A walk reads no record while none changed since the last: whichever way a
// member's entity goes, at once or deferred, between updates or from a
// member's update (its own included), it is not updated once it is gone.
TEST_F(SceneUpdater, AMemberWhoseEntityGoesIsNotUpdatedFromThenOn)
{
    // Actor and victim are places in the walk by address, not positions in the list of names. The
    // rows cover a victim before, at and after the actor's place.
    const struct
    {
        const char* szWhat;
        int actor; // -1: between updates
        int victim;
        bool bDeferred;
    } cases[] = {
        {"between updates, at once", -1, 2, false},
        {"between updates, deferred", -1, 2, true},
        {"by an earlier member, at once", 1, 3, false},
        {"by an earlier member, deferred", 0, 2, true},
        {"by a later member, at once", 2, 0, false},
        {"by itself, at once", 1, 1, false},
    };
    int round = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szWhat);
        // Makes the names differ per round ("Host0", "A0" and so on), because the three members
        // that survive a round stay in the scene.
        const std::string tag = std::to_string(round++);
        OE::CSceneUpdater* const pUpdater = host(("Host" + tag).c_str());
        ASSERT_NE(pUpdater, nullptr);
        std::vector<OE::IEntityComponent*> members;
        for (oeConstStr szName : {"A", "B", "C", "D"})
            members.push_back(ticker((szName + tag).c_str()));
        members = byAddress(members);
        for (OE::IEntityComponent* p : members)
            ASSERT_EQ(pUpdater->addComponent(p, nullptr), 0);
        // Lets all four join and walk once, so the case itself starts from settled members.
        m_pScene->update();
        // A copy of the name, since the component it comes from may no longer exist once its
        // entity is destroyed.
        const std::string victim = members[static_cast<size_t>(c.victim)]->getName();
        const auto goes = [&] { EXPECT_EQ(m_pScene->destroyEntity(victim.c_str(), c.bDeferred), 0); };
        if (c.actor < 0)
            goes();
        else
            CTicker::s_Actions[members[static_cast<size_t>(c.actor)]->getName()] = [&](const OE::UPDATE_INFO*) {
                goes();
            };
        const auto walked = [&](bool bVictim) {
            std::vector<std::string> texts;
            for (OE::IEntityComponent* p : members)
                if (bVictim || p->getName() != victim)
                    texts.push_back(std::string(p->getName()) + ":0@movers");
            return texts;
        };
        g_Ticks.clear();
        m_pScene->update();
        // The victim ticks in this update only if its turn came no later than the actor's: 2 >= 0
        // and 1 >= 1 do, 1 >= 3 does not. The -1 for "between updates" is below every place, so
        // there the victim never ticks.
        EXPECT_EQ(g_Ticks, walked(c.actor >= c.victim));
        CTicker::s_Actions.clear();
        g_Ticks.clear();
        m_pScene->update();
        // One update later the victim is out in every case, however it went, and three members
        // remain.
        EXPECT_EQ(g_Ticks, walked(false));
        EXPECT_EQ(pUpdater->getSize(), 3u);
        // The next case's updater walks alone.
        ASSERT_EQ(m_pScene->destroyEntity(("Host" + tag).c_str(), false), 0);
    }
}

// Many components join an empty updater in the order they were made, then
// others join its members the other way round, then the rest shuffled with
// some that are members already (which keep their values). Each value is the
// component's place among those made.
TEST_F(SceneUpdater, ManyMembersJoiningInAnyOrderAreWalkedOnceEachByAddress)
{
    OE::CSceneUpdater* const pUpdater = host();
    ASSERT_NE(pUpdater, nullptr);
    std::vector<OE::IEntityComponent*> made;
    for (int i = 0; i < 300; ++i)
    {
        // The entities share one template, so every component is called "tick" and the ticks can
        // be told apart only by their user value.
        OE::IEntity* const pEntity = create(("T" + std::to_string(i)).c_str(), "Ticking");
        ASSERT_NE(pEntity, nullptr);
        made.push_back(OE::CEntity::fromInterface(pEntity)->findEntityComponent("tick"));
    }
    // Mirrors what the updater should hold after each join. insert leaves an existing entry alone,
    // just as the updater keeps a member's first value.
    std::map<OE::IEntityComponent*, oeUInt> values;
    // Adds the given components, runs one update and compares the walk with all members joined so
    // far, not only the new ones.
    const auto join = [&](const std::vector<OE::IEntityComponent*>& order) {
        for (OE::IEntityComponent* p : order)
        {
            const oeUInt value = static_cast<oeUInt>(std::find(made.begin(), made.end(), p) - made.begin());
            ASSERT_EQ(pUpdater->addComponent(p, &value), 0);
            values.insert({p, value});
        }
        std::vector<OE::IEntityComponent*> members;
        for (const auto& member : values)
            members.push_back(member.first);
        std::vector<std::string> expected;
        for (OE::IEntityComponent* p : byAddress(members))
            expected.push_back("tick:" + std::to_string(values[p]) + "@movers");
        g_Ticks.clear();
        m_pScene->update();
        EXPECT_EQ(g_Ticks, expected);
        EXPECT_EQ(pUpdater->getSize(), values.size());
    };
    // The three joins bring the size to 100, 200 and 300. The second takes places 299 down to 200;
    // the third takes 100 to 199 plus the first ten again, so it makes 110 adds but only 100 new
    // members.
    join({made.begin(), made.begin() + 100});
    join({made.rbegin(), made.rbegin() + 100});
    std::vector<OE::IEntityComponent*> rest(made.begin() + 100, made.begin() + 200);
    rest.insert(rest.end(), made.begin(), made.begin() + 10);
    // The fixed seed gives the generator the same sequence on every run, so a failure can be
    // repeated.
    std::shuffle(rest.begin(), rest.end(), std::mt19937(7));
    join(rest);
}

TEST_F(SceneUpdater, AnInactiveUpdaterIsNotRunAndItsWaitingComponentsDoNotJoin)
{
    OE::CSceneUpdater* const pUpdater = host();
    OE::IEntityComponent* const pA = ticker("A");
    ASSERT_TRUE(pUpdater && pA);
    ASSERT_EQ(pUpdater->addComponent(pA, nullptr), 0);
    ASSERT_EQ(pUpdater->setActive(false), 0);
    m_pScene->update();
    EXPECT_TRUE(g_Ticks.empty());
    // The component is still waiting, not lost: once the updater is active again, a single update
    // both joins and ticks it.
    EXPECT_EQ(pUpdater->getSize(), 0u);
    ASSERT_EQ(pUpdater->setActive(true), 0);
    m_pScene->update();
    EXPECT_EQ(g_Ticks, (std::vector<std::string>{"A:0@movers"}));
}

// The priority is the loaded one when the updater registers; setting it later
// changes what it answers, not where the scene runs it.
TEST_F(SceneUpdater, ThePriorityAtRegistrationOrdersTheUpdaters)
{
    OE::CEntityTemplate* const pTemplate = makeTemplate("Early", {{"early", "SceneUpdater"}});
    OE::IEntityTemplateComponent* const pComponent = pTemplate->getComponent("early");
    ASSERT_NE(pComponent, nullptr);
    // Set on the template, so the value is already there when an entity is created from it and its
    // updater registers.
    ASSERT_EQ(pComponent->setProperty("priority", "5"), 0);
    // The low one is created first on purpose: running in order of creation would give A before B,
    // the reverse of what is expected.
    OE::CSceneUpdater* const pLow = host("Low");
    OE::CSceneUpdater* const pHigh = host("High", "Early", "early");
    ASSERT_TRUE(pLow && pHigh);
    EXPECT_EQ(pHigh->getPriority(), 5);
    OE::IEntityComponent* const pA = ticker("A");
    OE::IEntityComponent* const pB = ticker("B");
    ASSERT_EQ(pLow->addComponent(pA, nullptr), 0);
    ASSERT_EQ(pHigh->addComponent(pB, nullptr), 0);
    m_pScene->update();
    EXPECT_EQ(g_Ticks, (std::vector<std::string>{"B:0@early", "A:0@movers"}));

    // 50 is above the other's 5, so if the scene sorted again, A would now tick first.
    ASSERT_EQ(pLow->setPriority(50), 0);
    EXPECT_EQ(pLow->getPriority(), 50);
    g_Ticks.clear();
    m_pScene->update();
    EXPECT_EQ(g_Ticks, (std::vector<std::string>{"B:0@early", "A:0@movers"}));
}

TEST_F(SceneUpdater, ItsEntitysDestructionTakesItOutOfTheSceneAndLetsItsMembersGo)
{
    OE::CSceneUpdater* const pUpdater = host();
    OE::IEntityComponent* const pA = ticker("A");
    ASSERT_TRUE(pUpdater && pA);
    ASSERT_EQ(pUpdater->addComponent(pA, nullptr), 0);
    m_pScene->update();
    ASSERT_EQ(m_pScene->destroyEntity("Host", false), 0);
    // The destruction was not deferred, so the name is gone from the scene before the next update.
    EXPECT_EQ(m_pScene->getUpdater("movers"), nullptr);
    g_Ticks.clear();
    m_pScene->update();
    // A's entity is still alive here; it does not tick because no updater holds it any more.
    EXPECT_TRUE(g_Ticks.empty());
    // Its member's entity goes as usual: no reference was left behind.
    EXPECT_EQ(m_pScene->destroyEntity("A", false), 0);
    m_pScene->update();
    EXPECT_FALSE(live("A"));
}

// Its entity destroyed at once from inside its own walk: the walk ends, and
// the object is given back only then (the sanitizers see any later use).
TEST_F(SceneUpdater, AMemberDestroyingTheUpdatersEntityEndsTheWalkSafely)
{
    OE::CSceneUpdater* const pUpdater = host();
    ASSERT_NE(pUpdater, nullptr);
    std::vector<OE::IEntityComponent*> members = byAddress({ticker("A"), ticker("B"), ticker("C")});
    for (OE::IEntityComponent* p : members)
        ASSERT_EQ(pUpdater->addComponent(p, nullptr), 0);
    // The factory's memory count shows when the object is given back: it has to stay the same
    // inside the action and fall by exactly one updater once the walk has ended.
    const oeUInt usedBefore = OE::CSceneUpdater::getFactory()->getMemoryUsed();
    oeUInt usedDuring = 0;
    CTicker::s_Actions[members[0]->getName()] = [&](const OE::UPDATE_INFO*) {
        EXPECT_EQ(m_pScene->destroyEntity("Host", false), 0);
        usedDuring = OE::CSceneUpdater::getFactory()->getMemoryUsed();
    };
    m_pScene->update();
    // Only the first member ticks; the other two are still alive but are not reached after the
    // updater's entity has gone.
    EXPECT_EQ(g_Ticks.size(), 1u);
    EXPECT_EQ(usedDuring, usedBefore);
    EXPECT_EQ(OE::CSceneUpdater::getFactory()->getMemoryUsed(), usedBefore - sizeof(OE::CSceneUpdater));
    EXPECT_EQ(m_pScene->getUpdater("movers"), nullptr);
    CTicker::s_Actions.clear();
    g_Ticks.clear();
    m_pScene->update();
    EXPECT_TRUE(g_Ticks.empty());
}

// Destroyed during the scene's update from another updater's walk: given back
// at once, and no longer found by its name while that update runs on.
TEST_F(SceneUpdater, AnUpdaterGoneDuringTheScenesUpdateIsNotFoundByItsName)
{
    OE::CEntityTemplate* const pTemplate = makeTemplate("Early", {{"early", "SceneUpdater"}});
    // The higher priority makes this updater run first, so the other one is destroyed before its
    // turn in the same scene update.
    ASSERT_EQ(pTemplate->getComponent("early")->setProperty("priority", "5"), 0);
    OE::CSceneUpdater* const pEarly = host("First", "Early", "early");
    OE::CSceneUpdater* const pLate = host();
    OE::IEntityComponent* const pA = ticker("A");
    OE::IEntityComponent* const pB = ticker("B");
    ASSERT_TRUE(pEarly && pLate && pA && pB);
    ASSERT_EQ(pEarly->addComponent(pA, nullptr), 0);
    ASSERT_EQ(pLate->addComponent(pB, nullptr), 0);
    m_pScene->update();
    // Starts non-null, so a null afterwards proves that the lookup ran and found nothing.
    OE::ISceneUpdater* pFound = pLate;
    CTicker::s_Actions["A"] = [&](const OE::UPDATE_INFO*) {
        EXPECT_EQ(m_pScene->destroyEntity("Host", false), 0);
        pFound = m_pScene->getUpdater("movers");
    };
    g_Ticks.clear();
    m_pScene->update();
    EXPECT_EQ(pFound, nullptr);
    // B was due later in this update, but its updater had gone by then.
    EXPECT_EQ(g_Ticks, (std::vector<std::string>{"A:0@early"}));
    EXPECT_EQ(m_pScene->getUpdater("movers"), nullptr);
}

TEST_F(SceneUpdater, TheFactoryHandsOutUpdatersInBlocksOfSixteen)
{
    OE::IEntityComponentImplFactory* const pFactory = GetEntityComponentImplFactory("SceneUpdater");
    ASSERT_NE(pFactory, nullptr);
    EXPECT_EQ(pFactory, static_cast<OE::IEntityComponentImplFactory*>(OE::CSceneUpdater::getFactory()));
    // One more than a block holds, so a second block is needed: 16 in the first and 1 in the
    // second.
    std::vector<OE::IEntityComponentImpl*> impls(17);
    // By reference, so that createImpl writes into the vector's own slots. The implementations are
    // made without an owner.
    for (OE::IEntityComponentImpl*& pImpl : impls)
        ASSERT_EQ(pFactory->createImpl(nullptr, &pImpl), 0);
    // Bare, before any default applies.
    const OE::CSceneUpdater& bare = *static_cast<OE::CSceneUpdater*>(impls[0]);
    // The mode bits 0x02 to 0x10 are set from the start, while the active bit 0x01 is not; it is
    // on in a created entity, where the property's default of "true" has been applied.
    EXPECT_EQ(bare.getFlags(), 0x1E);
    // With no owning component there is no name to give, and the answer is null, not an empty
    // string.
    EXPECT_EQ(bare.getName(), nullptr);
    EXPECT_EQ(OE::CSceneUpdater::getFactory()->getBlockCount(), 2u);
    // Each goes back to the factory by its own release, after which none counts as used; the
    // reference taken above must not be used from here on.
    for (OE::IEntityComponentImpl* pImpl : impls)
        pImpl->release();
    EXPECT_EQ(pFactory->getMemoryUsed(), 0u);
}
}
