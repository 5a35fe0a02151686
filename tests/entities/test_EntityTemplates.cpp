/*
 * Entity templates are exercised through the exported functions, the template interface and the
 * manager behind them. Templates hold parents, tags, components and meta properties by name, found
 * without regard to case and listed in name order. Compiling a template by name, scene mode and
 * network mode gives a cached result and clears the manager's modified mark; a real change sets
 * the mark again. The parameterised suite at the end prepares one compiled template, applies a
 * single change per case and checks that mark.
 */
#include "EntityFixture.h"

#include "oeCore/oeComponents.h"
#include "oeCore/oeEntityTemplates.h"

#include "../AssertCapture.h"

#include <functional>

namespace
{
using OETest::EntityFramework;

// The loop must stop at the count, since getParent gives null past the end and a string can't be
// built from null.
std::vector<std::string> Parents(const OE::IEntityTemplate& t)
{
    std::vector<std::string> names;
    for (oeUInt i = 0; i < t.getNumParents(); ++i)
        names.push_back(t.getParent(i));
    return names;
}

std::vector<std::string> Tags(const OE::IEntityTemplate& t)
{
    std::vector<std::string> names;
    for (uint16_t i = 0; i < t.getNumTags(); ++i)
        names.push_back(t.getTag(i));
    return names;
}

// Adds nothing to the framework fixture, but gives these tests their own suite name and a base for
// the parameterised suite.
class EntityTemplates : public EntityFramework
{
};

TEST_F(EntityTemplates, TemplateKeepsParentsTagsAndComponentsInNameOrder)
{
    OE::IEntityTemplate* pTemplate = nullptr;
    ASSERT_EQ(CreateEntityTemplate("vehicles/Ship", &pTemplate), 0);
    EXPECT_STREQ(pTemplate->getName(), "vehicles/Ship");
    EXPECT_EQ(pTemplate->getFileName(), nullptr);
    EXPECT_EQ(pTemplate->getSourceLine(), 0u);
    EXPECT_STREQ(pTemplate->getDescription(), "");
    EXPECT_EQ(pTemplate->getPriority(), OE::NULL_ENTITY_PRIORITY);
    EXPECT_EQ(pTemplate->getCompleteEntity(), 1);
    EXPECT_EQ(pTemplate->getLayer(), nullptr);

    EXPECT_EQ(pTemplate->addParent("zeta"), 0);
    EXPECT_EQ(pTemplate->addParent("Alpha"), 0);
    // The same parent in other letters is accepted without being added again, and the first
    // spelling, "Alpha", stays.
    EXPECT_EQ(pTemplate->addParent("ALPHA"), 0);
    // The leading space makes the name invalid, and a refused name leaves the list as it was.
    EXPECT_EQ(pTemplate->addParent(" Beta"), OE_F_INVALID_ENTITY_TEMPLATE_NAME);
    EXPECT_EQ(Parents(*pTemplate), (std::vector<std::string>{"Alpha", "zeta"}));
    // Removing a parent that isn't there counts as success.
    EXPECT_EQ(pTemplate->removeParent("Gamma"), 0);
    EXPECT_EQ(pTemplate->removeParent("ZETA"), 0);
    EXPECT_EQ(Parents(*pTemplate), (std::vector<std::string>{"Alpha"}));
    EXPECT_EQ(pTemplate->getParent(1), nullptr);

    EXPECT_EQ(pTemplate->addTag("wood"), 0);
    EXPECT_EQ(pTemplate->addTag("Metal"), 0);
    EXPECT_EQ(pTemplate->addTag("WOOD"), 0);
    EXPECT_EQ(pTemplate->addTag("a,b"), OE_F_INVALID_ENTITY_TAG_NAME);
    EXPECT_EQ(Tags(*pTemplate), (std::vector<std::string>{"Metal", "wood"}));
    EXPECT_TRUE(pTemplate->hasTag("metal"));
    EXPECT_EQ(pTemplate->removeTag("metal"), 0);
    EXPECT_FALSE(pTemplate->hasTag("Metal"));

    EXPECT_EQ(pTemplate->setLayer("bad layer"), OE_F_INVALID_LAYER_NAME);
    EXPECT_EQ(pTemplate->setLayer("Props"), 0);
    EXPECT_STREQ(pTemplate->getLayer(), "Props");

    OE::IEntityTemplateComponent* pBody = nullptr;
    EXPECT_EQ(pTemplate->createComponent("Body", &pBody), 0);
    // The clash is found without regard to case. The out pointer may be null when the caller
    // doesn't need the component.
    EXPECT_EQ(pTemplate->createComponent("body", nullptr), OE_F_ENTITY_COMPONENT_TEMPLATE_NAME_ALREADY_EXISTS);
    EXPECT_EQ(pTemplate->createComponent("1st", nullptr), OE_F_INVALID_ENTITY_COMPONENT_NAME);
    EXPECT_EQ(pTemplate->createComponent("Anchor", nullptr), 0);
    // "Anchor" was created after "Body" but sorts before it, so it takes index 0. The pointer to
    // "Body" still holds after the insertion.
    EXPECT_STREQ(pTemplate->getComponentFromIndex(0)->getName(), "Anchor");
    EXPECT_EQ(pTemplate->getComponent("BODY"), pBody);
    EXPECT_EQ(pBody->getTemplate(), pTemplate);
    EXPECT_EQ(pTemplate->getComponentFromIndex(2), nullptr);
    {
        // A null name raises an assertion as well as returning an error. The capture keeps the
        // report so its count and expression can be checked, and its scope ends before the next
        // calls.
        OETest::CAssertCapture asserts;
        EXPECT_EQ(pTemplate->createComponent(nullptr, nullptr), OE_F_INVALID_ARG);
        ASSERT_EQ(asserts.count(), 1u);
        EXPECT_EQ(asserts.reports()[0].expression, "szName");
    }
    EXPECT_EQ(pTemplate->removeComponent("Absent"), 0);
    EXPECT_EQ(pTemplate->removeComponent("anchor"), 0);
    EXPECT_EQ(pTemplate->getNumComponents(), 1u);
}

TEST_F(EntityTemplates, TemplateComponentPropertiesAreTextsByName)
{
    OE::IEntityTemplate* pTemplate = makeTemplate("Crate");
    OE::IEntityTemplateComponent* pBody = makeComponent(pTemplate, "Body", "Mesh");
    EXPECT_STREQ(pBody->getType(), "Mesh");
    // A refused type leaves the earlier one in place.
    EXPECT_EQ(pBody->setType("no type"), OE_F_INVALID_ENTITY_COMPONENT_TYPE);
    EXPECT_STREQ(pBody->getType(), "Mesh");

    EXPECT_EQ(pBody->setProperty("scale", "2"), 0);
    // A null value still creates the property: it reads back as text, while the missing "mass"
    // gives a null pointer.
    EXPECT_EQ(pBody->setProperty("Colour", nullptr), 0);
    // Overwrites "scale" instead of adding a third property, so index 2 is already past the end
    // below.
    EXPECT_EQ(pBody->setProperty("SCALE", "3"), 0);
    EXPECT_STREQ(pBody->getProperty("scale"), "3");
    EXPECT_STREQ(pBody->getProperty("colour"), "");
    EXPECT_EQ(pBody->getProperty("mass"), nullptr);
    oeConstStr szName = nullptr;
    oeConstStr szValue = nullptr;
    EXPECT_EQ(pBody->getPropertyFromIndex(0, &szName, &szValue), 0);
    EXPECT_STREQ(szName, "Colour");
    EXPECT_EQ(pBody->getPropertyFromIndex(2, &szName, &szValue), OE_F_UNKNOWN_ENTITY_TEMPLATE_PROPERTY);
    EXPECT_EQ(pBody->removeProperty("mass"), 0);
    EXPECT_EQ(pBody->removeProperty("colour"), 0);
    EXPECT_EQ(pBody->getNumProperties(), 1u);
    EXPECT_EQ(pBody->setType(nullptr), 0);
    EXPECT_EQ(pBody->getType(), nullptr);
}

TEST_F(EntityTemplates, MetaPropertiesAreGroupedByComponentName)
{
    OE::IEntityTemplate* pTemplate = makeTemplate("Crate");
    EXPECT_EQ(pTemplate->setMetaProperty("", "networked", "true"), 0);
    EXPECT_EQ(pTemplate->setMetaProperty("Body", "networkModes", "None"), 0);
    EXPECT_EQ(pTemplate->setMetaProperty("Body", "sceneModes", nullptr), 0);
    // Both names match in other letters, so this replaces "None" with "Client" and adds neither a
    // group nor a property.
    EXPECT_EQ(pTemplate->setMetaProperty("body", "NETWORKMODES", "Client"), 0);
    EXPECT_EQ(pTemplate->getNumMetaPropertyComponents(), 2u);

    oeConstStr szValue = nullptr;
    EXPECT_EQ(pTemplate->getMetaProperty("BODY", "networkmodes", &szValue), 0);
    EXPECT_STREQ(szValue, "Client");
    EXPECT_EQ(pTemplate->getMetaProperty("Body", "sceneModes", &szValue), 0);
    EXPECT_STREQ(szValue, "");
    // An unknown property in a known group and an unknown group give the same error.
    EXPECT_EQ(pTemplate->getMetaProperty("Body", "selector", &szValue), OE_F_UNKNOWN_TEMPLATE_META_PROPERTY);
    EXPECT_EQ(pTemplate->getMetaProperty("Mast", "networked", &szValue), OE_F_UNKNOWN_TEMPLATE_META_PROPERTY);

    oeConstStr szComponent = nullptr;
    uint16_t count = 0;
    EXPECT_EQ(pTemplate->getMetaPropertyComponentFromIndex(0, &szComponent, &count), 0);
    EXPECT_STREQ(szComponent, "");
    EXPECT_EQ(count, 1);
    EXPECT_EQ(pTemplate->getMetaPropertyComponentFromIndex(2, &szComponent, &count), OE_F_FAIL);
    EXPECT_EQ(pTemplate->getNumMetaProperties("Body"), 2u);
    EXPECT_EQ(pTemplate->getNumMetaProperties("Mast"), 0u);
    oeConstStr szName = nullptr;
    // Within "Body", "networkModes" sorts before "sceneModes", which puts the latter at index 1.
    EXPECT_EQ(pTemplate->getMetaPropertyFromIndex("Body", 1, &szName, &szValue), 0);
    EXPECT_STREQ(szName, "sceneModes");
    EXPECT_EQ(pTemplate->getMetaPropertyFromIndex("Body", 2, &szName, &szValue), OE_F_UNKNOWN_TEMPLATE_META_PROPERTY);

    // The last property of an entry takes the entry with it.
    EXPECT_EQ(pTemplate->removeMetaProperty("Body", "networkModes"), 0);
    // "sceneModes" is still there, so the "Body" group stays and the count remains 2 until that
    // property goes too.
    EXPECT_EQ(pTemplate->removeMetaProperty("Body", "absent"), 0);
    EXPECT_EQ(pTemplate->getNumMetaPropertyComponents(), 2u);
    EXPECT_EQ(pTemplate->removeMetaProperty("Body", "sceneModes"), 0);
    EXPECT_EQ(pTemplate->getNumMetaPropertyComponents(), 1u);
    EXPECT_EQ(pTemplate->setMetaProperty(nullptr, "x", "1"), OE_F_INVALID_PROPERTY_NAME);
}

TEST_F(EntityTemplates, ManagerAndExportsCreateFindAndDestroy)
{
    // A missing name and a malformed one are told apart by their error codes.
    EXPECT_EQ(CreateEntityTemplate(nullptr, nullptr), OE_F_INVALID_ARG);
    EXPECT_EQ(CreateEntityTemplate("1bad", nullptr), OE_F_INVALID_ENTITY_TEMPLATE_NAME);
    EXPECT_EQ(CreateEntityTemplate("Crate", nullptr), 0);
    EXPECT_EQ(CreateEntityTemplate("CRATE", nullptr), OE_F_ENTITY_TEMPLATE_NAME_ALREADY_EXISTS);
    EXPECT_EQ(CreateEntityTemplate("Barrel", nullptr), 0);
    EXPECT_EQ(GetNumEntityTemplates(), 2u);
    EXPECT_STREQ(GetEntityTemplateFromIndex(0)->getName(), "Barrel");
    EXPECT_EQ(GetEntityTemplateFromIndex(2), nullptr);
    // "Barrel" sorts first although it was created second, which moves "Crate" to index 1.
    EXPECT_EQ(GetEntityTemplate("crate"), GetEntityTemplateFromIndex(1));
    EXPECT_EQ(GetEntityTemplate("Cart"), nullptr);

    EXPECT_EQ(DestroyEntityTemplate("Cart"), OE_F_UNKNOWN_ENTITY_TEMPLATE);
    EXPECT_EQ(DestroyEntityTemplate(nullptr), OE_F_INVALID_ARG);
    EXPECT_EQ(DestroyEntityTemplate("barrel"), 0);
    EXPECT_EQ(GetNumEntityTemplates(), 1u);
    EXPECT_EQ(DestroyEntityTemplates(), 0);
    EXPECT_EQ(GetNumEntityTemplates(), 0u);
    EXPECT_EQ(OE::g_pEntityTemplateComponentPool->getUsedCount(), 0u);

    // No template exists at this point, yet a valid name still gets a handle. Another spelling
    // gives the same pointer, so handles can be compared without reading the text; a name with a
    // space gets null.
    const oeConstStr szHandle = GetEntityTemplateNameReference("props/Lamp");
    ASSERT_NE(szHandle, nullptr);
    EXPECT_EQ(GetEntityTemplateNameReference("PROPS/LAMP"), szHandle);
    EXPECT_EQ(GetEntityTemplateNameReference("props lamp"), nullptr);

    const OE::ENTITY_COMPONENT_INFO* pInfo = GetEntityComponentInfo("mesh");
    ASSERT_NE(pInfo, nullptr);
    EXPECT_STREQ(pInfo->szType, "Mesh");
    // Compares addresses: the info points at the fixture's own scripting object.
    EXPECT_EQ(pInfo->pScriptingInfo, &OETest::MESH_SCRIPTING);
    EXPECT_EQ(pInfo->defaultPriority, 5);
    EXPECT_EQ(GetEntityComponentInfo("Sound"), nullptr);

    // Without the resource manager no file is found or read.
    EXPECT_EQ(LoadEntityTemplates("templates", nullptr), OE_F_UNKNOWN_COMPONENT_INSTANCE);
    EXPECT_EQ(LoadEntityTemplatesFile("templates\\crate.template", nullptr), OE_F_UNKNOWN_COMPONENT_INSTANCE);
}

TEST_F(EntityTemplates, FilesAreComparedAsPaths)
{
    OE::CEntityTemplate* pA = nullptr;
    OE::CEntityTemplate* pB = nullptr;
    ASSERT_EQ(manager().createTemplate("Zed", "templates\\props.template", 12, &pA), 0);
    // Differs from the first path in slash and letter case, yet counts as the same file.
    ASSERT_EQ(manager().createTemplate("Alpha", "Templates/PROPS.template", 3, &pB), 0);
    ASSERT_EQ(manager().createTemplate("Other", "templates\\other.template", 1, nullptr), 0);
    ASSERT_EQ(manager().createTemplate("Coded", nullptr, 0, nullptr), 0);
    // One copy of the path, whichever spelling came first.
    EXPECT_EQ(pA->getFileName(), pB->getFileName());
    EXPECT_STREQ(pA->getFileName(), "templates\\props.template");

    OE::ITemplatesInFileResult* pResult = GetEntityTemplatesInFile("TEMPLATES\\props.template");
    ASSERT_NE(pResult, nullptr);
    ASSERT_EQ(pResult->getCount(), 2u);
    oeUInt line = 0;
    EXPECT_STREQ(pResult->getTemplate(0, &line), "Alpha");
    EXPECT_EQ(line, 3u);
    EXPECT_STREQ(pResult->getTemplate(1, &line), "Zed");
    EXPECT_EQ(line, 12u);
    EXPECT_EQ(pResult->getTemplate(2, &line), nullptr);
    // The caller owns a reference to the result and must release it, even when it holds no
    // templates.
    pResult->release();

    EXPECT_EQ(manager().unloadTemplateFile(nullptr), OE_F_INVALID_ARG);
    // Drops the two templates of this file out of four; "Other", from another file, and "Coded",
    // which has none, remain.
    EXPECT_EQ(manager().unloadTemplateFile("templates/props.template"), 0);
    EXPECT_EQ(GetNumEntityTemplates(), 2u);
    EXPECT_EQ(GetEntityTemplate("Zed"), nullptr);
    EXPECT_NE(GetEntityTemplate("Other"), nullptr);
    pResult = GetEntityTemplatesInFile("templates\\props.template");
    EXPECT_EQ(pResult->getCount(), 0u);
    pResult->release();
}

// The same request gives the same compiled template until a template changes.
TEST_F(EntityTemplates, CompiledTemplatesAreCachedByNameAndModes)
{
    OE::IEntityTemplate* pCrate = makeTemplate("Crate");
    pCrate->setPriority(4);
    OE::CCompiledEntityTemplate* pCompiled = compile("Crate");
    ASSERT_NE(pCompiled, nullptr);
    // Compiling has cleared the mark that creating the template and setting its priority left.
    EXPECT_FALSE(manager().isModified());
    EXPECT_EQ(compile("CRATE"), pCompiled);

    // The modes are part of the cache key, so the client request gets its own object and the
    // earlier one stays cached beside it.
    OE::CCompiledEntityTemplate* pClient = compile("Crate", OE::SCENE_MODE_PLAY_RUNTIME, OE::NETWORK_MODE_CLIENT);
    ASSERT_NE(pClient, nullptr);
    EXPECT_NE(pClient, pCompiled);
    EXPECT_EQ(pClient->getNetworkMode(), OE::NETWORK_MODE_CLIENT);
    EXPECT_EQ(compile("Crate"), pCompiled);

    // Storing the value already held is no change and keeps the cache valid.
    pCrate->setPriority(4);
    EXPECT_FALSE(manager().isModified());
    pCrate->setPriority(9);
    EXPECT_TRUE(manager().isModified());
    // Going from 4 to 9 set the mark, so this request compiles afresh and sees the new priority.
    // The pointers obtained before the change aren't used again.
    EXPECT_EQ(compile("Crate")->getPriority(), 9);
    EXPECT_EQ(compile(nullptr), nullptr);
    EXPECT_EQ(compile("Cart"), nullptr);
}

// One case of the suite below. The function returns nothing, so an error code from the call inside
// is dropped; a change that was refused shows up as a manager still unmodified.
struct CHANGE
{
    // Becomes part of the test's name, so it must be unique among the cases and hold only
    // characters that GoogleTest accepts there.
    const char* szName;
    std::function<void(OE::IEntityTemplate&)> change;
};

// The shared fixture isn't parameterised itself, so the parameter interface is mixed in here to
// allow TEST_P.
class TemplateChanges : public EntityTemplates, public ::testing::WithParamInterface<CHANGE>
{
};

TEST_P(TemplateChanges, EveryChangeDropsTheCache)
{
    // The setup gives every removing case something to remove: a component, a property, a parent,
    // a tag and a meta property. "Base" may be named as a parent before its template exists, but
    // it is created before the compile.
    OE::IEntityTemplate* pCrate = makeTemplate("Crate");
    OE::IEntityTemplateComponent* pBody = makeComponent(pCrate, "Body", "Mesh");
    pBody->setProperty("scale", "2");
    pCrate->addParent("Base");
    pCrate->addTag("wood");
    pCrate->setMetaProperty("", "networked", "true");
    makeTemplate("Base");
    ASSERT_NE(compile("Crate"), nullptr);
    // The setup calls are changes too. Unless compiling has cleared their mark, the final check
    // would pass whatever the case did.
    ASSERT_FALSE(manager().isModified());
    // Some cases destroy templates, this one included, so afterwards only the manager is asked and
    // the template pointers are left alone.
    GetParam().change(*pCrate);
    EXPECT_TRUE(manager().isModified());
}

std::string ChangeName(const ::testing::TestParamInfo<CHANGE>& info)
{
    return info.param.szName;
}

// Each case has to alter something, because storing an equal value leaves the manager unmodified.
// For example, the complete-entity flag starts at 1 and is set to 0, and "mass" is new beside
// "scale". The last three cases ignore their argument and change the set of templates through the
// exported functions.
INSTANTIATE_TEST_SUITE_P(
    EachChange, TemplateChanges,
    ::testing::Values(
        CHANGE{"Description", [](OE::IEntityTemplate& tpl) { tpl.setDescription("A crate."); }},
        CHANGE{"CompleteEntity", [](OE::IEntityTemplate& tpl) { tpl.setCompleteEntity(0); }},
        CHANGE{"Priority", [](OE::IEntityTemplate& tpl) { tpl.setPriority(3); }},
        CHANGE{"AddParent", [](OE::IEntityTemplate& tpl) { tpl.addParent("Other"); }},
        CHANGE{"RemoveParent", [](OE::IEntityTemplate& tpl) { tpl.removeParent("base"); }},
        CHANGE{"CreateComponent", [](OE::IEntityTemplate& tpl) { tpl.createComponent("Lid", nullptr); }},
        CHANGE{"RemoveComponent", [](OE::IEntityTemplate& tpl) { tpl.removeComponent("Body"); }},
        CHANGE{"Layer", [](OE::IEntityTemplate& tpl) { tpl.setLayer("Props"); }},
        CHANGE{"AddTag", [](OE::IEntityTemplate& tpl) { tpl.addTag("metal"); }},
        CHANGE{"RemoveTag", [](OE::IEntityTemplate& tpl) { tpl.removeTag("wood"); }},
        CHANGE{"SetMetaProperty", [](OE::IEntityTemplate& tpl) { tpl.setMetaProperty("Body", "networkModes", "None"); }},
        CHANGE{"RemoveMetaProperty", [](OE::IEntityTemplate& tpl) { tpl.removeMetaProperty("", "networked"); }},
        CHANGE{"ComponentType", [](OE::IEntityTemplate& tpl) { tpl.getComponent("Body")->setType("Light"); }},
        CHANGE{"ComponentProperty", [](OE::IEntityTemplate& tpl) { tpl.getComponent("Body")->setProperty("mass", "3"); }},
        CHANGE{"RemoveComponentProperty",
               [](OE::IEntityTemplate& tpl) { tpl.getComponent("Body")->removeProperty("scale"); }},
        CHANGE{"CreateTemplate", [](OE::IEntityTemplate&) { CreateEntityTemplate("Barrel", nullptr); }},
        CHANGE{"DestroyTemplate", [](OE::IEntityTemplate&) { DestroyEntityTemplate("Base"); }},
        CHANGE{"DestroyTemplates", [](OE::IEntityTemplate&) { DestroyEntityTemplates(); }}),
    ChangeName);
}
