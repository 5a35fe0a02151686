// The event bases' load-warning flag for code built on the kit: read through
// the exported configuration, in the scopes the core's own reader tries.
#include "oeCore/Utils/CEventBase.h"

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeConfig.h"

#include <atomic>
#include <cstring>
#include <string>

namespace OE
{
namespace Events
{
namespace
{
std::atomic<bool> g_bLoadPropertiesFailed{true};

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

void RefreshLoadPropertiesFailed()
{
    const oeConstStr szValue = FindScoped("Core.LoadPropertiesFailed");
    g_bLoadPropertiesFailed.store(szValue ? StringToBool(szValue) : true, std::memory_order_relaxed);
}

bool LoadPropertiesFailed()
{
    return g_bLoadPropertiesFailed.load(std::memory_order_relaxed);
}
}
}
