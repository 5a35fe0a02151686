#include "oeCore/scenes/CSceneLayer.h"

#include "oeCore/entities/CEntity.h"
#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/scenes/CScene.h"

namespace OE
{
CSceneLayer::~CSceneLayer()
{
    while (!m_Entities.empty())
    {
        const oeInt last = static_cast<oeInt>(m_Entities.size()) - 1;
        CEntity* const pEntity = m_Entities[last];
        m_Entities.eraseAt(last);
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
    bool bExisted = false;
    m_Entities.insertUnique(pEntity, bExisted);
    if (!bExisted)
        pEntity->acquire();
}

void CSceneLayer::removeEntity(CEntity* pEntity)
{
    pEntity->setLayer(nullptr);
    const oeInt index = m_Entities.search(pEntity);
    if (index < 0)
        return;
    m_Entities.eraseAt(index);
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
        for (CEntity* pEntity : m_Entities)
        {
            const uint8_t flags = pEntity->getFlagsByte();
            if (!(flagsFilter & ENTITY_FILTER_ALL) && (flags & flagsFilter) != flagsFilter)
                continue;
            pArray->pushBack(pEntity);
            pEntity->acquire();
        }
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
