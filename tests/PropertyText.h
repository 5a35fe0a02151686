// One property of an object's scriptable face read and written as text, for
// the tests of the core's components that watch their settings.
#pragma once

#include "oeCore/oeObject.h"
#include "oeCore/oeScriptable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace OETest
{
// The object's scriptable face, which it must have. A template, as many
// classes reach IObject along more than one path.
template<class OBJECT>
OE::IScriptable* ScriptableOf(OBJECT* pObject)
{
    void* pFace = nullptr;
    EXPECT_EQ(pObject->getInterface(OE_IID_SCRIPTABLE, &pFace), 0);
    return static_cast<OE::IScriptable*>(pFace);
}

// The value as text, or "(failed)" when the face refuses it.
inline std::string ReadPropertyText(OE::IScriptable* pScriptable, oeConstStr szName)
{
    OE::PROPERTY_VALUE value = {};
    value.index = static_cast<uint16_t>(OE::FindPropertyIndex(szName, pScriptable->getScriptingInfo()));
    if (OE_FAILED(pScriptable->getProperty(&value)))
        return "(failed)";
    const std::string text = OE::PropertyValueToString(&value);
    OE::ResetPropertyValue(&value);
    return text;
}

// Sets the value given as text of the type given; the face's answer.
inline oeResult WritePropertyText(OE::IScriptable* pScriptable, oeConstStr szName, oeConstStr szType,
                                  oeConstStr szText)
{
    OE::PROPERTY_VALUE value = {};
    value.index = static_cast<uint16_t>(OE::FindPropertyIndex(szName, pScriptable->getScriptingInfo()));
    EXPECT_EQ(OE::SetScriptValueFromString(&value.value, szType, szText), 0);
    const oeResult result = pScriptable->setProperty(&value);
    OE::ResetPropertyValue(&value);
    return result;
}
}
