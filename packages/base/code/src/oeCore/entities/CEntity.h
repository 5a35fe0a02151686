// The pooled entity record: a named object of a scene made of entity
// components. OE::IEntity is the same record seen from plug-ins. The scene is
// the only creator: it takes a record (createInstance, or a pre-cached one of
// the name) and runs init with a compiled template and an entity state.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CObjectPool.h"
#include "oeCore/entities/CEntityComponent.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityComponentFactory.h"
#include "oeCore/oeScriptValue.h"

#include <cstdint>

namespace OE
{
class CCompiledEntityTemplate;
class CCompiledEntityTemplateComponent;
struct DEFAULT_PROPS_LINK;
class IEntityState;
class IEntityTemplate;

typedef CArray<PROPERTY_VALUE> PROPERTY_VALUE_ARRAY;

// The parsed defaults of one component type, one value per property in index
// order (an empty value for a property whose default is null), each with its
// kind (PROPERTY_VALUE_KIND). Built on first use, kept until the pools go.
struct DEFAULT_COMPONENT_PROPS
{
    const ENTITY_COMPONENT_INFO* pInfo = nullptr;
    CArray<PROPERTY_VALUE> values;
    CArray<oeUInt> kinds;
    // What a component is loaded with: values, but empty where the property
    // is not loaded from its default. Copied whole into each value array.
    CArray<PROPERTY_VALUE> loaded;
};

// Ascending signed priority. An insert meets equal priorities by bisection and
// goes before the one it meets.
struct OrderComponentsByPriority
{
    static int compare(CEntityComponent* const& a, CEntityComponent* const& b)
    {
        const int pa = a->getPriorityValue();
        const int pb = b->getPriorityValue();
        return pa < pb ? -1 : (pb < pa ? 1 : 0);
    }
};
typedef CSortedArray<CEntityComponent*, OrderComponentsByPriority> PRIORITY_COMPONENT_LIST;

// The walks in priority order: a list from the pool holding a reference on
// each live component, so that components may be removed while it is walked;
// and its end, which releases them and gives the list back. (Both spelled so.)
PRIORITY_COMPONENT_LIST* EnityCreateCmptsByPriority(CEntity* pEntity);
void EnityFreeCmptsByPriority(PRIORITY_COMPONENT_LIST* pList);
// The same walk in name order: a list from the same pool holding the live
// components as the entity orders them; freed by EnityFreeCmptsByPriority.
PRIORITY_COMPONENT_LIST* EntityCmptsInNameOrder(CEntity* pEntity);

class CEntity final : public IEntity
{
public:
    typedef CSortedArray<CEntityComponent*, OrderByNameICase<CEntityComponent*, &EntityComponentName>> COMPONENTS;

    // State bits.
    static constexpr uint8_t STATE_INITIALISED = 0x01;
    static constexpr uint8_t STATE_TO_BE_DESTROYED = 0x02;
    static constexpr uint8_t STATE_DESTROYED = 0x04;
    static constexpr uint8_t STATE_PRE_CACHED = 0x08;
    static constexpr uint8_t STATE_WARMED_UP = 0x10;
    static constexpr uint8_t STATE_PRE_CACHING = 0x20;
    // Any of these: the entity does not exist.
    static constexpr uint8_t STATE_NOT_EXISTING = STATE_TO_BE_DESTROYED | STATE_DESTROYED | STATE_PRE_CACHED;

    // The entity pools, the tag nodes (SetEntityTagPool) and the default value
    // cache; made when the scene system starts, freed when it shuts down.
    // The component pools are CEntityComponent's.
    static void createAllocator();
    static void destroyAllocator();
    // A new record from the pool, or null (reported) without it.
    static CEntity* createInstance();

    CEntity() = default;
    CEntity(const CEntity&) = delete;
    CEntity& operator=(const CEntity&) = delete;

    // Creation (the scene runs it on a new or pre-cached record).
    // Fails only when the scene refuses the entity; a component that cannot be
    // made or loaded is logged and left out.
    oeResult init(IScene* pScene, oeConstStr szName, CCompiledEntityTemplate* pTemplate, const IEntityState* pState);
    // A record that stands for an entity of that name before it exists.
    oeResult initAsReference(oeConstStr szName, IScene* pScene);

    // Components.
    // A new component in the name order, without a reference added;
    // OE_F_ENTITY_COMPONENT_NAME_ALREADY_EXISTS for a live name. A pending
    // record of the name (a reference component) becomes the component.
    // A component of a compiled template component (pTemplateComponent, whose
    // name and type these are) takes its name handle and its type's factory
    // as that component keeps them, without looking them up again.
    oeResult createEntityComponent(oeConstStr szName, oeConstStr szType, int8_t priority, uint8_t flags,
                                   CEntityComponent** ppComponent,
                                   CCompiledEntityTemplateComponent* pTemplateComponent = nullptr);
    // The pending record of the name, or a new reference component; no reference added.
    oeResult createReferenceComponent(oeConstStr szName, CEntityComponent** ppComponent);
    // The live component with a reference added; with bCreate a reference
    // component when there is none.
    oeResult acquireEntityComponent(oeConstStr szName, bool bCreate, CEntityComponent** ppComponent);
    oeResult addEntityComponent(const IEntityComponentState* pState, CEntityComponent** ppComponent);
    oeResult removeEntityComponent(oeConstStr szName, bool bDeferred);
    oeResult removeEntityComponent(CEntityComponent* pComponent, bool bDeferred);
    // Out of the pending list or the live array; OE_F_UNKNOWN_ENTITY_COMPONENT_NAME in neither.
    oeResult removeEntityComponentInternal(CEntityComponent* pComponent);
    // Into the pending list; OE_F_ENTITY_COMPONENT_NAME_ALREADY_EXISTS for a name there.
    oeResult addEntityComponentReference(CEntityComponent* pComponent);
    // The live component of that name, or null; no reference added.
    CEntityComponent* findEntityComponent(oeConstStr szName) const;

    // Property values of a component being made: the type's defaults, then
    // the template's, then the instance's, then the load.
    // One value per property of the type, shared with the default cache.
    // A link (a template component's) keeps the type's cache entry, so that
    // the next component of that template finds it without a look-up.
    static oeResult createDefaultComponentPropVals(oeConstStr szType, PROPERTY_VALUE_ARRAY** ppValues,
                                                   DEFAULT_PROPS_LINK* pLink = nullptr);
    // The template's values over them, shared with the compiled component.
    static oeResult mergeTemplatePropVals(CCompiledEntityTemplateComponent* pTemplateComponent,
                                          PROPERTY_VALUE_ARRAY* pValues);
    // The state's values over them; *ppInstance owns what it parsed (null
    // when the state has no values).
    oeResult mergeInstancePropVals(CEntityComponent* pComponent, PROPERTY_VALUE_ARRAY* pValues,
                                   const IEntityComponentState* pState, PROPERTY_VALUE_ARRAY** ppInstance);
    oeResult loadComponentProperties(PROPERTY_VALUE_ARRAY* pValues, CEntityComponent* pComponent);
    // Back to the pool; bOwnsValues frees each value through its type first.
    static void freePropertyValueArray(PROPERTY_VALUE_ARRAY* pValues, bool bOwnsValues);
    // The type's cached defaults, or null.
    static const DEFAULT_COMPONENT_PROPS* findDefaultComponentProps(oeConstStr szType);

    // References and the end of the record.
    void acquire()
    {
        OE_VERIFY_TEXT(m_RefCount != 0xFFFFFFFFu, "m_RefCount != OE_MAX_UINT32");
        ++m_RefCount;
    }
    void release();
    // The record held for the length of a call that hands control out, so
    // that a destruction meanwhile keeps it until the call returns; the
    // call's code checks whether it still exists.
    class CHold
    {
    public:
        explicit CHold(CEntity& entity) : m_Entity(entity) { ++m_Entity.m_RefCount; }
        ~CHold()
        {
            // A live entity stays: sends and raises pay nothing for the hold.
            if (--m_Entity.m_RefCount == 0 && (m_Entity.m_State & (STATE_DESTROYED | STATE_PRE_CACHED)))
                m_Entity.deleteIfReady();
        }
        CHold(const CHold&) = delete;
        CHold& operator=(const CHold&) = delete;

    private:
        CEntity& m_Entity;
    };
    // Back to the pool once destroyed (or kept as pre-cached), unreferenced
    // and without pending components.
    void deleteIfReady();
    // Destroys the components (highest priority value first), the tags, and
    // the links to layer, reference scene, network map and scene; a record
    // still referenced or with pending components is kept by the scene.
    oeResult destroy(bool bSceneTearDown);
    // The scene gives up a kept record: pending components and the record go
    // back to their pools whatever their counts.
    void freeToPool();
    // The scene lets a kept record go while it is still referenced: the
    // record forgets the scene, and pending records that nobody holds go back
    // to their pool, so that the last release frees it.
    void detachFromScene();

    // Tags, through the scene's tag entries.
    oeResult addTag(oeConstStr szTag);
    oeResult removeTag(oeConstStr szTag);
    bool hasTag(oeConstStr szTag) const;

    // The life of a created entity; the walks go in priority order.
    // Warms every component up (a failure is a warning) and marks the entity
    // warmed up; always 0.
    oeResult warmUp();
    // The implementations' activateScene or deactivateScene, results ignored;
    // both mark the entity warmed up too. Always 0.
    oeResult activateScene();
    oeResult deactivateScene();
    // The implementations' cache for the existing components; mode bit
    // CACHE_MODE_PRE_CACHING marks the entity pre-caching meanwhile. Always 0.
    oeResult cache(uint8_t mode, float value);
    // Straight to the existing components' event handlers (name order with
    // EVENT_SEND_IN_NAME_ORDER), bypassing registrations, and to the network
    // for the send flags. 0, or OE_F_INVALID_ARG for a null event.
    oeResult sendEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions);
    // Through the event manager: the handlers of the entity, its scene and
    // the application; OE_F_FAIL without a manager.
    oeResult raiseEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions);
    // Deferred destruction: the entity and its live components are marked.
    void setToBeDestroyedFlag();
    // The implementations' preDestroyEntityComponent, in name order.
    void preDestroyComponents();
    // The entity's template among the loaded ones, or null.
    IEntityTemplate* getEntityTemplate() const;
    // The scene saves the entity and sends it to the peers, in the server
    // modes only: OE_F_NOT_IMPLEMENTED in the others, OE_F_FAIL without a scene.
    oeResult sync();
    // Through the scene, which keeps its priority order.
    void setPriority(int16_t priority);

    // What the scene reads and sets.
    oeConstStr getNameText() const { return m_szName; }
    oeConstStr getTemplateName() const { return m_szTemplate; }
    IScene* getSceneLink() const { return m_pScene; }
    ISceneLayer* getLayerLink() const { return m_pLayer; }
    void setLayer(ISceneLayer* pLayer) { m_pLayer = pLayer; }
    IReferenceScene* getReferenceSceneLink() const { return m_pReferenceScene; }
    void setReferenceScene(IReferenceScene* pReferenceScene) { m_pReferenceScene = pReferenceScene; }
    ENTITY_TAG** getTagListHead() { return &m_pTags; }
    const ENTITY_TAG* getTags() const { return m_pTags; }
    oeUInt getRefCount() const { return m_RefCount; }
    int16_t getPriorityValue() const { return m_Priority; }
    void setPriorityValue(int16_t priority) { m_Priority = priority; }
    uint8_t getFlagsByte() const { return m_Flags; }
    void setFlagsByte(uint8_t flags) { m_Flags = flags; }
    uint8_t getStateByte() const { return m_State; }
    void setStateByte(uint8_t state) { m_State = state; }
    oeUInt getNetworkIDValue() const { return m_NetworkID; }
    void setNetworkIDValue(oeUInt id) { m_NetworkID = id; }
    bool isExisting() const { return (m_State & STATE_NOT_EXISTING) == 0; }
    bool isDestroyed() const { return (m_State & STATE_DESTROYED) != 0; }
    const COMPONENTS& getComponents() const { return m_Components; }
    const COMPONENTS& getPendingComponents() const { return m_PendingComponents; }
    // The live components in the order of the walks by priority, made again
    // only after the components or one of their priorities changed.
    const CArray<CEntityComponent*>& getComponentsByPriority();
    // A component's priority changed.
    void priorityOrderChanged() { m_bByPriorityValid = false; }
    // Its place among the records its scene keeps during a tear-down, or NO_SLOT.
    static constexpr oeUInt NO_SLOT = 0xFFFFFFFFu;
    oeUInt getKeptSlot() const { return m_KeptSlot; }
    void setKeptSlot(oeUInt slot) { m_KeptSlot = slot; }
    // Its place in the scene's list of deferred destructions when it was
    // listed; the scene checks the entry before it trusts it.
    oeUInt getDestroySlot() const { return m_DestroySlot; }
    void setDestroySlot(oeUInt slot) { m_DestroySlot = slot; }
    // Which of its scene's orders of live entities hold it (the scene's bits).
    uint8_t getSceneOrders() const { return m_SceneOrders; }
    void setSceneOrders(uint8_t orders) { m_SceneOrders = orders; }

    static CEntity* fromInterface(IEntity* p) { return static_cast<CEntity*>(p); }
    static const CEntity* fromInterface(const IEntity* p) { return static_cast<const CEntity*>(p); }

private:
    // One component's values and load; on failure logged (but for an ignored
    // component when bLogIgnore is false), taken out and destroyed.
    oeResult loadNewComponent(CEntityComponent* pComponent, oeConstStr szType,
                              CCompiledEntityTemplateComponent* pTemplateComponent,
                              const IEntityComponentState* pState, bool bLogIgnore, oeConstStr szSourceFile,
                              oeUInt sourceLine);
    // Steps of init: a component of the template or of the state.
    void createComponent(oeConstStr szName, oeConstStr szType, CCompiledEntityTemplateComponent* pTemplateComponent,
                         const IEntityComponentState* pState, bool bFromTemplate);
    void setName(oeConstStr szName);
    void clearRecord();
    // The value array pool and the default value cache (with the value steps).
    static void createValuePools();
    static void destroyValuePools();

    oeStr m_szName = nullptr;
    oeConstStr m_szTemplate = nullptr;
    COMPONENTS m_Components;
    COMPONENTS m_PendingComponents;
    // Kept with the pooled record, so a reused one makes no new storage.
    CArray<CEntityComponent*> m_ByPriority;
    bool m_bByPriorityValid = false;
    uint8_t m_SceneOrders = 0;
    oeUInt m_KeptSlot = NO_SLOT;
    IScene* m_pScene = nullptr;
    ENTITY_TAG* m_pTags = nullptr;
    IReferenceScene* m_pReferenceScene = nullptr;
    ISceneLayer* m_pLayer = nullptr;
    oeUInt m_RefCount = 0;
    int16_t m_Priority = 0;
    uint8_t m_Flags = 0;
    uint8_t m_State = 0;
    oeUInt m_NetworkID = 0xFFFFFFFFu;
    oeUInt m_DestroySlot = NO_SLOT;
};

inline oeConstStr EntityName(CEntity* const& p)
{
    return p->getNameText();
}

// Whether a component's property value equals its type's default: false
// when the type has no cached defaults or the value is not of the default's
// type. An "@This" default names the component's own entity.
bool IsDefaultPropertyValue(const PROPERTY_VALUE* pValue, oeConstStr szType, const IEntityComponent* pComponent);
// Its index against the type's values: past them it is reported, and answered false.
inline bool CheckDefaultValueIndex(oeUInt index, oeUInt count)
{
    return OE_VERIFY_TEXT(index < count, "PropVal.index < default_props.values.size()");
}

typedef CObjectPool<CEntity, 1024> CEntityPool;
extern CEntityPool* g_pEntityPool;
}
