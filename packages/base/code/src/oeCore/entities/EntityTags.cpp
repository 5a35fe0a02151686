/*
 * Keeps two views of tagging in step: each entity's sorted list of tag nodes, and each SCENE_TAG's
 * set of entities that carry it. Adding a tag links a node first, then takes a reference and
 * enters the entity in the set; removal undoes all three. The nodes come from one shared pool,
 * which must be set before tags can be added.
 */
#include "oeCore/entities/EntityTags.h"

#include "oeCore/entities/CEntity.h"
#include "oeCore/oeResult.h"
#include "oePlatform/Text.h"

namespace OE
{
namespace
{
CEntityTagPool* g_pEntityTagPool = nullptr;

ENTITY_TAG** TagListOf(CEntity* pEntity)
{
    return pEntity->getTagListHead();
}
}

CEntityTagPool* SetEntityTagPool(CEntityTagPool* pPool)
{
    CEntityTagPool* const pPrevious = g_pEntityTagPool;
    g_pEntityTagPool = pPool;
    return pPrevious;
}

CEntityTagPool* GetEntityTagPool()
{
    return g_pEntityTagPool;
}

oeResult InsertEntityTag(ENTITY_TAG** ppHead, oeConstStr szTag, CEntityTagPool& pool)
{
    if (!ppHead || !szTag)
        return OE_F_INVALID_ARG;
    // Walking the links rather than the nodes makes the head no special case: putting "b" between
    // "a" and "c" rewrites the next field of "a", while putting it before "a" rewrites *ppHead.
    ENTITY_TAG** ppLink = ppHead;
    while (*ppLink)
    {
        const int c = Platform::StrICmp(szTag, (*ppLink)->name);
        if (c == 0)
            return OE_S_ENTITY_ALREADY_HAS_TAG;
        if (c < 0)
            break;
        ppLink = &(*ppLink)->next;
    }
    // Allocated before any link changes, so an exception here leaves the list as it was.
    ENTITY_TAG* const pNode = pool.allocate();
    pNode->name = szTag;
    pNode->next = *ppLink;
    *ppLink = pNode;
    return 0;
}

bool RemoveEntityTag(ENTITY_TAG** ppHead, oeConstStr szTag, CEntityTagPool& pool)
{
    if (!ppHead)
        return false;
    for (ENTITY_TAG** ppLink = ppHead; *ppLink; ppLink = &(*ppLink)->next)
    {
        ENTITY_TAG* const pNode = *ppLink;
        // Compares the pointers, not the text: the same word at another address is not found, so
        // callers pass the handle used for insertion.
        if (pNode->name == szTag)
        {
            *ppLink = pNode->next;
            pool.free(pNode);
            return true;
        }
    }
    return false;
}

SCENE_TAG::~SCENE_TAG()
{
    removeFromEntities();
    entities.clear();
}

oeResult SCENE_TAG::addEntity(CEntity* pEntity)
{
    ENTITY_TAG** const ppHead = pEntity ? TagListOf(pEntity) : nullptr;
    if (!ppHead || !g_pEntityTagPool)
        return OE_F_INVALID_ARG;
    const oeResult result = InsertEntityTag(ppHead, name, *g_pEntityTagPool);
    // OE_S_ENTITY_ALREADY_HAS_TAG is not 0 and returns here too, so a repeated add takes no second
    // reference.
    if (result != 0)
        return result;
    pEntity->acquire();
    entities.insert(pEntity);
    return 0;
}

// The entity is released before it leaves the array: from then on only its
// address is used.
oeResult SCENE_TAG::removeEntity(CEntity* pEntity)
{
    ENTITY_TAG** const ppHead = pEntity ? TagListOf(pEntity) : nullptr;
    if (!ppHead || !g_pEntityTagPool || !RemoveEntityTag(ppHead, name, *g_pEntityTagPool))
        return 0;
    pEntity->release();
    entities.remove(pEntity);
    return 0;
}

void SCENE_TAG::removeFromEntities()
{
    // takeLast shortens the set before the release, so the loop ends and the set no longer lists
    // an entity whose reference is gone.
    while (CEntity* const pEntity = entities.takeLast())
    {
        if (g_pEntityTagPool)
            RemoveEntityTag(TagListOf(pEntity), name, *g_pEntityTagPool);
        pEntity->release();
    }
}

void ENTITY_ARRAY::releaseEntities()
{
    while (!empty())
    {
        CEntity* const pEntity = *(end() - 1);
        pEntity->release();
        erase(end() - 1);
    }
}
}
