// A holder of one entity component seen through one of its interfaces: it
// owns one reference on the component and gives it back when it lets go.
//
//   OE::CEntityComponentRef<IMover, IID_MOVER> mover;
//   if (OE_SUCCEEDED(mover.resolve(pScene, "Ship", "Mover")))
//       mover->push(1.0f);
//
// A holder is not copied (two holders would give one reference back twice);
// it can be moved.
#pragma once

#include "oeCore/oeAssert.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityNames.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeTypes.h"

namespace OE
{
template<class INTERFACE, oeUInt ID>
class CEntityComponentRef
{
public:
    // The id of a holder that holds nothing.
    static constexpr oeUInt NO_INTERFACE_ID = 0xFFFFFFFFu;

    CEntityComponentRef() = default;
    ~CEntityComponentRef() { release(); }
    CEntityComponentRef(const CEntityComponentRef&) = delete;
    CEntityComponentRef& operator=(const CEntityComponentRef&) = delete;
    CEntityComponentRef(CEntityComponentRef&& other) noexcept { take(other); }
    CEntityComponentRef& operator=(CEntityComponentRef&& other) noexcept
    {
        if (this != &other)
        {
            release();
            take(other);
        }
        return *this;
    }

    // The named component of the scene's named entity. SCENE is the scene
    // interface (IScene), whose acquireEntity(name, out entity, create) finds
    // a live entity. OE_F_NO_ACTIVE_SCENE without a scene,
    // OE_F_INVALID_ENTITY_COMPONENT_NAME for a missing name,
    // OE_F_UNKNOWN_ENTITY_NAME for "@this" (a holder cannot name its own
    // entity); otherwise the lookups' failures. On failure nothing is held.
    template<class SCENE>
    oeResult resolve(SCENE* pScene, oeConstStr szEntityName, oeConstStr szComponentName)
    {
        release();
        if (!pScene)
            return OE_F_NO_ACTIVE_SCENE;
        if (!szEntityName || !szComponentName)
            return OE_F_INVALID_ENTITY_COMPONENT_NAME;
        if (IsThisEntityName(szEntityName))
            return OE_F_UNKNOWN_ENTITY_NAME;
        IEntity* pEntity = nullptr;
        const oeResult result = pScene->acquireEntity(szEntityName, &pEntity, false);
        if (OE_FAILED(result))
            return result;
        const oeResult set = setFromEntity(pEntity, szComponentName);
        pEntity->release();
        return set;
    }

    // The entity's live component of that name; no reference component is
    // made for a name that has none. OE_F_INVALID_ENTITY_COMPONENT_NAME for a
    // null entity or name, the component's failure when it does not serve ID.
    oeResult setFromEntity(IEntity* pEntity, oeConstStr szComponentName)
    {
        release();
        if (!pEntity || !szComponentName)
            return OE_F_INVALID_ENTITY_COMPONENT_NAME;
        IEntityComponent* pComponent = nullptr;
        oeResult result = pEntity->acquireEntityComponent(szComponentName, &pComponent, false);
        if (OE_FAILED(result))
            return result;
        m_pComponent = pComponent;
        m_InterfaceID = ID;
        void* pInterface = nullptr;
        result = pComponent->getInterface(ID, &pInterface);
        if (OE_FAILED(result))
        {
            release();
            return result;
        }
        m_pInterface = static_cast<INTERFACE*>(pInterface);
        return result;
    }

    // An empty holder is reported and gives null: check first (get, or the bool).
    INTERFACE* operator->() const
    {
        OE_VERIFY_TEXT(m_pInterface, "m_pInterface");
        return m_pInterface;
    }
    INTERFACE* get() const { return m_pInterface; }
    explicit operator bool() const { return m_pInterface != nullptr; }
    IEntityComponent* getComponent() const { return m_pComponent; }
    oeUInt getInterfaceID() const { return m_InterfaceID; }

    // Gives the reference back; nothing is held afterwards.
    void release()
    {
        IEntityComponent* const pComponent = m_pComponent;
        m_pComponent = nullptr;
        m_pInterface = nullptr;
        m_InterfaceID = NO_INTERFACE_ID;
        if (pComponent)
            pComponent->release();
    }

private:
    void take(CEntityComponentRef& other)
    {
        m_pComponent = other.m_pComponent;
        m_pInterface = other.m_pInterface;
        m_InterfaceID = other.m_InterfaceID;
        other.m_pComponent = nullptr;
        other.m_pInterface = nullptr;
        other.m_InterfaceID = NO_INTERFACE_ID;
    }

    IEntityComponent* m_pComponent = nullptr;
    INTERFACE* m_pInterface = nullptr;
    oeUInt m_InterfaceID = NO_INTERFACE_ID;
};
}
