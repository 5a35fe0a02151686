// The entity framework as the scene system starts it: the core's value types
// registered, the name manager, a tag pool, the state pools and the template
// manager; plus a module with two fake implementation factories, "Mesh" (with
// properties) and "Light" (without).
#pragma once

#include "oeCore/entities/CEntity.h"
#include "oeCore/entities/CEntityComponentState.h"
#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/CEntityState.h"
#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/entities/CSceneState.h"
#include "oeCore/entities/EntityTags.h"
#include "oeCore/oeEntityComponentFactory.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/system/ModuleRegistry.h"
#include "oeCore/values/ScriptTextPools.h"

#include "CoreRegistries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OETest
{
// Sorted by name, as property tables are. "VECTOR3" is no registered type.
inline const OE::PROPERTY_INFO MESH_PROPERTIES[] = {
    {"colour", "The colour.", "STRING", "", "", 0xCF},
    {"link", "A component it follows.", "ENTITYCOMPONENT", "", "", 0xCF},
    {"mass", "The mass.", "FLOAT", "1", "", 0xCF},
    {"position", "Where it is.", "VECTOR3", "", "", 0xCF},
    {"scale", "The scale.", "INT", "1", "", 0xCF},
    {"target", "An entity it faces.", "ENTITY", "", "", 0xCF},
};
// The 6 must match the number of entries in MESH_PROPERTIES, since a bare pointer carries no
// length. The second count and pointer describe an empty table.
inline const OE::SCRIPTING_INFO MESH_SCRIPTING = {6, MESH_PROPERTIES, 0, nullptr};

// Answers only with its type record. createImpl refuses, so these types serve for looking up names
// and properties in templates, not for making live implementations.
class CFakeImplFactory final : public OE::IEntityComponentImplFactory
{
public:
    // pScripting is kept as a pointer, so the description must outlive the factory; null means the
    // type has no properties.
    CFakeImplFactory(oeConstStr szType, const OE::SCRIPTING_INFO* pScripting)
        : m_Info{szType, "A fake type.", __FILE__, pScripting, 5, 0}
    {
    }
    const OE::ENTITY_COMPONENT_INFO* getInfo() override { return &m_Info; }
    oeResult createImpl(OE::IEntityComponent*, OE::IEntityComponentImpl**) override { return OE_F_NOT_IMPLEMENTED; }
    void freeAll() override {}
    oeUInt getMemoryUsed() override { return 0; }

private:
    OE::ENTITY_COMPONENT_INFO m_Info;
};

class CFakeModule final : public OE::CModule
{
public:
    // The factories are members, so both are fully built before this body passes their addresses
    // on.
    CFakeModule()
    {
        m_Info.id = 60;
        m_Info.szName = "EntityTests";
        addEntityComponentImplFactory(&m_Mesh);
        addEntityComponentImplFactory(&m_Light);
    }

private:
    CFakeImplFactory m_Mesh{"Mesh", &MESH_SCRIPTING};
    CFakeImplFactory m_Light{"Light", nullptr};
};

class EntityFramework : public ::testing::Test
{
protected:
    // The registries come first because registering the module depends on them. An ASSERT that
    // fails leaves SetUp at once, so the steps after it don't run.
    void SetUp() override
    {
        ASSERT_EQ(OETest::StartCoreRegistries(), 0);
        ASSERT_EQ(RegisterModule(&m_Module), 0);
        OE::g_pEntityNameManager = new OE::CEntityNameManager();
        OE::CEntityComponent::createAllocator();
        OE::CEntity::createAllocator();
        OE::CEntityComponentState::createAllocator();
        OE::CEntityState::createAllocator();
        OE::CSceneState::createAllocator();
        ASSERT_EQ(OE::CEntityTemplateManager::create(), 0);
    }
    // Undoes SetUp in exactly the reverse order, so whatever was built on an earlier step is gone
    // before that step is undone. The module has no step of its own here; as a fixture member it
    // lives until after TearDown.
    void TearDown() override
    {
        OE::CEntityTemplateManager::destroy();
        OE::CSceneState::destroyAllocator();
        OE::CEntityState::destroyAllocator();
        OE::CEntityComponentState::destroyAllocator();
        OE::CEntity::destroyAllocator();
        OE::CEntityComponent::destroyAllocator();
        delete OE::g_pEntityNameManager;
        OE::g_pEntityNameManager = nullptr;
        OETest::StopCoreRegistries();
    }

    // Valid only between SetUp and TearDown, which create and destroy the manager behind the
    // pointer.
    static OE::CEntityTemplateManager& manager() { return *OE::g_pEntityTemplateManager; }

    static OE::CEntityTemplate* makeTemplate(oeConstStr szName)
    {
        OE::CEntityTemplate* pTemplate = nullptr;
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns one. The test goes on after a failure.
        EXPECT_EQ(manager().createTemplate(szName, nullptr, 0, &pTemplate), 0) << szName;
        return pTemplate;
    }

    // A component of the template, made with its type (none for null).
    static OE::IEntityTemplateComponent* makeComponent(OE::IEntityTemplate* pTemplate, oeConstStr szName,
                                                       oeConstStr szType)
    {
        OE::IEntityTemplateComponent* pComponent = nullptr;
        EXPECT_EQ(pTemplate->createComponent(szName, &pComponent), 0) << szName;
        // A failed creation is reported once above and skips setType, so no null pointer is
        // followed here.
        if (pComponent && szType)
        {
            EXPECT_EQ(pComponent->setType(szType), 0) << szType;
        }
        return pComponent;
    }

    // The result is handed back unchecked, so the calling test has to judge it.
    static OE::CCompiledEntityTemplate* compile(oeConstStr szName, oeInt sceneMode = OE::SCENE_MODE_PLAY_RUNTIME,
                                                oeInt networkMode = OE::NETWORK_MODE_NONE)
    {
        return manager().getCompiledEntityTemplate(szName, sceneMode, networkMode);
    }

    // The value is zeroed before it is filled, so a failed parse leaves no random bytes. The index
    // is stored as given and not checked against a property table.
    static OE::PROPERTY_VALUE parsed(oeConstStr szType, oeConstStr szText, uint16_t index)
    {
        OE::PROPERTY_VALUE value = {};
        value.index = index;
        EXPECT_EQ(OE::SetScriptValueFromString(&value.value, szType, szText), 0) << szType << " " << szText;
        return value;
    }

    static std::string text(oeConstStr szText) { return szText ? szText : "(null)"; }

    static OE::CEntityTagPool& tagPool() { return *OE::GetEntityTagPool(); }

private:
    CFakeModule m_Module;
};
}
