// The pooled table of network string ids: the records, ordered by text, and a
// second index of the same records ordered by id. The table's owner makes and
// deletes both and frees each record's text before its record goes.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CObjectSet.h"
#include "oePlatform/Text.h"

namespace OE
{
// The text comes first: the text order reads it from the record's start.
struct NETWORK_STRING_ID
{
    oeStr szText;
    oeUInt id;
};

struct OrderNetworkStringsByText
{
    static int compare(oeConstStr szKey, const NETWORK_STRING_ID* p) { return Platform::StrICmp(szKey, p->szText); }
    static int compare(const NETWORK_STRING_ID* a, const NETWORK_STRING_ID* b)
    {
        return Platform::StrICmp(a->szText, b->szText);
    }
};

struct OrderNetworkStringsById
{
    static int compare(oeUInt id, const NETWORK_STRING_ID* p) { return sign(id, p->id); }
    static int compare(const NETWORK_STRING_ID* a, const NETWORK_STRING_ID* b) { return sign(a->id, b->id); }

private:
    static int sign(oeUInt a, oeUInt b) { return a < b ? -1 : (b < a ? 1 : 0); }
};

// insert(record) copies the record into a slot (blocks of 256) and returns its
// index; search(text), eraseAt(index); deleting it frees slots, array and blocks.
typedef CObjectSet<NETWORK_STRING_ID, OrderNetworkStringsByText, 256> CNetworkStringSet;
// insert(pointer), search(id), indexOf(pointer), eraseAt(index).
typedef CSortedArray<NETWORK_STRING_ID*, OrderNetworkStringsById> CNetworkStringIdIndex;

// Both null while no table exists.
extern CNetworkStringSet* g_pNetworkStrings;
extern CNetworkStringIdIndex* g_pNetworkStringIds;
}
