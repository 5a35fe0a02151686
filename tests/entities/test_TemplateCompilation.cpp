/*
 * Checks how an entity template and its ancestors are folded into one compiled template for a
 * given scene mode and network mode. Templates are set up by name, then compiled through the
 * fixture's helper, which gives null on failure, or through init on a local object where the
 * result code matters. Mode lists decide what takes part, and texts, priority, tags, layer and
 * meta-properties are then merged along the chain. Typed values are built from the merged texts
 * only when first asked for. Most failures are checked by their exact log lines.
 */
#include "EntityFixture.h"

#include "oeCore/entities/EntityModes.h"

#include "../LogCapture.h"

namespace
{
using OETest::EntityFramework;

class TemplateCompilation : public EntityFramework
{
protected:
    // The property text of a compiled component, "(absent)" when there is none.
    static std::string textOf(OE::CCompiledEntityTemplate* pCompiled, oeConstStr szComponent, oeConstStr szProperty)
    {
        // A missing template gets its own text, so a failed compilation is not mistaken for a
        // missing component or property.
        if (!pCompiled)
            return "(no template)";
        const OE::ICompiledEntityTemplateComponent* pComponent = pCompiled->getComponent(szComponent);
        if (!pComponent)
            return "(absent)";
        const oeConstStr szText = pComponent->getPropertyText(szProperty);
        // A std::string must not be built from a null pointer, so a missing property becomes a
        // visible word. The returned string is a copy and does not depend on the template's
        // lifetime.
        return szText ? szText : "(absent)";
    }
};

TEST_F(TemplateCompilation, ModeNamesAndListsIgnoreCaseAndBlanks)
{
    EXPECT_EQ(OE::GetSceneModeFromName("playstudio"), OE::SCENE_MODE_PLAY_STUDIO);
    // The whole name has to match: being the end of "PlayStudio" and "EditStudio" is not enough.
    EXPECT_EQ(OE::GetSceneModeFromName("Studio"), OE::SCENE_MODE_UNKNOWN);
    EXPECT_EQ(OE::GetNetworkModeFromName("DEDICATEDSERVER"), OE::NETWORK_MODE_DEDICATED_SERVER);
    EXPECT_EQ(OE::GetNetworkModeFromName(nullptr), OE::NETWORK_MODE_UNKNOWN);

    // No list at all means no restriction, whereas the empty list below matches nothing.
    EXPECT_TRUE(OE::SceneModeListMatches(nullptr, OE::SCENE_MODE_EDIT_STUDIO));
    EXPECT_TRUE(OE::SceneModeListMatches(" EditStudio ,\tPlayRuntime\n", OE::SCENE_MODE_PLAY_RUNTIME));
    EXPECT_FALSE(OE::SceneModeListMatches("EditStudio", OE::SCENE_MODE_PLAY_RUNTIME));
    EXPECT_FALSE(OE::SceneModeListMatches("", OE::SCENE_MODE_EDIT_STUDIO));
    // An unknown name matches no mode, not even the number it reads as.
    EXPECT_FALSE(OE::SceneModeListMatches("Studio", OE::SCENE_MODE_UNKNOWN));
    EXPECT_TRUE(OE::NetworkModeListMatches("client,PeerToPeer", OE::NETWORK_MODE_PEER_TO_PEER));
}

TEST_F(TemplateCompilation, OwnModesChooseWhetherTheTemplateCompiles)
{
    OE::IEntityTemplate* pTemplate = makeTemplate("Crate");
    // An empty component name addresses the template itself.
    pTemplate->setMetaProperty("", "sceneModes", "PlayStudio, PlayRuntime");
    // The log is captured before the first compilation, because the count of 0 below has to cover
    // all four.
    OETest::CLogCapture log;
    EXPECT_NE(compile("Crate", OE::SCENE_MODE_PLAY_STUDIO), nullptr);
    EXPECT_NE(compile("Crate", OE::SCENE_MODE_PLAY_RUNTIME), nullptr);
    EXPECT_EQ(compile("Crate", OE::SCENE_MODE_EDIT_STUDIO), nullptr);
    EXPECT_EQ(compile("Crate", OE::SCENE_MODE_REMOTE_CONTROL), nullptr);
    // The unsupported mode is not logged.
    EXPECT_EQ(log.count(), 0u);

    // The helper gives only null, so the template is compiled directly here to see which result
    // code stands behind it.
    OE::CCompiledEntityTemplate compiled;
    EXPECT_EQ(compiled.init(*manager().findTemplate("Crate"), OE::SCENE_MODE_EDIT_STUDIO, OE::NETWORK_MODE_NONE),
              OE_F_ENTITY_UNSUPPORTED_MODE);
    // A compiled template is cleared after a failed init too, just as after a successful one.
    compiled.clear();
}

TEST_F(TemplateCompilation, ParentsAndComponentsAreChosenByTheirModes)
{
    OE::IEntityTemplate* pCrate = makeTemplate("Crate");
    // A parent is only a name until compilation, so it may be added before the template of that
    // name exists.
    pCrate->addParent("ClientSide");
    OE::IEntityTemplate* pClientSide = makeTemplate("ClientSide");
    pClientSide->setMetaProperty("", "networkModes", "Client");
    makeComponent(pClientSide, "Glow", "Light");
    // A typed component with its own modes, and a typeless one that is always used.
    makeComponent(pCrate, "Body", "Mesh");
    // "None" is a mode of its own and not an empty choice: Body is used when the network mode is
    // none and in no other.
    pCrate->setMetaProperty("Body", "networkModes", "None");
    makeComponent(pCrate, "Notes", nullptr);

    // ClientSide does not allow a listen server, so it is skipped together with its Glow. Unlike a
    // template's own unsupported mode, an excluded parent does not fail the compilation.
    OE::CCompiledEntityTemplate* pListen = compile("Crate", OE::SCENE_MODE_PLAY_RUNTIME, OE::NETWORK_MODE_LISTEN_SERVER);
    ASSERT_NE(pListen, nullptr);
    EXPECT_EQ(pListen->getComponent("Glow"), nullptr);
    EXPECT_EQ(pListen->getComponent("Body"), nullptr);
    EXPECT_NE(pListen->getComponent("Notes"), nullptr);

    OE::CCompiledEntityTemplate* pClient = compile("Crate", OE::SCENE_MODE_PLAY_RUNTIME, OE::NETWORK_MODE_CLIENT);
    ASSERT_NE(pClient, nullptr);
    // The lower-case name finds "Glow", as component lookup ignores case.
    EXPECT_NE(pClient->getComponent("glow"), nullptr);
    EXPECT_EQ(pClient->getComponent("Body"), nullptr);

    OE::CCompiledEntityTemplate* pNone = compile("Crate", OE::SCENE_MODE_PLAY_RUNTIME, OE::NETWORK_MODE_NONE);
    ASSERT_NE(pNone, nullptr);
    // Body and Notes remain. Glow is gone, since its parent is meant for clients only.
    EXPECT_EQ(pNone->getNumComponents(), 2u);
    EXPECT_STREQ(pNone->getComponentFromIndex(0)->getName(), "Body");
}

TEST_F(TemplateCompilation, TextsOfTheDerivingTemplateWinAndParentsGoInNameOrder)
{
    OE::IEntityTemplate* pChild = makeTemplate("Child");
    // Added in the other order: parents are kept, and folded, by name.
    pChild->addParent("Zeta");
    // Had the order of adding counted, Alpha would be folded after Zeta and the colour below would
    // be red.
    pChild->addParent("Alpha");
    OE::IEntityTemplate* pAlpha = makeTemplate("Alpha");
    OE::IEntityTemplate* pZeta = makeTemplate("Zeta");
    makeComponent(pAlpha, "Body", "Mesh")->setProperty("colour", "red");
    pAlpha->getComponent("Body")->setProperty("scale", "2");
    pAlpha->getComponent("Body")->setProperty("mass", "4");
    // A component without a type takes the one its chain already gave it, so Body stays a "Mesh"
    // although neither Zeta nor Child names a type.
    makeComponent(pZeta, "Body", nullptr)->setProperty("colour", "blue");
    pZeta->getComponent("Body")->setProperty("scale", "3");
    makeComponent(pChild, "Body", nullptr)->setProperty("scale", "5");

    OE::CCompiledEntityTemplate* pCompiled = compile("Child");
    ASSERT_NE(pCompiled, nullptr);
    EXPECT_STREQ(pCompiled->getComponent("Body")->getType(), "Mesh");
    // Each step overwrites only the texts it sets. Going from Alpha to Zeta to Child, the scale
    // goes from 2 to 3 to 5, the colour from red to blue, and the mass keeps Alpha's 4.
    EXPECT_EQ(textOf(pCompiled, "Body", "colour"), "blue");
    EXPECT_EQ(textOf(pCompiled, "Body", "scale"), "5");
    EXPECT_EQ(textOf(pCompiled, "Body", "mass"), "4");
    EXPECT_EQ(textOf(pCompiled, "Body", "position"), "(absent)");

    // Another type for the same component ends the compilation.
    pChild->getComponent("Body")->setType("Light");
    OETest::CLogCapture log;
    OE::CCompiledEntityTemplate compiled;
    // The result is the general failure code, while the log line carries a more specific one, so
    // the two have to be checked separately.
    EXPECT_EQ(compiled.init(*manager().findTemplate("Child"), OE::SCENE_MODE_PLAY_RUNTIME, OE::NETWORK_MODE_NONE),
              OE_F_FAIL);
    compiled.clear();
    EXPECT_TRUE(log.has(OE::LOG_CHANNEL_ERROR,
                        "[2147483852:OE_F_UNKNOWN_ENTITY_TEMPLATE] Unable to compile template component : Body with "
                        "different type from parent when compiling template: Child"));
    EXPECT_EQ(compile("Child"), nullptr);
}

TEST_F(TemplateCompilation, PriorityIsTheTemplatesOwnOrTheHighestOfTheChain)
{
    // NULL_ENTITY_PRIORITY means that none was set. A child without one takes the highest of its
    // parents, so 3 and 7 give 7, and 0 if no template has one. A priority of its own wins even
    // when it is lower: 2 beats 7 and 9, and -5 beats 9.
    const struct
    {
        int16_t own;
        int16_t first;
        int16_t second;
        int16_t expected;
    } cases[] = {
        {OE::NULL_ENTITY_PRIORITY, 3, 7, 7},
        {OE::NULL_ENTITY_PRIORITY, 7, OE::NULL_ENTITY_PRIORITY, 7},
        {OE::NULL_ENTITY_PRIORITY, OE::NULL_ENTITY_PRIORITY, OE::NULL_ENTITY_PRIORITY, 0},
        {2, 7, 9, 2},
        {-5, OE::NULL_ENTITY_PRIORITY, 9, -5},
    };
    for (const auto& c : cases)
    {
        // The cases reuse the same three names, so the templates of the case before have to go
        // first.
        DestroyEntityTemplates();
        makeTemplate("Child")->setPriority(c.own);
        manager().findTemplate("Child")->addParent("A");
        manager().findTemplate("Child")->addParent("B");
        makeTemplate("A")->setPriority(c.first);
        makeTemplate("B")->setPriority(c.second);
        OE::CCompiledEntityTemplate* pCompiled = compile("Child");
        ASSERT_NE(pCompiled, nullptr);
        // The streamed numbers tell which row failed, as the loop adds no other trace.
        EXPECT_EQ(pCompiled->getPriority(), c.expected) << c.own << " " << c.first << " " << c.second;
    }
}

TEST_F(TemplateCompilation, UnknownAndRepeatedAncestorsFailWithTheirLines)
{
    OE::IEntityTemplate* pChild = makeTemplate("Child");
    pChild->addParent("Left");
    pChild->addParent("Right");
    // Left and Right share Base, so it is reached twice although there is no cycle. Compilation
    // refuses any repeated ancestor and not only an endless one.
    makeTemplate("Left")->addParent("Base");
    makeTemplate("Right")->addParent("Base");
    makeTemplate("Base");
    OETest::CLogCapture log;
    EXPECT_EQ(compile("Child"), nullptr);
    // Parents go in name order, so Left takes Base first and the repeat is met under Right. The
    // message therefore names Right and not Child, where the compilation began.
    EXPECT_TRUE(log.has(OE::LOG_CHANNEL_ERROR, "[2147483857:OE_F_ENTITY_TEMPLATE_PARENT_ALREADY_PROCESSED] Already "
                                               "processed parent: Base when compiling template: Right"));

    // Without Right the shared ancestor is no longer repeated, so the next failure can come only
    // from the missing parent.
    pChild->removeParent("Right");
    pChild->addParent("Missing");
    EXPECT_EQ(compile("Child"), nullptr);
    EXPECT_TRUE(log.has(OE::LOG_CHANNEL_ERROR, "[2147483852:OE_F_UNKNOWN_ENTITY_TEMPLATE] Could not find parent "
                                               "template: Missing when compiling template: Child"));
}

TEST_F(TemplateCompilation, SelectorIsFoldedInForEditingOnly)
{
    OE::IEntityTemplate* pCrate = makeTemplate("Crate");
    // The selector is named by a meta-property of the template and is not one of its parents.
    pCrate->setMetaProperty("", "selector", "BoxSelector");
    OE::IEntityTemplate* pSelector = makeTemplate("BoxSelector");
    makeComponent(pSelector, "Selector", "Mesh")->setProperty("colour", "yellow");

    OE::CCompiledEntityTemplate* pEdit = compile("Crate", OE::SCENE_MODE_EDIT_STUDIO);
    ASSERT_NE(pEdit, nullptr);
    // The selector's component becomes part of the crate's own compiled template.
    EXPECT_EQ(textOf(pEdit, "Selector", "colour"), "yellow");
    OE::CCompiledEntityTemplate* pPlay = compile("Crate", OE::SCENE_MODE_PLAY_STUDIO);
    ASSERT_NE(pPlay, nullptr);
    // The same template compiled for play leaves the selector out without failing.
    EXPECT_EQ(pPlay->getComponent("Selector"), nullptr);

    OETest::CLogCapture log;
    // Setting the meta-property again replaces the earlier name, and in edit mode an unknown
    // selector ends the compilation just as an unknown parent does.
    pCrate->setMetaProperty("", "selector", "NoSuchSelector");
    EXPECT_EQ(compile("Crate", OE::SCENE_MODE_EDIT_STUDIO), nullptr);
    EXPECT_TRUE(log.has(OE::LOG_CHANNEL_ERROR, "[2147483852:OE_F_UNKNOWN_ENTITY_TEMPLATE] Could not find selector "
                                               "template: NoSuchSelector when compiling template: Crate"));
}

// A selector whose own modes exclude the compilation, naming itself through
// another: the processed list stops it.
TEST_F(TemplateCompilation, SelectorCycleEndsTheCompilation)
{
    makeTemplate("Crate")->setMetaProperty("", "selector", "S1");
    OE::IEntityTemplate* pS1 = makeTemplate("S1");
    // This list does not allow the edit mode compiled below, yet the selector that S1 names is
    // still followed.
    pS1->setMetaProperty("", "sceneModes", "PlayRuntime");
    pS1->setMetaProperty("", "selector", "S2");
    OE::IEntityTemplate* pS2 = makeTemplate("S2");
    pS2->setMetaProperty("", "sceneModes", "PlayRuntime");
    // The lower-case name has to be recognised as the S1 already processed. If case counted, this
    // round of the cycle would go unnoticed.
    pS2->setMetaProperty("", "selector", "s1");

    OETest::CLogCapture log;
    // The path is Crate, S1, S2 and S1 again, and the second visit to S1 is refused while S2 is
    // being processed.
    EXPECT_EQ(compile("Crate", OE::SCENE_MODE_EDIT_STUDIO), nullptr);
    EXPECT_TRUE(log.has(OE::LOG_CHANNEL_ERROR, "[2147483857:OE_F_ENTITY_TEMPLATE_PARENT_ALREADY_PROCESSED] Already "
                                               "processed selector : S1 when compiling template: S2"));
}

TEST_F(TemplateCompilation, MetaPropertiesTagsAndLayerAreFolded)
{
    OE::IEntityTemplate* pChild = makeTemplate("Child");
    pChild->addParent("Base");
    // The child's "false" has to win over the "true" that Base sets below.
    pChild->setMetaProperty("", "networked", "false");
    pChild->setMetaProperty("", "sceneModes", "PlayRuntime");
    // The child has no component called Body: meta-properties are kept under a component's name
    // whether or not the component exists.
    pChild->setMetaProperty("Body", "sceneModes", "PlayRuntime");
    // This spelling is used before Base's "CRATE", so it is the one the compiled template shows.
    pChild->addTag("crate");
    OE::IEntityTemplate* pBase = makeTemplate("Base");
    pBase->setMetaProperty("", "networked", "true");
    pBase->setMetaProperty("", "SyncOnCreate", "1");
    pBase->setMetaProperty("", "SuggestInheritTemplates", "Crate");
    pBase->setLayer("Props");
    pBase->addTag("Wood");
    pBase->addTag("CRATE");

    // No modes are passed, so the helper's default scene mode has to be one the child allows, or
    // this would be null.
    OE::CCompiledEntityTemplate* pCompiled = compile("Child");
    ASSERT_NE(pCompiled, nullptr);
    oeConstStr szValue = nullptr;
    EXPECT_EQ(pCompiled->getMetaProperty("", "networked", &szValue), 0);
    EXPECT_STREQ(szValue, "false");
    EXPECT_EQ(pCompiled->getMetaProperty("", "SyncOnCreate", &szValue), 0);
    // A template's own mode list and its inheritance hint concern only the template itself, so
    // neither reaches the compiled result.
    EXPECT_EQ(pCompiled->getMetaProperty("", "sceneModes", &szValue), OE_F_UNKNOWN_TEMPLATE_META_PROPERTY);
    EXPECT_EQ(pCompiled->getMetaProperty("", "SuggestInheritTemplates", &szValue),
              OE_F_UNKNOWN_TEMPLATE_META_PROPERTY);
    // A component's own mode lists are folded like any other meta-property.
    EXPECT_EQ(pCompiled->getMetaProperty("Body", "sceneModes", &szValue), 0);
    // The two entries are the template itself, under the empty name, and Body.
    EXPECT_EQ(pCompiled->getNumMetaPropertyComponents(), 2u);
    // "networked" is set by both templates but counted once, and "SyncOnCreate" is the other. The
    // two left out above do not count.
    EXPECT_EQ(pCompiled->getNumMetaProperties(""), 2u);

    // Tags are kept once, spelled as first interned.
    ASSERT_EQ(pCompiled->getNumTags(), 2u);
    EXPECT_STREQ(pCompiled->getTag(0), "crate");
    EXPECT_STREQ(pCompiled->getTag(1), "Wood");
    EXPECT_TRUE(pCompiled->hasTag("wood"));
    // An index past the last tag gives null, so a caller can stop there.
    EXPECT_EQ(pCompiled->getTag(2), nullptr);
    // The child sets no layer, so it takes the one from Base, while the name below stays its own.
    EXPECT_STREQ(pCompiled->getLayer(), "Props");
    EXPECT_STREQ(pCompiled->getName(), "Child");
}

TEST_F(TemplateCompilation, TypedValuesAreBuiltOnceAndWarnAboutWhatTheTypeLacks)
{
    OE::IEntityTemplate* pCrate = makeTemplate("Crate");
    OE::IEntityTemplateComponent* pBody = makeComponent(pCrate, "Body", "Mesh");
    pBody->setProperty("scale", "4");
    pBody->setProperty("colour", "red");
    pBody->setProperty("wobble", "1");
    pBody->setProperty("position", "1 2 3");
    // No type called "Sound" is known, yet the compilation below still succeeds. The type matters
    // only when typed values are asked for.
    makeComponent(pCrate, "Glow", "Sound")->setProperty("range", "3");

    OE::CCompiledEntityTemplate* pCompiled = compile("Crate");
    ASSERT_NE(pCompiled, nullptr);
    // The capture starts after the compilation, so it holds only what building the values reports.
    OETest::CLogCapture log;
    uint16_t count = 0;
    const OE::PROPERTY_VALUE* pValues = nullptr;
    ASSERT_EQ(pCompiled->getComponent("Body")->getProperties(&count, &pValues), 0);
    // Four texts were set but only two values come out: wobble is not a property of the type, and
    // the text for position could not be turned into a value. Neither one fails the call.
    ASSERT_EQ(count, 2);
    // Values come in the order of the type's property table and not in the order they were set:
    // colour is 0 and scale is 4.
    EXPECT_EQ(pValues[0].index, 0);
    EXPECT_STREQ(pValues[0].value.data.szText, "red");
    EXPECT_EQ(pValues[1].index, 4);
    EXPECT_EQ(pValues[1].value.data.intValue, 4);
    EXPECT_EQ(log.on(OE::LOG_CHANNEL_WARNING),
              (std::vector<std::string>{
                  "[2147483748:OE_F_UNKNOWN_SCRIPT_VALUE_TYPE] Error compiling entity template component: Body. "
                  "Unable to set property : position with value : 1 2 3",
                  "[2147483873:OE_F_UNKNOWN_ENTITY_PROPERTY_NAME] Error compiling entity template component: Body. "
                  "Unknown property: wobble.",
              }));
    // The second call hands out the values already built. If they were built again, the two
    // warnings would be repeated and the count below would be 4.
    ASSERT_EQ(pCompiled->getComponent("Body")->getProperties(&count, &pValues), 0);
    EXPECT_EQ(log.count(), 2u);

    // Without a known type there is no property table to build from, so the whole call fails
    // instead of skipping single values.
    EXPECT_EQ(pCompiled->getComponent("Glow")->getProperties(&count, &pValues), OE_F_UNKNOWN_ENTITY_COMPONENT_TYPE);
    EXPECT_TRUE(log.has(OE::LOG_CHANNEL_WARNING, "[2147483867:OE_F_UNKNOWN_ENTITY_COMPONENT_TYPE] Error compiling "
                                                 "entity template component: Glow. Unknown component type: Sound."));
}

TEST_F(TemplateCompilation, ValuesMatchTheTemplateWithThisStandingForTheEntity)
{
    OE::IEntityTemplate* pLamp = makeTemplate("Lamp");
    OE::IEntityTemplateComponent* pBody = makeComponent(pLamp, "Body", "Mesh");
    pBody->setProperty("target", "@This");
    // The marker ignores case and may be followed by a component name. For the entity "lamp01"
    // this text stands for "lamp01.Light".
    pBody->setProperty("link", "@THIS.Light");
    pBody->setProperty("scale", "4");
    OE::ICompiledEntityTemplateComponent* pCompiled = compile("Lamp")->getComponent("Body");
    ASSERT_NE(pCompiled, nullptr);

    // Names are compared without regard to case, so "lamp01" matches for the entity "Lamp01",
    // while "lamp02" does not. The last row asks for index 2, which the template does not set: it
    // is reported as not found and never as a match.
    const struct
    {
        const char* szType;
        const char* szText;
        uint16_t index;
        const char* szEntity;
        bool found;
        bool matches;
    } cases[] = {
        {"ENTITY", "lamp01", 5, "Lamp01", true, true},
        {"ENTITY", "lamp02", 5, "Lamp01", true, false},
        {"ENTITYCOMPONENT", "LAMP01.light", 1, "lamp01", true, true},
        {"ENTITYCOMPONENT", "lamp01.Glow", 1, "lamp01", true, false},
        {"INT", "4", 4, "lamp01", true, true},
        {"INT", "5", 4, "lamp01", true, false},
        {"FLOAT", "1", 2, "lamp01", false, false},
    };
    for (const auto& c : cases)
    {
        OE::PROPERTY_VALUE value = parsed(c.szType, c.szText, c.index);
        // Starts as the opposite of the expected answer, so a call that forgets to set it is
        // caught.
        bool bFound = !c.found;
        EXPECT_EQ(pCompiled->propertyValueMatches(&value, c.szEntity, &bFound), c.matches) << c.szText;
        EXPECT_EQ(bFound, c.found) << c.szText;
        // The parsed value may own a text, so it is freed in each round.
        OE::ResetPropertyValue(&value);
    }
}
}
