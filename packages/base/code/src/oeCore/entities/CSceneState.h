// The state of one scene, pooled in g_pSceneStatePool.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CObjectPool.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/NameKeys.h"
#include "oeCore/entities/CEntityState.h"
#include "oeCore/foundation/CBTreeSet.h"
#include "oeCore/oeEntityStates.h"

namespace OE
{
struct LAYER_STATE
{
    oeConstStr name;
    uint8_t flags;
};

// A reference scene, known by the name of its reference entity.
struct REFERENCE_SCENE_STATE
{
    oeConstStr id;
    // A shared file name of the entity name manager.
    oeConstStr location;
    uint8_t flags;
    CEntityState* pEntityState;
};

inline oeConstStr LayerStateName(const LAYER_STATE& layer)
{
    return layer.name;
}

inline oeConstStr ReferenceSceneName(const REFERENCE_SCENE_STATE& reference)
{
    return reference.pEntityState->getName();
}

class CSceneState final : public ISceneState
{
public:
    // A state from the pool, or null (reported) when the pool is missing.
    static CSceneState* createInstance();
    static void createAllocator();
    static void destroyAllocator();

    CSceneState();
    // Entity states are left to their pool, shared file names to the name manager.
    ~CSceneState() override = default;
    CSceneState(const CSceneState&) = delete;
    CSceneState& operator=(const CSceneState&) = delete;

    oeConstStr getName() const override { return m_Name.c_str(); }
    void setName(oeConstStr szName) override;
    oeConstStr getReferenceID() const override { return m_szReferenceID; }
    oeResult setReferenceID(oeConstStr szID) override;
    oeUInt getNextDefaultNameID() const override { return m_NextDefaultNameID; }
    void setNextDefaultNameID(oeUInt id) override { m_NextDefaultNameID = id; }
    oeUInt getNumLayers() const override { return m_Layers.size(); }
    oeConstStr getLayerFromIndex(oeUInt index, uint8_t* pFlags) const override;
    oeResult createLayer(oeConstStr szName, uint8_t flags) override;
    oeResult getLayerFlags(oeConstStr szName, uint8_t* pFlags) const override;
    oeResult setLayerFlags(oeConstStr szName, uint8_t flags) override;
    void setActiveLayer(oeConstStr szName) override;
    oeConstStr getActiveLayer() const override { return m_szActiveLayer; }
    oeResult destroyLayer(oeConstStr szName) override;
    oeResult createReferenceScene(oeConstStr szID, oeConstStr szLocation, uint8_t flags, oeConstStr szEntityName,
                                  IEntityState** ppState) override;
    oeResult createReferenceSceneFromEntityState(oeConstStr szID, oeConstStr szLocation, uint8_t flags,
                                                 const IEntityState* pState, IEntityState** ppState) override;
    oeUInt getNumReferenceScenes() const override { return m_ReferenceScenes.size(); }
    oeConstStr getReferenceSceneFromIndex(oeUInt index, oeConstStr* pszID, oeConstStr* pszLocation, uint8_t* pFlags,
                                          IEntityState** ppState) override;
    oeResult setReferenceSceneID(oeConstStr szName, oeConstStr szID) override;
    oeResult getReferenceSceneID(oeConstStr szName, oeConstStr* pszID) const override;
    oeResult setReferenceSceneLocation(oeConstStr szName, oeConstStr szLocation) override;
    oeResult getReferenceSceneLocation(oeConstStr szName, oeConstStr* pszLocation) const override;
    oeResult setReferenceSceneFlags(oeConstStr szName, uint8_t flags) override;
    oeResult getReferenceSceneFlags(oeConstStr szName, uint8_t* pFlags) const override;
    oeResult destroyReferenceScene(oeConstStr szName) override;
    oeResult createEntityState(oeConstStr szName, oeConstStr szTemplate, int16_t priority,
                               IEntityState** ppState) override;
    oeResult addEntityState(const IEntityState* pState, IEntityState** ppState) override;
    oeUInt getNumEntityStates() const override { return m_EntityStates.size() + m_PendingStates.size(); }
    const IEntityState* getEntityState(oeConstStr szName) const override { return findEntityState(szName); }
    IEntityState* getEntityState(oeConstStr szName) override { return findEntityState(szName); }
    const IEntityState* getEntityStateFromIndex(oeUInt index) const override { return entityStateAt(index); }
    IEntityState* getEntityStateFromIndex(oeUInt index) override { return entityStateAt(index); }
    ISceneState* clone() const override;
    oeResult destroyEntityState(oeConstStr szName) override;
    oeResult destroyEntityStateFromIndex(oeUInt index) override;
    void destroyEntityStates() override;
    void clear() override;
    void release() override;
    void setCompiled(uint8_t compiled) override { m_Compiled = compiled; }
    uint8_t getCompiled() const override { return m_Compiled; }

    // Null when absent or past the end.
    CEntityState* findEntityState(oeConstStr szName) const;
    CEntityState* entityStateAt(oeUInt index) const;

    // What entity states call on their owner.
    oeResult renameEntityState(CEntityState* pState, oeConstStr szName);
    // Also ends a reference scene whose reference entity it is.
    void removeEntityState(CEntityState* pState);

private:
    typedef OrderByNameICase<CEntityState*, &EntityStateName> ENTITY_STATES_ORDER;
    typedef CSortedArray<CEntityState*, ENTITY_STATES_ORDER> ENTITY_STATES;
    // A pending state under its name's folded first bytes, so that a look-up
    // reads packed keys and reaches a state's name only on a tie.
    typedef KEYED_NAME<CEntityState> PENDING_STATE;
    typedef NAME_LOOKUP PENDING_NAME;
    typedef CBTreeSet<PENDING_STATE, OrderKeyedNames<CEntityState>> PENDING_STATES;
    typedef CSortedArray<LAYER_STATE, OrderByNameICase<LAYER_STATE, &LayerStateName>> LAYERS;
    typedef CSortedArray<REFERENCE_SCENE_STATE, OrderByNameICase<REFERENCE_SCENE_STATE, &ReferenceSceneName>>
        REFERENCE_SCENES;

    oeResult makeEntityState(oeConstStr szName, oeConstStr szTemplate, int16_t priority, CEntityState** ppState);
    void adoptEntityState(CEntityState* pState);
    // Entity states that come before the last one wait in a tree and join the
    // array in one merge at the first read of the order: a file whose
    // entities are not in name order would otherwise move the array for each.
    void settle() const;
    oeResult makeReferenceScene(oeConstStr szID, oeConstStr szLocation, uint8_t flags, oeConstStr szEntityName,
                                CEntityState** ppState);
    CSceneState* cloneState() const;
    // The index of the name's record, or -1 with the refusal in *pResult.
    oeInt findReferenceScene(oeConstStr szName, oeResult* pResult) const;
    void eraseReferenceSceneAt(oeInt index);
    void addDefaultLayer();

    CString m_Name;
    oeConstStr m_szReferenceID = nullptr;
    uint8_t m_Compiled = 0;
    oeUInt m_NextDefaultNameID = 0;
    // Mutable for the reads that settle the pending states first.
    mutable ENTITY_STATES m_EntityStates;
    mutable PENDING_STATES m_PendingStates;
    LAYERS m_Layers;
    REFERENCE_SCENES m_ReferenceScenes;
    oeConstStr m_szActiveLayer = DEFAULT_LAYER_NAME;
};

typedef CObjectPool<CSceneState, 256> CSceneStatePool;
extern CSceneStatePool* g_pSceneStatePool;
}
