// Interned names in fixed-size records of N characters, kept in
// case-insensitive order. A record never moves, so its address is the name's
// handle. There is no duplicate test: owners look a name up before they
// insert it. Beside the order, a hash of the names folded to lower case finds
// a handle without comparing names along a bisection: interning a name that is
// held already, by far the common case, costs one hash and one compare.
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
    oeInt insert(const char (&buffer)[N])
    {
        RECORD* const pRecord = newRecord(buffer);
        const oeInt index = m_Records.insertPointer(pRecord);
        addToIndex(pRecord);
        return index;
    }

    // A record outside the order, for owners that insert the handle themselves.
    oeConstStr copyName(const char (&buffer)[N])
    {
        static_assert(N == 64, "only the 64-character sets copy names without inserting");
        return newRecord(buffer)->szName;
    }
    // The handle of a record from copyName; returns its index.
    oeInt insertPointer(oeConstStr szHandle)
    {
        const oeInt index = m_Records.insertPointer(recordOf(szHandle));
        addToIndex(recordOf(szHandle));
        return index;
    }

    oeInt search(oeConstStr szName) const { return m_Records.search(szName); }
    // The handle of the name held, ignoring case, or null.
    oeConstStr find(oeConstStr szName) const
    {
        if (!szName || m_Slots.empty())
            return nullptr;
        const oeUInt hash = hashOf(szName);
        const oeUInt mask = m_Slots.size() - 1;
        for (oeUInt i = hash & mask;; i = (i + 1) & mask)
        {
            const SLOT& slot = m_Slots[static_cast<oeInt>(i)];
            if (!slot.pRecord)
                return nullptr;
            // A name is mostly asked for as it was first spelt: the exact compare settles it.
            if (slot.hash == hash &&
                (std::strcmp(slot.pRecord->szName, szName) == 0 || StrICmp(slot.pRecord->szName, szName) == 0))
                return slot.pRecord->szName;
        }
    }
    // The handle at an index: keep it, not the index, which the next insert may move.
    oeConstStr operator[](oeInt index) const { return m_Records[index]->szName; }
    oeUInt size() const { return m_Records.size(); }
    bool empty() const { return m_Records.empty(); }

    // Every record back to the free slots, the last first; the blocks stay.
    void clear()
    {
        m_Records.clear();
        m_Slots.erase(m_Slots.begin(), m_Slots.end());
        m_NumIndexed = 0;
    }

    oeUInt getBlockCount() const { return m_Records.getBlockCount(); }

private:
    struct SLOT
    {
        RECORD* pRecord;
        oeUInt hash;
    };

    // FNV-1a over the bytes folded as StrICmp folds them, so that names equal
    // to it hash alike; every interning hashes, so the fold is a table made
    // from the compare's own rule.
    struct FOLD_TABLE
    {
        unsigned char lower[256];
        constexpr FOLD_TABLE() : lower()
        {
            for (int c = 0; c < 256; ++c)
                lower[c] = FoldToLower(static_cast<unsigned char>(c));
        }
    };
    static oeUInt hashOf(oeConstStr szName)
    {
        static constexpr FOLD_TABLE FOLD{};
        oeUInt hash = 2166136261u;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(szName); *p; ++p)
            hash = (hash ^ FOLD.lower[*p]) * 16777619u;
        return hash;
    }

    // Open addressing, at most half full; the table doubles and is filled
    // again from the records.
    void addToIndex(RECORD* pRecord)
    {
        if ((m_NumIndexed + 1) * 2 > m_Slots.size())
        {
            const oeUInt size = m_Slots.empty() ? 64 : m_Slots.size() * 2;
            m_Slots.erase(m_Slots.begin(), m_Slots.end());
            m_Slots.resize(size, SLOT{nullptr, 0});
            m_NumIndexed = 0;
            for (RECORD* pHeld : m_Records)
                if (pHeld != pRecord)
                    place(pHeld);
        }
        place(pRecord);
    }
    void place(RECORD* pRecord)
    {
        const oeUInt hash = hashOf(pRecord->szName);
        const oeUInt mask = m_Slots.size() - 1;
        oeUInt i = hash & mask;
        while (m_Slots[static_cast<oeInt>(i)].pRecord)
            i = (i + 1) & mask;
        m_Slots[static_cast<oeInt>(i)] = SLOT{pRecord, hash};
        ++m_NumIndexed;
    }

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
    CArray<SLOT> m_Slots;
    oeUInt m_NumIndexed = 0;
};
}
