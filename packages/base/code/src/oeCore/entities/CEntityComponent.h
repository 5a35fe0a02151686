// The pooled entity component record: an entity, an interned name and the
// implementation object of the component's type, with a reference count and a
// small state. OE::IEntityComponent is the same record seen from plug-ins.
// Records come from g_pEntityComponentPool and go back to it by destroy, or,
// while still referenced, wait in their entity's list of pending components.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CObjectPool.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityComponentImpl.h"

#include <cstdint>

namespace OE
{
class CCompiledEntityTemplateComponent;
class CEntity;

class CEntityComponent final : public IEntityComponent
{
public:
    // State bits.
    static constexpr uint8_t STATE_INITIALISED = 0x01;
    static constexpr uint8_t STATE_DESTROYED = 0x02;
    static constexpr uint8_t STATE_TO_BE_DESTROYED = 0x04;
    static constexpr uint8_t STATE_REFERENCE = 0x10;
    static constexpr uint8_t STATE_WARMED_UP = 0x20;
    // Any of these: the component does not exist.
    static constexpr uint8_t STATE_NOT_EXISTING = STATE_DESTROYED | STATE_TO_BE_DESTROYED | STATE_REFERENCE;

    // The pools, made when the scene system starts and freed when it shuts down.
    static void createAllocator();
    static void destroyAllocator();
    // A cleared record from the pool, or null (reported) without the pool.
    static CEntityComponent* createInstance();

    // Components given an implementation and those whose implementation went
    // since the library loaded, and those alive (made, not destroyed).
    struct COUNTERS
    {
        oeUInt alive;
        oeUInt created;
        oeUInt destroyed;
    };
    static const COUNTERS& getCounters();
    // Moves whenever a referenced record comes to exist or stops existing, or
    // gains or loses its implementation: a holder that keeps what it read of
    // its records (a scene updater's members) reads them again once it moved.
    static uint64_t getReferencedChanges() { return s_ReferencedChanges; }

    CEntityComponent() = default;
    CEntityComponent(const CEntityComponent&) = delete;
    CEntityComponent& operator=(const CEntityComponent&) = delete;

    // Interns the name, makes the implementation of the type bound to this
    // record and takes the priority (NULL_ENTITY_COMPONENT_PRIORITY: the
    // type's default). A failure leaves the record uninitialised. The name
    // handle and the factory of a compiled template component (whose name and
    // type these are) are taken from it.
    oeResult init(CEntity* pEntity, oeConstStr szName, oeConstStr szType, int8_t priority, uint8_t flags,
                  CCompiledEntityTemplateComponent* pTemplateComponent = nullptr);
    // A placeholder for a component of that name that does not exist yet.
    oeResult initAsReference(CEntity* pEntity, oeConstStr szName);
    // Once; OE_F_INVALID_ENTITY_COMPONENT for a component that does not exist.
    oeResult warmUp();
    // Shuts the implementation down and releases it, then gives the record
    // back to the pool; a record still referenced waits in its entity's
    // pending list instead, and the answer is OE_F_FAIL.
    oeResult destroy();
    // The end of a component that its entity removed with deferral: destroy,
    // then the reference it held on its entity goes.
    oeResult destroyDeferred();
    // A deferred removal dropped without destruction: only the reference on
    // the entity goes.
    void abandonDeferred();

    void acquire()
    {
        OE_VERIFY_TEXT(m_RefCount != 0xFFFFFFFFu, "m_RefCount != OE_MAX_UINT32");
        ++m_RefCount;
    }
    void release()
    {
        if (m_RefCount > 0)
            --m_RefCount;
    }

    oeResult getInterface(oeUInt id, void** ppInterface);
    // Through the event manager.
    oeResult raiseEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions);
    // Straight to the implementation, bypassing registrations.
    oeResult sendEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions);

    CEntity* getEntityRecord() const { return m_pEntity; }
    oeConstStr getNameHandle() const { return m_szName; }
    IEntityComponentImpl* getImpl() const { return m_pComponentImpl; }
    oeUInt getRefCount() const { return m_RefCount; }
    uint8_t getState() const { return m_State; }
    int8_t getPriorityValue() const { return m_Priority; }
    bool isExisting() const { return (m_State & STATE_NOT_EXISTING) == 0; }
    // The removal with deferral marks it.
    void markToBeDestroyed() { addState(STATE_TO_BE_DESTROYED); }
    // The type's record, or null without implementation.
    const ENTITY_COMPONENT_INFO* getInfo() const;

    static CEntityComponent* fromInterface(IEntityComponent* p) { return static_cast<CEntityComponent*>(p); }
    static const CEntityComponent* fromInterface(const IEntityComponent* p)
    {
        return static_cast<const CEntityComponent*>(p);
    }

private:
    friend class CEntity;
    friend class IEntityComponent;

    void clear();
    void shutDownImpl();
    // Unreferenced records are held by no one who could have kept them.
    void noteChange()
    {
        if (m_RefCount != 0)
            ++s_ReferencedChanges;
    }
    void addState(uint8_t bits)
    {
        m_State |= bits;
        noteChange();
    }

    // Plain, as the reference counts are: records and their pool belong to
    // the engine's thread. 64 bits never come round.
    static uint64_t s_ReferencedChanges;

    CEntity* m_pEntity = nullptr;
    oeConstStr m_szName = nullptr;
    IEntityComponentImpl* m_pComponentImpl = nullptr;
    oeUInt m_RefCount = 0;
    uint8_t m_State = 0;
    uint8_t m_Flags = 0;
    int8_t m_Priority = 0;
    // Set while a removal with deferral holds a reference on the entity.
    bool m_bHoldsEntity = false;
};

inline oeConstStr EntityComponentName(CEntityComponent* const& p)
{
    return p->getNameHandle();
}

typedef CObjectPool<CEntityComponent, 2048> CEntityComponentPool;
extern CEntityComponentPool* g_pEntityComponentPool;
}
