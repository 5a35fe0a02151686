// The scene system as the core starts it, for the scene tests: the core
// module and its value types, the module of entity components of
// entities/EntityWorld.h ("Probe", "Plain", ...), the event manager, the
// timers and InitializeScenes with its one active scene. Templates are made
// in code; a recording updater and a recording event handler watch.
#pragma once

#include "AssertCapture.h"
#include "CoreRegistries.h"
#include "LogCapture.h"
#include "entities/EntityWorld.h"

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/entities/CEntityTemplate.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/foundation/Timers.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeThread.h"
#include "oeCore/oeTimer.h"
#include "oeCore/scenes/CScene.h"
#include "oeCore/scenes/SceneList.h"
#include "oeCore/system/ModuleRegistry.h"
#include "oeCore/values/ScriptTextPools.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace OETest
{
// Notes its updates in a shared journal as its name; an action may run in
// the update. getName after gone() is a fault the test sees.
class CRecordingUpdater final : public OE::ISceneUpdater
{
public:
    CRecordingUpdater(std::string name, std::vector<std::string>& journal) : m_Name(std::move(name)), m_Journal(journal)
    {
    }

    oeConstStr getName() const override
    {
        if (m_bGone)
            ++m_NamesAskedWhenGone;
        return m_Name.c_str();
    }
    bool isActive() const override { return m_bActive; }
    oeResult setActive(bool bActive) override
    {
        m_bActive = bActive;
        return 0;
    }
    bool isModeEnabled(oeInt) const override { return true; }
    oeInt getPriority() const override { return 0; }
    oeResult setPriority(oeInt) override { return 0; }
    oeResult addComponent(OE::IEntityComponent*, const oeUInt*) override { return 0; }
    oeResult removeComponent(OE::IEntityComponent* pComponent) override
    {
        removed.push_back(pComponent);
        return 0;
    }
    bool isMember(const OE::IEntityComponent*) const override { return false; }
    oeResult removeAllComponents() override { return 0; }
    oeResult update(OE::IScene* pScene, oeUInt totalTime, oeUInt lastStep) override
    {
        m_Journal.push_back(m_Name);
        m_LastTotal = totalTime;
        m_LastStep = lastStep;
        if (action)
            action(pScene);
        return 0;
    }
    oeConstStr getEditModeConfig() const override { return ""; }
    oeResult setEditModeConfig(oeConstStr) override { return 0; }

    void gone() { m_bGone = true; }

    std::function<void(OE::IScene*)> action;
    std::vector<OE::IEntityComponent*> removed;
    mutable int m_NamesAskedWhenGone = 0;
    oeUInt m_LastTotal = 0;
    oeUInt m_LastStep = 0;

private:
    std::string m_Name;
    std::vector<std::string>& m_Journal;
    bool m_bActive = true;
    bool m_bGone = false;
};

// Records the events it hears as "<type id>:<entity name or scene name>", and
// runs an action for each.
class CRecordingHandler final : public OE::IEventHandler
{
public:
    oeResult handleEvent(oeUInt eventTypeId, const void* pData, const OE::IEvent* pEvent) override
    {
        std::string what = std::to_string(eventTypeId);
        if (eventTypeId == OE::EVENT_TYPE_ENTITY_CREATED || eventTypeId == OE::EVENT_TYPE_ENTITY_DESTROYED)
        {
            OE::IEntity* const pEntity = static_cast<const OE::ENTITY_EVENT_DATA*>(pData)->pEntity;
            what += std::string(":") + (pEntity ? pEntity->getName() : "?");
        }
        if (eventTypeId == OE::EVENT_TYPE_SCENE_ACTIVATION)
            what += static_cast<const OE::SCENE_ACTIVATION_EVENT_DATA*>(pData)->bActive ? ":on" : ":off";
        if (eventTypeId == OE::EVENT_TYPE_ENTITY_LAYER_CREATED)
            what += std::string(":") + static_cast<const OE::LAYER_EVENT_DATA*>(pData)->szLayer;
        heard.push_back(what);
        graphicsAssertAllowed.push_back(GetAllowGraphicsThreadAssert());
        if (action)
            action(eventTypeId, pData, pEvent);
        return 0;
    }

    std::vector<std::string> heard;
    std::vector<bool> graphicsAssertAllowed;
    std::function<void(oeUInt, const void*, const OE::IEvent*)> action;
};

class SceneWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(OETest::StartCoreRegistries(), 0);
        ASSERT_EQ(RegisterModule(&m_World), 0);
        ASSERT_EQ(OE::CEventManager::create(), 0);
        OE::InitTimers();
        ASSERT_EQ(OE::InitializeScenes(), 0);
        g_Calls.clear();
        g_Failures.clear();
        m_pScene = OE::CScene::fromInterface(GetActiveScene());
        ASSERT_NE(m_pScene, nullptr);
    }
    void TearDown() override
    {
        DestroyScenes();
        ShutdownScenes();
        EXPECT_EQ(CProbe::s_Live, 0);
        OE::DestroyTimers();
        OE::CEventManager::destroy();
        OETest::StopCoreRegistries();
    }

    static OE::CEntityTemplate* makeTemplate(oeConstStr szName,
                                             const std::vector<std::pair<oeConstStr, oeConstStr>>& components = {})
    {
        OE::CEntityTemplate* pTemplate = nullptr;
        EXPECT_EQ(OE::g_pEntityTemplateManager->createTemplate(szName, nullptr, 0, &pTemplate), 0) << szName;
        for (const auto& component : components)
        {
            OE::IEntityTemplateComponent* pComponent = nullptr;
            EXPECT_EQ(pTemplate->createComponent(component.first, &pComponent), 0) << component.first;
            if (pComponent && component.second)
            {
                EXPECT_EQ(pComponent->setType(component.second), 0);
            }
        }
        return pTemplate;
    }

    // Created at once; null on failure, with the result in *pResult.
    OE::IEntity* create(oeConstStr szName, oeConstStr szTemplate = "Thing", oeResult* pResult = nullptr,
                        OE::IScene* pScene = nullptr)
    {
        OE::IEntity* pEntity = nullptr;
        const oeResult result = (pScene ? pScene : m_pScene)
                                    ->createEntity(szName, szTemplate, OE::NULL_ENTITY_PRIORITY, 0, false, 0, false,
                                                   &pEntity);
        if (pResult)
            *pResult = result;
        if (pEntity)
            pEntity->release();
        return pEntity;
    }

    // With a priority of its own.
    OE::IEntity* createWithPriority(oeConstStr szName, int16_t priority)
    {
        OE::IEntity* pEntity = nullptr;
        EXPECT_EQ(m_pScene->createEntity(szName, "Thing", priority, 0, false, 0, false, &pEntity), 0) << szName;
        if (pEntity)
            pEntity->release();
        return pEntity;
    }

    bool live(oeConstStr szName) const { return m_pScene->findLiveEntity(szName) != nullptr; }

    // The live entities' names in the scene's priority order, and in its name order.
    std::vector<std::string> byPriority() const
    {
        std::vector<std::string> names;
        m_pScene->forEachEntityByPriority([&names](OE::CEntity* pEntity) { names.push_back(pEntity->getNameText()); });
        return names;
    }
    std::vector<std::string> byName() const
    {
        std::vector<std::string> names;
        m_pScene->forEachEntityByName([&names](OE::CEntity* pEntity) { names.push_back(pEntity->getNameText()); });
        return names;
    }

    // The names of a list, which is given back; lists of layers and
    // reference scenes are in address order, so they compare as sets.
    std::set<std::string> takeNames(OE::ENTITY_LIST& list) const
    {
        std::set<std::string> names;
        for (oeUInt i = 0; i < list.count; ++i)
            names.insert(list.entities[i]->getName());
        m_pScene->releaseEntityList(&list);
        return names;
    }

    static oeUInt usedEntityRecords() { return OE::g_pEntityPool->getUsedCount(); }

    void listen(oeUInt eventTypeId, OE::IScene* pScene = nullptr)
    {
        ASSERT_EQ((pScene ? pScene : m_pScene)->registerForEvent(&m_Handler, eventTypeId, 0), 0);
    }
    void listenToApplication(oeUInt eventTypeId)
    {
        ASSERT_EQ(RegisterForEvent(eventTypeId, &m_Handler, 0), 0);
    }

    CWorldModule m_World;
    OE::CScene* m_pScene = nullptr;
    CRecordingHandler m_Handler;
    std::vector<std::string> m_Journal;
};
}
