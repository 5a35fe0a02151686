// The command language over the scene world (scenes/SceneWorld.h) with the
// stand-ins of CommandFakes.h: "Core", the template "Ship" (Engine, Probe and
// Odd, whose property has no type) and the entities Ship and Tug in the
// active scene. The command pools are made as CreateSystem makes them.
#pragma once

#include "CommandFakes.h"
#include "scenes/SceneWorld.h"

#include "oeCore/commands/CCommandParser.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeStudio.h"

namespace OETest
{
class CommandWorld : public SceneWorld
{
protected:
    void SetUp() override
    {
        SceneWorld::SetUp();
        g_CommandCalls.clear();
        ASSERT_EQ(RegisterModule(&m_Module), 0);
        OE::CCommandParser::init();
        OE::CreateCommandParserPool();
        ASSERT_EQ(AddComponentInstance("Core", &m_Core), 0);
        makeTemplate("Ship", {{"Engine", "Engine"}, {"Probe", "Probe"}, {"Odd", "Odd"}});
        ASSERT_NE(create("Ship", "Ship"), nullptr);
        ASSERT_NE(create("Tug", "Ship"), nullptr);
    }
    void TearDown() override
    {
        DestroyStudioScenes();
        RemoveComponentInstance("Core");
        OE::FreeCommandParserPool();
        OE::CCommandParser::shutdown();
        SceneWorld::TearDown();
    }

    // The component implementation of an entity of the scene (active when null).
    template <class T> T* implOf(oeConstStr szEntity, oeConstStr szComponent, OE::IScene* pScene = nullptr)
    {
        return ImplOf<T>(pScene ? *pScene : *m_pScene, szEntity, szComponent);
    }
    CEngine* engineOf(oeConstStr szEntity, OE::IScene* pScene = nullptr)
    {
        return implOf<CEngine>(szEntity, "Engine", pScene);
    }

    // A studio scene over a new scene, made the active studio scene while
    // the active scene stays the one the world started with.
    OE::IStudioScene* makeActiveStudioScene(oeConstStr szName)
    {
        OE::IStudioScene* pStudio = nullptr;
        // No "Studio" instance here: it is handed out all the same.
        EXPECT_EQ(CreateStudioScene(szName, &pStudio), OE_F_UNKNOWN_COMPONENT_INSTANCE);
        EXPECT_EQ(SetActiveStudioScene(pStudio), 0);
        EXPECT_EQ(SetActiveScene(m_pScene), 0);
        return pStudio;
    }

    // Runs the text; the result text lands in m_Result.
    oeResult run(oeConstStr szCommand)
    {
        m_Result[0] = '?';
        m_Result[1] = 0;
        return ExecuteCommand(szCommand, sizeof m_Result - 1, &m_Length, m_Result);
    }

    CCommandWorldModule m_Module;
    CFakeCore m_Core;
    char m_Result[128] = {};
    oeUInt m_Length = 0;
};
}
