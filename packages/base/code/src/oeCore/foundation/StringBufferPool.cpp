#include "oeCore/foundation/StringBufferPool.h"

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
