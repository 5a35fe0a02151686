/*
 * Tests how components are created by type, published by name and reached through the
 * configuration, and how pooled and singleton factories manage their objects. The fixture starts
 * the registries and registers a module of fake factories whose products remember who made them,
 * so the outcome of an alias can be read from the object. Published instances are borrowed: many
 * live on the stack, and removing them does not release them. Factory tests count live objects in
 * g_Live. The last test does without the fixture and starts the whole system from a temporary
 * folder, because it checks when the registries begin and end.
 */
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/oeCommandLine.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oePlugins.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeSystem.h"
#include "oeCore/system/Config.h"
#include "oeCore/system/ModuleRegistry.h"
#include "oeCore/system/System.h"
#include "oeCore/system/SystemSeams.h"
#include "oeCore/values/ScriptTextPools.h"

#include "AssertCapture.h"
#include "CoreRegistries.h"
#include "EnvironmentFile.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A published component with three properties: "rate" (INT), "label"
// (STRING) and "broken", whose type no module registers, so loading it fails.
class CFakeComponent final : public OE::IObject, public OE::IScriptable
{
public:
    // With pReleases set, release() counts and deletes nothing. Without it the object must come
    // from new if it is ever going to be released.
    explicit CFakeComponent(std::string madeBy = "", int* pReleases = nullptr)
        : m_MadeBy(std::move(madeBy)), m_pReleases(pReleases)
    {
    }
    ~CFakeComponent() = default;

    // Each id needs its own cast: the two bases lie at different addresses inside the object, and
    // the caller receives a bare void pointer.
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id == OE_IID_OBJECT)
            *ppInterface = static_cast<OE::IObject*>(this);
        else if (id == OE_IID_SCRIPTABLE)
            *ppInterface = static_cast<OE::IScriptable*>(this);
        else
            return OE_F_NO_INTERFACE;
        return 0;
    }
    // Created ones die here; published stack objects only count.
    void release() override
    {
        if (m_pReleases)
            ++*m_pReleases;
        else
            delete this;
    }

    const OE::SCRIPTING_INFO* getScriptingInfo() override
    {
        // The position in this table is the index that setProperty() and getProperty() switch on:
        // 0 is "broken", 1 is "label" and 2 is "rate".
        static const OE::PROPERTY_INFO s_Properties[] = {
            {"broken", "", "NOPE", "", "", OE::PROPERTY_FLAGS_PERSISTENT},
            {"label", "", "STRING", "", "", OE::PROPERTY_FLAGS_PERSISTENT},
            {"rate", "", "INT", "0", "", OE::PROPERTY_FLAGS_PERSISTENT},
        };
        static const OE::SCRIPTING_INFO s_Info = {3, s_Properties, 0, nullptr};
        return &s_Info;
    }
    oeResult setProperty(OE::PROPERTY_VALUE* pValue) override
    {
        oeConstStr szText = OE::PropertyValueToString(pValue);
        // PropertyValueToString() may answer null, from which a std::string must not be built.
        const std::string text = szText ? szText : "";
        // Recorded before the index is looked at, so m_Sets also counts a call that is then
        // refused.
        m_Sets.push_back(text);
        switch (pValue->index)
        {
        case 1: m_Label = text; return 0;
        case 2: m_Rate = std::atoi(text.c_str()); return 0;
        default: return OE_F_INVALID_ARG;
        }
    }
    oeResult getProperty(OE::PROPERTY_VALUE* pValue) override
    {
        // Values are kept as plain members and parsed back from text into a script value. Index 0,
        // "broken", is refused like an unknown one.
        switch (pValue->index)
        {
        case 1: return OE::SetScriptValueFromString(&pValue->value, "STRING", m_Label.c_str());
        case 2: return OE::SetScriptValueFromString(&pValue->value, "INT", std::to_string(m_Rate).c_str());
        default: return OE_F_INVALID_ARG;
        }
    }
    oeResult executeCommand(uint16_t, oeUInt, const OE::SCRIPT_VALUE*, OE::SCRIPT_VALUE*) override
    {
        return OE_F_NOT_IMPLEMENTED;
    }
    oeResult loadProperties(uint16_t, OE::PROPERTY_VALUE*) override { return OE_F_NOT_IMPLEMENTED; }
    oeResult saveProperties(uint16_t*, OE::PROPERTY_VALUE*) override { return OE_F_NOT_IMPLEMENTED; }

    std::string m_MadeBy;
    int* m_pReleases;
    // Starts at -1, so that a loaded 0 can be told from a property that was never set.
    oeInt m_Rate = -1;
    std::string m_Label;
    std::vector<std::string> m_Sets;
};

// Hands out a new fake that remembers its factory's type.
class CFakeFactory final : public OE::IComponentFactory
{
public:
    explicit CFakeFactory(oeConstStr szType, oeResult result = 0) : m_Info{szType, "", __FILE__, nullptr}, m_Result(result) {}
    const OE::COMPONENT_FACTORY_INFO* getInfo() override { return &m_Info; }
    // A failure result gives null and makes no object. Otherwise the caller owns the new fake and
    // has to release it.
    oeResult createInstance(OE::IObject** ppObject) override
    {
        *ppObject = OE_FAILED(m_Result) ? nullptr : new CFakeComponent(m_Info.szType);
        return m_Result;
    }
    OE::COMPONENT_FACTORY_INFO m_Info;
    oeResult m_Result;
};

// The registries with the core's value types and a module of fake factories.
class Components : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The configuration and its prefix are shared by the whole process, so whatever an earlier
        // test left is removed before the registries start.
        OE::FreeSystemConfig();
        SetSystemConfigValuePrefix(nullptr);
        ASSERT_EQ(OETest::StartCoreRegistries(), 0);
        // No fake factory is called just "Network", so that name can be resolved only through an
        // alias or a type map.
        for (oeConstStr szType : {"Plain", "Network_Steam", "Network_Other", "A", "B", "X"})
            m_Factories.emplace_back(new CFakeFactory(szType));
        m_Factories.emplace_back(new CFakeFactory("Failing", OE_F_NOT_IMPLEMENTED));
        for (auto& pFactory : m_Factories)
            m_Module.addComponentFactory(pFactory.get());
        ASSERT_EQ(RegisterModule(&m_Module), 0);
    }
    void TearDown() override
    {
        // The module goes while the registries still run; it and its factories are members and are
        // destroyed only after this method.
        UnregisterModule(&m_Module);
        OETest::StopCoreRegistries();
        OE::FreeSystemConfig();
        SetSystemConfigValuePrefix(nullptr);
    }

    // The factory type behind the made component, or the failure's number.
    static std::string Made(oeConstStr szType)
    {
        void* pInterface = nullptr;
        const oeResult result = CreateComponent(szType, OE_IID_OBJECT, &pInterface);
        if (OE_FAILED(result))
            return std::to_string(static_cast<oeUInt>(result));
        // The pointer was asked for as OE_IID_OBJECT, so it is turned back into an IObject first
        // and then cast down. Going straight from void to CFakeComponent would skip any address
        // adjustment.
        CFakeComponent* const pMade = static_cast<CFakeComponent*>(static_cast<OE::IObject*>(pInterface));
        // Copied out first, because release() deletes the object.
        const std::string madeBy = pMade->m_MadeBy;
        pMade->release();
        return madeBy;
    }

    // Declared before m_Module and therefore destroyed after it, since the module is handed raw
    // pointers to these factories.
    std::vector<std::unique_ptr<CFakeFactory>> m_Factories;
    OE::COwningModule m_Module{500, "TestComponents", ""};
};

// Gives the same text that Made() returns for a failure, so an expected error code can be compared
// with its result.
std::string Code(oeResult result) { return std::to_string(static_cast<oeUInt>(result)); }
}

// A configuration alias beats a type map; scopes of the prefix come first.
TEST_F(Components, CreateComponentPicksTheFactoryThroughAliases)
{
    EXPECT_EQ(Made("Plain"), "Plain");
    // Type names are matched without regard to case.
    EXPECT_EQ(Made("plain"), "Plain");
    EXPECT_EQ(Made("Network"), Code(OE_F_UNKNOWN_COMPONENT_TYPE));
    ASSERT_EQ(AddComponentTypeMap("Network", "Network_Other"), 0);
    EXPECT_EQ(Made("NETWORK"), "Network_Other");
    SetSystemConfigVal("Alias.Network", "Network_Steam");
    EXPECT_EQ(Made("Network"), "Network_Steam");

    // Not chained: the configuration alias of the mapped type is not read.
    AddComponentTypeMap("Chain", "Network");
    // "Chain" becomes "Network", which is no factory's type, so the call fails although "Network"
    // asked for directly gives "Network_Steam".
    EXPECT_EQ(Made("Chain"), Code(OE_F_UNKNOWN_COMPONENT_TYPE));

    SetSystemConfigVal("Client.Alias.X", "A");
    SetSystemConfigVal("Alias.X", "B");
    // The alias also beats a factory of the same name: "X" has one, yet "B" is made. Without a
    // prefix the "Client." entry is not considered.
    EXPECT_EQ(Made("X"), "B");
    SetSystemConfigValuePrefix("Client.");
    // With the prefix set, "Client.Alias.X" is tried before "Alias.X", so the answer changes from
    // "B" to "A".
    EXPECT_EQ(Made("X"), "A");
}

TEST_F(Components, CreateComponentPassesOnFailuresAndReleasesARefusal)
{
    // Starts as a non-null value, so the check below shows that a failed call clears the pointer.
    void* pInterface = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateComponent("Failing", OE_IID_OBJECT, &pInterface), OE_F_NOT_IMPLEMENTED);
    EXPECT_EQ(pInterface, nullptr);

    // The fake answers no OE_IID_INPUT: the object must be released (ASan
    // reports the leak otherwise) and the failure returned.
    pInterface = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateComponent("Plain", OE_IID_INPUT, &pInterface), OE_F_NO_INTERFACE);
    EXPECT_EQ(pInterface, nullptr);
}

// Properties come from "<name>.<property>" before the instance is published;
// a value that does not parse is logged and the others still load.
TEST_F(Components, AddComponentInstanceLoadsItsPropertiesFromTheConfiguration)
{
    SetSystemConfigVal("Foo.rate", "12");
    SetSystemConfigVal("Foo.label", "hello");
    SetSystemConfigVal("Foo.broken", "x");
    CFakeComponent foo;
    OETest::CLogCapture log;
    ASSERT_EQ(AddComponentInstance("Foo", &foo), 0);
    EXPECT_EQ(foo.m_Rate, 12);
    EXPECT_EQ(foo.m_Label, "hello");
    // Only "label" and "rate" arrived. The text for "broken" could not be turned into a value, so
    // setProperty() was not called for it.
    EXPECT_EQ(foo.m_Sets.size(), 2u);
    size_t failures = 0;
    // Other messages may be logged too, so only the loader's own lines are counted.
    for (const OETest::LOG_LINE& line : log.lines())
        if (line.second.find("Unable to load system config item: ") != std::string::npos)
        {
            ++failures;
            EXPECT_NE(line.second.find("Unable to load system config item: Foo.broken with value: x"),
                      std::string::npos);
        }
    EXPECT_EQ(failures, 1u);
    EXPECT_EQ(GetNumComponentInstances(), 1u);

    // "INT" reads "abc" as 0: no failure, nothing logged.
    SetSystemConfigVal("Bar.rate", "abc");
    CFakeComponent bar;
    ASSERT_EQ(AddComponentInstance("Bar", &bar), 0);
    EXPECT_EQ(bar.m_Rate, 0);
    EXPECT_EQ(failures, 1u);
}

TEST_F(Components, InstancesAreFoundByNameIgnoringCaseAndBorrowed)
{
    int releases = 0;
    CFakeComponent core("", &releases), input("", &releases), alpha("", &releases);
    EXPECT_EQ(GetNumComponentInstances(), 0u);
    ASSERT_EQ(AddComponentInstance("Input", &input), 0);
    ASSERT_EQ(AddComponentInstance("Core", &core), 0);
    ASSERT_EQ(AddComponentInstance("alpha", &alpha), 0);
    EXPECT_EQ(AddComponentInstance("CORE", &alpha), OE_F_COMPONENT_INSTANCE_ALREADY_EXISTS);

    void* pInterface = nullptr;
    EXPECT_EQ(GetComponentInstance("core", OE_IID_SCRIPTABLE, &pInterface), 0);
    // Compared with the IScriptable base, whose address differs from that of the IObject base
    // which was published.
    EXPECT_EQ(pInterface, static_cast<OE::IScriptable*>(&core));
    EXPECT_EQ(GetComponentInstance("core", OE_IID_INPUT, &pInterface), OE_F_NO_INTERFACE);
    EXPECT_EQ(GetComponentInstance("Nobody", OE_IID_OBJECT, &pInterface), OE_F_UNKNOWN_COMPONENT_INSTANCE);
    EXPECT_EQ(pInterface, nullptr);

    ASSERT_EQ(GetNumComponentInstances(), 3u);
    // The list is sorted without regard to case, not kept in the order of publishing: alpha, Core,
    // Input. Byte order would have put "Core" first.
    EXPECT_STREQ(GetComponentInstanceName(0)->szName, "alpha");
    EXPECT_STREQ(GetComponentInstanceName(1)->szName, "Core");
    EXPECT_EQ(GetComponentInstanceName(2)->pInstance, &input);
    // One past the last index answers null.
    EXPECT_EQ(GetComponentInstanceName(3), nullptr);

    EXPECT_EQ(RemoveComponentInstance("CORE"), 0);
    // The name went with the call above, whose different case made no difference, so a second
    // removal finds nothing.
    EXPECT_EQ(RemoveComponentInstance("Core"), OE_F_UNKNOWN_COMPONENT_INSTANCE);
    EXPECT_EQ(GetNumComponentInstances(), 2u);
    // Neither lookups, the refused duplicate nor the removal called release(): the owner stays
    // responsible for the object.
    EXPECT_EQ(releases, 0);
}

// Names are cut before the duplicate test: two long names alike in their
// first 63 characters are one name.
TEST_F(Components, LongNamesAreCutBeforeTheDuplicateTest)
{
    const std::string first = std::string(63, 'n') + "first";
    const std::string second = std::string(63, 'n') + "second";
    int releases = 0;
    CFakeComponent a("", &releases), b("", &releases);
    OETest::CAssertCapture asserts;
    ASSERT_EQ(AddComponentInstance(first.c_str(), &a), 0);
    EXPECT_EQ(asserts.count(), 1u);  // the loader's length check
    EXPECT_EQ(AddComponentInstance(second.c_str(), &b), OE_F_COMPONENT_INSTANCE_ALREADY_EXISTS);
    EXPECT_EQ(std::string(GetComponentInstanceName(0)->szName), first.substr(0, 63));
    void* pInterface = nullptr;
    // Lookup cuts the name in the same way, so the second long name finds the instance published
    // under the first.
    EXPECT_EQ(GetComponentInstance(second.c_str(), OE_IID_OBJECT, &pInterface), 0);
    EXPECT_EQ(pInterface, static_cast<OE::IObject*>(&a));

    // Aliases keep 255 characters, so these two differ only in the character that is cut off.
    const std::string alias1 = std::string(255, 'a') + "1";
    const std::string alias2 = std::string(255, 'a') + "2";
    EXPECT_EQ(AddComponentTypeMap(alias1.c_str(), "Plain"), 0);
    EXPECT_EQ(AddComponentTypeMap(alias2.c_str(), "Plain"), OE_F_COMPONENT_TYPE_ALIAS_ALREADY_EXISTS);
    // Finds the entry added through alias1, because both are the same text once cut.
    EXPECT_EQ(Made(alias2.c_str()), "Plain");
}

TEST_F(Components, TypeMapsRefuseADuplicateAndRemoveQuietly)
{
    EXPECT_EQ(AddComponentTypeMap("FileManager", "FileManager_Win32"), 0);
    EXPECT_EQ(AddComponentTypeMap("filemanager", "Other"), OE_F_COMPONENT_TYPE_ALIAS_ALREADY_EXISTS);
    // An unknown alias answers 0 as well, so the result does not tell whether anything was
    // removed.
    EXPECT_EQ(RemoveComponentTypeMap("Unknown"), 0);
    EXPECT_EQ(RemoveComponentTypeMap("FILEMANAGER"), 0);
    // Would be refused as a duplicate if the removal above, spelled in capitals, had not taken the
    // first entry out.
    EXPECT_EQ(AddComponentTypeMap("FileManager", "Plain"), 0);
    EXPECT_EQ(Made("FileManager"), "Plain");
}

TEST_F(Components, NullArgumentsAreReportedAndRefused)
{
    CFakeComponent foo;
    void* pInterface = nullptr;
    // Each row makes one call with a single null argument and names the parameter that the
    // assertion report has to mention.
    const struct
    {
        const char* szExpression;
        std::function<oeResult()> call;
    } cases[] = {
        {"szType", [&] { return CreateComponent(nullptr, OE_IID_OBJECT, &pInterface); }},
        {"ppInterface", [&] { return CreateComponent("Plain", OE_IID_OBJECT, nullptr); }},
        {"szName", [&] { return AddComponentInstance(nullptr, &foo); }},
        {"pInstance", [&] { return AddComponentInstance("Foo", nullptr); }},
        {"szName", [&] { return GetComponentInstance(nullptr, OE_IID_OBJECT, &pInterface); }},
        {"ppInterface", [&] { return GetComponentInstance("Foo", OE_IID_OBJECT, nullptr); }},
        {"szName", [&] { return RemoveComponentInstance(nullptr); }},
        {"szAlias", [&] { return AddComponentTypeMap(nullptr, "Plain"); }},
        {"szType", [&] { return AddComponentTypeMap("Alias", nullptr); }},
        {"szAlias", [&] { return RemoveComponentTypeMap(nullptr); }},
    };
    for (const auto& c : cases)
    {
        // A new capture for each row, so that the count of 1 belongs to this call alone.
        OETest::CAssertCapture asserts;
        EXPECT_EQ(c.call(), OE_F_INVALID_ARG) << c.szExpression;
        ASSERT_EQ(asserts.count(), 1u) << c.szExpression;
        EXPECT_EQ(asserts.reports()[0].expression, c.szExpression);
    }
    // The refused calls must not have published anything.
    EXPECT_EQ(GetNumComponentInstances(), 0u);
}

// "Instance.property" keys reach a published instance; others read the table.
TEST_F(Components, TheConfigurationReachesInstanceProperties)
{
    SetSystemConfigVal("Foo.rate", "5");
    CFakeComponent foo;
    ASSERT_EQ(AddComponentInstance("Foo", &foo), 0);
    SetSystemConfigVal("Foo.rate", "12");  // table entry before, property now
    EXPECT_EQ(foo.m_Rate, 12);
    foo.m_Rate = 34;
    // The member was changed behind the configuration's back, so reading "34" shows that the value
    // comes from the live property. The table still holds "5".
    EXPECT_STREQ(GetSystemConfigVal("foo.RATE"), "34");
    EXPECT_EQ(SetSystemConfigVal("Foo.broken", "1"), OE_F_UNKNOWN_SCRIPT_VALUE_TYPE);
    EXPECT_EQ(SetSystemConfigVal("Foo.other", "7"), 0);
    // Foo has no property called "other", so the key was stored in the table like an ordinary one.
    EXPECT_STREQ(GetSystemConfigVal("Foo.other"), "7");

    ASSERT_EQ(RemoveComponentInstance("Foo"), 0);
    // With the instance gone the table answers again. It still has the "5" from before publishing,
    // because the "12" went to the property alone.
    EXPECT_STREQ(GetSystemConfigVal("Foo.rate"), "5");

    // The longest name the registry keeps is reached too.
    const std::string longest(63, 'L');
    CFakeComponent named;
    ASSERT_EQ(AddComponentInstance(longest.c_str(), &named), 0);
    EXPECT_EQ(SetSystemConfigVal((longest + ".rate").c_str(), "9"), 0);
    EXPECT_EQ(named.m_Rate, 9);
    EXPECT_STREQ(GetSystemConfigVal((longest + ".Rate").c_str()), "9");
    ASSERT_EQ(RemoveComponentInstance(longest.c_str()), 0);
    // The "9" was written to the property and not to the table, so nothing is left under this key
    // once the instance is removed.
    EXPECT_EQ(GetSystemConfigVal((longest + ".rate").c_str()), nullptr);
}

namespace
{
// Live objects of CSingle, CPooled and CPooledSetUp together; each test that reads it sets it to 0
// first.
int g_Live = 0;

// A singleton whose set-up publishes it as "Single", or fails when asked to.
class CSingle final : public OE::IObject
{
public:
    typedef OE::CSingletonComponentFactory<CSingle> FACTORY;
    explicit CSingle(FACTORY& factory) : m_Factory(factory) { ++g_Live; }
    ~CSingle() { --g_Live; }
    // The factory calls this on a newly built object. When it fails, the factory destroys the
    // object and passes the code on.
    oeResult setUp()
    {
        if (s_bFailSetUp)
            return OE_F_NOT_IMPLEMENTED;
        return AddComponentInstance("Single", this);
    }
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id != OE_IID_OBJECT)
            return OE_F_NO_INTERFACE;
        *ppInterface = static_cast<OE::IObject*>(this);
        return 0;
    }
    // Gives back one reference; the factory destroys the object when the last one is returned.
    void release() override { m_Factory.releaseInstance(this); }

    static bool s_bFailSetUp;

private:
    FACTORY& m_Factory;
};
bool CSingle::s_bFailSetUp = false;

// Pooled objects count their lives too.
class CPooled final : public OE::IObject
{
public:
    // Two objects to a block, so a third live object needs a second block.
    typedef OE::CPooledComponentFactory<CPooled, 2> FACTORY;
    explicit CPooled(FACTORY& factory) : m_pFactory(&factory) { ++g_Live; }
    ~CPooled() { --g_Live; }
    oeResult getInterface(oeUInt, void**) override { return OE_F_NO_INTERFACE; }
    void release() override { m_pFactory->releaseObject(this); }

    FACTORY* m_pFactory = nullptr;
};

// A pooled class with a set-up step: a failed one gives the object back.
class CPooledSetUp final : public OE::IObject
{
public:
    typedef OE::CPooledComponentFactory<CPooledSetUp, 2> FACTORY;
    explicit CPooledSetUp(FACTORY& factory) : m_Factory(factory) { ++g_Live; }
    ~CPooledSetUp() { --g_Live; }
    oeResult setUp() { return s_SetUpResult; }
    oeResult getInterface(oeUInt, void**) override { return OE_F_NO_INTERFACE; }
    void release() override { m_Factory.releaseObject(this); }

    // Static, so a failure set by a test lasts until the test puts 0 back.
    static oeResult s_SetUpResult;

private:
    FACTORY& m_Factory;
};
oeResult CPooledSetUp::s_SetUpResult = 0;
}

TEST_F(Components, APooledSetUpThatFailsGivesTheObjectBack)
{
    g_Live = 0;
    CPooledSetUp::FACTORY factory({"PooledSetUp", "", __FILE__, nullptr});
    OE::IObject* pKept = nullptr;
    ASSERT_EQ(factory.createInstance(&pKept), 0);
    CPooledSetUp::s_SetUpResult = OE_F_FAIL;
    OE::IObject* pFailed = reinterpret_cast<OE::IObject*>(1);
    EXPECT_EQ(factory.createInstance(&pFailed), OE_F_FAIL);
    EXPECT_EQ(pFailed, nullptr);
    // Only pKept lives: the object whose set-up failed was built and then destroyed again.
    EXPECT_EQ(g_Live, 1);
    EXPECT_EQ(factory.getLiveCount(), 1u);
    // The slot it had is the next one taken: no new block.
    CPooledSetUp::s_SetUpResult = 0;
    OE::IObject* pSecond = nullptr;
    ASSERT_EQ(factory.createInstance(&pSecond), 0);
    // pKept and pSecond fill the one block of two. Had the failed object kept its slot, a second
    // block would have been needed.
    EXPECT_EQ(factory.getBlockCount(), 1u);
    pSecond->release();
    pKept->release();
    EXPECT_EQ(g_Live, 0);
}

TEST_F(Components, ASingletonIsSharedAndDestroyedWithItsLastReference)
{
    g_Live = 0;
    CSingle::s_bFailSetUp = false;
    CSingle::FACTORY factory({"Single", "", __FILE__, nullptr});
    OE::IObject* pFirst = nullptr;
    OE::IObject* pSecond = nullptr;
    ASSERT_EQ(factory.createInstance(&pFirst), 0);
    ASSERT_EQ(factory.createInstance(&pSecond), 0);
    EXPECT_EQ(pFirst, pSecond);
    // Two createInstance() calls gave out one object, and each call counted as a reference.
    EXPECT_EQ(factory.getRefCount(), 2);
    EXPECT_EQ(g_Live, 1);
    void* pFound = nullptr;
    EXPECT_EQ(GetComponentInstance("single", OE_IID_OBJECT, &pFound), 0);
    EXPECT_EQ(pFound, pFirst);
    // The registry only borrows the pointer, so the name is removed before the last reference
    // goes; otherwise it would lead to a destroyed object.
    ASSERT_EQ(RemoveComponentInstance("Single"), 0);
    pFirst->release();
    // pSecond still holds a reference, so the first release must not destroy the object.
    EXPECT_EQ(g_Live, 1);
    pSecond->release();
    EXPECT_EQ(g_Live, 0);
    EXPECT_EQ(factory.getInstance(), nullptr);

    // A failed set-up destroys the new object and the next call starts afresh.
    CSingle::s_bFailSetUp = true;
    OE::IObject* pFailed = reinterpret_cast<OE::IObject*>(1);
    EXPECT_EQ(factory.createInstance(&pFailed), OE_F_NOT_IMPLEMENTED);
    EXPECT_EQ(pFailed, nullptr);
    EXPECT_EQ(g_Live, 0);
    // The failed call leaves no reference behind, so the next one builds a new object and counts
    // from 1.
    EXPECT_EQ(factory.getRefCount(), 0);
    CSingle::s_bFailSetUp = false;
    ASSERT_EQ(factory.createInstance(&pFirst), 0);
    EXPECT_EQ(factory.getRefCount(), 1);
    RemoveComponentInstance("Single");
    pFirst->release();
    EXPECT_EQ(g_Live, 0);
}

TEST_F(Components, PooledFactoriesCountWhatLives)
{
    g_Live = 0;
    CPooled::FACTORY factory({"Pooled", "", __FILE__, nullptr});
    OE::IObject* objects[3] = {};
    for (OE::IObject*& pObject : objects)
        ASSERT_EQ(factory.createInstance(&pObject), 0);
    EXPECT_EQ(factory.getBlockCount(), 2u);
    // Counts the objects that live, not the room in the blocks: two blocks have four slots, but
    // three are in use.
    EXPECT_EQ(factory.getMemoryUsed(), 3u * sizeof(CPooled));
    objects[1]->release();
    EXPECT_EQ(g_Live, 2);
    EXPECT_EQ(factory.getMemoryUsed(), 2u * sizeof(CPooled));
    // The freed slot is taken again before a new block.
    ASSERT_EQ(factory.createInstance(&objects[1]), 0);
    EXPECT_EQ(factory.getBlockCount(), 2u);
    for (OE::IObject* pObject : objects)
        pObject->release();
    EXPECT_EQ(g_Live, 0);

}

namespace
{
// Keeps the values of the last character message, so a test can tell whether a message arrived and
// what it carried.
class CFakeInput final : public OE::IObject, public OE::IInput
{
public:
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id != OE_IID_INPUT)
            return OE_F_NO_INTERFACE;
        *ppInterface = static_cast<OE::IInput*>(this);
        return 0;
    }
    // Does nothing, because the test keeps the object on its stack.
    void release() override {}
    void handleCharMessage(uintptr_t wParam, intptr_t lParam) override
    {
        m_wParam = wParam;
        m_lParam = lParam;
    }
    uintptr_t m_wParam = 0;
    intptr_t m_lParam = 0;
};

}

// The registries live from start-up to shut-down, with the environment's type
// maps, and character messages reach the "Input" instance.
TEST(ComponentLifeCycle, TheSystemKeepsTheRegistriesAndFeedsInput)
{
    namespace fs = std::filesystem;
    // Start-up moves into the package folder, which goes with the root.
    const fs::path previousDir = fs::current_path();
    // The clock count in the name keeps runs from sharing a folder.
    const fs::path root = fs::temp_directory_path() /
                          ("oeComponents_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(root / "log");
    const std::string rootText = root.string();
    OE::FreeSystemConfig();
    // Drops options and bootstrap variables left by earlier tests. It has to precede
    // SetBootstrapVariable(), because a parse would discard that variable too.
    ParseCommandLine("");
    SetBootstrapVariable("Core.RootDir", rootText.c_str());
    // Written before CreateSystem(), since start-up is what reads the type maps from it.
    OETest::WriteEnvironmentFile(root, "<Environment><Common><ComponentTypeMaps>"
                                       "<Map name=\"Network\" type=\"Network_Steam\"/>"
                                       "</ComponentTypeMaps></Common></Environment>");

    ASSERT_EQ(CreateSystem(false), 0);
    // The map from the environment file is already in place, so the same alias in another case is
    // refused.
    EXPECT_EQ(AddComponentTypeMap("network", "Other"), OE_F_COMPONENT_TYPE_ALIAS_ALREADY_EXISTS);
    CFakeInput input;
    ASSERT_EQ(AddComponentInstance("Input", &input), 0);
    Win32_HandleWM_CHAR(65, 3);
    EXPECT_EQ(input.m_wParam, 65u);
    EXPECT_EQ(input.m_lParam, 3);
    EXPECT_EQ(PreDestroySystem(), 0);
    EXPECT_EQ(DestroySystem(), 0);
    // The test did not remove "Input" itself; shutting down emptied the registry.
    EXPECT_EQ(GetNumComponentInstances(), 0u);
    Win32_HandleWM_CHAR(66, 4);
    // Still 65 from the first message: with no "Input" instance published, the second one is
    // dropped.
    EXPECT_EQ(input.m_wParam, 65u);

    ParseCommandLine("");
    OE::FreeSystemConfig();
    // Leaves the package folder before it is deleted, because Windows does not remove a folder
    // that is a process's current directory.
    fs::current_path(previousDir);
    std::error_code error;
    // This overload reports through the error code and does not throw on a file system error, so a
    // failed clean-up does not fail the test.
    fs::remove_all(root, error);
}
