// The pools of text buffers that the value types' toString lends to values.
// They exist between system creation and destruction.
#pragma once

#include "oeCore/Utils/CObjectPool.h"
#include "oeCore/oeScriptValue.h"

namespace OE
{
// A lent buffer knows its own capacity, so it goes back to the pool it came
// from whatever type its value has taken since.
template<oeUInt N>
struct SCRIPT_TEXT
{
    oeUInt capacity;
    char text[N];
};
typedef SCRIPT_TEXT<32> SCRIPT_TEXT_32;
typedef SCRIPT_TEXT<64> SCRIPT_TEXT_64;
typedef SCRIPT_TEXT<128> SCRIPT_TEXT_128;
typedef SCRIPT_TEXT<384> SCRIPT_TEXT_384;

struct SCRIPT_TEXT_POOLS
{
    CObjectPool<SCRIPT_TEXT_32, 32> text32;
    CObjectPool<SCRIPT_TEXT_64, 16> text64;
    CObjectPool<SCRIPT_TEXT_128, 4> text128;
    CObjectPool<SCRIPT_TEXT_384, 4> text384;
};

// Null outside the system's life.
extern SCRIPT_TEXT_POOLS* g_pScriptTextPools;

// Makes the pools when there are none.
void CreateScriptValueTextPools();
// Deletes them with every buffer; values must have been freed before.
void FreeScriptValueTextPools();

// The value's buffer of `capacity` characters (32, 64, 128 or 384): the one
// it holds when that has the capacity, else one from the matching pool, kept
// in pStorage (a held buffer of another capacity goes back to its own pool
// first). Null without pools or memory.
char* LendScriptText(SCRIPT_VALUE& value, oeUInt capacity);

// The value's buffer, if any, back to the pool it came from; pStorage := null.
void ReturnScriptText(SCRIPT_VALUE& value);
}
