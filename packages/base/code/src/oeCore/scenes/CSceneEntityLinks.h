// The entity-to-scene seam answered by the scene: every entity's scene is a
// CScene, every layer a CSceneLayer and every reference scene a
// CReferenceScene.
#pragma once

#include "oeCore/entities/EntitySceneSeam.h"

namespace OE
{
// Lets entity code join and leave a scene, its layers, its reference scenes, its network and its
// tags through IEntitySceneSeam alone, without knowing the concrete scene types. The class
// declares no fields of its own: a call names the scene, layer or reference scene it works on, so
// nothing has to be set up per scene. Because the overrides take interface pointers, passing an
// object of another concrete type would break the pairing stated above.
class CSceneEntityLinks : public IEntitySceneSeam
{
public:
    oeResult addEntity(IScene* pScene, CEntity* pEntity) override;
    oeResult addEntityToNetwork(IScene* pScene, CEntity* pEntity) override;
    ISceneLayer* getLayer(IScene* pScene, oeConstStr szName) override;
    void addEntityToLayer(ISceneLayer* pLayer, CEntity* pEntity) override;
    void removeEntityFromLayer(ISceneLayer* pLayer, CEntity* pEntity) override;
    IReferenceScene* getReferenceScene(IScene* pScene, oeConstStr szName) override;
    void addEntityToReferenceScene(IReferenceScene* pReferenceScene, CEntity* pEntity) override;
    void removeEntityFromReferenceScene(IReferenceScene* pReferenceScene, CEntity* pEntity) override;
    void removeReferenceScene(IScene* pScene, oeConstStr szName) override;
    oeResult deferEntityComponentDestroy(IScene* pScene, CEntityComponent* pComponent) override;
    SCENE_TAG* findEntityTag(IScene* pScene, oeConstStr szTag) override;
    // The record comes back through ppTag, which leaves the result free to say why none was made;
    // findEntityTag has just its pointer to answer with.
    oeResult createEntityTag(IScene* pScene, oeConstStr szTag, SCENE_TAG** ppTag) override;
    void dropEntityTag(IScene* pScene, SCENE_TAG* pTag) override;
    void removeEntityFromNetwork(IScene* pScene, CEntity* pEntity) override;
    void removeEntity(IScene* pScene, CEntity* pEntity) override;
    oeResult addPreCachedEntity(IScene* pScene, CEntity* pEntity) override;
    void removePreCachedEntity(IScene* pScene, CEntity* pEntity) override;
    void setEntityPriority(IScene* pScene, CEntity* pEntity, int16_t priority) override;
    IEntityComponentState* createEntityComponentState(IScene* pScene) override;
    oeInt getNetworkMode(IScene* pScene) override;
    void removeFromSceneUpdater(IScene* pScene, oeConstStr szUpdater, IEntityComponent* pComponent) override;
    oeResult syncEntity(IScene* pScene, CEntity* pEntity) override;
};
}
