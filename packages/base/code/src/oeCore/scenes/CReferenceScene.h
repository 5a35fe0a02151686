// A reference scene: the part of a scene that came from another scene file.
// Its reference entity (a live entity of the scene, flags byte bit 0x04)
// stands for it and gives it its name; it knows the entities made from the
// file, each holding a reference for it and pointing back at it. Reference
// scenes live in their scene's reference-scene set.
#pragma once

#include "oeCore/entities/CEntitySet.h"
#include "oeCore/entities/EntityTags.h"
#include "oeCore/oeScene.h"

#include <cstdint>

namespace OE
{
class CEntity;
class CScene;

class CReferenceScene final : public IReferenceScene
{
public:
    CReferenceScene() = default;
    // Gives the location back; the entities were let go before.
    ~CReferenceScene() override;
    CReferenceScene(const CReferenceScene&) = delete;
    CReferenceScene& operator=(const CReferenceScene&) = delete;

    IScene* getScene() const override;
    const IEntity* getEntity() const override;
    IEntity* getEntity() override;
    oeConstStr getName() const override { return m_szID; }
    oeConstStr getLocation() const override { return m_szLocation; }
    uint8_t getFlags() const override { return m_Flags; }
    ENTITY_LIST* getEntities(bool bRecursive, ENTITY_LIST* pList, uint8_t flagsFilter) override;
    ENTITY_LIST* getEntitiesConst(bool bRecursive, ENTITY_LIST* pList, uint8_t flagsFilter) const override;

    // Interned id (null: none) and shared location, before the reference
    // entity exists, so that a refusal leaves nothing behind.
    oeResult setNames(oeConstStr szID, oeConstStr szLocation);
    void setFlags(uint8_t flags) { m_Flags = flags; }
    void setEntity(CEntity* pEntity) { m_pEntity = pEntity; }
    CEntity* getEntityRecord() const { return m_pEntity; }
    oeConstStr getEntityName() const;

    // Links the entity and holds a reference on it, once.
    void addEntity(CEntity* pEntity);
    // Nothing while binding; else clears the link and, when the entity is
    // here, drops it and releases it.
    void removeEntity(CEntity* pEntity);
    // Every entity still here loses its link and the reference on it, the
    // last first: nothing points at the reference scene after this.
    void unlinkEntities();
    // Dissolves it into the scene (nested reference scenes first) and
    // destroys its reference entity, which removes it: not to be used after.
    oeResult bind(CScene& scene);
    bool isBinding() const { return m_bBinding; }
    oeUInt getNumEntities() const { return m_Entities.size(); }
    bool hasEntity(CEntity* pEntity) const { return m_Entities.contains(pEntity); }
    // Its entities, in address order, appended to the array.
    void appendEntitiesTo(ENTITY_ARRAY& entities) const { m_Entities.appendTo(entities); }
    // In address order; the call must not change this reference scene's entities.
    template<class F>
    void forEachEntity(F&& call) const
    {
        m_Entities.forEach(call);
    }

private:
    CEntitySet m_Entities;
    CEntity* m_pEntity = nullptr;
    oeConstStr m_szLocation = nullptr;
    oeConstStr m_szID = nullptr;
    uint8_t m_Flags = 0;
    bool m_bBinding = false;
};

// Appends the reference scene's entities that pass the flags filter
// (ENTITY_FILTER_ALL: all), acquired, in its array order; with the recursive
// form each reference entity is followed by the entities of the reference
// scene it stands for, found by its name in the scene.
oeResult CollectEntities(const CReferenceScene& referenceScene, ENTITY_ARRAY& entities, uint8_t flagsFilter);
oeResult CollectEntitiesRecursive(const CReferenceScene& referenceScene, ENTITY_ARRAY& entities,
                                  uint8_t flagsFilter);
}
