// Seam: every call that an entity record makes on its scene, its layer and its
// reference scene. The scene fills it (tests install a stand-in); until one is
// installed every call answers "none". Each call is made only for an entity
// that has a scene (or a layer, or a reference scene), on the scene's thread.
#pragma once

#include "oeCore/oeResult.h"
#include "oeCore/oeTypes.h"

#include <cstdint>

namespace OE
{
class CEntity;
class CEntityComponent;
class IEntityComponent;
class IEntityComponentState;
class IReferenceScene;
class IScene;
class ISceneLayer;
struct SCENE_TAG;

class IEntitySceneSeam
{
public:
    virtual ~IEntitySceneSeam() = default;

    // Creation.
    // Puts the entity into the scene's name and priority orders. A failure
    // ends the entity's creation.
    virtual oeResult addEntity(IScene* pScene, CEntity* pEntity);
    // Maps a networked entity by its id (giving it the next id when it has
    // none) and adds the map's reference. The scene refuses outside the
    // server modes (OE_F_NOT_SUPPORTED_BY_NETWORK_MODE); the entity is
    // created all the same.
    virtual oeResult addEntityToNetwork(IScene* pScene, CEntity* pEntity);
    // The layer of that name, ignoring case, or null.
    virtual ISceneLayer* getLayer(IScene* pScene, oeConstStr szName);
    // The layer takes the entity: it sets the entity's layer (CEntity::setLayer),
    // adds a reference and keeps it, once.
    virtual void addEntityToLayer(ISceneLayer* pLayer, CEntity* pEntity);
    // The layer lets it go: clears the entity's layer, drops it and releases
    // the layer's reference.
    virtual void removeEntityFromLayer(ISceneLayer* pLayer, CEntity* pEntity);
    // The reference scene whose reference entity has that name, or null.
    virtual IReferenceScene* getReferenceScene(IScene* pScene, oeConstStr szName);
    // As for layers (CEntity::setReferenceScene). Letting go does nothing
    // while the reference scene is being bound.
    virtual void addEntityToReferenceScene(IReferenceScene* pReferenceScene, CEntity* pEntity);
    virtual void removeEntityFromReferenceScene(IReferenceScene* pReferenceScene, CEntity* pEntity);

    // Components removed with deferral: the scene appends the component to its
    // current destroy list while it updates, else to the other one, and later
    // ends it with CEntityComponent::destroyDeferred (or, when it drops the
    // list undestroyed, CEntityComponent::abandonDeferred).
    virtual oeResult deferEntityComponentDestroy(IScene* pScene, CEntityComponent* pComponent);
    // Takes the component out of the scene's updater of that name
    // (ISceneUpdater::removeComponent) when the scene has one.
    virtual void removeFromSceneUpdater(IScene* pScene, oeConstStr szUpdater, IEntityComponent* pComponent);

    // Tags: the scene's entry for a tag (ignoring case), or null; a new entry
    // (OE_F_INVALID_ENTITY_TAG_NAME for a name the rule refuses); dropping an
    // entry whose last entity lost the tag.
    virtual SCENE_TAG* findEntityTag(IScene* pScene, oeConstStr szTag);
    virtual oeResult createEntityTag(IScene* pScene, oeConstStr szTag, SCENE_TAG** ppTag);
    virtual void dropEntityTag(IScene* pScene, SCENE_TAG* pTag);

    // Destruction.
    // Removes the reference scene of that name with all its entities.
    virtual void removeReferenceScene(IScene* pScene, oeConstStr szName);
    // Takes the entity out of the network map, releasing the map's reference
    // when it was there, and clears its networked flag and id in any case.
    virtual void removeEntityFromNetwork(IScene* pScene, CEntity* pEntity);
    // Takes the entity out of the name and priority orders.
    virtual void removeEntity(IScene* pScene, CEntity* pEntity);
    // Keeps a destroyed record that is still referenced, at its name's place
    // among the pre-cached records, until it is taken over or given back.
    virtual oeResult addPreCachedEntity(IScene* pScene, CEntity* pEntity);
    virtual void removePreCachedEntity(IScene* pScene, CEntity* pEntity);

    // The entity's further life.
    // Writes the priority and re-sorts the scene's priority order (the
    // default only writes it).
    virtual void setEntityPriority(IScene* pScene, CEntity* pEntity, int16_t priority);
    // A new pooled component state the caller releases, or null; the
    // default takes it from the component state pool, as the scene does.
    virtual IEntityComponentState* createEntityComponentState(IScene* pScene);
    // The scene's network mode (NETWORK_MODE).
    virtual oeInt getNetworkMode(IScene* pScene);
    // Saves the entity into an EntitySync event and raises it for the peers.
    virtual oeResult syncEntity(IScene* pScene, CEntity* pEntity);
};

// The seam in use: the one installed, else the defaults.
IEntitySceneSeam& EntityScenes();
// Null restores the defaults. Returns the previous one (null for the defaults).
IEntitySceneSeam* SetEntitySceneSeam(IEntitySceneSeam* pSeam);
}
