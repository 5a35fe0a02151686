/*
 * Checks what a scripting table makes of a class: sorted properties and commands, lookup by name,
 * checked access by index, and bulk load and save. The usual path resolves a name to an index,
 * puts it in a PROPERTY_VALUE with a type and data, and hands that to the owner. The result code
 * is then compared along with the owner's members, the trace stack or the captured logs and
 * asserts. The Reflection fixture registers the value types before a test and drops them
 * afterwards, since parsing and typed access depend on them. A value that holds text is released
 * by whoever filled it.
 */
#include "ReflectionFixture.h"
#include "TestOwner.h"

#include "../AssertCapture.h"
#include "../LogCapture.h"

#include <cstring>
#include <vector>

using OETest::CEmptyOwner;
using OETest::CTestOwner;
using OETest::Reflection;

namespace
{
// Names come out in table order, so a name's position here is also its property index.
std::vector<std::string> PropertyNames(const OE::SCRIPTING_INFO* pInfo)
{
    std::vector<std::string> names;
    for (uint16_t i = 0; i < pInfo->numProperties; ++i)
        names.push_back(pInfo->properties[i].szName);
    return names;
}
}

TEST_F(Reflection, TheTableIsSortedIgnoringCaseWithTypesFromTheMembers)
{
    CTestOwner owner;
    const OE::SCRIPTING_INFO* pInfo = owner.getScriptingInfo();
    ASSERT_NE(pInfo, nullptr);
    // Enabled stands between count and holder. A sort that minded case would put it first, because
    // capitals precede small letters in ASCII.
    EXPECT_EQ(PropertyNames(pInfo), (std::vector<std::string>{"buildId", "count", "Enabled", "holder", "label", "mask",
                                                              "name", "ratio", "target"}));
    struct ROW
    {
        const char* szName;
        const char* szType;
        const char* szDefault;
        uint8_t flags;
    };
    // Matched to the table by position, so a new property needs its row at the sorted place. The
    // flags fall into three kinds: 0xCF for persistent rows, 0xCC for those read and written but
    // not saved, 0xC4 for the read-only one.
    const ROW rows[] = {
        {"buildId", "UINT", nullptr, 0xC4}, {"count", "INT", "3", 0xCF},
        {"Enabled", "BOOL", "true", 0xCF},  {"holder", "ENTITYCOMPONENT", nullptr, 0xCC},
        {"label", "STRING", "", 0xCC},      {"mask", "UINT", "0", 0xCF},
        {"name", "STRING", "first", 0xCF},  {"ratio", "FLOAT", "0.5", 0xCF},
        {"target", "ENTITY", "", 0xCF},
    };
    for (uint16_t i = 0; i < pInfo->numProperties; ++i)
    {
        const OE::PROPERTY_INFO& info = pInfo->properties[i];
        SCOPED_TRACE(info.szName);
        EXPECT_STREQ(info.szType, rows[i].szType);
        // No default and an empty default are different things: buildId and holder have a null
        // pointer, label and target an empty string.
        if (rows[i].szDefault)
            EXPECT_STREQ(info.szDefault, rows[i].szDefault);
        else
            EXPECT_EQ(info.szDefault, nullptr);
        EXPECT_EQ(info.szValidation, nullptr);
        EXPECT_EQ(info.flags, rows[i].flags);
    }

    ASSERT_EQ(pInfo->numCommands, 2);
    EXPECT_STREQ(pInfo->commands[0].szName, "add");
    EXPECT_EQ(pInfo->commands[0].numArgs, 2);
    EXPECT_STREQ(pInfo->commands[0].args[1].szName, "b");
    EXPECT_STREQ(pInfo->commands[0].szReturnType, "INT");
    EXPECT_EQ(pInfo->commands[0].reserved, 0u);
    EXPECT_STREQ(pInfo->commands[1].szName, "reset");
    EXPECT_EQ(pInfo->commands[1].numArgs, 0);
    EXPECT_EQ(pInfo->commands[1].args, nullptr);
    EXPECT_EQ(pInfo->commands[1].szReturnType, nullptr);

    // An empty table still yields a SCRIPTING_INFO. Its arrays are null, so a caller must go by
    // the counts before touching them.
    CEmptyOwner empty;
    const OE::SCRIPTING_INFO* pEmpty = empty.getScriptingInfo();
    ASSERT_NE(pEmpty, nullptr);
    EXPECT_EQ(pEmpty->numProperties, 0);
    EXPECT_EQ(pEmpty->properties, nullptr);
    EXPECT_EQ(pEmpty->numCommands, 0);
    EXPECT_EQ(pEmpty->commands, nullptr);
}

TEST_F(Reflection, NamesAreFoundByBisectionIgnoringCase)
{
    CTestOwner owner;
    const OE::SCRIPTING_INFO* pInfo = owner.getScriptingInfo();
    // The misses probe the edges of the search: "nam" is only a prefix of "name", the empty string
    // sorts before the first entry and "zzz" after the last.
    const struct
    {
        const char* szName;
        int16_t index;
    } cases[] = {{"buildId", 0}, {"COUNT", 1}, {"enabled", 2}, {"Target", 8}, {"nam", -1}, {"", -1}, {"zzz", -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szName);
        EXPECT_EQ(OE::FindPropertyIndex(c.szName, pInfo), c.index);
        // A marker that no lookup returns here: a miss must overwrite it with NULL_PROPERTY_INDEX,
        // not leave it standing.
        uint16_t index = 1234;
        const OE::PROPERTY_INFO* pFound = OE::FindPropertyInfo(c.szName, pInfo, &index);
        if (c.index < 0)
        {
            EXPECT_EQ(pFound, nullptr);
            EXPECT_EQ(index, OE::NULL_PROPERTY_INDEX);
        }
        else
        {
            EXPECT_EQ(pFound, &pInfo->properties[c.index]);
            EXPECT_EQ(index, c.index);
        }
    }
    // A missing info counts as a plain miss. Properties and commands are searched apart, so
    // "count" is not found among the commands below.
    EXPECT_EQ(OE::FindPropertyIndex("count", nullptr), -1);
    EXPECT_EQ(OE::FindCommandIndex("RESET", pInfo), 1);
    EXPECT_EQ(OE::FindCommandIndex("count", pInfo), -1);
    CEmptyOwner empty;
    EXPECT_EQ(OE::FindPropertyIndex("count", empty.getScriptingInfo()), -1);
}

TEST_F(Reflection, EveryTypeRoundTripsThroughTextByName)
{
    CTestOwner owner;
    // The texts are chosen to come back unchanged. 2.25 is exact in binary, and 4000000000 lies
    // above the signed 32-bit limit of 2147483647, so the mask fails if it passes through a signed
    // integer on the way.
    const struct
    {
        const char* szName;
        const char* szInitial;
        const char* szText;
    } cases[] = {
        {"count", "3", "-17"},       {"Enabled", "1", "false"},       {"ratio", "0.5", "2.25"},
        {"mask", "0", "4000000000"}, {"label", "", "hello there"},    {"name", "first", "second"},
        {"target", "", "Hero01"},    {"holder", "", "Hero01.Weapon"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szName);
        EXPECT_EQ(read(owner, c.szName), c.szInitial);
        EXPECT_EQ(write(owner, c.szName, c.szText), 0);
        // A boolean is parsed from a word but printed as a digit, so "false" reads back as "0",
        // just as the initial true reads as "1".
        EXPECT_EQ(read(owner, c.szName), c.szText == std::string("false") ? "0" : c.szText);
    }
    EXPECT_EQ(owner.m_Count, -17);
    EXPECT_FALSE(owner.m_bEnabled);
    EXPECT_EQ(owner.m_Mask, 4000000000u);
    EXPECT_STREQ(owner.m_Label.c_str(), "hello there");
    EXPECT_STREQ(owner.m_Target.name, "Hero01");
    // "Hero01.Weapon" was parsed into one record and split at the dot, and setHolder stored the
    // two halves separately.
    EXPECT_EQ(owner.m_HolderEntity, "Hero01");
    EXPECT_EQ(owner.m_HolderComponent, "Weapon");
    EXPECT_EQ(read(owner, "buildId"), "42");
}

TEST_F(Reflection, AnEmptyTextIsANullPointerAndEachGetIsAFreshCopy)
{
    CTestOwner owner;
    OE::PROPERTY_VALUE value = {};
    value.index = static_cast<uint16_t>(OE::FindPropertyIndex("label", owner.getScriptingInfo()));
    ASSERT_EQ(owner.getProperty(&value), 0);
    // The type is set although the text is null, which tells an empty text from a value that was
    // never filled.
    EXPECT_EQ(value.value.pType, GetScriptValueType("STRING"));
    EXPECT_EQ(value.value.data.szText, nullptr);

    // The value holds a null text at this point, so filling it again without a release loses
    // nothing.
    owner.m_Label = "abc";
    ASSERT_EQ(owner.getProperty(&value), 0);
    ASSERT_NE(value.value.data.szText, nullptr);
    // A different address with the same characters shows that the value has its own copy. Later
    // changes to m_Label cannot reach it, and it has to be released.
    EXPECT_NE(value.value.data.szText, owner.m_Label.c_str());
    EXPECT_STREQ(value.value.data.szText, "abc");
    OE::ResetPropertyValue(&value);
    // The reset index is NULL_PROPERTY_INDEX and not 0, because 0 is a valid property.
    EXPECT_EQ(value.index, OE::NULL_PROPERTY_INDEX);
    EXPECT_EQ(value.value.pType, nullptr);
    EXPECT_EQ(value.value.data.szText, nullptr);
}

TEST_F(Reflection, IndexesAreCheckedAgainstTheCounts)
{
    CTestOwner owner;
    const uint16_t count = owner.getScriptingInfo()->numProperties;
    OE::PROPERTY_VALUE value = {};
    // Nine properties have the indexes 0 to 8, so the count itself, 9, is the first index that
    // must be refused.
    value.index = count;
    EXPECT_EQ(owner.getProperty(&value), OE_F_INVALID_PROPERTY);
    EXPECT_EQ(owner.setProperty(&value), OE_F_INVALID_PROPERTY);
    EXPECT_EQ(owner.loadProperty_NoSet(&value), OE_F_INVALID_PROPERTY);
    EXPECT_EQ(owner.saveProperty_NoGet(&value), OE_F_INVALID_PROPERTY);
    EXPECT_EQ(value.value.pType, nullptr);

    // The last index reaches the last property, through either pair alike.
    value.index = count - 1;
    ASSERT_EQ(OE::SetScriptValueFromString(&value.value, "ENTITY", "Boss"), 0);
    EXPECT_EQ(owner.loadProperty_NoSet(&value), 0);
    EXPECT_STREQ(owner.m_Target.name, "Boss");
    // This clears the type and data but not the index, so the same record can go straight into the
    // save call.
    OE::FreeScriptValue(&value.value);
    EXPECT_EQ(owner.saveProperty_NoGet(&value), 0);
    EXPECT_STREQ(OE::PropertyValueToString(&value), "Boss");
    OE::ResetPropertyValue(&value);

    CEmptyOwner empty;
    // With no properties at all, even index 0 is out of range.
    value.index = 0;
    EXPECT_EQ(empty.getProperty(&value), OE_F_INVALID_PROPERTY);
    EXPECT_EQ(empty.setProperty(&value), OE_F_INVALID_PROPERTY);
    EXPECT_EQ(empty.loadProperty_NoSet(&value), OE_F_INVALID_PROPERTY);
    EXPECT_EQ(empty.saveProperty_NoGet(&value), OE_F_INVALID_PROPERTY);
    OE::SCRIPT_VALUE result = {};
    EXPECT_EQ(empty.executeCommand(0, 0, nullptr, &result), OE_F_INVALID_COMMAND);
}

TEST_F(Reflection, RefusedWritesLeaveTheOwnerAsItWas)
{
    CTestOwner owner;
    // A read-only property, a value of another type, a setter's own failure.
    EXPECT_EQ(write(owner, "buildId", "7"), OE_F_PROPERTY_SET_NOT_SUPPORTED);
    EXPECT_EQ(read(owner, "buildId"), "42");
    // setName returns before it assigns, so the old name stays, and its own result code reaches
    // the caller unchanged.
    EXPECT_EQ(write(owner, "name", "bad"), OE_F_INVALID_ARG);
    EXPECT_EQ(owner.m_Name, "first");

    // Types must match exactly and nothing is converted: even a UINT of 1 is refused for the INT
    // property count.
    const struct
    {
        const char* szProperty;
        const char* szType;
        const char* szText;
    } mismatches[] = {
        {"label", "INT", "5"}, {"count", "FLOAT", "1.5"}, {"count", "UINT", "1"}, {"target", "STRING", "x"}};
    for (const auto& c : mismatches)
    {
        SCOPED_TRACE(c.szProperty);
        OE::PROPERTY_VALUE value = {};
        value.index = static_cast<uint16_t>(OE::FindPropertyIndex(c.szProperty, owner.getScriptingInfo()));
        ASSERT_EQ(OE::SetScriptValueFromString(&value.value, c.szType, c.szText), 0);
        EXPECT_EQ(owner.setProperty(&value), OE_F_INVALID_PROPERTY_TYPE);
        EXPECT_EQ(owner.loadProperty_NoSet(&value), OE_F_INVALID_PROPERTY_TYPE);
        // The type's own function frees the data, so it has to run while pType is still set.
        // Clearing pType afterwards gives the next check an untyped value, which is refused with
        // the same code as a wrong type.
        value.value.pType->freeValue(&value.value);
        value.value.pType = nullptr;
        EXPECT_EQ(owner.setProperty(&value), OE_F_INVALID_PROPERTY_TYPE);
    }
    EXPECT_EQ(owner.m_Count, 3);
    EXPECT_TRUE(owner.m_Label.empty());
    EXPECT_STREQ(owner.m_Target.name, "");
}

TEST_F(Reflection, CommandsCheckIndexAndArgumentCount)
{
    CTestOwner owner;
    OE::SCRIPT_VALUE args[2] = {};
    ASSERT_EQ(OE::SetScriptValueFromString(&args[0], "INT", "40"), 0);
    ASSERT_EQ(OE::SetScriptValueFromString(&args[1], "INT", "2"), 0);
    OE::SCRIPT_VALUE result = {};
    EXPECT_EQ(owner.executeCommand(0, 2, args, &result), 0);
    EXPECT_EQ(result.pType, GetScriptValueType("INT"));
    EXPECT_EQ(result.data.intValue, 42);
    // A command runs with executeCommand alone on the trace stack, whereas a property access adds
    // a second entry for the property.
    EXPECT_EQ(owner.m_Trace, "OETest::CTestOwner::executeCommand");

    // Refused in turn: one argument for add, which takes two; two for reset, which takes none; and
    // index 2 where the last command is 1. The check comes before the call, so the counter below
    // still shows only the first add.
    EXPECT_EQ(owner.executeCommand(0, 1, args, &result), OE_F_INCORRECT_NUMBER_OF_COMMAND_ARGS);
    EXPECT_EQ(owner.executeCommand(1, 2, args, &result), OE_F_INCORRECT_NUMBER_OF_COMMAND_ARGS);
    EXPECT_EQ(owner.executeCommand(2, 0, nullptr, &result), OE_F_INVALID_COMMAND);
    EXPECT_EQ(owner.m_NumCommandCalls, 1);
    EXPECT_EQ(owner.executeCommand(1, 0, nullptr, &result), 0);
    EXPECT_EQ(owner.m_Count, 0);
    EXPECT_STREQ(GetStackTrace(), "");
}

TEST_F(Reflection, EveryAccessIsTracedUnderItsQualifiedNames)
{
    CTestOwner owner;
    // Both ways of reading end in the same accessor, so only the outer entry differs. The
    // outermost call is printed first, with "->" and a line break before the next.
    const struct
    {
        oeResult (CTestOwner::*pGet)(OE::PROPERTY_VALUE*);
        const char* szTrace;
    } gets[] = {
        {&CTestOwner::getProperty,
         "OETest::CTestOwner::getProperty->\r\nOETest::CTestOwner_PropertyMap_name::getProperty"},
        {&CTestOwner::saveProperty_NoGet,
         "OETest::CTestOwner::saveProperty_NoGet->\r\nOETest::CTestOwner_PropertyMap_name::getProperty"},
    };
    for (const auto& c : gets)
    {
        OE::PROPERTY_VALUE value = {};
        value.index = static_cast<uint16_t>(OE::FindPropertyIndex("name", owner.getScriptingInfo()));
        EXPECT_EQ((owner.*c.pGet)(&value), 0);
        // getName stored this text while the call was running. By now the stack has been popped
        // and could no longer show it.
        EXPECT_EQ(owner.m_Trace, c.szTrace);
        OE::ResetPropertyValue(&value);
    }
    const struct
    {
        oeResult (CTestOwner::*pSet)(OE::PROPERTY_VALUE*);
        const char* szTrace;
    } sets[] = {
        {&CTestOwner::setProperty,
         "OETest::CTestOwner::setProperty->\r\nOETest::CTestOwner_PropertyMap_name::setProperty"},
        {&CTestOwner::loadProperty_NoSet,
         "OETest::CTestOwner::loadProperty_NoSet->\r\nOETest::CTestOwner_PropertyMap_name::setProperty"},
    };
    for (const auto& c : sets)
    {
        // "bad" makes setName fail after it has recorded the trace, so one call covers both the
        // path inwards and the clean-up on failure.
        OE::PROPERTY_VALUE value = parsed(owner, "name", "bad");
        EXPECT_EQ((owner.*c.pSet)(&value), OE_F_INVALID_ARG);
        EXPECT_EQ(owner.m_Trace, c.szTrace);
        OE::ResetPropertyValue(&value);
    }
    // Popped on every way out, failures included.
    EXPECT_STREQ(GetStackTrace(), "");
}

TEST_F(Reflection, BulkLoadFollowsTheLoadFlagAndAnswersTheLastAttempt)
{
    CTestOwner owner;
    OETest::CLogCapture log;
    OE::PROPERTY_VALUE values[] = {parsed(owner, "label", "skipped"), parsed(owner, "count", "9"),
                                   parsed(owner, "name", "bad"), parsed(owner, "ratio", "1.5")};
    // Only the first element is offered, and label lacks the flag for loading. It is skipped
    // without an attempt, which answers 0.
    EXPECT_EQ(owner.loadProperties(1, values), 0);
    EXPECT_TRUE(owner.m_Label.empty());

    // A failure does not stop the others, and only the last attempt counts.
    EXPECT_EQ(owner.loadProperties(3, values), OE_F_INVALID_ARG);
    EXPECT_EQ(owner.m_Count, 9);
    // The name is refused again, but ratio follows it and succeeds, so the answer is 0. That
    // result alone does not mean that every value was loaded.
    EXPECT_EQ(owner.loadProperties(4, values), 0);
    EXPECT_EQ(owner.m_Ratio, 1.5f);
    // The refusals so far went unlogged, because the owner passes a null name while m_bWarnOnLoad
    // is false.
    EXPECT_TRUE(log.on(OE::LOG_CHANNEL_WARNING).empty());

    owner.m_bWarnOnLoad = true;
    EXPECT_EQ(owner.loadProperties(4, values), 0);
    // Only the refused name is logged. The skipped label counts as no failure and gives no
    // warning.
    EXPECT_EQ(log.on(OE::LOG_CHANNEL_WARNING),
              std::vector<std::string>{"loadProperties() failed for: OETest::CTestOwner::name"});

    // An index outside the table reads no record.
    OE::PROPERTY_VALUE foreign = {};
    foreign.index = 200;
    EXPECT_EQ(owner.loadProperties(1, &foreign), OE_F_INVALID_PROPERTY);
    // Loading leaves the texts with the caller, which is why the same array could be loaded
    // several times and must be released here.
    for (OE::PROPERTY_VALUE& value : values)
        OE::ResetPropertyValue(&value);
}

TEST_F(Reflection, BulkSaveFillsSavedPropertiesUpToTheCapacity)
{
    CTestOwner owner;
    owner.m_Count = 12;
    std::strcpy(owner.m_Target.name, "Hero");
    // Table order again, with buildId, holder and label left out because they are not persistent.
    const std::vector<std::string> saved = {"count=12",   "Enabled=1", "mask=0",
                                            "name=first", "ratio=0.5", "target=Hero"};

    OE::PROPERTY_VALUE values[9] = {};
    uint16_t count = 8;
    EXPECT_EQ(owner.saveProperties(&count, values), 0);
    ASSERT_EQ(count, saved.size());
    const OE::SCRIPTING_INFO* pInfo = owner.getScriptingInfo();
    for (uint16_t i = 0; i < count; ++i)
    {
        // A slot's position is not its property index, since unsaved rows leave gaps: values[0]
        // holds count, whose index is 1. The name must be looked up through the stored index.
        EXPECT_EQ(std::string(pInfo->properties[values[i].index].szName) + "=" + OE::PropertyValueToString(&values[i]),
                  saved[i]);
        OE::ResetPropertyValue(&values[i]);
    }

    // Below the property count: reported, and nothing is written past it.
    OETest::CAssertCapture asserts;
    // Only two slots are offered below while the array is longer, so this mark in the third shows
    // whether saving wrote too far.
    values[2].index = 777;
    // The variable goes in as the room available and comes back as the number of slots filled.
    count = 2;
    // Too little room raises one assertion but is no error to the caller: the first two saved
    // properties are filled and the result is 0.
    EXPECT_EQ(owner.saveProperties(&count, values), 0);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(asserts.count(), 1u);
    EXPECT_EQ(asserts.reports()[0].expression, "*pNumProperties >= p_scr_info->numProperties");
    EXPECT_EQ(values[2].index, 777);
    EXPECT_EQ(values[2].value.pType, nullptr);
    OE::ResetPropertyValue(&values[0]);
    OE::ResetPropertyValue(&values[1]);
}

TEST_F(Reflection, BulkSaveReusesTheSlotOfAFailedProperty)
{
    CTestOwner owner;
    // Without registered types every get fails.
    OE::DestroyRegistriesAndModules();
    OETest::CLogCapture log;
    OE::PROPERTY_VALUE values[8] = {};
    uint16_t count = 8;
    EXPECT_EQ(owner.saveProperties(&count, values), OE_F_UNKNOWN_SCRIPT_VALUE_TYPE);
    EXPECT_EQ(count, 0);
    const std::vector<std::string> warnings = log.on(OE::LOG_CHANNEL_WARNING);
    // One warning for each of the six persistent properties shows that saving goes on after a
    // failure.
    ASSERT_EQ(warnings.size(), 6u);
    EXPECT_EQ(warnings[0], "saveProperties() failed for property: count");
    EXPECT_EQ(warnings[5], "saveProperties() failed for property: target");
    // The index of the last attempt stays in the one slot used.
    EXPECT_EQ(values[0].index, 8);
    // TearDown stops the registries after this test as after the others, so they are built again
    // here, with the core module constructed before it is filled.
    OE::CreateRegistries();
    OE::ConstructCoreModule();
    OE::FillCoreModule();
}

TEST_F(Reflection, DuplicateNamesAreReported)
{
    // Names are compared without regard to case, so a lookup could not tell "a" from "A". A local
    // class keeps this faulty table away from the other tests.
    struct CTwice final : OE::CScriptable<CTwice>
    {
        oeInt m_A = 0;
        static const OE::CScriptingTable<CTwice>& scriptingTable()
        {
            static const OE::CScriptingTable<CTwice> s_Table(
                "OETest::CTwice", {OE::Property<&CTwice::m_A>("a", "0", OE::PROPERTY_FLAGS_PERSISTENT, "One."),
                                   OE::Property<&CTwice::m_A>("A", "0", OE::PROPERTY_FLAGS_PERSISTENT, "Again.")});
            return s_Table;
        }
    };
    // The capture has to stand before the first use of CTwice, because its table is a function
    // static and is built only then.
    OETest::CAssertCapture asserts;
    CTwice twice;
    // The clash is reported but both rows are kept.
    EXPECT_EQ(twice.getScriptingInfo()->numProperties, 2);
    ASSERT_EQ(asserts.count(), 1u);
    EXPECT_EQ(asserts.reports()[0].expression, "names of a table are unique");
}

TEST(ReflectionNames, SplitPropertyNameCutsAsTheCallersExpect)
{
    // A component keeps at most 62 characters and a property 63, in buffers of 64. With 62
    // characters the dot is reached and dropped. With 70 the copy stops early, and the 8 left
    // over, together with ".p", become the property.
    const std::string long62(62, 'c');
    const std::string long70 = std::string(70, 'c') + ".p";
    const std::string longProperty = "C." + std::string(80, 'p');
    // Only the first dot divides, so "a.b.c" gives "a" and "b.c". Without a dot the whole text is
    // the component and the property is empty.
    const struct
    {
        std::string name;
        std::string component;
        std::string property;
    } cases[] = {
        {"Diagnostics.showWatches", "Diagnostics", "showWatches"},
        {"showWatches", "showWatches", ""},
        {"", "", ""},
        {"a.b.c", "a", "b.c"},
        {".p", "", "p"},
        {long62 + ".prop", long62, "prop"},
        // A cut component: the property starts at the first character not copied.
        {long70, std::string(62, 'c'), std::string(8, 'c') + ".p"},
        {longProperty, "C", std::string(63, 'p')},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        char szProperty[64];
        char szComponent[64];
        // Filling both buffers without a terminator exposes an output that was left unwritten or
        // unterminated.
        std::memset(szProperty, 'x', sizeof szProperty);
        std::memset(szComponent, 'x', sizeof szComponent);
        OE::SplitPropertyName(c.name.c_str(), szProperty, szComponent);
        EXPECT_EQ(szComponent, c.component);
        EXPECT_EQ(szProperty, c.property);
    }
    OETest::CAssertCapture asserts;
    // Both start with text, so the checks prove that a null name empties them as well as raising
    // the assertion.
    char szProperty[64] = "x";
    char szComponent[64] = "y";
    OE::SplitPropertyName(nullptr, szProperty, szComponent);
    EXPECT_STREQ(szProperty, "");
    EXPECT_STREQ(szComponent, "");
    ASSERT_EQ(asserts.count(), 1u);
    EXPECT_EQ(asserts.reports()[0].expression, "szName");
}

TEST_F(Reflection, ValueHelpersClearWhatTheyCannotParse)
{
    OE::SCRIPT_VALUE value = {};
    // The type name is given in small letters on purpose: it is found without regard to case.
    ASSERT_EQ(OE::SetScriptValueFromString(&value, "string", "kept"), 0);
    EXPECT_EQ(value.pType, GetScriptValueType("STRING"));
    EXPECT_STREQ(value.data.szText, "kept");
    OE::FreeScriptValue(&value);
    // An INT needs no release, so it can be set by hand. The failed parse must wipe both the type
    // and the old 5, leaving no stale value behind.
    value.pType = GetScriptValueType("INT");
    value.data.intValue = 5;
    EXPECT_EQ(OE::SetScriptValueFromString(&value, "NOSUCHTYPE", "1"), OE_F_UNKNOWN_SCRIPT_VALUE_TYPE);
    EXPECT_EQ(value.pType, nullptr);
    EXPECT_EQ(value.data.intValue, 0);

    // A value without a type has no text, and releasing it must be harmless.
    OE::PROPERTY_VALUE none = {};
    EXPECT_EQ(OE::PropertyValueToString(&none), nullptr);
    OE::FreeScriptValue(&none.value);
}

namespace
{
// An interface that begins with the six IScriptable operations, as the events' does.
class ITestEvent : public OE::IScriptable
{
public:
    // The generated operations do not cover this one, so each event class has to supply it.
    virtual oeUInt getEventTypeId() = 0;

protected:
    // Protected, so that outside code cannot delete an event through this interface.
    ~ITestEvent() = default;
};

// The second template argument names the interface to derive from. The generated operations then
// fill the part inherited from IScriptable, and the class adds only its table and the event's own
// function.
class CTestEvent final : public OE::CScriptable<CTestEvent, ITestEvent>
{
public:
    static const OE::CScriptingTable<CTestEvent>& scriptingTable()
    {
        static const OE::CScriptingTable<CTestEvent> s_Table(
            "OETest::CTestEvent",
            {OE::Property<&CTestEvent::m_Progress>("progress", "0", OE::PROPERTY_FLAGS_PERSISTENT, "How far.")});
        return s_Table;
    }
    oeUInt getEventTypeId() override { return 7; }

    float m_Progress = 0;
};
}

TEST_F(Reflection, AnInterfaceDerivedFromIScriptableTakesTheGeneratedOperations)
{
    CTestEvent event;
    ITestEvent* pEvent = &event;
    OE::IScriptable* pScriptable = pEvent;
    // Equal addresses show that the IScriptable part lies at the very start of the interface.
    EXPECT_EQ(static_cast<void*>(pScriptable), static_cast<void*>(pEvent));
    EXPECT_EQ(write(*pScriptable, "progress", "0.25"), 0);
    EXPECT_EQ(event.m_Progress, 0.25f);

    // One saved property: one value at index 0.
    OE::PROPERTY_VALUE values[1] = {};
    uint16_t count = 1;
    // Called through the event interface, while the write above went through IScriptable: both
    // reach the same generated operations.
    EXPECT_EQ(pEvent->saveProperties(&count, values), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(values[0].index, 0);
    EXPECT_STREQ(OE::PropertyValueToString(&values[0]), "0.25");
    OE::ResetPropertyValue(&values[0]);
    EXPECT_EQ(pEvent->getEventTypeId(), 7u);
}
