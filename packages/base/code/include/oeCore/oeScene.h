// Scenes as the application, plug-ins, commands and scripts see them: the
// owner of a set of entities with their layers, tags, reference scenes,
// updaters, named scene components and networked-entity map; the process-wide
// scene list with its active scene. A scene belongs to the thread that updates
// it: every operation runs there, except the queued form of createEntity,
// which any thread may call.
#pragma once

#include "oeCore/oeEntityNames.h"
#include "oeCore/oeObject.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeTypes.h"

#include <cstdint>

namespace OE
{
class CTimer;
class ICompiledEntityTemplate;
class IEntity;
class IEntityComponent;
class IEntityComponentState;
class IEntityState;
class IEvent;
class IEventHandler;
class IScene;
class ISceneState;
struct ENTITY_ARRAY;
struct NETWORK_EVENT_OPTIONS;
struct SCRIPT_VALUE;

// What getState answers.
enum SCENE_STATE : oeUInt
{
    SCENE_STATE_IDLE = 0,
    SCENE_STATE_UPDATING = 2,
    SCENE_STATE_CLEARING = 3,
    SCENE_STATE_SAVING = 5,
};

// Entities handed out together, each with a reference for the list; give the
// list back with IScene::releaseEntityList. An empty result may take no array.
struct ENTITY_LIST
{
    oeUInt count;
    IEntity** entities;
    ENTITY_ARRAY* list;
};

// Entity flags filters of the list queries: this bit matches every entity.
constexpr uint8_t ENTITY_FILTER_ALL = 0x80;

class ISceneUpdater;

// What an updater hands each member it updates, valid for the call.
struct UPDATE_INFO
{
    oeUInt userValue;
    // The scene timer's total time and last step, in whole milliseconds.
    oeUInt totalTime;
    oeUInt lastStep;
    ISceneUpdater* pUpdater;
};

// Called once per scene update, in priority order, when active. The scene
// keeps the name and the priority that it had when it was added.
class ISceneUpdater
{
public:
    virtual oeConstStr getName() const = 0;
    virtual bool isActive() const = 0;
    virtual oeResult setActive(bool bActive) = 0;
    // Whether it is meant to run in that scene mode (SCENE_MODE); the scene
    // does not ask.
    virtual bool isModeEnabled(oeInt sceneMode) const = 0;
    virtual oeInt getPriority() const = 0;
    virtual oeResult setPriority(oeInt priority) = 0;
    virtual oeResult addComponent(IEntityComponent* pComponent, const oeUInt* pUserValue) = 0;
    virtual oeResult removeComponent(IEntityComponent* pComponent) = 0;
    virtual bool isMember(const IEntityComponent* pComponent) const = 0;
    virtual oeResult removeAllComponents() = 0;
    virtual oeResult update(IScene* pScene, oeUInt totalTime, oeUInt lastStep) = 0;
    virtual oeConstStr getEditModeConfig() const = 0;
    virtual oeResult setEditModeConfig(oeConstStr szConfig) = 0;

protected:
    ~ISceneUpdater() = default;
};

// Layer flags.
constexpr uint8_t LAYER_FLAG_HIDDEN = 0x01;
constexpr uint8_t LAYER_FLAG_FROZEN = 0x02;
constexpr uint8_t LAYER_FLAG_EXPORT = 0x04;

// A named group of entities of one scene; each entity is in at most one.
class ISceneLayer
{
public:
    virtual IScene* getScene() const = 0;
    virtual oeConstStr getName() const = 0;
    virtual uint8_t getFlags() const = 0;
    virtual oeResult setFlags(uint8_t flags) = 0;
    // The layer's entities whose flags byte holds every bit of the filter
    // (ENTITY_FILTER_ALL: all), each acquired; answers pList (null for null).
    virtual ENTITY_LIST* getEntities(ENTITY_LIST* pList, uint8_t flagsFilter) = 0;
    virtual ENTITY_LIST* getEntitiesConst(ENTITY_LIST* pList, uint8_t flagsFilter) const = 0;

protected:
    // Layers belong to their scene.
    virtual ~ISceneLayer() = default;
};

// Reference-scene flags.
constexpr uint8_t REFERENCE_SCENE_FLAG_USE_REFERENCE_LAYER = 0x01;
constexpr uint8_t REFERENCE_SCENE_FLAG_PREFIX_LAYERS = 0x02;
constexpr uint8_t REFERENCE_SCENE_FLAG_PREFIX_ENTITIES = 0x04;
constexpr uint8_t REFERENCE_SCENE_FLAG_BIND_ON_COMPILE = 0x08;

// A part of a scene that came from another scene file, stood for in the scene
// by its reference entity, whose name addresses it.
class IReferenceScene
{
public:
    virtual IScene* getScene() const = 0;
    virtual const IEntity* getEntity() const = 0;
    virtual IEntity* getEntity() = 0;
    virtual oeConstStr getName() const = 0;
    virtual oeConstStr getLocation() const = 0;
    virtual uint8_t getFlags() const = 0;
    virtual ENTITY_LIST* getEntities(bool bRecursive, ENTITY_LIST* pList, uint8_t flagsFilter) = 0;
    virtual ENTITY_LIST* getEntitiesConst(bool bRecursive, ENTITY_LIST* pList, uint8_t flagsFilter) const = 0;

protected:
    virtual ~IReferenceScene() = default;
};

// Load flags.
constexpr oeUInt SCENE_LOAD_CLEAR = 0x01;
constexpr oeUInt SCENE_LOAD_WARM_UP = 0x02;
constexpr oeUInt SCENE_LOAD_REFERENCE_SCENES = 0x04;

// Save flags of the saves into states.
// Only what differs from the compiled template.
constexpr uint8_t SCENE_SAVE_CHANGES_ONLY = 0x01;
// Also the components whose component flag 0x02 is set.
constexpr uint8_t SCENE_SAVE_FLAGGED_COMPONENTS = 0x02;
// Property values as typed values rather than texts.
constexpr uint8_t SCENE_SAVE_TYPED_VALUES = 0x04;

class IScene
{
public:
    // State, name and modes.
    virtual oeUInt getState() const = 0;
    virtual oeUInt getLoadID() const = 0;
    // Empties the scene but for the layer "Default"; OE_F_FAIL unless idle.
    virtual oeResult clear() = 0;
    // At most 255 characters are kept; null gives "".
    virtual void setName(oeConstStr szName) = 0;
    virtual oeConstStr getName() const = 0;
    virtual CTimer* getTimer() const = 0;
    virtual oeResult setReferenceID(oeConstStr szID) = 0;
    virtual oeConstStr getReferenceID() const = 0;
    virtual oeUInt getNextDefaultNameID() const = 0;
    // OE_F_FAIL for a number below the current one.
    virtual oeResult setNextDefaultNameID(oeUInt id) = 0;
    virtual bool isActive() const = 0;
    // SCENE_MODE; OE_F_FAIL while the scene has a live entity.
    virtual oeResult setSceneMode(oeInt mode) = 0;
    virtual oeInt getSceneMode() const = 0;
    // NETWORK_MODE.
    virtual oeResult setNetworkMode(oeInt mode) = 0;
    virtual oeInt getNetworkMode() const = 0;

    // Loading and saving.
    virtual oeResult load(ISceneState* pState, oeUInt flags, oeConstStr szTag) = 0;
    virtual oeResult load(oeConstStr szFileName, oeUInt flags, oeConstStr szTag) = 0;
    virtual oeResult setCancelLoad(bool bCancel) = 0;
    virtual bool getCancelLoad() const = 0;
    virtual oeResult save(oeConstStr szFileName, uint8_t flags) = 0;

    // Reference scenes, by the name of their reference entity.
    virtual oeUInt getNumReferenceScenes() const = 0;
    virtual oeConstStr getReferenceSceneNameFromIndex(oeUInt index) const = 0;
    virtual const IReferenceScene* getReferenceScene(oeConstStr szName) const = 0;
    virtual IReferenceScene* getReferenceScene(oeConstStr szName) = 0;
    virtual oeResult createReferenceScene(oeConstStr szID, oeConstStr szLocation, uint8_t flags,
                                          const IEntityState* pState, bool bWarmUp,
                                          IReferenceScene** ppReferenceScene) = 0;
    virtual oeResult bindReferenceScene(oeConstStr szName) = 0;
    virtual oeResult destroyReferenceScene(oeConstStr szName, bool bDeferred) = 0;

    // Layers, in name order; the layer "Default" always exists.
    virtual oeUInt getNumLayers() const = 0;
    virtual oeConstStr getLayerNameFromIndex(oeUInt index) const = 0;
    virtual const ISceneLayer* getLayer(oeConstStr szName) const = 0;
    virtual ISceneLayer* getLayer(oeConstStr szName) = 0;
    virtual oeResult createLayer(oeConstStr szName, uint8_t flags, ISceneLayer** ppLayer) = 0;
    virtual oeResult setLayerFlags(oeConstStr szName, uint8_t flags) = 0;
    virtual oeResult renameLayer(oeConstStr szName, oeConstStr szNewName) = 0;
    virtual const ISceneLayer* getActiveLayer() const = 0;
    virtual ISceneLayer* getActiveLayer() = 0;
    // Null: no active layer.
    virtual oeResult setActiveLayer(oeConstStr szName) = 0;
    // A null layer name leaves the entity in no layer.
    virtual oeResult setEntityLayer(oeConstStr szEntity, oeConstStr szLayer) = 0;
    virtual oeResult destroyLayer(oeConstStr szName) = 0;

    // Entities. ppEntity, where given, receives the entity with a reference
    // added that the caller releases.
    virtual oeResult createEntity(const IEntityState* pState, bool bWarmUp, IEntity** ppEntity) = 0;
    // priority NULL_ENTITY_PRIORITY takes the template's. Deferred, the
    // request is queued (from any thread) and carried out, ppEntity written,
    // by the next threadSynchCreateEntities; the reserved word is kept with it.
    virtual oeResult createEntity(oeConstStr szName, oeConstStr szTemplate, int16_t priority, uint8_t flags,
                                  bool bWarmUp, uintptr_t reserved, bool bDeferred, IEntity** ppEntity) = 0;
    // The live entity, acquired; with bCreate a stand-in for a name not yet
    // created, which the creation of that name takes over.
    virtual oeResult acquireEntity(oeConstStr szName, IEntity** ppEntity, bool bCreate) = 0;
    virtual oeResult cloneEntity(IEntity* pEntity, oeConstStr szNewName, bool bWarmUp, IEntity** ppEntity) = 0;
    virtual oeResult renameEntity(IEntity* pEntity, oeConstStr szNewName, IEntity** ppEntity) = 0;
    // Name order, no reference added: null gives the first.
    virtual IEntity* getNextEntity(const IEntity* pEntity) = 0;
    virtual oeResult addEntityComponent(oeConstStr szEntity, const IEntityComponentState* pState,
                                        IEntityComponent** ppComponent) = 0;
    virtual oeResult addEntityComponent(oeConstStr szEntity, oeConstStr szName, oeConstStr szType, int8_t priority,
                                        uint8_t flags, IEntityComponent** ppComponent) = 0;
    virtual oeResult removeEntityComponent(oeConstStr szEntity, oeConstStr szComponent, bool bDeferred) = 0;
    virtual oeResult removeEntityComponent(oeConstStr szEntity, IEntityComponent* pComponent, bool bDeferred) = 0;
    // "entity.component".
    virtual oeResult acquireEntityComponentFromFullName(oeConstStr szFullName, IEntityComponent** ppComponent,
                                                        bool bCreate) = 0;
    virtual oeResult setEntityProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty,
                                       const SCRIPT_VALUE* pValue) = 0;
    virtual oeResult setEntityProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty,
                                       oeConstStr szValue) = 0;
    virtual oeResult getEntityProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty,
                                       SCRIPT_VALUE* pValue) = 0;
    virtual oeResult resetEntityProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty) = 0;
    virtual oeResult executeEntityCommand(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szCommand,
                                          oeUInt numArgs, const SCRIPT_VALUE* pArgs, SCRIPT_VALUE* pResult) = 0;
    virtual oeResult addEntityTag(oeConstStr szEntity, oeConstStr szTag) = 0;
    virtual oeResult removeEntityTag(oeConstStr szEntity, oeConstStr szTag) = 0;
    // Deferred: the entity goes at a later update; EntityDestroyed is raised
    // in either case.
    virtual oeResult destroyEntity(oeConstStr szName, bool bDeferred) = 0;
    virtual oeResult destroyEntity(IEntity* pEntity, bool bDeferred) = 0;
    virtual oeResult destroyEntitiesWithTag(oeConstStr szTag, bool bDeferred) = 0;
    virtual oeResult destroyEntityTag(oeConstStr szTag) = 0;
    virtual oeUInt getNumEntityTags() const = 0;
    virtual oeConstStr getEntityTagNameFromIndex(oeUInt index) const = 0;

    // Updaters, borrowed; priority highest first, equal priorities by name.
    virtual oeResult addUpdater(ISceneUpdater* pUpdater, oeInt priority) = 0;
    virtual oeResult removeUpdater(ISceneUpdater* pUpdater) = 0;
    virtual const ISceneUpdater* getUpdater(oeConstStr szName) const = 0;
    virtual ISceneUpdater* getUpdater(oeConstStr szName) = 0;
    virtual oeUInt getNumUpdaters() const = 0;
    // In name order; OE_F_FAIL past the end.
    virtual oeResult getUpdaterFromIndex(oeUInt index, ISceneUpdater** ppUpdater, oeInt* pPriority) = 0;
    virtual void setRunUpdaters(bool bRun) = 0;
    virtual bool getRunUpdaters() const = 0;
    // Once a frame: deferred destructions, then the updaters.
    virtual oeResult update() = 0;

    // "_", the base's trailing name characters, "_" and the next number.
    virtual oeResult generateDefaultName(char (&szName)[ENTITY_NAME_SIZE], oeConstStr szBase) = 0;
    virtual bool isLoading() const = 0;
    virtual oeResult matchEntities(oeConstStr szPattern, ENTITY_LIST* pList, oeUInt maxCount,
                                   uint8_t flagsFilter) = 0;
    virtual oeResult matchEntitiesFromTemplate(oeConstStr szTemplate, ENTITY_LIST* pList, oeUInt maxCount,
                                               uint8_t flagsFilter) = 0;
    virtual oeResult matchEntitiesFromTag(oeConstStr szTag, ENTITY_LIST* pList, oeUInt unused,
                                          uint8_t flagsFilter) = 0;
    // Releases the entities, the last first, and gives the array back.
    virtual void releaseEntityList(ENTITY_LIST* pList) = 0;
    virtual oeResult warmUpEntities() = 0;
    virtual oeResult saveState(uint8_t flags, ISceneState* pState) = 0;
    virtual oeResult saveEntityState(const IEntity* pEntity, uint8_t flags, IEntityState* pState) = 0;
    virtual oeResult saveEntityComponentState(const IEntityComponent* pComponent, uint8_t flags,
                                              IEntityComponentState* pState) = 0;
    // OE_IID_SCENE and OE_IID_SCENE_IMPL give the scene.
    virtual oeResult getInterface(oeUInt id, void** ppInterface) = 0;
    virtual void setCompiled(bool bCompiled) = 0;
    virtual bool getCompiled() const = 0;

    // The networked-entity map, by network id (server modes only).
    virtual oeResult addEntityToNetwork(IEntity* pEntity, oeUInt unused) = 0;
    virtual oeResult removeEntityFromNetwork(IEntity* pEntity) = 0;
    // No reference added.
    virtual IEntity* getEntityFromNetworkID(oeUInt id) = 0;
    virtual oeResult sync() = 0;

    // Named objects that plug-ins attach to the scene, borrowed.
    virtual oeResult addSceneComponent(oeConstStr szName, IObject* pComponent) = 0;
    virtual oeResult removeSceneComponent(oeConstStr szName) = 0;
    // The component's own getInterface answer.
    virtual oeResult getSceneComponent(oeConstStr szName, oeUInt interfaceId, void** ppInterface) = 0;

    // Events on the scene.
    virtual oeResult registerForEvent(IEventHandler* pHandler, oeUInt eventTypeId, int16_t priority) = 0;
    virtual oeResult unregisterForEvent(IEventHandler* pHandler, oeUInt eventTypeId) = 0;
    virtual oeResult raiseEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions) = 0;

    virtual oeResult preCacheEntity(const IEntityState* pState, uint8_t flags, float value) = 0;
    virtual oeResult preCacheTemplate(oeConstStr szTemplate, uint8_t flags, float value) = 0;
    // Raises SceneThreadSynch, then carries out the queued creations.
    virtual oeResult threadSynchCreateEntities() = 0;
    virtual oeUInt getEntityPoolSize() const = 0;
    virtual oeUInt getEntityComponentPoolSize() const = 0;
    // Every entity's activateScene (deactivateScene), in priority order.
    virtual oeResult activateScene() = 0;
    virtual oeResult deactivateScene() = 0;

protected:
    // Scenes go through DestroyScene.
    ~IScene() = default;
};
}

// The scene list. Scenes are found by name ignoring case, the first in
// creation order. A new scene is not the active scene.
// OE_F_SCENE_NAME_ALREADY_EXISTS for a name found (null always is).
OE_C_API oeResult CreateScene(oeConstStr szName, OE::IScene** ppScene);
// Null name: the active scene. OE_F_FAIL, *ppScene untouched, for none.
OE_C_API oeResult GetScene(oeConstStr szName, OE::IScene** ppScene);
OE_C_API OE::IScene* GetActiveScene();
OE_C_API oeUInt GetNumScenes();
OE_C_API oeConstStr GetSceneNameFromIndex(oeUInt index);
// The first scene of the scene's name becomes the active scene; null: none.
OE_C_API oeResult SetActiveScene(OE::IScene* pScene);
// The active scene's place goes to the first scene left.
OE_C_API void DestroyScene(OE::IScene* pScene);
OE_C_API void DestroyScenes();
OE_C_API oeResult ShutdownScenes();
// Writes everything the scene holds, no template consulted, to the file (the
// name as given) as an XML "SceneDump"; a diagnostic record. A studio scene is
// dumped through the scene it wraps. OE_F_INVALID_ARG for a null scene.
OE_C_API oeResult DumpSceneToFile(OE::IScene* pScene, oeConstStr szFileName);
// The compiled template for the modes (SCENE_MODE, NETWORK_MODE), or null.
OE_C_API OE::ICompiledEntityTemplate* GetCompiledEntityTemplate(oeConstStr szTemplate, oeInt sceneMode,
                                                                oeInt networkMode);
