/*
 * Builds the registries and the core module without the rest of the system and checks the value
 * types the module owns. The module hands out its types by index as soon as it is filled, but
 * lookup by name and the type cache find them only after RegisterCoreModule. The fixture therefore
 * stops short of registering, and each of its tests does that itself. A separate test covers the
 * life of the text pools.
 */
#include "oeCore/oeModule.h"
#include "oeCore/oeScriptValue.h"
#include "oeCore/system/ModuleRegistry.h"
#include "oeCore/system/SystemSeams.h"
#include "oeCore/values/CScriptValueTypeCache.h"
#include "oeCore/values/ScriptTextPools.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class CoreValueTypes : public ::testing::Test
{
protected:
    void SetUp() override { Build(); }
    void TearDown() override { OE::DestroyRegistriesAndModules(); }

    // The registries come first, then the module is constructed and filled. It is static and
    // separate from SetUp because the cache test calls it again to build a second system.
    static void Build()
    {
        OE::CreateRegistries();
        OE::ConstructCoreModule();
        OE::FillCoreModule();
    }
};
}

TEST_F(CoreValueTypes, CoreModuleListsElevenTypesInItsOrder)
{
    struct TYPE_ROW
    {
        const char* szName;
        const char* szDescription;
        const char* szFormat;
    };
    // The row number is the type's index in the module, so reordering rows or types breaks the
    // match.
    const TYPE_ROW rows[] = {
        {"BOOL", "Boolean type.", "Bool"},
        {"INT", "Integer type.", "Int"},
        {"UINT", "Unsigned integer type.", "UInt"},
        {"FLOAT", "Floating point type.", "Float"},
        {"DOUBLE", "Double float type.", "Double"},
        {"STRING", "String type.", "String"},
        {"ENTITY", "Entity type.", "String"},
        {"ENTITYCOMPONENT", "Entity Component type.", "String"},
        {"FILENAME", "Filename type.", "Filename"},
        {"RESULT", "Result type.", "Int"},
        {"COMMAND", "Command type.", "String"},
    };
    OE::CCoreModule* const pModule = OE::GetCoreModule();
    ASSERT_NE(pModule, nullptr);
    ASSERT_EQ(pModule->getInfo()->numScriptValueTypes, 11u);
    // Valid indexes run from 0 to 10; the first one past the end gives null.
    EXPECT_EQ(pModule->getScriptValueType(11), nullptr);
    ASSERT_EQ(OE::RegisterCoreModule(), 0);
    for (oeUInt i = 0; i < 11; ++i)
    {
        OE::IScriptValueType* const pType = pModule->getScriptValueType(i);
        ASSERT_NE(pType, nullptr);
        const OE::SCRIPT_VALUE_TYPE_INFO* const pInfo = pType->getTypeInfo();
        EXPECT_STREQ(pInfo->szName, rows[i].szName);
        EXPECT_STREQ(pInfo->szDescription, rows[i].szDescription);
        EXPECT_STREQ(pInfo->szFormat, rows[i].szFormat);
        EXPECT_NE(std::string(pInfo->szFilename), "");
        // Found by name, ignoring case.
        std::string lower = rows[i].szName;
        // This arithmetic works only because the names consist of capital letters: 'B' - 'A' + 'a'
        // is 'b', but a digit or underscore would turn into another character.
        for (char& c : lower)
            c = static_cast<char>(c - 'A' + 'a');
        EXPECT_EQ(GetScriptValueType(lower.c_str()), pType);
        void* p = nullptr;
        EXPECT_EQ(pType->getInterface(OE_IID_SCRIPT_VALUE_TYPE, &p), 0);
        EXPECT_EQ(p, pType);
    }
}

TEST_F(CoreValueTypes, CacheFollowsTheRegisteredTypesAndForgetsDeletedOnes)
{
    // Not registered yet: nothing is cached, so the next call looks again.
    EXPECT_EQ(OE::CScriptValueTypeCache::getIntType(), nullptr);
    ASSERT_EQ(OE::RegisterCoreModule(), 0);
    OE::IScriptValueType* const pInt = GetScriptValueType("INT");
    ASSERT_NE(pInt, nullptr);
    EXPECT_EQ(OE::CScriptValueTypeCache::getIntType(), pInt);
    EXPECT_EQ(OE::CScriptValueTypeCache::getBoolType(), GetScriptValueType("BOOL"));
    EXPECT_EQ(OE::CScriptValueTypeCache::getUIntType(), GetScriptValueType("UINT"));
    EXPECT_EQ(OE::CScriptValueTypeCache::getFloatType(), GetScriptValueType("FLOAT"));
    EXPECT_EQ(OE::CScriptValueTypeCache::getStringType(), GetScriptValueType("STRING"));
    EXPECT_EQ(OE::CScriptValueTypeCache::getEntityType(), GetScriptValueType("ENTITY"));
    EXPECT_EQ(OE::CScriptValueTypeCache::getEntityComponentType(), GetScriptValueType("ENTITYCOMPONENT"));

    // The types die with their module; a second system's types are new ones.
    OE::DestroyRegistriesAndModules();
    // From here on pInt is dangling, so the checks below fetch the type afresh instead of
    // comparing with it.
    Build();
    ASSERT_EQ(OE::RegisterCoreModule(), 0);
    EXPECT_EQ(OE::CScriptValueTypeCache::getIntType(), GetScriptValueType("INT"));
    // Index 1 is INT. Asking the new module directly proves that the cache holds this module's
    // object, without relying on the lookup by name.
    EXPECT_EQ(OE::CScriptValueTypeCache::getIntType(), OE::GetCoreModule()->getScriptValueType(1));
}

TEST(ScriptTextPools, LiveBetweenTheLifeCycleSeams)
{
    // Starts from a state without pools, so the pointer checked below must come from the seam.
    OE::FreeScriptValueTextPools();
    OE::Seam_CreateScriptValueTextPools();
    ASSERT_NE(OE::g_pScriptTextPools, nullptr);
    OE::SCRIPT_VALUE v{};
    // The text is still lent when the pools are freed, so v must not be used after that.
    ASSERT_NE(OE::LendScriptText(v, 32), nullptr);
    OE::Seam_FreeScriptValueTextPools();
    EXPECT_EQ(OE::g_pScriptTextPools, nullptr);
}
