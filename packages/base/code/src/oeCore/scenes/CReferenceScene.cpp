/*
 * Keeps the set of entities that came from one referenced scene file, hands out filtered lists of
 * them and dissolves the set into the owning scene. Set and entity are linked both ways, the set
 * holding a reference and the entity pointing back, so adding, removing and unlinking change both
 * sides together. The owning scene is not stored but reached through the reference entity, so
 * getEntities yields nothing until setEntity has been called. Binding works depth first through
 * nested reference scenes and ends with the destruction of the reference entity.
 */
#include "oeCore/scenes/CReferenceScene.h"

#include "oeCore/entities/CEntity.h"
#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeTrace.h"
#include "oeCore/scenes/CScene.h"

namespace OE
{
namespace
{
// Reference scenes that contain each other's reference entities end here.
constexpr oeUInt MAX_NESTING = 64;

// A failure in a nested walk comes back through result. What was appended before it stays in the
// array with its reference, so the caller has to release the array's entities after a failure too.
oeResult Collect(const CReferenceScene& referenceScene, ENTITY_ARRAY& entities, uint8_t flagsFilter,
                 bool bRecursive, oeUInt depth)
{
    // The outermost call has depth 0, so depths 0 to 64 are walked and the call at 65 is refused.
    if (depth > MAX_NESTING)
        return OE_F_FAIL;
    CScene* const pScene = static_cast<CScene*>(referenceScene.getScene());
    oeResult result = 0;
    referenceScene.forEachEntity([&](CEntity* pEntity) {
        // Without the ALL bit an entity needs all the bits of the filter, not just one of them. A
        // filter of 0 asks for nothing and so passes every entity.
        if ((flagsFilter & ENTITY_FILTER_ALL) || (pEntity->getFlagsByte() & flagsFilter) == flagsFilter)
        {
            entities.pushBack(pEntity);
            pEntity->acquire();
        }
        // Reached whether or not the entity passed the filter: a reference entity that was
        // filtered out still brings in the entities below it.
        if (!bRecursive || !pScene || !(pEntity->getFlagsByte() & ENTITY_FLAG_REFERENCE))
            return true;
        if (CReferenceScene* const pNested = pScene->findReferenceScene(pEntity->getNameText()))
            result = Collect(*pNested, entities, flagsFilter, true, depth + 1);
        return OE_SUCCEEDED(result);
    });
    return result;
}
}

oeResult CollectEntities(const CReferenceScene& referenceScene, ENTITY_ARRAY& entities, uint8_t flagsFilter)
{
    return Collect(referenceScene, entities, flagsFilter, false, 0);
}

oeResult CollectEntitiesRecursive(const CReferenceScene& referenceScene, ENTITY_ARRAY& entities,
                                  uint8_t flagsFilter)
{
    return Collect(referenceScene, entities, flagsFilter, true, 0);
}

CReferenceScene::~CReferenceScene()
{
    unlinkEntities();
    if (m_szLocation && g_pEntityNameManager)
        g_pEntityNameManager->releaseFileName(m_szLocation);
    m_szLocation = nullptr;
}

IScene* CReferenceScene::getScene() const
{
    return m_pEntity ? m_pEntity->getSceneLink() : nullptr;
}

const IEntity* CReferenceScene::getEntity() const
{
    return m_pEntity;
}

IEntity* CReferenceScene::getEntity()
{
    return m_pEntity;
}

oeConstStr CReferenceScene::getEntityName() const
{
    return m_pEntity ? m_pEntity->getNameText() : nullptr;
}

// Both handles are obtained before a member changes, so a failed call leaves the earlier names in
// place.
oeResult CReferenceScene::setNames(oeConstStr szID, oeConstStr szLocation)
{
    if (!g_pEntityNameManager)
        return OE_F_FAIL;
    oeConstStr szIDHandle = nullptr;
    if (szID)
    {
        const oeResult result = g_pEntityNameManager->createReferenceSceneID(szID, &szIDHandle);
        if (OE_FAILED(result))
            return result;
        if (!szIDHandle)
            return OE_F_INVALID_REFERENCE_SCENE_ID;
    }
    oeConstStr szShared = nullptr;
    const oeResult result = g_pEntityNameManager->acquireFileName(szLocation, &szShared);
    if (OE_FAILED(result))
        return result;
    // The new location is acquired before the old one is given back, so setting the same location
    // again does not give up the last hold on its text in between.
    if (m_szLocation)
        g_pEntityNameManager->releaseFileName(m_szLocation);
    m_szLocation = szShared;
    m_szID = szIDHandle;
    return 0;
}

void CReferenceScene::addEntity(CEntity* pEntity)
{
    pEntity->setReferenceScene(this);
    if (m_Entities.insert(pEntity))
        pEntity->acquire();
}

void CReferenceScene::removeEntity(CEntity* pEntity)
{
    // bind walks a copy that holds no references of its own; the references of this set keep those
    // entities alive until the walk is over.
    if (m_bBinding)
        return;
    // The entity may have been linked to another reference scene since; that link is left alone.
    if (pEntity->getReferenceSceneLink() == this)
        pEntity->setReferenceScene(nullptr);
    if (m_Entities.remove(pEntity))
        pEntity->release();
}

void CReferenceScene::unlinkEntities()
{
    // An entity leaves the set before its release, so that code reached from a destruction finds a
    // set without it.
    while (CEntity* const pEntity = m_Entities.takeLast())
    {
        if (pEntity->getReferenceSceneLink() == this)
            pEntity->setReferenceScene(nullptr);
        pEntity->release();
    }
}

oeResult CReferenceScene::bind(CScene& scene)
{
    CTraceScope trace("OE::CReferenceScene::bind");
    // Reference scenes that contain each other lead back here while the outer bind still runs; the
    // flag ends that recursion with success.
    if (m_bBinding)
        return 0;
    m_bBinding = true;
    // Nested binds call out (they destroy their reference entities): over a
    // copy. While binding, no entity leaves this one.
    CArray<CEntity*> entities;
    m_Entities.appendTo(entities);
    for (CEntity* pEntity : entities)
    {
        if (!(pEntity->getFlagsByte() & ENTITY_FLAG_REFERENCE))
            continue;
        // Looked up only when its turn comes, since a nested bind before it may have removed
        // reference scenes from the scene.
        if (CReferenceScene* const pNested = scene.findReferenceScene(pEntity->getNameText()))
            pNested->bind(scene);
    }
    m_bBinding = false;
    unlinkEntities();
    // Removes this reference scene from the scene.
    CEntity* const pEntity = m_pEntity;
    if (pEntity)
        scene.destroyEntity(static_cast<IEntity*>(pEntity), false);
    return 0;
}

// The array behind the list comes from the scene's pool, and the entities in it are acquired. Both
// go back through CScene::releaseEntityList.
ENTITY_LIST* CReferenceScene::getEntities(bool bRecursive, ENTITY_LIST* pList, uint8_t flagsFilter)
{
    if (!pList)
        return nullptr;
    *pList = ENTITY_LIST{0, nullptr, nullptr};
    CScene* const pScene = static_cast<CScene*>(getScene());
    if (!pScene)
        return pList;
    GuardedCall([&] {
        ENTITY_ARRAY* const pArray = pScene->takeEntityArray();
        // Stored before it is filled, so that the array and the references taken so far still
        // reach the caller when the collecting breaks off.
        pList->list = pArray;
        if (bRecursive)
            CollectEntitiesRecursive(*this, *pArray, flagsFilter);
        else
            CollectEntities(*this, *pArray, flagsFilter);
    });
    if (ENTITY_ARRAY* const pArray = pList->list)
    {
        pList->count = pArray->size();
        // Reads an array of CEntity pointers as IEntity pointers, which holds only while the
        // IEntity part sits at the very start of CEntity.
        pList->entities = reinterpret_cast<IEntity**>(pArray->begin());
    }
    return pList;
}

ENTITY_LIST* CReferenceScene::getEntitiesConst(bool bRecursive, ENTITY_LIST* pList, uint8_t flagsFilter) const
{
    return const_cast<CReferenceScene*>(this)->getEntities(bRecursive, pList, flagsFilter);
}
}
