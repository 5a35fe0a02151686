/*
 * Lends text buffers of four fixed sizes to script values and takes them back. A buffer's own
 * capacity field picks the pool on return, so lending and returning need to agree on nothing but
 * the record layout. The pools must be created before the first loan; without them lending gives
 * null.
 */
#include "oeCore/values/ScriptTextPools.h"

#include <cstddef>
#include <new>

namespace OE
{
SCRIPT_TEXT_POOLS* g_pScriptTextPools = nullptr;

namespace
{
// pStorage is written after the allocation has succeeded, so when the pool throws the value still
// holds nothing.
template<class POOL>
char* Take(POOL& pool, oeUInt capacity, void*& pStorage)
{
    try
    {
        auto* const pText = pool.allocate();
        pText->capacity = capacity;
        pText->text[0] = 0;
        pStorage = pText;
        return pText->text;
    }
    catch (...)
    {
        return nullptr;
    }
}

// The capacity is the first member of every buffer record.
oeUInt CapacityOf(const void* pStorage) { return *static_cast<const oeUInt*>(pStorage); }
// The text sits at the same offset in every buffer record.
static_assert(offsetof(SCRIPT_TEXT_32, text) == offsetof(SCRIPT_TEXT_384, text), "one text offset");
// One offset, taken from the smallest record, serves all four; the assertion above compares it
// with the largest.
char* TextOf(void* pStorage) { return static_cast<char*>(pStorage) + offsetof(SCRIPT_TEXT_32, text); }
}

void CreateScriptValueTextPools()
{
    if (!g_pScriptTextPools)
        g_pScriptTextPools = new (std::nothrow) SCRIPT_TEXT_POOLS();
}

void FreeScriptValueTextPools()
{
    SCRIPT_TEXT_POOLS* const pPools = g_pScriptTextPools;
    // Cleared before the delete, so a lend or return from then on sees that there are no pools.
    g_pScriptTextPools = nullptr;
    delete pPools;
}

char* LendScriptText(SCRIPT_VALUE& value, oeUInt capacity)
{
    if (value.pStorage)
    {
        if (CapacityOf(value.pStorage) == capacity)
            return TextOf(value.pStorage);
        // The text in the old buffer is lost here, even if no new buffer can be had.
        ReturnScriptText(value);
    }
    if (!g_pScriptTextPools)
        return nullptr;
    switch (capacity)
    {
    case 32: return Take(g_pScriptTextPools->text32, capacity, value.pStorage);
    case 64: return Take(g_pScriptTextPools->text64, capacity, value.pStorage);
    case 128: return Take(g_pScriptTextPools->text128, capacity, value.pStorage);
    case 384: return Take(g_pScriptTextPools->text384, capacity, value.pStorage);
    // Another capacity has no pool; pStorage is null by now and stays so.
    default: return nullptr;
    }
}

void ReturnScriptText(SCRIPT_VALUE& value)
{
    void* const pStorage = value.pStorage;
    // Cleared first, so a second return of the same value does nothing.
    value.pStorage = nullptr;
    // Without pools the buffer went with their blocks.
    if (!pStorage || !g_pScriptTextPools)
        return;
    switch (CapacityOf(pStorage))
    {
    case 32: g_pScriptTextPools->text32.free(static_cast<SCRIPT_TEXT_32*>(pStorage)); break;
    case 64: g_pScriptTextPools->text64.free(static_cast<SCRIPT_TEXT_64*>(pStorage)); break;
    case 128: g_pScriptTextPools->text128.free(static_cast<SCRIPT_TEXT_128*>(pStorage)); break;
    case 384: g_pScriptTextPools->text384.free(static_cast<SCRIPT_TEXT_384*>(pStorage)); break;
    default: break;
    }
}
}
