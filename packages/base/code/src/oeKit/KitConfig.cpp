// The configuration reads of code built on the kit: through the exported
// configuration, in the scopes the core's own reader tries.
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeConfig.h"

#include <cstring>
#include <string>

namespace OE
{
namespace Kit
{
// Declared where it is used: the kit ships sources, not headers.
bool GetConfigBool(oeConstStr szName, bool bDefault);

namespace
{
// Each scope of the value prefix followed by the key, then the key itself.
oeConstStr FindScoped(oeConstStr szName)
{
    for (oeConstStr pScope = GetSystemConfigValuePrefix(); pScope && *pScope;)
    {
        const char* const pDot = std::strchr(pScope, '.');
        if (!pDot)
            break;
        const std::string key = std::string(pScope, static_cast<size_t>(pDot - pScope + 1)) + szName;
        if (oeConstStr szValue = GetSystemConfigVal(key.c_str()))
            return szValue;
        pScope = pDot + 1;
    }
    return GetSystemConfigVal(szName);
}
}

bool GetConfigBool(oeConstStr szName, bool bDefault)
{
    const oeConstStr szValue = FindScoped(szName);
    return szValue ? StringToBool(szValue) : bDefault;
}
}
}
