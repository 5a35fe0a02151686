// Tag lists of entities, the scene's per-tag entity lists and the release of
// entity lists.
#pragma once

#include "oeCore/oeEntityNames.h"
#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CObjectPool.h"
#include "oeCore/entities/CEntitySet.h"

namespace OE
{
class CEntity;

typedef CObjectPool<ENTITY_TAG, 256> CEntityTagPool;

// The tag-node pool: the entity pools make it (CEntity::createAllocator) and
// set it here, and clear it when they go. Returns the previous one.
CEntityTagPool* SetEntityTagPool(CEntityTagPool* pPool);
CEntityTagPool* GetEntityTagPool();

// Links a node for the tag at its case-insensitive place in an entity's list;
// OE_S_ENTITY_ALREADY_HAS_TAG, and no change, when a tag of that name is there.
oeResult InsertEntityTag(ENTITY_TAG** ppHead, oeConstStr szTag, CEntityTagPool& pool);
// Unlinks the node that holds this very handle and gives it back to the pool;
// false when there is none.
bool RemoveEntityTag(ENTITY_TAG** ppHead, oeConstStr szTag, CEntityTagPool& pool);

// The entities of a scene that carry one tag, in address order, each holding a reference.
struct SCENE_TAG
{

    explicit SCENE_TAG(oeConstStr szTagName = nullptr) : name(szTagName) {}
    ~SCENE_TAG();
    SCENE_TAG(const SCENE_TAG&) = delete;
    SCENE_TAG& operator=(const SCENE_TAG&) = delete;

    // Tags the entity and keeps a reference to it; OE_S_ENTITY_ALREADY_HAS_TAG
    // when it carries the tag already.
    oeResult addEntity(CEntity* pEntity);
    // Takes the tag off the entity and releases it; nothing for an entity
    // without the tag.
    oeResult removeEntity(CEntity* pEntity);
    // Takes the tag off every entity, the last first, releasing each.
    void removeFromEntities();

    oeConstStr name;
    CEntitySet entities;
};

// A list of entities that each hold a reference.
struct ENTITY_ARRAY : CArray<CEntity*>
{
    // Releases them from the last to the first; the array keeps its storage.
    void releaseEntities();
};
}
