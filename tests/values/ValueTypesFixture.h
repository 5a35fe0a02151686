// Value types tested on their own: the text pools live for each test, and
// every value made through the helpers is freed by its type at the end.
#pragma once

#include "oeCore/oeScriptValue.h"
#include "oeCore/values/ScriptTextPools.h"
#include "oeCore/values/ScriptValueTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OETest
{
class ValueTypes : public ::testing::Test
{
protected:
    void SetUp() override { OE::CreateScriptValueTextPools(); }
    void TearDown() override
    {
        for (OE::SCRIPT_VALUE* pValue : m_Values)
        {
            if (pValue->pType)
                pValue->pType->freeValue(pValue);
            delete pValue;
        }
        OE::FreeScriptValueTextPools();
    }

    // A cleared value, freed through its type at the end of the test.
    OE::SCRIPT_VALUE& value()
    {
        m_Values.push_back(new OE::SCRIPT_VALUE());
        return *m_Values.back();
    }

    OE::SCRIPT_VALUE& parse(OE::IScriptValueType& type, const char* szText)
    {
        OE::SCRIPT_VALUE& v = value();
        EXPECT_EQ(type.fromString(&v, szText), 0) << (szText ? szText : "(null)");
        return v;
    }

    static std::string text(OE::IScriptValueType& type, OE::SCRIPT_VALUE& v)
    {
        oeConstStr szText = nullptr;
        type.toString(&szText, &v);
        return szText ? szText : "(null)";
    }

private:
    std::vector<OE::SCRIPT_VALUE*> m_Values;
};
}
