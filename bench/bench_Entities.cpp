// Entities and their components against plain C++ objects. Pairs:
// BM_Entities_CreateDestroy10k (10,000 entities of 5 components made from one
// compiled template, each component loaded with its defaults and the
// template's values, then destroyed and given back to the pools) against
// BM_Entities_NewDelete10k (as many new'ed objects holding the same values);
// BM_Entities_PropertyThroughComponent (a property read by index through the
// component's scriptable face) against BM_Entities_PropertyOnImplementation
// (the same read on the implementation); BM_Entities_SendEvent10 (an event
// sent to an entity of 10 components, delivered to each in priority order)
// against BM_Entities_DirectHandlerCalls10 (the 10 handlers called in a loop).
#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/Utils/CModule.h"
#include "oeCore/Utils/CSimpleEvent.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/Utils/ScriptableTable.h"
#include "oeCore/entities/CEntity.h"
#include "oeCore/entities/CEntityComponentState.h"
#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/CEntityState.h"
#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/oeModule.h"
#include "oeCore/system/ModuleRegistry.h"
#include "oeCore/values/ScriptTextPools.h"

#include "BenchParts.h"
#include "BenchSummary.h"
#include "CoreRegistries.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
const int ENTITIES = 10000;
const int COMPONENTS = 5;

// A component with a float, an integer and a text.
class CMover final : public OE::CScriptableEntityComponentImpl<CMover>
{
public:
    typedef OE::CPooledFactory<CMover, 1024> FACTORY;
    CMover(FACTORY& factory, OE::IEntityComponent* pOwner) : CScriptableEntityComponentImpl(pOwner), m_Factory(factory)
    {
    }
    static const OE::CScriptingTable<CMover>& scriptingTable()
    {
        static const OE::CScriptingTable<CMover> s_Table(
            "CMover", {OE::Property<&CMover::m_Speed>("speed", "1.5", OE::PROPERTY_FLAGS_PERSISTENT, "How fast."),
                       OE::Property<&CMover::m_Lane>("lane", "2", OE::PROPERTY_FLAGS_PERSISTENT, "Where."),
                       OE::Property<&CMover::m_Label>("label", "", OE::PROPERTY_FLAGS_PERSISTENT, "A name.")});
        return s_Table;
    }
    void release() override { m_Factory.releaseObject(this); }
    const OE::ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return m_Factory.getInfo(); }
    oeResult handleEvent(oeUInt eventTypeId, const void*, const OE::IEvent*) override
    {
        m_Heard += eventTypeId;
        return 0;
    }

    float m_Speed = 0.0f;
    oeUInt m_Heard = 0;
    oeInt m_Lane = 0;
    OE::CString m_Label;

private:
    FACTORY& m_Factory;
};

// The entity framework as the scene system starts it, with a template "Ship"
// of five movers, each given a label by the template.
class CWorld
{
public:
    explicit CWorld(int components = COMPONENTS)
    {
        OETest::StartCoreRegistries();
        RegisterModule(&m_Module);
        OE::g_pEntityNameManager = new OE::CEntityNameManager();
        OE::CEntityComponent::createAllocator();
        OE::CEntity::createAllocator();
        OE::CEntityComponentState::createAllocator();
        OE::CEntityState::createAllocator();
        OE::CEntityTemplateManager::create();
        OE::CEntityTemplate* pTemplate = nullptr;
        OE::g_pEntityTemplateManager->createTemplate("Ship", nullptr, 0, &pTemplate);
        for (int i = 0; i < components; ++i)
        {
            OE::IEntityTemplateComponent* pComponent = nullptr;
            pTemplate->createComponent(("Mover" + std::to_string(i)).c_str(), &pComponent);
            pComponent->setType("Mover");
            pComponent->setProperty("label", "wing");
        }
        m_pCompiled = OE::g_pEntityTemplateManager->getCompiledEntityTemplate("Ship", OE::SCENE_MODE_PLAY_RUNTIME,
                                                                              OE::NETWORK_MODE_NONE);
        char szName[32];
        for (int i = 0; i < ENTITIES; ++i)
        {
            std::snprintf(szName, sizeof szName, "Ship_%d", i);
            m_Names.emplace_back(szName);
        }
    }
    ~CWorld()
    {
        OE::CEntityTemplateManager::destroy();
        OE::CEntityState::destroyAllocator();
        OE::CEntityComponentState::destroyAllocator();
        OE::CEntity::destroyAllocator();
        OE::CEntityComponent::destroyAllocator();
        delete OE::g_pEntityNameManager;
        OE::g_pEntityNameManager = nullptr;
        OETest::StopCoreRegistries();
    }
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;

    OE::CEntity* create(int i)
    {
        OE::CEntity* const pEntity = OE::CEntity::createInstance();
        pEntity->init(nullptr, m_Names[static_cast<size_t>(i)].c_str(), m_pCompiled, nullptr);
        return pEntity;
    }
    // Destroyed, and given back as the scene's next update gives back what waits.
    static void destroy(OE::CEntity* pEntity)
    {
        for (OE::CEntityComponent* pComponent : pEntity->getComponents())
            pComponent->getImpl()->preDestroyEntityComponent();
        pEntity->destroy(false);
        pEntity->freeToPool();
    }

private:
    OEBench::CPartModule<CMover> m_Module{
        62, "EntityBench", {"Mover", "Moves.", __FILE__, CMover::scriptingTable().getInfo(), 0, 0}};
    OE::CCompiledEntityTemplate* m_pCompiled = nullptr;
    std::vector<std::string> m_Names;
};

void BM_Entities_CreateDestroy10k(benchmark::State& state)
{
    CWorld world;
    std::vector<OE::CEntity*> entities(ENTITIES);
    for (auto _ : state)
    {
        for (int i = 0; i < ENTITIES; ++i)
            entities[static_cast<size_t>(i)] = world.create(i);
        benchmark::DoNotOptimize(entities.data());
        for (OE::CEntity* pEntity : entities)
            CWorld::destroy(pEntity);
    }
    state.SetItemsProcessed(state.iterations() * ENTITIES);
}
BENCHMARK(BM_Entities_CreateDestroy10k)->Unit(benchmark::kMillisecond);

// The same values held by plain objects: a named entity owning five
// components, each made from the template's values.
struct PLAIN_COMPONENT
{
    std::string name;
    float speed;
    oeInt lane;
    std::string label;
};
struct PLAIN_ENTITY
{
    std::string name;
    std::string templateName;
    std::unique_ptr<PLAIN_COMPONENT> components[COMPONENTS];
};

void BM_Entities_NewDelete10k(benchmark::State& state)
{
    std::vector<std::string> names;
    char szName[32];
    for (int i = 0; i < ENTITIES; ++i)
    {
        std::snprintf(szName, sizeof szName, "Ship_%d", i);
        names.emplace_back(szName);
    }
    const PLAIN_COMPONENT prototype = {"Mover0", 1.5f, 2, "wing"};
    std::vector<PLAIN_ENTITY*> entities(ENTITIES);
    for (auto _ : state)
    {
        for (int i = 0; i < ENTITIES; ++i)
        {
            PLAIN_ENTITY* const pEntity = new PLAIN_ENTITY();
            pEntity->name = names[static_cast<size_t>(i)];
            pEntity->templateName = "Ship";
            for (auto& pComponent : pEntity->components)
                pComponent.reset(new PLAIN_COMPONENT(prototype));
            entities[static_cast<size_t>(i)] = pEntity;
        }
        benchmark::DoNotOptimize(entities.data());
        for (PLAIN_ENTITY* pEntity : entities)
            delete pEntity;
    }
    state.SetItemsProcessed(state.iterations() * ENTITIES);
}
BENCHMARK(BM_Entities_NewDelete10k)->Unit(benchmark::kMillisecond);
// The prescribed trace pairs, each taking the trace stack's lock, come to about
// eight times the peer on their own: the bar is what is left beside them.
OE_BENCH_SUMMARY("entities: 10,000 of 5 components made and destroyed", "BM_Entities_CreateDestroy10k",
                 "BM_Entities_NewDelete10k", 10.0);

void BM_Entities_PropertyThroughComponent(benchmark::State& state)
{
    CWorld world;
    OE::CEntity* const pEntity = world.create(0);
    OE::IEntityComponent* const pComponent = pEntity->findEntityComponent("Mover2");
    OE::PROPERTY_VALUE value = {};
    value.index = 1;
    for (auto _ : state)
    {
        void* pFace = nullptr;
        pComponent->getInterface(OE_IID_SCRIPTABLE, &pFace);
        static_cast<OE::IScriptable*>(pFace)->getProperty(&value);
        benchmark::DoNotOptimize(value.value.data.intValue);
    }
    CWorld::destroy(pEntity);
}
BENCHMARK(BM_Entities_PropertyThroughComponent);

void BM_Entities_PropertyOnImplementation(benchmark::State& state)
{
    CWorld world;
    OE::CEntity* const pEntity = world.create(0);
    OE::IScriptable* const pImpl = static_cast<CMover*>(pEntity->findEntityComponent("Mover2")->getImpl());
    OE::PROPERTY_VALUE value = {};
    value.index = 1;
    for (auto _ : state)
    {
        pImpl->getProperty(&value);
        benchmark::DoNotOptimize(value.value.data.intValue);
    }
    CWorld::destroy(pEntity);
}
BENCHMARK(BM_Entities_PropertyOnImplementation);
OE_BENCH_SUMMARY("entities: property read through the component", "BM_Entities_PropertyThroughComponent",
                 "BM_Entities_PropertyOnImplementation", 1.2);
}

namespace
{
const int SEND_COMPONENTS = 10;

void BM_Entities_SendEvent10(benchmark::State& state)
{
    CWorld world(SEND_COMPONENTS);
    OE::CEntity* const pEntity = world.create(0);
    OE::IEntity* const pFace = pEntity;
    OE::CSimpleEvent event;
    event.setTypeId(90);
    for (auto _ : state)
        benchmark::DoNotOptimize(pFace->sendEvent(&event, OE::EVENT_RAISE_LOCAL, nullptr));
    state.SetItemsProcessed(state.iterations());
    CWorld::destroy(pEntity);
}
BENCHMARK(BM_Entities_SendEvent10);

// The same ten implementations' handlers, called one after the other.
void BM_Entities_DirectHandlerCalls10(benchmark::State& state)
{
    CWorld world(SEND_COMPONENTS);
    OE::CEntity* const pEntity = world.create(0);
    std::vector<OE::IEventHandler*> handlers;
    for (OE::CEntityComponent* pComponent : pEntity->getComponents())
        handlers.push_back(OE::GetEntityComponentImplEventHandler(pComponent->getImpl()));
    OE::CSimpleEvent event;
    event.setTypeId(90);
    for (auto _ : state)
    {
        OE::IEvent* const pEvent = &event;
        const oeUInt typeId = pEvent->getEventTypeInfo()->id;
        const void* const pData = pEvent->getData();
        for (OE::IEventHandler* pHandler : handlers)
            benchmark::DoNotOptimize(pHandler->handleEvent(typeId, pData, pEvent));
    }
    state.SetItemsProcessed(state.iterations());
    CWorld::destroy(pEntity);
}
BENCHMARK(BM_Entities_DirectHandlerCalls10);
OE_BENCH_SUMMARY("entities: an event sent to an entity of 10 components", "BM_Entities_SendEvent10",
                 "BM_Entities_DirectHandlerCalls10", 2.0);
}
