/*
 * Keeps a layer's entity set, the entities' links back to the layer and their reference counts in
 * step. Membership decides the count: the set's insert and remove tell whether anything changed,
 * and only then is a reference taken or given back.
 */
#include "oeCore/scenes/CSceneLayer.h"

#include "oeCore/entities/CEntity.h"
#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/scenes/CScene.h"

namespace OE
{
CSceneLayer::~CSceneLayer()
{
    while (CEntity* const pEntity = m_Entities.takeLast())
    {
        // The link is cleared while the layer's reference still holds the entity; after the
        // release it may be gone.
        pEntity->setLayer(nullptr);
        pEntity->release();
    }
    m_Flags = 0;
}

IScene* CSceneLayer::getScene() const
{
    return m_pScene;
}

oeResult CSceneLayer::setName(oeConstStr szName)
{
    if (!g_pEntityNameManager)
        return OE_F_FAIL;
    // Work is done on a local handle, so a refused name leaves the layer with the one it had.
    oeConstStr szHandle = m_szName;
    const oeResult result = g_pEntityNameManager->createLayerName(szName, &szHandle);
    if (OE_FAILED(result))
        return result;
    if (!szHandle)
        return OE_F_INVALID_LAYER_NAME;
    m_szName = szHandle;
    return 0;
}

void CSceneLayer::addEntity(CEntity* pEntity)
{
    pEntity->setLayer(this);
    if (m_Entities.insert(pEntity))
        pEntity->acquire();
}

void CSceneLayer::removeEntity(CEntity* pEntity)
{
    pEntity->setLayer(nullptr);
    if (m_Entities.remove(pEntity))
        pEntity->release();
}

ENTITY_LIST* CSceneLayer::getEntities(ENTITY_LIST* pList, uint8_t flagsFilter)
{
    if (!pList)
        return nullptr;
    *pList = ENTITY_LIST{0, nullptr, nullptr};
    GuardedCall([&] {
        ENTITY_ARRAY* const pArray = m_pScene->takeEntityArray();
        pList->list = pArray;
        m_Entities.forEach([&](CEntity* pEntity) {
            const uint8_t flags = pEntity->getFlagsByte();
            // An entity must have all the bits asked for: with two bits in the filter, one that
            // has a single bit of them is passed over. A filter of 0 lets everything through.
            if (!(flagsFilter & ENTITY_FILTER_ALL) && (flags & flagsFilter) != flagsFilter)
                return;
            // The push comes before the acquire: if it throws, no reference has been taken for an
            // entity that is not in the array.
            pArray->pushBack(pEntity);
            pEntity->acquire();
        });
    });
    if (ENTITY_ARRAY* const pArray = pList->list)
    {
        pList->count = pArray->size();
        // The records are the entities: the array's pointers are theirs.
        pList->entities = reinterpret_cast<IEntity**>(pArray->begin());
    }
    return pList;
}

ENTITY_LIST* CSceneLayer::getEntitiesConst(ENTITY_LIST* pList, uint8_t flagsFilter) const
{
    return const_cast<CSceneLayer*>(this)->getEntities(pList, flagsFilter);
}
}
