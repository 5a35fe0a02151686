// A scene updater's member records and the list of components that wait to
// join them at the next update.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityComponentImpl.h"
#include "oeCore/oeTypes.h"

#include <cstdint>

namespace OE
{
// One member and the value its updates receive; each holds a reference. A
// member that left keeps its place, marked, until the members are packed.
// The implementation is the one its record had when the updater last read
// it (null: read the record), so that a walk need not touch the records
// while none of them changed.
struct UPDATER_MEMBER
{
    oeUInt userValue;
    bool bLeft;
    IEntityComponent* pComponent;
    IEntityComponentImpl* pImpl;
};

// Members by component address, so that lookups bisect.
struct OrderMembersByComponent
{
    static int compare(const IEntityComponent* pKey, const UPDATER_MEMBER& member)
    {
        const uintptr_t a = reinterpret_cast<uintptr_t>(pKey);
        const uintptr_t b = reinterpret_cast<uintptr_t>(member.pComponent);
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    static int compare(const UPDATER_MEMBER& a, const UPDATER_MEMBER& b) { return compare(a.pComponent, b); }
};

// The components added since the last update, in the order they came, with
// an index by address for the test of a second add and for removal. The join
// reads them in a run, never by following pointers through a large scene;
// emptying the list costs nothing per entry (the index marks its slots with
// the round they belong to), and sorting it takes no memory of its own.
class CWaitingComponents
{
public:
    oeUInt size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    // False, and nothing kept, when the component waits already.
    bool add(const UPDATER_MEMBER& entry);
    // False when it does not wait; the last entry takes its place.
    bool remove(const IEntityComponent* pComponent);
    bool contains(const IEntityComponent* pComponent) const;
    const CArray<UPDATER_MEMBER>& entries() const { return m_Entries; }
    // The entries in address order, for the join. The sort passes them
    // through the index's slots, so only moveTo or clear may follow.
    const CArray<UPDATER_MEMBER>& sortForJoin();
    // The entries handed over for an empty array's storage; the list is empty after.
    void moveTo(CArray<UPDATER_MEMBER>& empty);
    // The room of both stays for the next components to wait.
    void clear();

private:
    // An index slot, and while the sort runs the room for an entry.
    union SLOT
    {
        struct
        {
            const IEntityComponent* pComponent;
            oeUInt index;
            // Live only while it equals the list's round.
            oeUInt round;
        } key;
        UPDATER_MEMBER entry;
    };

    // A stretch of entries in rising address order.
    struct PIECE
    {
        oeUInt begin;
        oeUInt end;
    };

    oeUInt home(const IEntityComponent* pComponent) const;
    // The slot of that component, or -1.
    oeInt findSlot(const IEntityComponent* pComponent) const;
    void place(const IEntityComponent* pComponent, oeUInt index);
    // Twice the slots, every entry placed again.
    void growIndex();
    // Every slot dead at once.
    void forgetIndex();
    // Takes the slot out and moves up the ones after it that would no longer be found.
    void freeSlot(oeUInt at);
    bool isLive(oeUInt at) const { return m_Slots[static_cast<oeInt>(at)].key.round == m_Round; }

    // Falling runs turned round, and the rising pieces the entries then make;
    // false when they make more than a few.
    bool findPieces(CArray<PIECE>& pieces);
    // The pieces put in order, when no two interleave once each is cut where
    // another begins inside it; false, and the entries unchanged, otherwise.
    bool sortPieces(CArray<PIECE>& pieces);
    bool interleave(const CArray<PIECE>& pieces) const;
    // Pieces in address order, cut where another piece begins; false when
    // that makes too many.
    bool cutPieces(CArray<PIECE>& pieces) const;
    void orderPieces(CArray<PIECE>& pieces) const;
    // Least significant digit first, each pass to the slots or back.
    void radixSort();
    // The slots the sort wrote made index slots again, dead.
    void clearRoom(oeUInt n);

    CArray<UPDATER_MEMBER> m_Entries;
    // Open addressing, linear probing; at most half full; a power of two long.
    CArray<SLOT> m_Slots;
    // A home is the top bits of the address times a large odd number.
    oeUInt m_HomeShift = 64;
    oeUInt m_Round = 1;
};
}
