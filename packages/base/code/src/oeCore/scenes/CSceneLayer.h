// A layer of a scene: a named group of entities with a flags byte (hidden,
// frozen, export) that editing tools use. Each entity holds a reference for
// the layer it is in and points back at it. Layers live in their scene's
// layer set.
#pragma once

#include "oeCore/entities/CEntitySet.h"
#include "oeCore/oeScene.h"

#include <cstdint>

namespace OE
{
class CEntity;
class CScene;

class CSceneLayer final : public ISceneLayer
{
public:
    explicit CSceneLayer(CScene* pScene) : m_pScene(pScene) {}
    // Every entity leaves it, the last first.
    ~CSceneLayer() override;
    CSceneLayer(const CSceneLayer&) = delete;
    CSceneLayer& operator=(const CSceneLayer&) = delete;

    IScene* getScene() const override;
    oeConstStr getName() const override { return m_szName; }
    uint8_t getFlags() const override { return m_Flags; }
    oeResult setFlags(uint8_t flags) override
    {
        m_Flags = flags;
        return 0;
    }
    ENTITY_LIST* getEntities(ENTITY_LIST* pList, uint8_t flagsFilter) override;
    ENTITY_LIST* getEntitiesConst(ENTITY_LIST* pList, uint8_t flagsFilter) const override;

    // Interns the name (an identifier of at most 127 characters).
    oeResult setName(oeConstStr szName);
    // Links the entity and holds a reference on it, once.
    void addEntity(CEntity* pEntity);
    // Clears the link and, when the entity is here, drops it and releases it.
    void removeEntity(CEntity* pEntity);
    oeUInt getNumEntities() const { return m_Entities.size(); }
    bool hasEntity(CEntity* pEntity) const { return m_Entities.contains(pEntity); }
    // In address order; the call must not change this layer's entities.
    template<class F>
    void forEachEntity(F&& call) const
    {
        m_Entities.forEach(call);
    }

private:
    CScene* m_pScene;
    oeConstStr m_szName = nullptr;
    CEntitySet m_Entities;
    uint8_t m_Flags = 0;
};

inline oeConstStr LayerName(CSceneLayer* const& p)
{
    return p->getName();
}
}
