#include "oeCore/foundation/StringHandles.h"

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeResult.h"
#include "oeCore/system/Config.h"
#include "oePlatform/CCriticalSection.h"
#include "oePlatform/Text.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <new>

namespace OE
{
namespace
{
std::atomic<CCriticalSection*> g_pStringLock{nullptr};
std::atomic<CStringTable*> g_pStringTable{nullptr};

// The text's length, or MAX_LENGTH when it has that many characters or more;
// never reads past the terminator or past MAX_LENGTH characters.
oeUInt BoundedLength(oeConstStr szText)
{
    oeUInt length = 0;
    while (length < CStringTable::MAX_LENGTH && szText[length])
        ++length;
    return length;
}

// Runs f on the table with the string lock held, or returns fallback when the
// table or its lock is missing (before initialisation and after shut-down).
template<class R, class F>
R WithTable(R fallback, F f)
{
    CCriticalSection* const pLock = g_pStringLock.load(std::memory_order_acquire);
    if (!pLock || !g_pStringTable.load(std::memory_order_acquire))
        return fallback;
    CScopedLock lock(*pLock);
    CStringTable* const pTable = g_pStringTable.load(std::memory_order_acquire);
    return pTable ? f(*pTable) : fallback;
}
}

CStringTable::CStringTable()
{
    m_Text.reserve(INITIAL_TEXT_CAPACITY);
    m_Index.reserve(INITIAL_INDEX_CAPACITY);
}

oeUInt CStringTable::getHandle(oeConstStr szText)
{
    if (!szText)
        return OE_INVALID_HSTRING;
    const oeUInt length = BoundedLength(szText);
    if (length >= MAX_LENGTH)
        return OE_INVALID_HSTRING;

    const oeUInt hash = HashString(szText);
    const STRING_TABLE_ENTRY* const pEntries = m_Index.begin();
    const oeInt count = static_cast<oeInt>(m_Index.size());
    for (oeInt i = m_Index.searchFirst(hash); i >= 0 && i < count && pEntries[i].hash == hash; ++i)
        if (Platform::StrICmp(szText, m_Text.begin() + pEntries[i].offset) == 0)
            return pEntries[i].offset;

    // Offsets are 32-bit and the invalid handle must never be one.
    const oeUInt offset = m_Text.size();
    if (offset > OE_INVALID_HSTRING - INITIAL_TEXT_CAPACITY - MAX_LENGTH - 1)
        return OE_INVALID_HSTRING;
    const oeUInt need = offset + length + 1;
    // Both reservations come first, so that a failed allocation leaves the
    // index and the text buffer in step.
    try
    {
        if (m_Text.capacity() < need)
            m_Text.reserve(need + INITIAL_TEXT_CAPACITY);
        if (m_Index.capacity() < m_Index.size() + 1)
            m_Index.reserve(m_Index.size() + INITIAL_INDEX_CAPACITY + 1);
    }
    catch (const std::bad_alloc&)
    {
        return OE_INVALID_HSTRING;
    }
    m_Index.insert(STRING_TABLE_ENTRY{hash, offset});
    m_Text.insert(m_Text.end(), szText, szText + length + 1);
    return offset;
}

oeResult CStringTable::getValue(oeUInt hString, oeStr szBuffer, oeUInt bufferSize, oeUInt* pLength) const
{
    if (hString == OE_INVALID_HSTRING || hString >= m_Text.size())
    {
        if (pLength)
            *pLength = 0;
        return OE_F_INVALID_HSTRING;
    }
    // Every text is terminated, so even a handle inside a text stops in the buffer.
    oeConstStr const szText = m_Text.begin() + hString;
    const oeUInt length = static_cast<oeUInt>(std::strlen(szText));
    if (pLength)
        *pLength = length;
    if (!szBuffer)
        return OE_F_NULL_DESTINATION_BUFFER;
    if (length >= bufferSize)
        return OE_F_DESTINATION_BUFFER_TOO_SMALL;
    std::memcpy(szBuffer, szText, length + 1);
    return 0;
}

void ShutdownStringHandles()
{
    CCriticalSection* const pLock = g_pStringLock.load(std::memory_order_acquire);
    if (pLock)
    {
        CScopedLock lock(*pLock);
        delete g_pStringTable.exchange(nullptr, std::memory_order_acq_rel);
    }
    delete g_pStringLock.exchange(nullptr, std::memory_order_acq_rel);
}
}

using namespace OE;

void InitializeStringHandles()
{
    // Any allocation that fails leaves its object missing, and every call
    // then behaves as before initialisation.
    try
    {
        // The configuration table's users may already hold these: only what is
        // missing is made.
        CreateConfigLock();
        if (!g_pStringLock.load(std::memory_order_acquire))
        {
            CCriticalSection* const pLock = new CCriticalSection(10);
            CCriticalSection* pExpected = nullptr;
            if (!g_pStringLock.compare_exchange_strong(pExpected, pLock, std::memory_order_acq_rel))
                delete pLock;
        }
        CScopedLock lock(*g_pStringLock.load(std::memory_order_acquire));
        if (!g_pStringTable.load(std::memory_order_acquire))
            g_pStringTable.store(new CStringTable, std::memory_order_release);
    }
    catch (const std::bad_alloc&)
    {
    }
}

oeUInt GetStringHandle(oeConstStr szText)
{
    if (!szText)
        return OE_INVALID_HSTRING;
    return WithTable(OE_INVALID_HSTRING, [szText](CStringTable& table) { return table.getHandle(szText); });
}

oeUInt GetStringHandleLowerCase(oeConstStr szText)
{
    if (!szText || !g_pStringTable.load(std::memory_order_acquire))
        return OE_INVALID_HSTRING;
    const oeUInt length = BoundedLength(szText);
    if (length >= CStringTable::MAX_LENGTH)
        return OE_INVALID_HSTRING;
    // Lowered before the lock is taken.
    char szLower[CStringTable::MAX_LENGTH];
    for (oeUInt i = 0; i < length; ++i)
        szLower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(szText[i])));
    szLower[length] = '\0';
    return WithTable(OE_INVALID_HSTRING, [&szLower](CStringTable& table) { return table.getHandle(szLower); });
}

oeResult GetStringValue(oeUInt hString, oeStr szBuffer, oeUInt bufferSize, oeUInt* pLength)
{
    return WithTable(OE_F_FAIL, [=](CStringTable& table) { return table.getValue(hString, szBuffer, bufferSize, pLength); });
}

oeResult ReleaseString(oeUInt)
{
    return 0;
}

void ReleaseAllStrings()
{
}
