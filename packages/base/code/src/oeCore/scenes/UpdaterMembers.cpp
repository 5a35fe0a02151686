#include "oeCore/scenes/UpdaterMembers.h"

#include "oeCore/oeAssert.h"

#include <algorithm>

namespace OE
{
namespace
{
constexpr oeUInt MAX_DIGIT_BITS = 12;
// Below this, sorting by insertion costs less than counting digits.
constexpr oeUInt FEW_ENTRIES = 32;

uintptr_t Address(const IEntityComponent* pComponent)
{
    return reinterpret_cast<uintptr_t>(pComponent);
}

bool Before(const UPDATER_MEMBER& a, const UPDATER_MEMBER& b)
{
    return Address(a.pComponent) < Address(b.pComponent);
}

void InsertionSort(UPDATER_MEMBER* pBegin, UPDATER_MEMBER* pEnd)
{
    if (pEnd - pBegin < 2)
        return;
    for (UPDATER_MEMBER* p = pBegin + 1; p < pEnd; ++p)
    {
        const UPDATER_MEMBER value = *p;
        UPDATER_MEMBER* q = p;
        for (; q > pBegin && Before(value, q[-1]); --q)
            *q = q[-1];
        *q = value;
    }
}

// One stable pass of the radix sort: each entry goes to the bucket of its
// digit ((address - lowest) >> shift, width bits), in the order it came.
// ENTRY gives the entry that a place of either array holds.
template<class FROM, class TO, class ENTRY>
void Deal(FROM* pFrom, oeUInt n, TO* pTo, uintptr_t lowest, oeUInt shift, oeUInt width, ENTRY entry)
{
    const uintptr_t mask = (static_cast<uintptr_t>(1) << width) - 1;
    const auto digit = [&](FROM& from) {
        return static_cast<oeUInt>(((Address(entry(from).pComponent) - lowest) >> shift) & mask);
    };
    oeUInt places[1u << MAX_DIGIT_BITS] = {};
    for (oeUInt i = 0; i < n; ++i)
        ++places[digit(pFrom[i])];
    oeUInt sum = 0;
    for (oeUInt d = 0; d <= mask; ++d)
    {
        const oeUInt count = places[d];
        places[d] = sum;
        sum += count;
    }
    for (oeUInt i = 0; i < n; ++i)
        entry(pTo[places[digit(pFrom[i])]++]) = entry(pFrom[i]);
}
}

oeUInt CWaitingComponents::home(const IEntityComponent* pComponent) const
{
    const uint64_t address = Address(pComponent);
    return static_cast<oeUInt>((address * 0x9E3779B97F4A7C15ull) >> m_HomeShift);
}

oeInt CWaitingComponents::findSlot(const IEntityComponent* pComponent) const
{
    if (m_Slots.empty())
        return -1;
    const oeUInt mask = m_Slots.size() - 1;
    for (oeUInt at = home(pComponent); isLive(at); at = (at + 1) & mask)
        if (m_Slots[static_cast<oeInt>(at)].key.pComponent == pComponent)
            return static_cast<oeInt>(at);
    return -1;
}

void CWaitingComponents::place(const IEntityComponent* pComponent, oeUInt index)
{
    const oeUInt mask = m_Slots.size() - 1;
    oeUInt at = home(pComponent);
    while (isLive(at))
        at = (at + 1) & mask;
    m_Slots[static_cast<oeInt>(at)].key = {pComponent, index, m_Round};
}

void CWaitingComponents::growIndex()
{
    const oeUInt count = m_Slots.empty() ? 16 : m_Slots.size() * 2;
    CArray<SLOT> slots;
    slots.resize(count, SLOT{});
    m_Slots.swap(slots);
    oeUInt bits = 0;
    while ((1u << bits) < count)
        ++bits;
    m_HomeShift = 64 - bits;
    for (oeUInt i = 0; i < m_Entries.size(); ++i)
        place(m_Entries[static_cast<oeInt>(i)].pComponent, i);
}

void CWaitingComponents::forgetIndex()
{
    if (++m_Round == 0)
    {
        for (SLOT& slot : m_Slots)
            slot.key.round = 0;
        m_Round = 1;
    }
}

void CWaitingComponents::freeSlot(oeUInt at)
{
    // A later slot of the same probe run moves into the hole unless its home
    // lies after the hole (cyclically), where a lookup still reaches it.
    const oeUInt mask = m_Slots.size() - 1;
    oeUInt hole = at;
    for (oeUInt next = (at + 1) & mask; isLive(next); next = (next + 1) & mask)
    {
        const oeUInt h = home(m_Slots[static_cast<oeInt>(next)].key.pComponent);
        const bool bReached = hole <= next ? (hole < h && h <= next) : (hole < h || h <= next);
        if (bReached)
            continue;
        m_Slots[static_cast<oeInt>(hole)] = m_Slots[static_cast<oeInt>(next)];
        hole = next;
    }
    m_Slots[static_cast<oeInt>(hole)].key.round = 0;
}

bool CWaitingComponents::add(const UPDATER_MEMBER& entry)
{
    if (findSlot(entry.pComponent) >= 0)
        return false;
    m_Entries.pushBack(entry);
    if (m_Entries.size() * 2 > m_Slots.size())
        growIndex();
    else
        place(entry.pComponent, m_Entries.size() - 1);
    return true;
}

bool CWaitingComponents::remove(const IEntityComponent* pComponent)
{
    const oeInt at = findSlot(pComponent);
    if (at < 0)
        return false;
    const oeUInt index = m_Slots[at].key.index;
    const oeUInt last = m_Entries.size() - 1;
    if (index != last)
    {
        m_Entries[static_cast<oeInt>(index)] = m_Entries[static_cast<oeInt>(last)];
        m_Slots[findSlot(m_Entries[static_cast<oeInt>(index)].pComponent)].key.index = index;
    }
    m_Entries.erase(m_Entries.end() - 1, m_Entries.end());
    freeSlot(static_cast<oeUInt>(at));
    return true;
}

bool CWaitingComponents::contains(const IEntityComponent* pComponent) const
{
    return findSlot(pComponent) >= 0;
}

bool CWaitingComponents::findPieces(CArray<PIECE>& pieces)
{
    // Pools hand out a block's records from its top down, so components made
    // one after another come in falling runs, a block's worth each.
    const oeUInt n = m_Entries.size();
    const oeUInt maxPieces = n / FEW_ENTRIES + 1;
    UPDATER_MEMBER* const p = m_Entries.begin();
    bool bFew = true;
    oeUInt pieceBegin = 0;
    for (oeUInt start = 0; start < n;)
    {
        oeUInt end = start + 1;
        while (end < n && Before(p[end], p[end - 1]))
            ++end;
        std::reverse(p + start, p + end);
        if (start > 0 && Before(p[start], p[start - 1]))
        {
            bFew = bFew && pieces.size() + 1 < maxPieces;
            if (bFew)
                pieces.pushBack({pieceBegin, start});
            pieceBegin = start;
        }
        start = end;
    }
    if (bFew)
        pieces.pushBack({pieceBegin, n});
    return bFew;
}

void CWaitingComponents::orderPieces(CArray<PIECE>& pieces) const
{
    const UPDATER_MEMBER* const p = m_Entries.begin();
    std::sort(pieces.begin(), pieces.end(),
              [p](const PIECE& a, const PIECE& b) { return Before(p[a.begin], p[b.begin]); });
}

bool CWaitingComponents::interleave(const CArray<PIECE>& pieces) const
{
    const UPDATER_MEMBER* const p = m_Entries.begin();
    for (oeUInt i = 1; i < pieces.size(); ++i)
        if (Before(p[pieces[static_cast<oeInt>(i)].begin], p[pieces[static_cast<oeInt>(i - 1)].end - 1]))
            return true;
    return false;
}

bool CWaitingComponents::cutPieces(CArray<PIECE>& pieces) const
{
    // Rising runs that went on from one block into another span the blocks
    // between: cut where those begin, their parts fall in place beside them.
    const UPDATER_MEMBER* const p = m_Entries.begin();
    const oeUInt count = pieces.size();
    const oeUInt maxPieces = m_Entries.size() / FEW_ENTRIES + 1;
    oeUInt budget = 4 * maxPieces;
    CArray<PIECE> cut;
    for (oeUInt i = 0; i < count; ++i)
    {
        PIECE piece = pieces[static_cast<oeInt>(i)];
        const UPDATER_MEMBER& last = p[piece.end - 1];
        for (oeUInt j = i + 1; j < count && Before(p[pieces[static_cast<oeInt>(j)].begin], last); ++j)
        {
            if (budget-- == 0)
                return false;
            const UPDATER_MEMBER* const pAt =
                std::lower_bound(p + piece.begin, p + piece.end, p[pieces[static_cast<oeInt>(j)].begin], Before);
            const oeUInt at = static_cast<oeUInt>(pAt - p);
            if (at > piece.begin)
            {
                cut.pushBack({piece.begin, at});
                piece.begin = at;
            }
        }
        cut.pushBack(piece);
        if (cut.size() > maxPieces)
            return false;
    }
    pieces.swap(cut);
    orderPieces(pieces);
    return true;
}

bool CWaitingComponents::sortPieces(CArray<PIECE>& pieces)
{
    // Each round cuts at the beginnings the last one made, until no piece
    // begins inside another; pieces truly woven together soon run out of rounds.
    constexpr oeUInt ROUNDS = 8;
    orderPieces(pieces);
    for (oeUInt round = 0; interleave(pieces); ++round)
        if (round == ROUNDS || !cutPieces(pieces))
            return false;
    // Copied piece by piece to the slots and back.
    const UPDATER_MEMBER* const p = m_Entries.begin();
    SLOT* pTo = m_Slots.begin();
    for (const PIECE& piece : pieces)
        for (oeUInt i = piece.begin; i < piece.end; ++i)
            (pTo++)->entry = p[i];
    const SLOT* pFrom = m_Slots.begin();
    for (UPDATER_MEMBER& entry : m_Entries)
        entry = (pFrom++)->entry;
    return true;
}

void CWaitingComponents::radixSort()
{
    // Only the bits in which the addresses differ are sorted on.
    const oeUInt n = m_Entries.size();
    UPDATER_MEMBER* const pEntries = m_Entries.begin();
    uintptr_t lowest = Address(pEntries[0].pComponent);
    uintptr_t differ = 0;
    for (oeUInt i = 1; i < n; ++i)
    {
        const uintptr_t address = Address(pEntries[i].pComponent);
        differ |= address ^ Address(pEntries[0].pComponent);
        lowest = std::min(lowest, address);
    }
    oeUInt low = 0;
    while (!((differ >> low) & 1))
        ++low;
    oeUInt high = low;
    while (high < sizeof(uintptr_t) * 8 && (differ >> high))
        ++high;
    const oeUInt bits = high - low;
    const oeUInt passes = (bits + MAX_DIGIT_BITS - 1) / MAX_DIGIT_BITS;
    const oeUInt width = (bits + passes - 1) / passes;
    SLOT* const pSlots = m_Slots.begin();
    struct ENTRY
    {
        UPDATER_MEMBER& operator()(UPDATER_MEMBER& entry) const { return entry; }
        UPDATER_MEMBER& operator()(SLOT& slot) const { return slot.entry; }
    };
    for (oeUInt pass = 0; pass < passes; ++pass)
    {
        const oeUInt shift = low + pass * width;
        const oeUInt digitBits = std::min(width, bits - pass * width);
        if (pass % 2 == 0)
            Deal(pEntries, n, pSlots, lowest, shift, digitBits, ENTRY());
        else
            Deal(pSlots, n, pEntries, lowest, shift, digitBits, ENTRY());
    }
    if (passes % 2 != 0)
        for (oeUInt i = 0; i < n; ++i)
            pEntries[i] = pSlots[i].entry;
}

void CWaitingComponents::clearRoom(oeUInt n)
{
    for (oeUInt i = 0; i < n; ++i)
        m_Slots[static_cast<oeInt>(i)].key = {nullptr, 0, 0};
}

const CArray<UPDATER_MEMBER>& CWaitingComponents::sortForJoin()
{
    // The index holds at least twice as many slots as there are entries and
    // is done with: its slots are the sort's room, so that the sort takes no
    // memory that a large scene would first have to touch.
    const oeUInt n = m_Entries.size();
    if (n <= FEW_ENTRIES)
    {
        InsertionSort(m_Entries.begin(), m_Entries.end());
    }
    else
    {
        CArray<PIECE> pieces;
        const bool bFew = findPieces(pieces);
        if (!bFew || pieces.size() > 1)
        {
            if (!bFew || !sortPieces(pieces))
                radixSort();
            clearRoom(n);
        }
    }
    forgetIndex();
    return m_Entries;
}

void CWaitingComponents::moveTo(CArray<UPDATER_MEMBER>& empty)
{
    // Entries of its own would be lost with their references.
    if (!OE_VERIFY_TEXT(empty.empty(), "empty.empty()"))
        return;
    m_Entries.swap(empty);
    clear();
}

void CWaitingComponents::clear()
{
    m_Entries.erase(m_Entries.begin(), m_Entries.end());
    forgetIndex();
}
}
