// The state of one entity, pooled in g_pEntityStatePool. Its tag nodes come
// from the entity tag pool (GetEntityTagPool).
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CObjectPool.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/entities/CEntityComponentState.h"
#include "oeCore/oeEntityStates.h"

namespace OE
{
class CSceneState;

class CEntityState final : public IEntityState
{
public:
    // A state from the pool, or null (reported) when the pool is missing.
    static CEntityState* createInstance();
    static void createAllocator();
    static void destroyAllocator();
    // The core's entity state behind the interface (OE_IID_ENTITY_STATE), or null.
    static CEntityState* fromInterface(const IEntityState* pState);

    CEntityState() = default;
    // Component states and tag nodes are left to their pools.
    ~CEntityState() override = default;
    CEntityState(const CEntityState&) = delete;
    CEntityState& operator=(const CEntityState&) = delete;

    oeConstStr getName() const override { return m_Name.c_str(); }
    oeResult setName(oeConstStr szName) override;
    oeConstStr getTemplate() const override { return m_szTemplate; }
    oeResult setTemplate(oeConstStr szTemplate) override;
    void setPriority(int16_t priority) override { m_Priority = priority; }
    int16_t getPriority() const override { return m_Priority; }
    void setFlags(uint8_t flags) override { m_Flags = flags; }
    uint8_t getFlags() const override { return m_Flags; }
    void setNetworkID(oeUInt id) override { m_NetworkID = id; }
    oeUInt getNetworkID() const override { return m_NetworkID; }
    oeResult setLayer(oeConstStr szLayer) override;
    oeConstStr getLayer() const override { return m_szLayer; }
    oeResult init(oeConstStr szName, oeConstStr szTemplate, int16_t priority, uint8_t flags) override;
    void getInfo(oeConstStr* pszName, oeConstStr* pszTemplate, int16_t* pPriority, uint8_t* pFlags) const override;
    oeUInt getNumEntityComponentStates() const override { return m_ComponentStates.size(); }
    const IEntityComponentState* getEntityComponentState(oeConstStr szName) const override
    {
        return findComponentState(szName);
    }
    IEntityComponentState* getEntityComponentState(oeConstStr szName) override { return findComponentState(szName); }
    const IEntityComponentState* getEntityComponentStateFromIndex(uint16_t index) const override
    {
        return componentStateAt(index);
    }
    IEntityComponentState* getEntityComponentStateFromIndex(uint16_t index) override
    {
        return componentStateAt(index);
    }
    oeResult createEntityComponentState(oeConstStr szName, oeConstStr szType,
                                        IEntityComponentState** ppState) override;
    oeResult destroyEntityComponentState(oeConstStr szName) override;
    oeResult destroyEntityComponentStateFromIndex(uint16_t index) override;
    IEntityState* clone(IEntityState* pTarget) const override;
    void destroyEntityComponentStates() override;
    oeResult addTag(oeConstStr szTag) override;
    oeResult removeTag(oeConstStr szTag) override;
    bool hasTag(oeConstStr szTag) const override;
    const ENTITY_TAG* getTagList() const override { return m_pTags; }
    void clear() override;
    oeConstStr getReferenceScene() const override { return m_ReferenceScene.empty() ? nullptr : m_ReferenceScene.c_str(); }
    void setReferenceScene(oeConstStr szName) override;
    const ISceneState* getSceneState() const override;
    ISceneState* getSceneState() override;
    oeResult getInterface(oeUInt id, void** ppInterface) override;
    void release() override;

    // Null when absent or past the end.
    CEntityComponentState* findComponentState(oeConstStr szName) const;
    CEntityComponentState* componentStateAt(oeUInt index) const;
    // Into pTarget, or a new state; allocation failures propagate.
    CEntityState* cloneInto(CEntityState* pTarget) const;
    // Puts a copy of every component state of the source in, replacing one
    // of the same name.
    void copyComponentStates(const CEntityState& source);
    // What a reference entity takes from the state it is made from: template,
    // flags (marked ENTITY_FLAG_REFERENCE), priority, layer, reference scene
    // name and copies of the component states.
    void copyAsReferenceEntity(const CEntityState& source);

    // What component states call on their owner.
    oeResult renameComponentState(CEntityComponentState* pState, oeConstStr szName);
    void removeComponentState(CEntityComponentState* pState);

    // Set by the scene state that inserts it or takes it out.
    void setOwner(CSceneState* pOwner) { m_pOwner = pOwner; }
    CSceneState* getOwner() const { return m_pOwner; }
    // The scene state renames through this, having checked the name.
    void setNameText(oeConstStr szName) { m_Name = szName; }

private:
    typedef CSortedArray<CEntityComponentState*, OrderByNameICase<CEntityComponentState*, &ComponentStateName>>
        COMPONENT_STATES;

    void adoptComponentState(CEntityComponentState* pState);
    void releaseTags();

    CString m_Name;
    CString m_ReferenceScene;
    oeConstStr m_szTemplate = nullptr;
    COMPONENT_STATES m_ComponentStates;
    CSceneState* m_pOwner = nullptr;
    ENTITY_TAG* m_pTags = nullptr;
    oeConstStr m_szLayer = DEFAULT_LAYER_NAME;
    int16_t m_Priority = NULL_ENTITY_PRIORITY;
    uint8_t m_Flags = 0;
    oeUInt m_NetworkID = 0xFFFFFFFFu;
};

inline oeConstStr EntityStateName(CEntityState* const& p)
{
    return p->getName();
}

typedef CObjectPool<CEntityState, 256> CEntityStatePool;
extern CEntityStatePool* g_pEntityStatePool;
}
