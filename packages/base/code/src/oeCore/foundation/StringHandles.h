// The string table behind the string-handle exports.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/oeStringHandles.h"

namespace OE
{
struct STRING_TABLE_ENTRY
{
    oeUInt hash;
    oeUInt offset;
};

// Index order: by hash; equal hashes by offset, which is the order of
// interning since offsets only grow. Lookups take the hash alone.
struct OrderStringTableEntry
{
    static int compare(const STRING_TABLE_ENTRY& a, const STRING_TABLE_ENTRY& b)
    {
        if (a.hash != b.hash)
            return a.hash < b.hash ? -1 : 1;
        return a.offset < b.offset ? -1 : (a.offset > b.offset ? 1 : 0);
    }
    static int compare(oeUInt hash, const STRING_TABLE_ENTRY& e) { return hash < e.hash ? -1 : (hash > e.hash ? 1 : 0); }
};

// Not locked: the exports hold the string lock around every call.
class CStringTable
{
public:
    static constexpr oeUInt INITIAL_TEXT_CAPACITY = 0x4000;
    static constexpr oeUInt INITIAL_INDEX_CAPACITY = 128;
    // Texts of this many characters or more are never interned.
    static constexpr oeUInt MAX_LENGTH = 256;

    // Reserves the initial storage; throws std::bad_alloc.
    CStringTable();

    // Finds or adds the text. OE_INVALID_HSTRING for null, too long, or when
    // the storage cannot grow (the table is left as it was).
    oeUInt getHandle(oeConstStr szText);
    // GetStringValue's contract, with the table present.
    oeResult getValue(oeUInt hString, oeStr szBuffer, oeUInt bufferSize, oeUInt* pLength) const;

    oeUInt textSize() const { return m_Text.size(); }
    oeUInt textCapacity() const { return m_Text.capacity(); }
    oeUInt indexCount() const { return m_Index.size(); }
    oeUInt indexCapacity() const { return m_Index.capacity(); }

private:
    CArray<char> m_Text;
    CSortedArray<STRING_TABLE_ENTRY, OrderStringTableEntry> m_Index;
};

// One of the last steps of DestroySystem: deletes the table under the string
// lock, then the lock. The configuration lock is DestroySystem's own last step.
// InitializeStringHandles may build everything again afterwards.
void ShutdownStringHandles();
}
