// The engine's scene: its live entities by name and by priority, the records
// kept for later (pre-cached), the double-buffered destroy lists, updaters,
// layers, tags, named scene components, the networked-entity map and the
// queue of creations asked for from other threads. The scene list (SceneList.h)
// makes and deletes scenes; entities reach their scene through the
// entity-to-scene seam (CSceneEntityLinks).
#pragma once

#include "oeCore/Utils/CAATreeSet.h"
#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CObjectPool.h"
#include "oeCore/Utils/CObjectSet.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/NameKeys.h"
#include "oeCore/Utils/TextCompare.h"
#include "oeCore/entities/CEntity.h"
#include "oeCore/entities/EntityTags.h"
#include "oeCore/foundation/CBTreeSet.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeScene.h"
#include "oeCore/scenes/CLiveEntities.h"
#include "oeCore/scenes/CReferenceScene.h"
#include "oeCore/scenes/CSceneCallMark.h"
#include "oeCore/scenes/CSceneLayer.h"
#include "oePlatform/CCriticalSection.h"

#include <cstdint>

namespace OE
{
class CEntityComponentState;
class CEntityState;
class CSceneSaver;
class CSceneState;
class INetwork;
class IScriptable;

// One registered updater. The name is the updater's as it was when added: the
// scene orders and finds by it, and never asks an updater that may be gone.
struct SCENE_UPDATER_ENTRY
{
    ISceneUpdater* pUpdater = nullptr;
    oeInt priority = 0;
    bool bRemoved = false;
    CString name;
};

struct SCENE_COMPONENT_ENTRY
{
    static constexpr oeUInt NAME_SIZE = 128;
    char szName[NAME_SIZE];
    IObject* pComponent;
};

// A creation asked for with the deferred flag, waiting for the next drain.
struct ENTITY_CREATE_REQUEST
{
    char szName[ENTITY_NAME_SIZE];
    char szTemplate[ENTITY_NAME_SIZE];
    int16_t priority;
    uint8_t flags;
    uint8_t warmUp;
    // Pointer-sized: a studio passes a layer name in it.
    uintptr_t reserved;
    IEntity** ppEntity;
};

class CScene final : public IScene
{
public:
    // An idle, active, empty scene holding the layer "Default".
    explicit CScene(oeConstStr szName);
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

    oeUInt getState() const override { return m_State; }
    oeUInt getLoadID() const override { return m_LoadID; }
    oeResult clear() override;
    void setName(oeConstStr szName) override;
    oeConstStr getName() const override { return m_szName; }
    CTimer* getTimer() const override { return m_pTimer; }
    oeResult setReferenceID(oeConstStr szID) override;
    oeConstStr getReferenceID() const override { return m_szReferenceID; }
    oeUInt getNextDefaultNameID() const override { return m_NextDefaultNameID; }
    oeResult setNextDefaultNameID(oeUInt id) override;
    bool isActive() const override { return m_bActive; }
    oeResult setSceneMode(oeInt mode) override;
    oeInt getSceneMode() const override { return m_SceneMode; }
    oeResult setNetworkMode(oeInt mode) override;
    oeInt getNetworkMode() const override { return m_NetworkMode; }
    oeResult load(ISceneState* pState, oeUInt flags, oeConstStr szTag) override;
    oeResult load(oeConstStr szFileName, oeUInt flags, oeConstStr szTag) override;
    oeResult setCancelLoad(bool bCancel) override;
    bool getCancelLoad() const override { return m_bCancelLoad; }
    oeResult save(oeConstStr szFileName, uint8_t flags) override;
    oeUInt getNumReferenceScenes() const override { return m_ReferenceScenes.size(); }
    oeConstStr getReferenceSceneNameFromIndex(oeUInt index) const override;
    const IReferenceScene* getReferenceScene(oeConstStr szName) const override;
    IReferenceScene* getReferenceScene(oeConstStr szName) override;
    oeResult createReferenceScene(oeConstStr szID, oeConstStr szLocation, uint8_t flags, const IEntityState* pState,
                                  bool bWarmUp, IReferenceScene** ppReferenceScene) override;
    oeResult bindReferenceScene(oeConstStr szName) override;
    oeResult destroyReferenceScene(oeConstStr szName, bool bDeferred) override;
    oeUInt getNumLayers() const override { return m_Layers.size(); }
    oeConstStr getLayerNameFromIndex(oeUInt index) const override;
    const ISceneLayer* getLayer(oeConstStr szName) const override;
    ISceneLayer* getLayer(oeConstStr szName) override;
    oeResult createLayer(oeConstStr szName, uint8_t flags, ISceneLayer** ppLayer) override;
    oeResult setLayerFlags(oeConstStr szName, uint8_t flags) override;
    oeResult renameLayer(oeConstStr szName, oeConstStr szNewName) override;
    const ISceneLayer* getActiveLayer() const override { return m_pActiveLayer; }
    ISceneLayer* getActiveLayer() override { return m_pActiveLayer; }
    oeResult setActiveLayer(oeConstStr szName) override;
    oeResult setEntityLayer(oeConstStr szEntity, oeConstStr szLayer) override;
    oeResult destroyLayer(oeConstStr szName) override;
    oeResult createEntity(const IEntityState* pState, bool bWarmUp, IEntity** ppEntity) override;
    oeResult createEntity(oeConstStr szName, oeConstStr szTemplate, int16_t priority, uint8_t flags, bool bWarmUp,
                          uintptr_t reserved, bool bDeferred, IEntity** ppEntity) override;
    oeResult acquireEntity(oeConstStr szName, IEntity** ppEntity, bool bCreate) override;
    oeResult cloneEntity(IEntity* pEntity, oeConstStr szNewName, bool bWarmUp, IEntity** ppEntity) override;
    oeResult renameEntity(IEntity* pEntity, oeConstStr szNewName, IEntity** ppEntity) override;
    IEntity* getNextEntity(const IEntity* pEntity) override;
    oeResult addEntityComponent(oeConstStr szEntity, const IEntityComponentState* pState,
                                IEntityComponent** ppComponent) override;
    oeResult addEntityComponent(oeConstStr szEntity, oeConstStr szName, oeConstStr szType, int8_t priority,
                                uint8_t flags, IEntityComponent** ppComponent) override;
    oeResult removeEntityComponent(oeConstStr szEntity, oeConstStr szComponent, bool bDeferred) override;
    oeResult removeEntityComponent(oeConstStr szEntity, IEntityComponent* pComponent, bool bDeferred) override;
    oeResult acquireEntityComponentFromFullName(oeConstStr szFullName, IEntityComponent** ppComponent,
                                                bool bCreate) override;
    oeResult setEntityProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty,
                               const SCRIPT_VALUE* pValue) override;
    oeResult setEntityProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty,
                               oeConstStr szValue) override;
    oeResult getEntityProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty,
                               SCRIPT_VALUE* pValue) override;
    oeResult resetEntityProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty) override;
    oeResult executeEntityCommand(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szCommand, oeUInt numArgs,
                                  const SCRIPT_VALUE* pArgs, SCRIPT_VALUE* pResult) override;
    oeResult addEntityTag(oeConstStr szEntity, oeConstStr szTag) override;
    oeResult removeEntityTag(oeConstStr szEntity, oeConstStr szTag) override;
    oeResult destroyEntity(oeConstStr szName, bool bDeferred) override;
    oeResult destroyEntity(IEntity* pEntity, bool bDeferred) override;
    oeResult destroyEntitiesWithTag(oeConstStr szTag, bool bDeferred) override;
    oeResult destroyEntityTag(oeConstStr szTag) override;
    oeUInt getNumEntityTags() const override { return m_EntityTags.size(); }
    oeConstStr getEntityTagNameFromIndex(oeUInt index) const override;
    oeResult addUpdater(ISceneUpdater* pUpdater, oeInt priority) override;
    oeResult removeUpdater(ISceneUpdater* pUpdater) override;
    const ISceneUpdater* getUpdater(oeConstStr szName) const override;
    ISceneUpdater* getUpdater(oeConstStr szName) override;
    oeUInt getNumUpdaters() const override { return m_Updaters.size(); }
    oeResult getUpdaterFromIndex(oeUInt index, ISceneUpdater** ppUpdater, oeInt* pPriority) override;
    void setRunUpdaters(bool bRun) override { m_bRunUpdaters = bRun; }
    bool getRunUpdaters() const override { return m_bRunUpdaters; }
    oeResult update() override;
    oeResult generateDefaultName(char (&szName)[ENTITY_NAME_SIZE], oeConstStr szBase) override;
    bool isLoading() const override { return m_LoadNesting > 0; }
    oeResult matchEntities(oeConstStr szPattern, ENTITY_LIST* pList, oeUInt maxCount, uint8_t flagsFilter) override;
    oeResult matchEntitiesFromTemplate(oeConstStr szTemplate, ENTITY_LIST* pList, oeUInt maxCount,
                                       uint8_t flagsFilter) override;
    oeResult matchEntitiesFromTag(oeConstStr szTag, ENTITY_LIST* pList, oeUInt unused, uint8_t flagsFilter) override;
    void releaseEntityList(ENTITY_LIST* pList) override;
    oeResult warmUpEntities() override;
    oeResult saveState(uint8_t flags, ISceneState* pState) override;
    oeResult saveEntityState(const IEntity* pEntity, uint8_t flags, IEntityState* pState) override;
    oeResult saveEntityComponentState(const IEntityComponent* pComponent, uint8_t flags,
                                      IEntityComponentState* pState) override;
    oeResult getInterface(oeUInt id, void** ppInterface) override;
    void setCompiled(bool bCompiled) override { m_bCompiled = bCompiled; }
    bool getCompiled() const override { return m_bCompiled; }
    oeResult addEntityToNetwork(IEntity* pEntity, oeUInt unused) override;
    oeResult removeEntityFromNetwork(IEntity* pEntity) override;
    IEntity* getEntityFromNetworkID(oeUInt id) override;
    oeResult sync() override;
    oeResult addSceneComponent(oeConstStr szName, IObject* pComponent) override;
    oeResult removeSceneComponent(oeConstStr szName) override;
    oeResult getSceneComponent(oeConstStr szName, oeUInt interfaceId, void** ppInterface) override;
    oeResult registerForEvent(IEventHandler* pHandler, oeUInt eventTypeId, int16_t priority) override;
    oeResult unregisterForEvent(IEventHandler* pHandler, oeUInt eventTypeId) override;
    oeResult raiseEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions) override;
    oeResult preCacheEntity(const IEntityState* pState, uint8_t flags, float value) override;
    oeResult preCacheTemplate(oeConstStr szTemplate, uint8_t flags, float value) override;
    oeResult threadSynchCreateEntities() override;
    oeUInt getEntityPoolSize() const override;
    oeUInt getEntityComponentPoolSize() const override;
    oeResult activateScene() override;
    oeResult deactivateScene() override;

    // After the interface: the tear-down, and the states of the pools.
    virtual ~CScene();
    virtual ISceneState* createSceneState();
    virtual IEntityState* createEntityState();
    virtual IEntityComponentState* createEntityComponentState();

    static CScene* fromInterface(IScene* p) { return static_cast<CScene*>(p); }

    // Layers, reference scenes, then the entities in priority order, with
    // SceneLoading progress; the cancel flag stops it (CSceneLoad.cpp).
    // With the load flags: warm-up, and the state's active layer for a load that clears.
    oeResult applyState(ISceneState* pState, oeUInt loadFlags, oeConstStr szTag);

    // The active mark, moved by the scene list: timer and SceneActivation.
    oeResult activate();
    oeResult deactivate();

    // What the scene's entities ask of it (CSceneEntityLinks).
    // Into the name and priority orders; OE_F_ENTITY_NAME_ALREADY_EXISTS
    // for a name held by a live entity.
    oeResult addEntity(CEntity* pEntity);
    void removeEntity(CEntity* pEntity);
    oeResult addEntityToNetworkInternal(CEntity* pEntity);
    CSceneLayer* findLayer(oeConstStr szName) const { return szName ? m_Layers.find(szName) : nullptr; }
    oeResult deferEntityComponentDestroy(CEntityComponent* pComponent);
    SCENE_TAG* findEntityTag(oeConstStr szTag) const { return szTag ? m_EntityTags.find(szTag) : nullptr; }
    oeResult createEntityTag(oeConstStr szTag, SCENE_TAG** ppTag);
    void dropEntityTag(SCENE_TAG* pTag);
    oeResult addPreCachedEntity(CEntity* pEntity);
    void removePreCachedEntity(CEntity* pEntity);
    void setEntityPriority(CEntity* pEntity, int16_t priority);
    // The reference scene whose reference entity has that name, or null.
    CReferenceScene* findReferenceScene(oeConstStr szName) const;
    // For the destruction of a reference entity: the reference scene of that
    // name destroys its entities (deferred), lets them go and is removed; 0.
    oeResult removeReferenceScene(oeConstStr szName);
    // Saves the entity into an EntitySync event (save flags 5) and raises it
    // on the scene for the peers (flags 4); the raise's result.
    oeResult syncEntity(CEntity* pEntity);

    // The component's reflection face, or null.
    static IScriptable* scriptableOf(const CEntityComponent* pComponent);

    // The saves into states, for this scene and for the entities' copies.
    // The entity's network id, name, template, priority, flags, layer,
    // reference scene, tags and components as the save flags choose.
    static oeResult saveEntityToState(IEntityState* pState, CScene* pScene, const CEntity* pEntity, uint8_t flags);
    static oeResult saveComponentToState(const CEntityComponent* pComponent,
                                         const CCompiledEntityTemplate* pTemplate, CScene* pScene, uint8_t flags,
                                         IEntityComponentState* pState);
    // The component's property values into the state; *pNumStored (may be
    // null) receives how many were kept.
    static oeResult saveComponentProperties(const CEntityComponent* pComponent, CScene* pScene, uint8_t flags,
                                            ICompiledEntityTemplateComponent* pTemplateComponent,
                                            IEntityComponentState* pState, oeUInt* pNumStored);

    // What the scene file's writer is handed: each value the save keeps.
    class IPropertySink
    {
    public:
        virtual oeResult keepProperty(oeConstStr szName, PROPERTY_VALUE& value) = 0;

    protected:
        ~IPropertySink() = default;
    };
    // The component's values as saveComponentProperties keeps them (the save
    // flags choose the rule), each handed to the sink in order; the sink's
    // failure ends it. The values are freed after.
    static oeResult keepComponentProperties(const CEntityComponent* pComponent, CScene* pScene, uint8_t flags,
                                            ICompiledEntityTemplateComponent* pTemplateComponent,
                                            IPropertySink& sink);

    // An empty array from the entity list pool, and its way back.
    ENTITY_ARRAY* takeEntityArray();
    void giveEntityArray(ENTITY_ARRAY* pArray);

    // Reads for the scene's own checks and tests.
    CEntity* findLiveEntity(oeConstStr szName) const { return m_Entities.find(szName); }
    oeUInt getNumEntities() const { return m_Entities.size(); }
    // The live entities in name order, as getNextEntity walks them, and in
    // priority order; the call must not make or destroy entities (a call
    // that answers false ends the walk).
    template<class F>
    void forEachEntityByName(F&& call) const
    {
        m_Entities.forEachByName(call);
    }
    template<class F>
    void forEachEntityByPriority(F&& call) const
    {
        m_Entities.forEachByPriority(call);
    }
    // The live entities in name order, or in priority order, appended to
    // the array each with a reference: for walks that call out. With
    // bExisting, only those not marked to be destroyed.
    void holdEntities(ENTITY_ARRAY& held, bool bByName, bool bExisting) const;
    // The same in an array from the entity list pool, given back (and the
    // entities released) on every way out.
    class CHeldEntities
    {
    public:
        CHeldEntities(CScene& scene, bool bByName, bool bExisting);
        ~CHeldEntities() { m_Scene.giveEntityArray(m_pHeld); }
        CHeldEntities(const CHeldEntities&) = delete;
        CHeldEntities& operator=(const CHeldEntities&) = delete;
        CEntity* const* begin() const { return m_pHeld->begin(); }
        CEntity* const* end() const { return m_pHeld->end(); }

    private:
        CScene& m_Scene;
        ENTITY_ARRAY* m_pHeld;
    };
    oeUInt getNumPreCachedEntities() const
    {
        return m_PreCachedEntities.size() + m_DeadPreCachedEntities.size() + m_TornDownKept.size();
    }
    oeUInt getNumNetworkedEntities() const { return m_NetworkedEntities.size(); }
    oeUInt getNumSceneComponents() const { return m_SceneComponents.size(); }
    oeUInt getNumQueuedCreations();
    bool isInDestroyList(CEntity* pEntity) const;
    INetwork* getNetwork() const { return m_pNetwork; }

    // A call of the scene that hands control to a handler, a component or an
    // updater, any of which may delete the scene or destroy the entity the
    // call works on: one of these opens each, first of its locals, named as
    // its trace label.
    class CRunningCall
    {
    public:
        CRunningCall(CScene& scene, oeConstStr szName);
        // The outermost one deletes a scene whose deletion waited for it.
        ~CRunningCall();
        CRunningCall(const CRunningCall&) = delete;
        CRunningCall& operator=(const CRunningCall&) = delete;

    private:
        CScene& m_Scene;
        CSceneCallMark m_Mark;
    };
    bool isRunning() const { return m_RunningCalls > 0; }
    // The scene list's: the outermost running call hands the scene back to
    // the list to be deleted (DeleteDeferredScene).
    void deleteWhenDone() { m_bDeleteWhenDone = true; }

private:
    // A networked entity under the id it had when it joined the map, which
    // keeps it until it leaves; the map's order reads no record.
    struct NETWORKED_ENTRY
    {
        oeUInt id;
        CEntity* pEntity;
    };
    struct OrderByNetworkID
    {
        static int compare(const NETWORKED_ENTRY& a, const NETWORKED_ENTRY& b) { return compare(a.id, b); }
        static int compare(oeUInt id, const NETWORKED_ENTRY& e) { return id < e.id ? -1 : (e.id < id ? 1 : 0); }
    };
    // A kept record under its name and the name's folded key, which the
    // entry holds so that the order reads no record; equal names by address.
    struct PRE_CACHED_ENTRY
    {
        NAME_KEY key;
        oeConstStr szName;
        CEntity* pEntity;
    };
    // A name looked for among the kept records.
    struct PRE_CACHED_NAME
    {
        NAME_KEY key;
        oeConstStr szName;
    };
    static PRE_CACHED_ENTRY preCachedEntry(CEntity* pEntity)
    {
        return PRE_CACHED_ENTRY{NameKeys::NameKey(pEntity->getNameText()), pEntity->getNameText(), pEntity};
    }
    static PRE_CACHED_NAME preCachedName(oeConstStr szName)
    {
        return PRE_CACHED_NAME{NameKeys::NameKey(szName), szName};
    }
    struct OrderPreCached
    {
        static int compare(const PRE_CACHED_NAME& a, const PRE_CACHED_ENTRY& e)
        {
            return NameKeys::CompareNames(a.key, a.szName, e.key, e.szName);
        }
        static int compare(const PRE_CACHED_ENTRY& a, const PRE_CACHED_ENTRY& b)
        {
            if (const int c = NameKeys::CompareNames(a.key, a.szName, b.key, b.szName))
                return c;
            return OrderByValue<CEntity*>::compare(a.pEntity, b.pEntity);
        }
    };
    struct OrderUpdatersByName
    {
        static int compare(oeConstStr szName, const SCENE_UPDATER_ENTRY* e) { return StrICmp(szName, e->name.c_str()); }
        static int compare(const SCENE_UPDATER_ENTRY* a, const SCENE_UPDATER_ENTRY* b)
        {
            return StrICmp(a->name.c_str(), b->name.c_str());
        }
    };
    struct OrderUpdatersByPriority
    {
        static int compare(SCENE_UPDATER_ENTRY* const& a, SCENE_UPDATER_ENTRY* const& b);
    };
    struct OrderSceneComponents
    {
        static int compare(oeConstStr szName, const SCENE_COMPONENT_ENTRY& e) { return StrICmp(szName, e.szName); }
        static int compare(const SCENE_COMPONENT_ENTRY& a, const SCENE_COMPONENT_ENTRY& b)
        {
            return StrICmp(a.szName, b.szName);
        }
    };
    struct OrderLayers
    {
        static int compare(oeConstStr szName, const CSceneLayer* p) { return StrICmp(szName, p->getName()); }
        static int compare(const CSceneLayer* a, const CSceneLayer* b) { return StrICmp(a->getName(), b->getName()); }
    };
    struct OrderReferenceScenes
    {
        static int compare(oeConstStr szName, const CReferenceScene* p) { return StrICmp(szName, p->getEntityName()); }
        static int compare(const CReferenceScene* a, const CReferenceScene* b)
        {
            return StrICmp(a->getEntityName(), b->getEntityName());
        }
    };
    struct OrderTags
    {
        static int compare(oeConstStr szName, const SCENE_TAG* p) { return StrICmp(szName, p->name); }
        static int compare(const SCENE_TAG* a, const SCENE_TAG* b) { return StrICmp(a->name, b->name); }
    };

    typedef CBTreeSet<PRE_CACHED_ENTRY, OrderPreCached> PRE_CACHED_SET;
    typedef CArray<CEntity*> ENTITY_DESTROY_LIST;
    typedef CArray<CEntityComponent*> COMPONENT_DESTROY_LIST;
    typedef CObjectSet<SCENE_UPDATER_ENTRY, OrderUpdatersByName, 256> UPDATER_SET;
    typedef CSortedArray<SCENE_UPDATER_ENTRY*, OrderUpdatersByPriority> UPDATERS_BY_PRIORITY;
    typedef CObjectSet<CSceneLayer, OrderLayers, 256> LAYER_SET;
    typedef CObjectSet<SCENE_TAG, OrderTags, 256> TAG_SET;
    typedef CObjectSet<CReferenceScene, OrderReferenceScenes, 64> REFERENCE_SCENE_SET;
    typedef CObjectPool<ENTITY_ARRAY, 4> ENTITY_LIST_POOL;
    // A tree: entities join and leave the map in any order of their ids, one
    // by one, and a sorted array would move the rest each time.
    typedef CAATreeSet<NETWORKED_ENTRY, OrderByNetworkID, 256> NETWORKED_ENTITIES;
    typedef CSortedArray<SCENE_COMPONENT_ENTRY, OrderSceneComponents> SCENE_COMPONENTS;

    // The tear-down shared by clear and the destructor.
    void clearInternal(bool bDestroying);
    void clearForLoad();
    // Kept records that are dead (all of them with bAll) leave the
    // pre-cached array: unreferenced ones go back to the pools, the others
    // forget the scene and go at their last release.
    void releaseDeadPreCachedEntities(bool bAll);
    // A record the scene lets go of, by the rule above.
    static void disposeKeptEntity(CEntity* pEntity);
    // The live entities, in priority order, through a held snapshot.
    template<class F>
    void forEachHeldEntityByPriority(F&& call);
    // The pre-cached record of the name that a creation may take over (not
    // destroyed), or null; with bTake it leaves the pre-cached records.
    CEntity* findTakeOverRecord(oeConstStr szName, bool bTake);
    // Whether a pre-cached record, destroyed or not, holds the name.
    bool isPreCachedName(oeConstStr szName) const;
    // That record taken out of the pre-cached array, or else a new entity;
    // null when none can be made.
    CEntity* takeOverOrCreateEntity(oeConstStr szName);
    // The template compiled for the scene's modes; an unknown one is logged.
    CCompiledEntityTemplate* findCompiledTemplate(oeConstStr szTemplate) const;
    oeResult createReferenceEntity(oeConstStr szName, CEntity** ppEntity);
    oeResult cloneEntityInternal(IEntity* pEntity, oeConstStr szNewName, bool bWarmUp, bool bKeepNetworkID,
                                 IEntity** ppEntity);
    // The component of a live entity that exists, by names.
    oeResult findLiveComponent(oeConstStr szEntity, oeConstStr szComponent, CEntity** ppEntity,
                               CEntityComponent** ppComponent) const;
    // The live entities in name order that pass the filter and the match,
    // up to maxCount (0: all), acquired into a list from the pool.
    template<class MATCH>
    oeResult collectLiveEntities(ENTITY_LIST* pList, oeUInt maxCount, uint8_t flagsFilter, MATCH&& match);
    template<class KEEP>
    static oeResult saveComponentPropertiesInto(const CEntityComponent* pComponent, CScene* pScene, uint8_t flags,
                                                ICompiledEntityTemplateComponent* pTemplateComponent, KEEP&& keep,
                                                oeUInt* pNumStored);
    // Every reference scene lets its entities go and is deleted.
    void destroyReferenceScenes();
    oeResult createEntityInternal(const IEntityState* pState, bool bWarmUp, IEntity** ppEntity);
    oeResult destroyEntityInternal(CEntity* pEntity, bool bDeferred);
    // Lists the entity for a deferred destruction, keeping its slot in it.
    static void listForDestruction(ENTITY_DESTROY_LIST& list, CEntity* pEntity);
    void removeFromDestroyLists(CEntity* pEntity);
    oeResult createLayerInternal(oeConstStr szName, uint8_t flags, ISceneLayer** ppLayer);
    void insertUpdater(const SCENE_UPDATER_ENTRY& entry);
    void eraseUpdater(SCENE_UPDATER_ENTRY* pEntry);
    SCENE_UPDATER_ENTRY* findUpdaterEntry(ISceneUpdater* pUpdater) const;
    oeUInt nextNetworkID();
    // The entity the map holds under the id, or null.
    CEntity* findNetworkedEntity(oeUInt id) const;
    void queueCreation(oeConstStr szName, oeConstStr szTemplate, int16_t priority, uint8_t flags, bool bWarmUp,
                       uintptr_t reserved, IEntity** ppEntity);
    void raiseOwnEvent(const IEvent& event);
    void resetTimer();

    oeUInt m_State = SCENE_STATE_IDLE;
    CTimer* m_pTimer = nullptr;
    char m_szName[ENTITY_NAME_SIZE] = {};
    oeConstStr m_szReferenceID = nullptr;
    // The live entities by name and by priority.
    CLiveEntities m_Entities;
    // The pre-cached records in name order, those a creation may take over
    // apart from the destroyed ones that wait for the next update: balanced
    // trees, so that destroying many entities in any order costs no move of
    // the rest.
    PRE_CACHED_SET m_PreCachedEntities;
    PRE_CACHED_SET m_DeadPreCachedEntities;
    // What a tear-down's destructions keep, in their order, until the same
    // tear-down gives them back: a clear destroys in the order it gives
    // them back in, so most need no sorting by name at all. A record that
    // goes early leaves a null (its slot is kept in the record).
    CArray<CEntity*> m_TornDownKept;
    bool m_bKeepingTornDown = false;
    ENTITY_DESTROY_LIST m_EntityDestroyLists[2];
    ENTITY_DESTROY_LIST* m_pEntityDestroyList = &m_EntityDestroyLists[0];
    COMPONENT_DESTROY_LIST m_ComponentDestroyLists[2];
    COMPONENT_DESTROY_LIST* m_pComponentDestroyList = &m_ComponentDestroyLists[0];
    ENTITY_ARRAY m_WarmUpList;
    oeUInt m_NextDefaultNameID = 0;
    UPDATER_SET m_Updaters;
    UPDATERS_BY_PRIORITY m_UpdatersByPriority;
    CArray<SCENE_UPDATER_ENTRY> m_UpdaterAddQueue;
    CArray<SCENE_UPDATER_ENTRY*> m_UpdaterRemoveQueue;
    LAYER_SET m_Layers;
    CSceneLayer* m_pActiveLayer = nullptr;
    TAG_SET m_EntityTags;
    REFERENCE_SCENE_SET m_ReferenceScenes;
    // The property values of one component being saved.
    CArray<PROPERTY_VALUE> m_SaveValues;
    ENTITY_LIST_POOL m_EntityListPool;
    NETWORKED_ENTITIES m_NetworkedEntities;
    SCENE_COMPONENTS m_SceneComponents;
    bool m_bActive = true;
    oeInt m_LoadNesting = 0;
    oeInt m_SceneMode = SCENE_MODE_PLAY_RUNTIME;
    oeInt m_NetworkMode = 0;
    INetwork* m_pNetwork = nullptr;
    oeUInt m_NextNetworkID = 0;
    bool m_bCompiled = false;
    bool m_bRunUpdaters = true;
    bool m_bClearMemory = false;
    oeUInt m_LoadID = 0;
    bool m_bCancelLoad = false;
    CArray<ENTITY_CREATE_REQUEST> m_CreationQueue;
    CCriticalSection m_QueueLock{10};
    oeUInt m_RunningCalls = 0;
    bool m_bDeleteWhenDone = false;
    // The scene's saver, made at its first save.
    CSceneSaver* m_pSaver = nullptr;
};

// The process-wide load counter: every load of any scene adds 1.
extern oeUInt g_SceneLoadCounter;
}
