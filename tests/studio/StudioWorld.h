// A studio over the scene world (scenes/SceneWorld.h): the command language
// with the real "Core", a recording "Studio" and a recording
// "RemoteControlTransmitter", the template "Ship" (an "Engine" of
// commands/CommandFakes.h and a "Dial", whose edits go through its own edit
// objects), scene files kept in memory ("ResourceManager" and "FileManager"
// of scenes/SceneFiles.h), and the studio scene "Studio", active, with Ship
// and Tug in it.
#pragma once

#include "StudioStandIns.h"
#include "commands/CommandFakes.h"
#include "scenes/SceneFiles.h"
#include "scenes/SceneWorld.h"

#include "oeCore/commands/CCommandMatch.h"
#include "oeCore/commands/CCommandParser.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntityComponentEdit.h"
#include "oeCore/oeRemoteControl.h"
#include "oeCore/oeStudio.h"
#include "oeCore/scripting/CCoreScripting.h"
#include "oeCore/studio/CStudioScene.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace OETest
{
// Declared ahead because an edit holds a reference to its dial while the dial creates edits. The
// bodies of apply and revert need the whole dial and so follow its class.
class CDial;

// What the dials' edit objects did, in order: "apply 5", "revert 3", "turn 2".
inline std::vector<std::string> g_DialCalls;

// An edit of a dial: a new angle, or a turn by some steps.
class CDialEdit final : public OE::IEntityComponentEdit
{
public:
    // For a turn the amount is a number of steps, otherwise it is the new angle. Every edit is
    // counted in s_Live until its destructor runs.
    CDialEdit(CDial& dial, bool bTurn, oeInt amount) : m_Dial(dial), m_bTurn(bTurn), m_Amount(amount) { ++s_Live; }
    ~CDialEdit() { --s_Live; }
    oeResult reserved() override { return 0; }
    oeResult apply(OE::SCRIPT_VALUE* pResult) override;
    oeResult revert() override;
    // Edits are made with new and free themselves here, so the holder has to release each one
    // exactly once and not touch it afterwards.
    void release() override { delete this; }

    // Edits alive over all dials. StudioWorld::TearDown expects 0, which catches an undo entry
    // that fails to release its edit.
    static inline int s_Live = 0;

private:
    CDial& m_Dial;
    bool m_bTurn;
    oeInt m_Amount;
    // The angle found by the latest apply, and what revert puts back. A revert without an apply
    // before it would set 0.
    oeInt m_Before = 0;
};

// "Dial": an angle that only its edit objects change in a studio scene, and
// the command "turn".
class CDial final : public OE::CScriptableEntityComponentImpl<CDial>, public OE::IEntityComponentEditHandler
{
public:
    typedef OE::CPooledFactory<CDial, 16> FACTORY;

    CDial(FACTORY& factory, OE::IEntityComponent* pOwner) : CScriptableEntityComponentImpl(pOwner), m_Factory(factory)
    {
    }

    static const OE::CScriptingTable<CDial>& scriptingTable()
    {
        static const OE::COMMAND_ARG_INFO ONE_INT[] = {{"steps", "INT"}};
        static const OE::CScriptingTable<CDial> s_Table(
            "OETest::CDial", {OE::Property<&CDial::m_Angle>("angle", "0", OE::PROPERTY_FLAGS_PERSISTENT, "Turned.")},
            {OE::Command<&CDial::turn>("turn", "Turns it; gives the new angle.", ONE_INT, "INT")});
        return s_Table;
    }

    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        // The handler interface is what makes a studio scene edit this component through edit
        // objects. Other ids go to the base class.
        if (id == OE_IID_ENTITY_COMPONENT_EDIT_HANDLER)
        {
            *ppInterface = static_cast<OE::IEntityComponentEditHandler*>(this);
            return 0;
        }
        return CScriptableEntityComponentImpl::getInterface(id, ppInterface);
    }
    void release() override { m_Factory.releaseObject(this); }
    const OE::ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return m_Factory.getInfo(); }

    oeResult reserved1() override { return 0; }
    // The name is ignored and the value read as an integer, which fits because "angle" is the one
    // property. The caller has to pass a value already converted to INT.
    oeResult createPropertyEdit(oeConstStr, const OE::SCRIPT_VALUE* pValue, OE::IEntityComponentEdit** ppEdit) override
    {
        *ppEdit = new CDialEdit(*this, false, pValue->data.intValue);
        return 0;
    }
    oeResult reserved2() override { return 0; }
    // The edit keeps a copy of the number of steps, not the argument array, so it can be applied
    // again after the arguments are freed. Without arguments it turns by 0.
    oeResult createCommandEdit(oeConstStr, oeUInt numArgs, const OE::SCRIPT_VALUE* pArgs,
                               OE::IEntityComponentEdit** ppEdit) override
    {
        *ppEdit = new CDialEdit(*this, true, numArgs ? pArgs[0].data.intValue : 0);
        return 0;
    }

    oeInt m_Angle = 0;

private:
    // The plain way to turn, with no memory of the old angle. In a studio scene CDialEdit::apply
    // does the same sum instead and can be reverted.
    oeResult turn(oeUInt, const OE::SCRIPT_VALUE* args, OE::SCRIPT_VALUE* pResult)
    {
        m_Angle += args[0].data.intValue;
        return OE::Scripting::CValue<oeInt>::put(pResult, m_Angle);
    }

    FACTORY& m_Factory;
};

inline oeResult CDialEdit::apply(OE::SCRIPT_VALUE* pResult)
{
    // Taken anew on each apply, so that a redo followed by an undo returns to the angle found at
    // the redo.
    m_Before = m_Dial.m_Angle;
    m_Dial.m_Angle = m_bTurn ? m_Dial.m_Angle + m_Amount : m_Amount;
    g_DialCalls.push_back((m_bTurn ? "turn " : "apply ") + std::to_string(m_Amount));
    // The result is optional; a caller with no use for it passes null.
    if (pResult)
        return OE::Scripting::CValue<oeInt>::put(pResult, m_Dial.m_Angle);
    return 0;
}

inline oeResult CDialEdit::revert()
{
    m_Dial.m_Angle = m_Before;
    g_DialCalls.push_back("revert " + std::to_string(m_Before));
    return 0;
}

class CStudioWorldModule final : public OE::CModule
{
public:
    CStudioWorldModule()
    {
        m_Info.id = 64;
        m_Info.szName = "StudioWorld";
        addEntityComponentImplFactory(&dial);
    }

    // The factory lives inside the module, so the module has to outlast the dials it made. It is
    // already built when the constructor body registers its address.
    CDial::FACTORY dial{{"Dial", "Turns.", __FILE__, CDial::scriptingTable().getInfo(), 0, 0}};
};

// Fixture that builds the world in the order its parts need each other: modules, parser, "Core",
// the recording instances, and then the studio scene that uses them. TearDown goes the other way.
// A test that destroys the studio scene sets m_pStudio to null.
class StudioWorld : public SceneWorld
{
protected:
    void SetUp() override
    {
        SceneWorld::SetUp();
        if (HasFatalFailure())
            return;
        // The journal is global and would otherwise still hold the calls of the test before.
        g_DialCalls.clear();
        ASSERT_EQ(RegisterModule(&m_Commands), 0);
        ASSERT_EQ(RegisterModule(&m_Module), 0);
        OE::CCommandParser::init();
        OE::CreateCommandParserPool();
        void* pCore = nullptr;
        ASSERT_EQ(CreateComponent("CoreScripting", OE_IID_CORE_SCRIPTING, &pCore), 0);
        m_pCore = static_cast<OE::ICoreScripting*>(pCore);
        // The instances are registered ahead of CreateStudioScene, which looks for "Studio" while
        // it creates the scene.
        ASSERT_EQ(AddComponentInstance("Studio", &m_Studio), 0);
        ASSERT_EQ(AddComponentInstance("RemoteControlTransmitter", &m_Transmitter), 0);
        ASSERT_EQ(AddComponentInstance("ResourceManager", &m_Files), 0);
        ASSERT_EQ(AddComponentInstance("FileManager", &m_FileManager), 0);
        makeTemplate("Ship", {{"Engine", "Engine"}, {"Dial", "Dial"}});
        ASSERT_EQ(CreateStudioScene("Studio", &m_pStudio), 0);
        ASSERT_EQ(SetActiveStudioScene(m_pStudio), 0);
        // Created in the wrapped scene itself, not through the studio scene, so each test starts
        // with an empty undo history.
        ASSERT_NE(create("Ship", "Ship", nullptr, m_pStudio->getScene()), nullptr);
        ASSERT_NE(create("Tug", "Ship", nullptr, m_pStudio->getScene()), nullptr);
    }
    void TearDown() override
    {
        // Goes first, while the instances, the pools and the modules that the scenes and their
        // histories use are all still there.
        DestroyStudioScenes();
        RemoveComponentInstance("FileManager");
        RemoveComponentInstance("ResourceManager");
        RemoveComponentInstance("RemoteControlTransmitter");
        RemoveComponentInstance("Studio");
        if (m_pCore)
            m_pCore->release();
        OE::FreeCommandParserPool();
        OE::CCommandParser::shutdown();
        OE::FreeCommandMatchListPool();
        SceneWorld::TearDown();
        // Checked last, when the studio scenes and their histories are gone and no edit should be
        // left.
        EXPECT_EQ(CDialEdit::s_Live, 0);
    }

    // These three go through m_pStudio without a check, so they must not be called once a test has
    // destroyed the studio scene.
    OE::CStudioScene& studio() { return *OE::CStudioScene::fromInterface(m_pStudio); }
    OE::IUndoManager& undo() { return *studio().getUndoManager(); }
    OE::IScene& wrapped() { return *m_pStudio->getScene(); }

    // Runs the text through the command language.
    oeResult run(oeConstStr szCommand)
    {
        // Emptied first, so that a command without a result does not leave the previous one to be
        // read.
        m_Result[0] = 0;
        return ExecuteCommand(szCommand, sizeof m_Result - 1, nullptr, m_Result);
    }

    template <class T> T* implOf(oeConstStr szEntity, oeConstStr szComponent)
    {
        return ImplOf<T>(wrapped(), szEntity, szComponent);
    }
    CEngine* engineOf(oeConstStr szEntity) { return implOf<CEngine>(szEntity, "Engine"); }
    CDial* dialOf(oeConstStr szEntity) { return implOf<CDial>(szEntity, "Dial"); }
    // Getting a handle does not prove that the entity lives, so exists() decides. The reference
    // taken by acquireEntity is given back before returning.
    bool liveInStudio(oeConstStr szEntity)
    {
        OE::IEntity* pEntity = nullptr;
        if (OE_FAILED(wrapped().acquireEntity(szEntity, &pEntity, false)) || !pEntity)
            return false;
        const bool bExists = pEntity->exists();
        pEntity->release();
        return bExists;
    }

    CCommandWorldModule m_Commands;
    CStudioWorldModule m_Module;
    OE::ICoreScripting* m_pCore = nullptr;
    CRecordingStudio m_Studio;
    CRecordingTransmitter m_Transmitter;
    CSceneFiles m_Files;
    // Built from m_Files, which therefore has to be declared above it.
    CSceneFilesManager m_FileManager{m_Files};
    OE::IStudioScene* m_pStudio = nullptr;
    char m_Result[128] = {};
};
}
