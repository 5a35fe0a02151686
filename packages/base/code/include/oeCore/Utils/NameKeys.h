// A name's first bytes, folded, as two numbers that order as the names do
// (as StrICmp orders them): an order of names keyed so reads no name text
// unless two names share all those bytes.
#pragma once

#include "oeCore/Utils/TextCompare.h"
#include "oeCore/oeTypes.h"

#include <cstddef>
#include <cstdint>

namespace OE
{
// First byte highest, zeros past the name's end.
struct NAME_KEY
{
    uint64_t hi;
    uint64_t lo;
};

namespace NameKeys
{
// How many of a name's bytes a key holds.
constexpr size_t NAME_BYTES = 16;

// Folds up to count bytes of the name into the low bytes of value, first
// byte highest; past the name's end the bytes are zero. Answers where the
// name stopped, or its next byte.
inline const unsigned char* FoldInto(uint64_t& value, const unsigned char* p, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        value <<= 8;
        if (*p)
            value |= FoldToLower(*p++);
    }
    return p;
}

inline const unsigned char* Bytes(oeConstStr szName)
{
    return reinterpret_cast<const unsigned char*>(szName ? szName : "");
}

inline NAME_KEY NameKey(oeConstStr szName)
{
    NAME_KEY key{0, 0};
    FoldInto(key.lo, FoldInto(key.hi, Bytes(szName), 8), 8);
    return key;
}

inline int CompareKeys(const NAME_KEY& a, const NAME_KEY& b)
{
    if (a.hi != b.hi)
        return a.hi < b.hi ? -1 : 1;
    if (a.lo != b.lo)
        return a.lo < b.lo ? -1 : 1;
    return 0;
}

// Whether the name fills every byte of the key, so may go on past it.
inline bool GoesOn(const NAME_KEY& key)
{
    return (key.lo & 0xFF) != 0;
}

// The names past the kept bytes, which equal keys show both have.
inline int CompareRest(oeConstStr a, oeConstStr b, size_t kept)
{
    return StrICmp(a + kept, b + kept);
}

// Orders as StrICmp orders the names; reads the texts only when the keys are
// equal and full.
inline int CompareNames(const NAME_KEY& a, oeConstStr szA, const NAME_KEY& b, oeConstStr szB)
{
    const int c = CompareKeys(a, b);
    return c || !GoesOn(a) ? c : CompareRest(szA, szB, NAME_BYTES);
}
}

// An item held in a keyed name order, and a name looked for in it; the order
// reads the name T's getName gives only when the keys are equal and full.
template<class T>
struct KEYED_NAME
{
    NAME_KEY key;
    T* pItem;
};
struct NAME_LOOKUP
{
    NAME_KEY key;
    oeConstStr szName;
};
template<class T>
struct OrderKeyedNames
{
    static int compare(const KEYED_NAME<T>& a, const KEYED_NAME<T>& b)
    {
        return NameKeys::CompareNames(a.key, a.pItem->getName(), b.key, b.pItem->getName());
    }
    static int compare(const NAME_LOOKUP& a, const KEYED_NAME<T>& b)
    {
        return NameKeys::CompareNames(a.key, a.szName, b.key, b.pItem->getName());
    }
};
}
