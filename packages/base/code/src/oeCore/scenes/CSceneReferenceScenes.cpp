// The scene's reference scenes, kept in the order of their reference
// entities' names: creation, binding, destruction and removal.
#include "oeCore/scenes/CScene.h"

#include "oeCore/entities/GuardedCall.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeTrace.h"

namespace OE
{
CReferenceScene* CScene::findReferenceScene(oeConstStr szName) const
{
    return szName ? m_ReferenceScenes.find(szName) : nullptr;
}

oeConstStr CScene::getReferenceSceneNameFromIndex(oeUInt index) const
{
    return index < m_ReferenceScenes.size() ? m_ReferenceScenes[static_cast<oeInt>(index)]->getEntityName() : nullptr;
}

const IReferenceScene* CScene::getReferenceScene(oeConstStr szName) const
{
    return findReferenceScene(szName);
}

IReferenceScene* CScene::getReferenceScene(oeConstStr szName)
{
    return findReferenceScene(szName);
}

oeResult CScene::createReferenceScene(oeConstStr szID, oeConstStr szLocation, uint8_t flags,
                                      const IEntityState* pState, bool bWarmUp, IReferenceScene** ppReferenceScene)
{
    CTraceScope trace("OE::CScene::createReferenceScene");
    CRunningCall running(*this, "OE::CScene::createReferenceScene");
    if (ppReferenceScene)
        *ppReferenceScene = nullptr;
    if (!pState)
        return OE_F_INVALID_ARG;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        // Id and location first: a refusal leaves no entity behind.
        CReferenceScene* const pReferenceScene = m_ReferenceScenes.newObject();
        oeResult result = pReferenceScene->setNames(szID, szLocation);
        if (OE_FAILED(result))
        {
            m_ReferenceScenes.deleteObject(pReferenceScene);
            return result;
        }
        pReferenceScene->setFlags(flags);
        IEntity* pInterface = nullptr;
        result = createEntityInternal(pState, bWarmUp, &pInterface);
        if (OE_FAILED(result))
        {
            m_ReferenceScenes.deleteObject(pReferenceScene);
            LogTexts(result, 1, __FILE__, __LINE__,
                     {"Unable to create entity for reference scene: ", pState->getName()});
            return result;
        }
        CEntity* const pEntity = CEntity::fromInterface(pInterface);
        // A handler of its creation destroyed it: no reference scene is left
        // standing for an entity that is gone.
        if (pEntity->isDestroyed())
        {
            m_ReferenceScenes.deleteObject(pReferenceScene);
            pEntity->release();
            return 0;
        }
        // What makes its destruction remove the reference scene.
        pEntity->setFlagsByte(static_cast<uint8_t>(pEntity->getFlagsByte() | ENTITY_FLAG_REFERENCE));
        pReferenceScene->setEntity(pEntity);
        m_ReferenceScenes.insertPointer(pReferenceScene);
        if (bWarmUp)
            result = pEntity->warmUp();
        // A warm-up that destroyed it removed the reference scene as well.
        if (ppReferenceScene && !pEntity->isDestroyed())
            *ppReferenceScene = pReferenceScene;
        pEntity->release();
        return result;
    });
}

oeResult CScene::bindReferenceScene(oeConstStr szName)
{
    CTraceScope trace("OE::CScene::bindReferenceScene");
    CRunningCall running(*this, "OE::CScene::bindReferenceScene");
    CReferenceScene* const pReferenceScene = findReferenceScene(szName);
    if (!pReferenceScene)
        return OE_F_UNKNOWN_REFERENCE_SCENE_NAME;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] { return pReferenceScene->bind(*this); });
}

oeResult CScene::destroyReferenceScene(oeConstStr szName, bool bDeferred)
{
    CTraceScope trace("OE::CScene::destroyReferenceScene");
    CReferenceScene* const pReferenceScene = findReferenceScene(szName);
    if (!pReferenceScene)
        return OE_F_UNKNOWN_REFERENCE_SCENE_NAME;
    return destroyEntity(static_cast<IEntity*>(pReferenceScene->getEntityRecord()), bDeferred);
}

oeResult CScene::removeReferenceScene(oeConstStr szName)
{
    CTraceScope trace("OE::CScene::removeReferenceScene");
    CRunningCall running(*this, "OE::CScene::removeReferenceScene");
    const oeInt index = szName ? m_ReferenceScenes.search(szName) : -1;
    if (index < 0)
        return 0;
    CReferenceScene* const pReferenceScene = m_ReferenceScenes[index];
    // Out of the order first: what its entities' destruction reaches cannot find it.
    m_ReferenceScenes.erasePointerAt(index);
    GuardedCall([&] {
        // The tear-down destroys every entity itself.
        if (m_State != SCENE_STATE_CLEARING)
        {
            // The last first, over a copy held apart: the destructions call out.
            ENTITY_ARRAY* const pHeld = takeEntityArray();
            pReferenceScene->appendEntitiesTo(*pHeld);
            for (CEntity* pEntity : *pHeld)
                pEntity->acquire();
            for (oeInt i = static_cast<oeInt>(pHeld->size()) - 1; i >= 0; --i)
            {
                CEntity* const pEntity = (*pHeld)[i];
                if (pEntity->isExisting() && pReferenceScene->hasEntity(pEntity))
                    destroyEntity(static_cast<IEntity*>(pEntity), true);
            }
            giveEntityArray(pHeld);
        }
    });
    // Destroyed later, its entities find no reference scene to leave.
    pReferenceScene->unlinkEntities();
    m_ReferenceScenes.deleteObject(pReferenceScene);
    return 0;
}

void CScene::destroyReferenceScenes()
{
    while (!m_ReferenceScenes.empty())
    {
        const oeInt last = static_cast<oeInt>(m_ReferenceScenes.size()) - 1;
        CReferenceScene* const pReferenceScene = m_ReferenceScenes[last];
        m_ReferenceScenes.erasePointerAt(last);
        pReferenceScene->unlinkEntities();
        m_ReferenceScenes.deleteObject(pReferenceScene);
    }
}
}
