// Entities, components, scenes and entity states as the events see them
// through the link seam: plain records with reference counts, installed for
// the life of the object.
#pragma once

#include "oeCore/Utils/CSerializeBuffer.h"
#include "oeCore/events/EventLinkSeam.h"
#include "oePlatform/Text.h"

#include <cstring>
#include <string>
#include <vector>

namespace OETest
{
// The records stand in for engine interfaces by address alone: the As functions reinterpret a
// record's address as an interface pointer, and the seam casts it back. A record has no virtual
// methods, so calling an interface method through such a pointer is undefined; it may only be
// passed around, compared or handed to the seam.
struct FAKE_SCENE
{
    int unused = 0;
};

struct FAKE_ENTITY;

// The constructor sets the link up to the owner but does not enter the component in the owner's
// list. A test that needs lookups by name has to fill that list itself.
struct FAKE_COMPONENT
{
    FAKE_COMPONENT(const char* szName, FAKE_ENTITY* pOwner) : name(szName), pEntity(pOwner) {}
    std::string name;
    FAKE_ENTITY* pEntity = nullptr;
    // Starts at 0 rather than 1, so the value is exactly the references taken and not yet given
    // back. It is signed, so one release too many shows as -1.
    int refs = 0;
};

struct FAKE_ENTITY
{
    explicit FAKE_ENTITY(const char* szName, FAKE_SCENE* pOwner = nullptr) : name(szName), pScene(pOwner) {}
    std::string name;
    FAKE_SCENE* pScene = nullptr;
    // Not owned, and searched from front to back.
    std::vector<FAKE_COMPONENT*> components;
    int refs = 0;
};

// One record serves every entity state that the seam hands out, so only the number of releases is
// kept.
struct FAKE_STATE
{
    int released = 0;
};

inline OE::IScene* AsScene(FAKE_SCENE& s) { return reinterpret_cast<OE::IScene*>(&s); }
inline OE::IEntity* AsEntity(FAKE_ENTITY& e) { return reinterpret_cast<OE::IEntity*>(&e); }
inline OE::IEntityComponent* AsComponent(FAKE_COMPONENT& c) { return reinterpret_cast<OE::IEntityComponent*>(&c); }

class CFakeEventLinks final : public OE::IEventLinkSeam
{
public:
    // Keeps the seam that was installed before and puts it back at the end. Nested objects must
    // therefore be destroyed in reverse order of construction.
    CFakeEventLinks() { m_pPrevious = OE::SetEventLinkSeam(this); }
    ~CFakeEventLinks() override { OE::SetEventLinkSeam(m_pPrevious); }
    // A copy would restore the previous seam a second time from its own destructor.
    CFakeEventLinks(const CFakeEventLinks&) = delete;
    CFakeEventLinks& operator=(const CFakeEventLinks&) = delete;

    // The scene whose entities the lookups search; null for none.
    FAKE_SCENE* pActiveScene = nullptr;
    // Filled by hand: neither setting pActiveScene nor giving an entity a scene adds anything
    // here. The entities are not owned.
    std::vector<FAKE_ENTITY*> sceneEntities;
    FAKE_STATE state;
    // Compared with state.released, this tells whether each state made was also released.
    int statesMade = 0;

    void acquireEntity(OE::IEntity* p) override { ++entity(p).refs; }
    void releaseEntity(OE::IEntity* p) override { --entity(p).refs; }
    oeConstStr getEntityName(OE::IEntity* p) override { return entity(p).name.c_str(); }
    OE::IScene* getEntityScene(OE::IEntity* p) override
    {
        return entity(p).pScene ? AsScene(*entity(p).pScene) : nullptr;
    }
    void acquireEntityComponent(OE::IEntityComponent* p) override { ++component(p).refs; }
    void releaseEntityComponent(OE::IEntityComponent* p) override { --component(p).refs; }
    oeConstStr getEntityComponentName(OE::IEntityComponent* p) override { return component(p).name.c_str(); }
    OE::IEntity* getEntityComponentEntity(OE::IEntityComponent* p) override
    {
        return component(p).pEntity ? AsEntity(*component(p).pEntity) : nullptr;
    }
    // The first match in list order wins and gains a reference that the caller has to give back.
    // The output is nulled before the search, so a failed lookup leaves no stale pointer behind.
    oeResult acquireEntityComponentByName(OE::IEntity* pEntity, oeConstStr szName,
                                          OE::IEntityComponent** ppComponent) override
    {
        *ppComponent = nullptr;
        for (FAKE_COMPONENT* pComponent : entity(pEntity).components)
            if (OE::Platform::StrICmp(pComponent->name.c_str(), szName) == 0)
            {
                ++pComponent->refs;
                *ppComponent = AsComponent(*pComponent);
                return 0;
            }
        return OE_F_INVALID_ENTITY_COMPONENT_NAME;
    }

    OE::IEntityState* createEntityState() override
    {
        ++statesMade;
        // Each call returns the same address, so two states alive at once cannot be told apart
        // except by the counts.
        return reinterpret_cast<OE::IEntityState*>(&state);
    }
    void releaseEntityState(OE::IEntityState* p) override { ++reinterpret_cast<FAKE_STATE*>(p)->released; }

    OE::IScene* getActiveScene() override { return pActiveScene ? AsScene(*pActiveScene) : nullptr; }
    oeResult acquireActiveSceneEntity(oeConstStr szName, OE::IEntity** ppEntity) override
    {
        *ppEntity = nullptr;
        // A missing scene has an error of its own, so a test can tell it from an unknown name even
        // when sceneEntities is filled.
        if (!pActiveScene)
            return OE_F_NO_ACTIVE_SCENE;
        for (FAKE_ENTITY* pEntity : sceneEntities)
            if (OE::Platform::StrICmp(pEntity->name.c_str(), szName) == 0)
            {
                ++pEntity->refs;
                *ppEntity = AsEntity(*pEntity);
                return 0;
            }
        return OE_F_INVALID_ENTITY_NAME;
    }

    // The direct sends of received events to an entity's or a component's
    // own components: "entity Hero", "component Hero.Mesh", with the type id.
    struct SEND
    {
        std::string target;
        oeUInt eventTypeId;
        uint8_t flags;
    };
    std::vector<SEND> sends;
    // Records the send instead of delivering it and reports success; the network options are
    // ignored.
    oeResult sendEntityEvent(OE::IEntity* p, const OE::IEvent* pEvent, uint8_t flags,
                             const OE::NETWORK_EVENT_OPTIONS*) override
    {
        sends.push_back({"entity " + entity(p).name, typeId(pEvent), flags});
        return 0;
    }
    oeResult sendEntityComponentEvent(OE::IEntityComponent* p, const OE::IEvent* pEvent, uint8_t flags,
                                      const OE::NETWORK_EVENT_OPTIONS*) override
    {
        const FAKE_COMPONENT& c = component(p);
        // A component without an owner gets an empty entity name, so Mesh alone is recorded as
        // "component .Mesh".
        sends.push_back({"component " + (c.pEntity ? c.pEntity->name : std::string()) + "." + c.name, typeId(pEvent),
                         flags});
        return 0;
    }

    // A payload of its own: "STATE".
    oeResult writeEntityState(OE::ISerializeBuffer* pBuffer, OE::IEntityState*) override
    {
        pBuffer->write("STATE", 5);
        // The result is the buffer's state after the write, so a failure that the buffer records
        // there reaches the caller.
        return static_cast<oeResult>(pBuffer->state());
    }

private:
    static oeUInt typeId(const OE::IEvent* pEvent)
    {
        // The cast is needed because getEventTypeInfo is called on a non-const event. The event
        // and its type info must not be null.
        return const_cast<OE::IEvent*>(pEvent)->getEventTypeInfo()->id;
    }
    // The pointer must come from AsEntity; null is not checked.
    static FAKE_ENTITY& entity(OE::IEntity* p) { return *reinterpret_cast<FAKE_ENTITY*>(p); }
    static FAKE_COMPONENT& component(OE::IEntityComponent* p) { return *reinterpret_cast<FAKE_COMPONENT*>(p); }

    OE::IEventLinkSeam* m_pPrevious;
};
}
