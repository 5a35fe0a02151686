// The scene's live entities in name order and in priority order (the highest
// first, equal priorities by name). Two B+ trees: an entity joins and leaves
// at logarithmic cost in any order, and a descent reads a few packed nodes, so
// making or destroying entities one by one costs the same at any scene size.
// Each entry carries the first bytes of its name, folded, as two numbers that
// order as the names do, so that a descent reads no entity record and no name
// text unless two names share all those bytes.
#pragma once

#include "oeCore/Utils/NameKeys.h"
#include "oeCore/entities/CEntity.h"
#include "oeCore/foundation/CBTreeSet.h"

#include <cstdint>
#include <type_traits>

namespace OE
{
class CLiveEntities
{
public:
    CLiveEntities() = default;
    CLiveEntities(const CLiveEntities&) = delete;
    CLiveEntities& operator=(const CLiveEntities&) = delete;

    // Into both orders; false, and nothing changed, for a name held already.
    bool insert(CEntity* pEntity);
    // Out of both orders, or out of one (false when it was not there).
    void remove(CEntity* pEntity);
    bool removeFromNames(CEntity* pEntity);
    bool removeFromPriorities(CEntity* pEntity);
    // Takes the entity to its new place in the priority order, when it has one.
    void setPriority(CEntity* pEntity, int16_t priority);
    // The last of the priority order, out of that order; null when it is empty.
    CEntity* takeLowestPriority();
    // Forgets every entity left in the name order; the nodes stay for later.
    void removeAllNames();

    // Puts entities in the priority order, whether they are here or not;
    // an allocation failure propagates.
    static void sortByPriority(CEntity** begin, CEntity** end);

    CEntity* find(oeConstStr szName) const;
    // The first by name, or the one after the live entity of that name (null
    // when that is the last or the name is not held).
    CEntity* first() const;
    CEntity* next(oeConstStr szName) const;
    oeUInt size() const { return m_ByName.size(); }
    bool empty() const { return m_ByName.empty(); }

    // Walks in either order. The call must not make or destroy entities:
    // walks that call out hold a copy (the scene's holdEntities).
    // A call that answers false ends the walk.
    template<class F>
    void forEachByName(F&& call) const
    {
        walk(m_ByName, call);
    }
    template<class F>
    void forEachByPriority(F&& call) const
    {
        walk(m_ByPriority, call);
    }

private:
    typedef NAME_KEY KEY;
    struct ENTRY
    {
        KEY key;
        CEntity* pEntity;
    };
    // A name looked for: its key and its text.
    struct LOOKUP
    {
        KEY key;
        oeConstStr szName;
    };
    // The name order keeps 16 bytes of the name; the priority order puts
    // the priority in the first two (the highest first) and keeps 14.
    static constexpr size_t PRIORITY_NAME_BYTES = 14;
    static KEY priorityKey(int16_t priority, oeConstStr szName);

    // Names are unique among live entities (case-insensitive).
    struct OrderByName
    {
        static int compare(const ENTRY& a, const ENTRY& b)
        {
            return NameKeys::CompareNames(a.key, a.pEntity->getNameText(), b.key, b.pEntity->getNameText());
        }
        static int compare(const LOOKUP& a, const ENTRY& b)
        {
            return NameKeys::CompareNames(a.key, a.szName, b.key, b.pEntity->getNameText());
        }
    };
    // An entity on its way out may still be here when a new one takes its
    // name: the record's address tells the two apart.
    struct OrderByPriority
    {
        static int compare(const ENTRY& a, const ENTRY& b)
        {
            int c = NameKeys::CompareKeys(a.key, b.key);
            if (!c && NameKeys::GoesOn(a.key))
                c = NameKeys::CompareRest(a.pEntity->getNameText(), b.pEntity->getNameText(), PRIORITY_NAME_BYTES);
            if (!c && a.pEntity != b.pEntity)
                c = a.pEntity < b.pEntity ? -1 : 1;
            return c;
        }
    };

    typedef CBTreeSet<ENTRY, OrderByName> BY_NAME;
    typedef CBTreeSet<ENTRY, OrderByPriority> BY_PRIORITY;

    // Entity bits: which orders hold it, so that leaving one it is not in
    // costs no search.
    static constexpr uint8_t IN_NAMES = 0x01;
    static constexpr uint8_t IN_PRIORITIES = 0x02;
    static bool isIn(const CEntity* pEntity, uint8_t bit) { return (pEntity->getSceneOrders() & bit) != 0; }
    static void mark(CEntity* pEntity, uint8_t bit, bool bIn)
    {
        const uint8_t orders = pEntity->getSceneOrders();
        pEntity->setSceneOrders(static_cast<uint8_t>(bIn ? orders | bit : orders & ~bit));
    }

    static ENTRY byName(CEntity* pEntity) { return ENTRY{NameKeys::NameKey(pEntity->getNameText()), pEntity}; }
    static ENTRY byPriority(CEntity* pEntity)
    {
        return ENTRY{priorityKey(pEntity->getPriorityValue(), pEntity->getNameText()), pEntity};
    }

    template<class TREE, class F>
    static void walk(const TREE& tree, F& call)
    {
        typename TREE::CIterator it;
        for (tree.first(it); !it.isEnd(); it.next())
        {
            if constexpr (std::is_same_v<decltype(call(it.get().pEntity)), bool>)
            {
                if (!call(it.get().pEntity))
                    return;
            }
            else
            {
                call(it.get().pEntity);
            }
        }
    }

    BY_NAME m_ByName;
    BY_PRIORITY m_ByPriority;
};
}
