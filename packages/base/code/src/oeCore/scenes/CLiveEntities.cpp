/*
 * Keeps two ordered sets of entities in step with the bits that each entity record carries about
 * them. The sets compare by an entity's name and priority, so these must change only while the
 * entity is out of the set concerned; setPriority shows the order: out, change, in again. Lookups
 * and stepping go through the name set, while takeLowestPriority drains the priority set from its
 * far end.
 */
#include "oeCore/scenes/CLiveEntities.h"

#include "oeCore/Utils/TextCompare.h"

#include <algorithm>
#include <vector>

namespace OE
{
CLiveEntities::KEY CLiveEntities::priorityKey(int16_t priority, oeConstStr szName)
{
    // The highest priority has the smallest key.
    KEY key{static_cast<uint64_t>(INT16_MAX - priority), 0};
    // The starting value runs from 0 for priority 32767 to 65535 for -32768, so it fits in two
    // bytes. Six bytes of the name fill the rest of hi and eight more go into lo, which makes the
    // 14 of PRIORITY_NAME_BYTES.
    NameKeys::FoldInto(key.lo, NameKeys::FoldInto(key.hi, NameKeys::Bytes(szName), 6), 8);
    return key;
}

// Each key made once, not at every compare.
void CLiveEntities::sortByPriority(CEntity** begin, CEntity** end)
{
    std::vector<ENTRY> entries;
    entries.reserve(static_cast<size_t>(end - begin));
    for (CEntity** p = begin; p != end; ++p)
        entries.push_back(byPriority(*p));
    const auto before = [](const ENTRY& a, const ENTRY& b) { return OrderByPriority::compare(a, b) < 0; };
    // Entities made in order are most often in order already.
    if (std::is_sorted(entries.begin(), entries.end(), before))
        return;
    std::sort(entries.begin(), entries.end(), before);
    for (const ENTRY& entry : entries)
        *begin++ = entry.pEntity;
}

bool CLiveEntities::insert(CEntity* pEntity)
{
    if (!m_ByName.insert(byName(pEntity)))
        return false;
    mark(pEntity, IN_NAMES, true);
    try
    {
        if (m_ByPriority.insert(byPriority(pEntity)))
        {
            mark(pEntity, IN_PRIORITIES, true);
            return true;
        }
    }
    catch (...)
    {
        // Takes back the first insertion, so that the entity ends up in both orders or in neither.
        removeFromNames(pEntity);
        throw;
    }
    removeFromNames(pEntity);
    return false;
}

// Only this very entity: another may hold the name by now.
bool CLiveEntities::removeFromNames(CEntity* pEntity)
{
    if (!isIn(pEntity, IN_NAMES))
        return false;
    BY_NAME::CIterator it;
    if (!m_ByName.find(it, LOOKUP{NameKeys::NameKey(pEntity->getNameText()), pEntity->getNameText()}) ||
        it.get().pEntity != pEntity)
        return false;
    m_ByName.erase(it);
    mark(pEntity, IN_NAMES, false);
    return true;
}

bool CLiveEntities::removeFromPriorities(CEntity* pEntity)
{
    if (!isIn(pEntity, IN_PRIORITIES) || !m_ByPriority.remove(byPriority(pEntity)))
        return false;
    mark(pEntity, IN_PRIORITIES, false);
    return true;
}

void CLiveEntities::remove(CEntity* pEntity)
{
    removeFromNames(pEntity);
    removeFromPriorities(pEntity);
}

void CLiveEntities::setPriority(CEntity* pEntity, int16_t priority)
{
    // An entity outside the priority order only gets its new value; it is not added here.
    const bool bListed = removeFromPriorities(pEntity);
    pEntity->setPriorityValue(priority);
    if (bListed && m_ByPriority.insert(byPriority(pEntity)))
        mark(pEntity, IN_PRIORITIES, true);
}

void CLiveEntities::removeAllNames()
{
    // The bits are cleared while the tree can still be walked to reach the entities. Their place
    // in the priority order is untouched.
    forEachByName([](CEntity* pEntity) { mark(pEntity, IN_NAMES, false); });
    m_ByName.removeAll();
}

CEntity* CLiveEntities::takeLowestPriority()
{
    BY_PRIORITY::CIterator it;
    if (!m_ByPriority.last(it))
        return nullptr;
    CEntity* const pEntity = it.get().pEntity;
    // The pointer was read out first, as the entry is gone after the erase. The name order still
    // holds the entity.
    m_ByPriority.erase(it);
    mark(pEntity, IN_PRIORITIES, false);
    return pEntity;
}

CEntity* CLiveEntities::find(oeConstStr szName) const
{
    BY_NAME::CIterator it;
    return szName && m_ByName.find(it, LOOKUP{NameKeys::NameKey(szName), szName}) ? it.get().pEntity : nullptr;
}

CEntity* CLiveEntities::first() const
{
    BY_NAME::CIterator it;
    return m_ByName.first(it) ? it.get().pEntity : nullptr;
}

CEntity* CLiveEntities::next(oeConstStr szName) const
{
    BY_NAME::CIterator it;
    if (!szName || !m_ByName.find(it, LOOKUP{NameKeys::NameKey(szName), szName}))
        return nullptr;
    it.next();
    return it.isEnd() ? nullptr : it.get().pEntity;
}
}
