// The core's eleven value types for the harnesses, made once with the text
// pools they lend from; they live as long as the process.
#pragma once

#include "oeCore/values/ScriptTextPools.h"
#include "oeCore/values/ScriptValueTypes.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace OEFuzz
{
struct VALUE_TYPES
{
    VALUE_TYPES() { OE::CreateScriptValueTextPools(); }

    OE::CBoolScriptValueType boolType;
    OE::CIntScriptValueType intType;
    OE::CUIntScriptValueType uintType;
    OE::CFloatScriptValueType floatType;
    OE::CDoubleScriptValueType doubleType;
    OE::CStringScriptValueType stringType;
    OE::CEntityScriptValueType entityType;
    OE::CEntityComponentScriptValueType entityComponentType;
    OE::CResultScriptValueType resultType;
    OE::CCommandScriptValueType commandType;
    OE::CFileNameScriptValueType fileNameType;

    static constexpr size_t COUNT = 11;
    OE::IScriptValueType* at(size_t index)
    {
        OE::IScriptValueType* const types[COUNT] = {&boolType,   &intType,         &uintType,
                                                    &floatType,  &doubleType,      &stringType,
                                                    &entityType, &entityComponentType, &resultType,
                                                    &commandType, &fileNameType};
        return types[index % COUNT];
    }
};

inline VALUE_TYPES& Types()
{
    static VALUE_TYPES* s_pTypes = new VALUE_TYPES;
    return *s_pTypes;
}

inline bool Is(OE::IScriptValueType* pType, const char* szName)
{
    return std::strcmp(pType->getTypeInfo()->szName, szName) == 0;
}

// A value freed by its type when it goes.
struct VALUE
{
    OE::SCRIPT_VALUE value = {};
    VALUE() = default;
    VALUE(const VALUE&) = delete;
    VALUE& operator=(const VALUE&) = delete;
    ~VALUE()
    {
        if (value.pType)
            value.pType->freeValue(&value);
    }
};

// The value's text as its type writes it; "(none)" when it gives none.
inline std::string Text(OE::SCRIPT_VALUE& value)
{
    const char* szText = nullptr;
    value.pType->toString(&szText, &value);
    return szText ? szText : "(none)";
}
}
