#include "oeCore/system/Config.h"

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeTrace.h"
#include "oePlatform/CCriticalSection.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace OE
{
namespace
{
oeConstStr EntryName(SYSTEM_CONFIG_VAL* const& pEntry)
{
    return pEntry->name.c_str();
}

typedef CSortedArray<SYSTEM_CONFIG_VAL*, OrderByNameICase<SYSTEM_CONFIG_VAL*, &EntryName>> CONFIG_ENTRIES;

// The entries live on the heap: inserting one moves pointers only, so the
// value texts handed out for other keys stay where they are.
class CConfigTable
{
public:
    ~CConfigTable() { clear(); }

    void clear()
    {
        for (SYSTEM_CONFIG_VAL* pEntry : m_Entries)
            delete pEntry;
        m_Entries.clear();
    }

    CONFIG_ENTRIES m_Entries;
};

CConfigTable& Table()
{
    static CConfigTable s_Table;
    return s_Table;
}

std::atomic<CCriticalSection*> g_pConfigLock{nullptr};

CCriticalSection& ConfigLock()
{
    CCriticalSection* pLock = g_pConfigLock.load(std::memory_order_acquire);
    if (!pLock)
    {
        CreateConfigLock();
        pLock = g_pConfigLock.load(std::memory_order_acquire);
    }
    return *pLock;
}

// 15 characters, the closing '.' and the terminator.
constexpr oeUInt VALUE_PREFIX_LENGTH = 15;
char g_szValuePrefix[VALUE_PREFIX_LENGTH + 2];

// Guarded by the configuration lock.
IConfigPropertyRoute* g_pPropertyRoute = nullptr;

// The last property value this thread read through a key. Per thread, so that
// another thread's read can neither overwrite nor free a text still in use.
CString& PropertyText()
{
    thread_local CString s_Text;
    return s_Text;
}

// Instance part up to the first '.', at most 63 characters; the rest, at most
// 63 characters, is the property part.
constexpr oeUInt NAME_SIZE = 64;

void SplitKey(oeConstStr szName, char (&szInstance)[NAME_SIZE], char (&szProperty)[NAME_SIZE])
{
    oeConstStr szRest = szName;
    if (!GetToken(NAME_SIZE, szName, szInstance, ".", nullptr, &szRest))
        szRest = "";
    // A name of exactly 63 characters fills the token before its '.' is
    // consumed; the '.' still ends it. A longer name keeps its cut: what
    // follows the 63 characters stays in the property part.
    else if (std::strlen(szInstance) == NAME_SIZE - 1 && *szRest == '.')
        ++szRest;
    CopyString(szProperty, szRest);
}

// The first of the prefix's scopes followed by the key that has a value, else
// the key itself; null when none has.
oeConstStr FindScoped(oeConstStr szName)
{
    if (!szName)
        return GetSystemConfigVal(szName);
    // The prefix does not change while its scopes are tried.
    CScopedLock lock(ConfigLock());
    constexpr oeUInt KEY_SIZE = 255;
    const char* pScope = g_szValuePrefix;
    while (*pScope)
    {
        const char* pDot = std::strchr(pScope, '.');
        const oeUInt scopeLength = static_cast<oeUInt>(pDot - pScope + 1);
        char szKey[KEY_SIZE];
        CopyStringN(scopeLength, szKey, pScope);
        AppendString(szKey, KEY_SIZE, szName);
        if (oeConstStr szValue = GetSystemConfigVal(szKey))
            return szValue;
        pScope = pDot + 1;
    }
    return GetSystemConfigVal(szName);
}
}

void CreateConfigLock()
{
    if (g_pConfigLock.load(std::memory_order_acquire))
        return;
    CCriticalSection* pLock = new CCriticalSection(10);
    CCriticalSection* pExpected = nullptr;
    if (!g_pConfigLock.compare_exchange_strong(pExpected, pLock, std::memory_order_acq_rel))
        delete pLock;
}

void DeleteConfigLock()
{
    delete g_pConfigLock.exchange(nullptr, std::memory_order_acq_rel);
}

CConfigLockScope::CConfigLockScope()
{
    ConfigLock().enter();
}

CConfigLockScope::~CConfigLockScope()
{
    ConfigLock().leave();
}

void FreeSystemConfig()
{
    CScopedLock lock(ConfigLock());
    Table().clear();
}

void ForEachSystemConfigVal(void (*pVisit)(const SYSTEM_CONFIG_VAL& entry, void* pContext), void* pContext)
{
    CScopedLock lock(ConfigLock());
    for (const SYSTEM_CONFIG_VAL* pEntry : Table().m_Entries)
        pVisit(*pEntry, pContext);
}

IConfigPropertyRoute* SetConfigPropertyRoute(IConfigPropertyRoute* pRoute)
{
    CScopedLock lock(ConfigLock());
    IConfigPropertyRoute* pPrevious = g_pPropertyRoute;
    g_pPropertyRoute = pRoute;
    return pPrevious;
}

oeConstStr GetSystemConfigString(oeConstStr szName, oeConstStr szDefault)
{
    oeConstStr szValue = FindScoped(szName);
    return szValue ? szValue : szDefault;
}

oeInt GetSystemConfigInt(oeConstStr szName, oeInt iDefault)
{
    oeConstStr szValue = FindScoped(szName);
    return szValue ? TextToInt32(szValue) : iDefault;
}

bool GetSystemConfigBool(oeConstStr szName, bool bDefault)
{
    oeConstStr szValue = FindScoped(szName);
    return szValue ? StringToBool(szValue) : bDefault;
}
}

using namespace OE;

oeConstStr GetSystemConfigVal(oeConstStr szName)
{
    CTraceScope trace("OE::GetSystemConfigVal");
    // Reported before the lock is taken: the log sinks may read the configuration.
    if (!OE_VERIFY_TEXT(szName, "szName"))
        szName = "";
    try
    {
        CScopedLock lock(ConfigLock());
        if (g_pPropertyRoute)
        {
            char szInstance[NAME_SIZE];
            char szProperty[NAME_SIZE];
            SplitKey(szName, szInstance, szProperty);
            CString& text = PropertyText();
            switch (g_pPropertyRoute->readProperty(szInstance, szProperty, text))
            {
            case IConfigPropertyRoute::READ_TEXT:
                return text.c_str();
            case IConfigPropertyRoute::READ_NO_TEXT:
                return nullptr;
            case IConfigPropertyRoute::READ_NOT_ROUTED:
                break;
            }
        }
        const CONFIG_ENTRIES& entries = Table().m_Entries;
        const oeInt index = entries.search(szName);
        return index < 0 ? nullptr : entries[index]->value.c_str();
    }
    catch (...)
    {
        return nullptr;
    }
}

oeResult SetSystemConfigVal(oeConstStr szName, oeConstStr szValue)
{
    if (!OE_VERIFY_TEXT(szName, "szName"))
        szName = "";
    if (!OE_VERIFY_TEXT(szValue, "szValue"))
        szValue = "";
    try
    {
        CScopedLock lock(ConfigLock());
        if (g_pPropertyRoute)
        {
            char szInstance[NAME_SIZE];
            char szProperty[NAME_SIZE];
            SplitKey(szName, szInstance, szProperty);
            oeResult result = 0;
            if (g_pPropertyRoute->writeProperty(szInstance, szProperty, szValue, result))
                return result;
        }
        CONFIG_ENTRIES& entries = Table().m_Entries;
        const oeInt index = entries.search(szName);
        if (index >= 0)
        {
            entries[index]->value = szValue;
            return 0;
        }
        std::unique_ptr<SYSTEM_CONFIG_VAL> pEntry(new SYSTEM_CONFIG_VAL{szName, szValue});
        entries.insert(pEntry.get());
        pEntry.release();
        return 0;
    }
    catch (...)
    {
        return OE_F_OUT_OF_MEMORY;
    }
}

oeResult SaveSystemConfig()
{
    return OE_F_NOT_IMPLEMENTED;
}

bool SetSystemConfigValuePrefix(oeConstStr szPrefix)
{
    CScopedLock lock(ConfigLock());
    // An empty text, like null, leaves no scope: a lone "." would name none.
    if (!szPrefix || !*szPrefix)
    {
        g_szValuePrefix[0] = 0;
        return true;
    }
    CopyStringN(VALUE_PREFIX_LENGTH, g_szValuePrefix, szPrefix);
    const size_t length = std::strlen(g_szValuePrefix);
    if (g_szValuePrefix[length - 1] != '.')
    {
        g_szValuePrefix[length] = '.';
        g_szValuePrefix[length + 1] = 0;
    }
    return std::strlen(szPrefix) <= VALUE_PREFIX_LENGTH;
}

oeConstStr GetSystemConfigValuePrefix()
{
    // Copied under the lock into a text of the caller's thread: another thread
    // may set the prefix meanwhile, and what this one read stays as it was.
    thread_local char s_szPrefix[sizeof g_szValuePrefix];
    {
        CScopedLock lock(ConfigLock());
        CopyString(s_szPrefix, g_szValuePrefix);
    }
    return s_szPrefix[0] ? s_szPrefix : nullptr;
}
