// A set of entities in address order, no entity twice: the members of a
// layer, of a reference scene or of one of the scene's tags. A B+ tree, so
// that entities join and leave in any order at logarithmic cost, reading a
// few packed nodes; a sorted array would move the rest at every change, which
// made scenes of many entities quadratic to load and clear.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/foundation/CBTreeSet.h"

#include <type_traits>

namespace OE
{
class CEntity;

class CEntitySet
{
public:
    CEntitySet() = default;
    CEntitySet(const CEntitySet&) = delete;
    CEntitySet& operator=(const CEntitySet&) = delete;

    // False when the entity is in the set already.
    bool insert(CEntity* pEntity) { return m_Entities.insert(pEntity); }
    // False when it is not there.
    bool remove(CEntity* pEntity) { return m_Entities.remove(pEntity); }
    bool contains(CEntity* pEntity) const
    {
        TREE::CIterator it;
        return m_Entities.find(it, pEntity);
    }
    oeUInt size() const { return m_Entities.size(); }
    bool empty() const { return m_Entities.empty(); }

    // The entity with the highest address, out of the set; null when empty.
    CEntity* takeLast()
    {
        TREE::CIterator it;
        if (!m_Entities.last(it))
            return nullptr;
        CEntity* const pEntity = it.get();
        m_Entities.erase(it);
        return pEntity;
    }

    // In address order; a call that answers false ends the walk. The call
    // must not change the set: walks that call out copy the set first (appendTo).
    template<class F>
    void forEach(F&& call) const
    {
        TREE::CIterator it;
        for (m_Entities.first(it); !it.isEnd(); it.next())
        {
            if constexpr (std::is_same_v<decltype(call(it.get())), bool>)
            {
                if (!call(it.get()))
                    return;
            }
            else
            {
                call(it.get());
            }
        }
    }
    template<class ARRAY>
    void appendTo(ARRAY& entities) const
    {
        entities.reserve(entities.size() + size());
        forEach([&entities](CEntity* pEntity) { entities.pushBack(pEntity); });
    }

    // Forgets every entity; their references are the owner's business.
    void clear() { m_Entities.clear(); }

private:
    // Nodes of 256 bytes, each its own block: most tags and layers hold a few entities.
    typedef CBTreeSet<CEntity*, OrderByValue<CEntity*>, 31, 16, 32, 1> TREE;
    TREE m_Entities;
};
}
