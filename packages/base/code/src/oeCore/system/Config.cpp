#include "oeCore/system/Config.h"

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/TextCompare.h"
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

// Eight bytes with the ASCII capitals folded to lower case, as FoldToLower
// folds them one by one (every other byte, those above 127 included, stays).
uint64_t FoldWord(uint64_t word)
{
    constexpr uint64_t ONES = 0x0101010101010101ull;
    constexpr uint64_t HIGH = 0x8080808080808080ull;
    const uint64_t low7 = word & ~HIGH;
    const uint64_t fromA = low7 + (0x80 - 'A') * ONES;
    const uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * ONES;
    const uint64_t capitals = fromA & ~pastZ & ~word & HIGH;
    return word | (capitals >> 2);
}

uint64_t ReadWord(const char* p, size_t count)
{
    uint64_t word = 0;
    std::memcpy(&word, p, count);
    return word;
}

// The case-folded hash of a name of that length, as the index finds it.
uint32_t NameHash(oeConstStr szName, size_t length)
{
    uint64_t h = 0x9E3779B97F4A7C15ull ^ length;
    size_t i = 0;
    for (; i + 8 <= length; i += 8)
        h = (h ^ FoldWord(ReadWord(szName + i, 8))) * 0xFF51AFD7ED558CCDull;
    if (i < length)
        h = (h ^ FoldWord(ReadWord(szName + i, length - i))) * 0xFF51AFD7ED558CCDull;
    // A product's low bits see only the low bits of what was multiplied: mix the high ones down.
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<uint32_t>(h);
}

// Two names of the same length, equal ignoring case.
bool SameNameNoCase(const char* a, const char* b, size_t length)
{
    size_t i = 0;
    for (; i + 8 <= length; i += 8)
        if (FoldWord(ReadWord(a + i, 8)) != FoldWord(ReadWord(b + i, 8)))
            return false;
    return i == length || FoldWord(ReadWord(a + i, length - i)) == FoldWord(ReadWord(b + i, length - i));
}

// The entries live on the heap: inserting one moves pointers only, so the
// value texts handed out for other keys stay where they are. Reads go through
// a hash index of the same entries (names ignoring case, unique as the table
// keeps them), so a read compares one name, not a bisection's worth.
class CConfigTable
{
public:
    CConfigTable() : m_pIndex(nullptr), m_IndexSize(0) {}
    ~CConfigTable() { clear(); }
    CConfigTable(const CConfigTable&) = delete;
    CConfigTable& operator=(const CConfigTable&) = delete;

    void clear()
    {
        for (SYSTEM_CONFIG_VAL* pEntry : m_Entries)
            delete pEntry;
        m_Entries.clear();
        delete[] m_pIndex;
        m_pIndex = nullptr;
        m_IndexSize = 0;
    }

    SYSTEM_CONFIG_VAL* find(oeConstStr szName) const
    {
        if (!m_pIndex)
            return nullptr;
        const size_t length = std::strlen(szName);
        const uint32_t hash = NameHash(szName, length);
        const oeUInt mask = m_IndexSize - 1;
        for (oeUInt i = hash & mask;; i = (i + 1) & mask)
        {
            const INDEX_SLOT& slot = m_pIndex[i];
            if (!slot.pEntry)
                return nullptr;
            const CString& name = slot.pEntry->name;
            if (slot.hash == hash && name.length() == length && SameNameNoCase(szName, name.c_str(), length))
                return slot.pEntry;
        }
    }

    // Takes the entry when it is in; an allocation failure throws and changes nothing.
    void add(std::unique_ptr<SYSTEM_CONFIG_VAL>& pEntry)
    {
        reserveIndex(m_Entries.size() + 1);
        m_Entries.insert(pEntry.get());
        place(m_pIndex, m_IndexSize, pEntry.release());
    }

    // In name order.
    CONFIG_ENTRIES m_Entries;

private:
    struct INDEX_SLOT
    {
        uint32_t hash;
        SYSTEM_CONFIG_VAL* pEntry;
    };

    static void place(INDEX_SLOT* pIndex, oeUInt size, SYSTEM_CONFIG_VAL* pEntry)
    {
        const uint32_t hash = NameHash(pEntry->name.c_str(), pEntry->name.length());
        oeUInt i = hash & (size - 1);
        while (pIndex[i].pEntry)
            i = (i + 1) & (size - 1);
        pIndex[i] = INDEX_SLOT{hash, pEntry};
    }

    // At most half full, so that a missing name ends its probe soon.
    void reserveIndex(oeUInt count)
    {
        if (count <= m_IndexSize / 2)
            return;
        oeUInt size = m_IndexSize ? m_IndexSize * 2 : 64;
        while (size / 2 < count)
            size *= 2;
        INDEX_SLOT* const pIndex = new INDEX_SLOT[size]();
        for (SYSTEM_CONFIG_VAL* pEntry : m_Entries)
            place(pIndex, size, pEntry);
        delete[] m_pIndex;
        m_pIndex = pIndex;
        m_IndexSize = size;
    }

    INDEX_SLOT* m_pIndex;
    oeUInt m_IndexSize;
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
// Whether the prefix holds a scope; written under the lock with the prefix.
std::atomic<bool> g_bValuePrefixSet{false};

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

// The property part is the rest of the key itself when it fits, else its cut
// copy in szCut.
oeConstStr SplitKey(oeConstStr szName, char (&szInstance)[NAME_SIZE], char (&szCut)[NAME_SIZE])
{
    // The token ends at the first '.', which it consumes, or after 63
    // characters; a '.' right after those 63 still ends it. A longer name
    // keeps its cut: what follows the 63 characters stays in the property part.
    oeConstStr p = szName;
    oeUInt length = 0;
    while (*p && *p != '.' && length < NAME_SIZE - 1)
        szInstance[length++] = *p++;
    szInstance[length] = 0;
    if (*p == '.')
        ++p;
    if (std::memchr(p, 0, NAME_SIZE))
        return p;
    CopyString(szCut, p);
    return szCut;
}

// The first of the prefix's scopes followed by the key that has a value, else
// the key itself; null when none has.
oeConstStr FindScoped(oeConstStr szName)
{
    // Without scopes (the usual case) nothing needs the prefix to hold still.
    if (!szName || !g_bValuePrefixSet.load(std::memory_order_acquire))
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
            char szCut[NAME_SIZE];
            const oeConstStr szProperty = SplitKey(szName, szInstance, szCut);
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
        const SYSTEM_CONFIG_VAL* const pEntry = Table().find(szName);
        return pEntry ? pEntry->value.c_str() : nullptr;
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
            char szCut[NAME_SIZE];
            const oeConstStr szProperty = SplitKey(szName, szInstance, szCut);
            oeResult result = 0;
            if (g_pPropertyRoute->writeProperty(szInstance, szProperty, szValue, result))
                return result;
        }
        CConfigTable& table = Table();
        if (SYSTEM_CONFIG_VAL* const pExisting = table.find(szName))
        {
            pExisting->value = szValue;
            return 0;
        }
        std::unique_ptr<SYSTEM_CONFIG_VAL> pEntry(new SYSTEM_CONFIG_VAL{szName, szValue});
        table.add(pEntry);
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
        g_bValuePrefixSet.store(false, std::memory_order_release);
        return true;
    }
    CopyStringN(VALUE_PREFIX_LENGTH, g_szValuePrefix, szPrefix);
    const size_t length = std::strlen(g_szValuePrefix);
    if (g_szValuePrefix[length - 1] != '.')
    {
        g_szValuePrefix[length] = '.';
        g_szValuePrefix[length + 1] = 0;
    }
    g_bValuePrefixSet.store(true, std::memory_order_release);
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
