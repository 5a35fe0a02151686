// The global pool of scratch strings that keep their buffers between uses.
#pragma once

#include "oeCore/Utils/CObjectPool.h"
#include "oeCore/Utils/CString.h"

namespace OE
{
typedef CObjectPool<CString, 32> CStringBufferPool;

// Null until created; take a string with g_pStringBufferPool->allocate().
extern CStringBufferPool* g_pStringBufferPool;

// Makes the empty pool when there is none.
void CreateStringBufferPool();
// Deletes the pool, freeing the buffers of all its strings, and nulls the
// global so that the next creation makes a new one. Nothing when there is none.
void DeleteStringBufferPool();

// Empties the string and keeps a buffer of up to 256 characters (a larger one
// is freed), then moves it to the pool's free list.
void ReleaseStringBuffer(CString* pString);

// The text into the string through the buffer it holds when that is large
// enough and of at most 256 characters, as a pooled string keeps it; else as
// an assignment does. For texts of pooled records that are set again and again.
void SetTextKeepingBuffer(CString& string, oeConstStr szText);
}
