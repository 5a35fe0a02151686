// Interned names in fixed-size records of N characters, kept in
// case-insensitive order. A record never moves, so its address is the name's
// handle. There is no duplicate test: owners search before they insert.
#pragma once

#include "oeCore/Utils/CObjectSet.h"
#include "oeCore/Utils/TextCompare.h"

#include <cstring>

namespace OE
{
template<oeUInt N>
struct NAME_RECORD
{
    char szName[N];
};

template<oeUInt N>
struct OrderNameRecords
{
    static int compare(oeConstStr szKey, const NAME_RECORD<N>* p) { return StrICmp(szKey, p->szName); }
    static int compare(const NAME_RECORD<N>* a, const NAME_RECORD<N>* b)
    {
        return StrICmp(a->szName, b->szName);
    }
};

// 64- and 256-character sets both use blocks of 16384 bytes of records.
constexpr oeUInt NameRecordsPerBlock(oeUInt n)
{
    return n == 32 ? 256 : n == 64 ? 256 : n == 128 ? 32 : n == 256 ? 64 : 0;
}

template<oeUInt N>
class CNameSet
{
    static_assert(NameRecordsPerBlock(N) != 0, "name records are 32, 64, 128 or 256 characters");
    typedef NAME_RECORD<N> RECORD;

public:
    static constexpr oeUInt RECORD_SIZE = N;
    static constexpr oeUInt RECORDS_PER_BLOCK = NameRecordsPerBlock(N);

    // Copies the whole buffer into a new record at the name's sorted place
    // (before an equal name) and returns its index. The last byte is forced to
    // NUL, so an unterminated buffer still makes a terminated record.
    oeInt insert(const char (&buffer)[N]) { return m_Records.insertPointer(newRecord(buffer)); }

    // A record outside the order, for owners that insert the handle themselves.
    oeConstStr copyName(const char (&buffer)[N])
    {
        static_assert(N == 64, "only the 64-character sets copy names without inserting");
        return newRecord(buffer)->szName;
    }
    // The handle of a record from copyName; returns its index.
    oeInt insertPointer(oeConstStr szHandle) { return m_Records.insertPointer(recordOf(szHandle)); }

    oeInt search(oeConstStr szName) const { return m_Records.search(szName); }
    // The handle at an index: keep it, not the index, which the next insert may move.
    oeConstStr operator[](oeInt index) const { return m_Records[index]->szName; }
    oeUInt size() const { return m_Records.size(); }
    bool empty() const { return m_Records.empty(); }

    // Every record back to the free slots, the last first; the blocks stay.
    void clear() { m_Records.clear(); }

    oeUInt getBlockCount() const { return m_Records.getBlockCount(); }

private:
    RECORD* newRecord(const char (&buffer)[N])
    {
        RECORD* const pRecord = m_Records.newObject();
        std::memcpy(pRecord->szName, buffer, N);
        pRecord->szName[N - 1] = 0;
        return pRecord;
    }
    // The text is the record's first member, so the two share one address.
    static RECORD* recordOf(oeConstStr szHandle) { return reinterpret_cast<RECORD*>(const_cast<char*>(szHandle)); }

    CObjectSet<RECORD, OrderNameRecords<N>, RECORDS_PER_BLOCK> m_Records;
};
}
