#include "oeCore/foundation/StringBufferPool.h"

#include <cstring>

namespace OE
{
CStringBufferPool* g_pStringBufferPool = nullptr;

namespace
{
// One long text must not pin its memory in the pool.
const oeUInt MAX_KEPT_CAPACITY = 256;
}

void CreateStringBufferPool()
{
    if (!g_pStringBufferPool)
        g_pStringBufferPool = new CStringBufferPool;
}

void DeleteStringBufferPool()
{
    CStringBufferPool* const pPool = g_pStringBufferPool;
    g_pStringBufferPool = nullptr;
    delete pPool;
}

void SetTextKeepingBuffer(CString& string, oeConstStr szText)
{
    const oeUInt capacity = string.capacity();
    // A text from the string's own buffer is left to the assignment's own rule.
    const bool bOwn = szText && string.begin() && szText >= string.begin() && szText <= string.begin() + capacity;
    const size_t length = szText && !bOwn ? std::strlen(szText) : 0;
    if (!szText || bOwn || capacity == 0 || capacity > MAX_KEPT_CAPACITY || length > capacity)
    {
        string = szText;
        return;
    }
    string.resize(0);
    string.append(szText, static_cast<oeUInt>(length));
}

void ReleaseStringBuffer(CString* pString)
{
    if (!pString)
        return;
    if (pString->capacity() > MAX_KEPT_CAPACITY)
        *pString = static_cast<oeConstStr>(nullptr);
    else
        pString->resize(0);
    if (g_pStringBufferPool)
        g_pStringBufferPool->free(pString);
}
}
