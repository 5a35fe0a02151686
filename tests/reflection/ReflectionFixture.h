// The core's value types registered and their text pools alive, as the
// system has them between start-up and shut-down.
#pragma once

#include "oeCore/oeScriptable.h"
#include "oeCore/system/ModuleRegistry.h"
#include "oeCore/values/ScriptTextPools.h"

#include "CoreRegistries.h"

#include <gtest/gtest.h>

#include <string>

namespace OETest
{
class Reflection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(OETest::StartCoreRegistries(), 0);
    }
    void TearDown() override
    {
        OETest::StopCoreRegistries();
    }

    // A value of the property parsed from text as its table says.
    static OE::PROPERTY_VALUE parsed(OE::IScriptable& owner, oeConstStr szName, oeConstStr szText)
    {
        OE::PROPERTY_VALUE value = {};
        uint16_t index = 0;
        const OE::PROPERTY_INFO* pInfo = OE::FindPropertyInfo(szName, owner.getScriptingInfo(), &index);
        EXPECT_NE(pInfo, nullptr) << szName;
        value.index = index;
        if (pInfo)
        {
            EXPECT_EQ(OE::SetScriptValueFromString(&value.value, pInfo->szType, szText), 0) << szName;
        }
        return value;
    }

    // The property as text, read the way callers read by name.
    static std::string read(OE::IScriptable& owner, oeConstStr szName)
    {
        OE::PROPERTY_VALUE value = {};
        const int16_t index = OE::FindPropertyIndex(szName, owner.getScriptingInfo());
        if (index < 0)
            return "(absent)";
        value.index = static_cast<uint16_t>(index);
        const oeResult result = owner.getProperty(&value);
        oeConstStr szText = OE_SUCCEEDED(result) ? OE::PropertyValueToString(&value) : nullptr;
        const std::string text = szText ? szText : "(null)";
        OE::ResetPropertyValue(&value);
        return text;
    }

    static oeResult write(OE::IScriptable& owner, oeConstStr szName, oeConstStr szText)
    {
        OE::PROPERTY_VALUE value = parsed(owner, szName, szText);
        const oeResult result = owner.setProperty(&value);
        OE::ResetPropertyValue(&value);
        return result;
    }
};
}
