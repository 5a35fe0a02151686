// The shapes the core's event classes share: a record that begins with the
// raising scene, an entity or entity component held with a reference, and a
// layer name.
#pragma once

#include "oeCore/Utils/CEmptyEventBase.h"
#include "oeCore/Utils/CEventBase.h"
#include "oeCore/events/CoreEventWire.h"
#include "oeCore/events/EventLinkSeam.h"
#include "oeCore/oeEntityNames.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeScriptValue.h"

#include <cstring>

namespace OE
{
namespace EventNames
{
// At most size - 1 characters, terminated, the rest of the buffer zeroed.
inline void CopyName(char* szTo, oeUInt size, oeConstStr szFrom)
{
    size_t length = 0;
    while (szFrom && length < size - 1 && szFrom[length])
        ++length;
    if (length)
        std::memcpy(szTo, szFrom, length);
    std::memset(szTo + length, 0, size - length);
}
}

// DATA begins with the raising scene. The scene is not referenced.
template<class OWNER, class DATA, class COMMON = CEventBaseCommon<OWNER>>
class CSceneEventBase : public CEventBase<OWNER, DATA, COMMON>
{
public:
    IScene* getScene() const { return this->m_Data.pScene; }
    void setScene(IScene* pScene) { this->m_Data.pScene = pScene; }

protected:
    CSceneEventBase() = default;
};

// The entity is held with a reference from setEntity (or the property) until
// it is replaced or the event is destroyed.
template<class OWNER>
class CEntityEventBase : public CEventBase<OWNER, ENTITY_EVENT_DATA>
{
public:
    ~CEntityEventBase() override { setEntity(nullptr); }

    IEntity* getEntity() const { return this->m_Data.pEntity; }
    // Acquires the new entity, then releases the one held.
    void setEntity(IEntity* pEntity)
    {
        IEventLinkSeam& links = EventLinks();
        if (pEntity)
            links.acquireEntity(pEntity);
        IEntity* const pHeld = this->m_Data.pEntity;
        this->m_Data.pEntity = pEntity;
        if (pHeld)
            links.releaseEntity(pHeld);
    }

protected:
    CEntityEventBase() = default;

    // The held entity's name, empty when it holds none.
    ENTITY_VALUE heldEntityValue() const
    {
        ENTITY_VALUE value;
        EventNames::CopyName(value.name, ENTITY_NAME_SIZE,
                             this->m_Data.pEntity ? EventLinks().getEntityName(this->m_Data.pEntity) : nullptr);
        return value;
    }
    // Lets the held entity go, then holds the active scene's entity of the
    // name: OE_F_NO_ACTIVE_SCENE without one, or the lookup's failure, and
    // then nothing is held.
    oeResult holdNamedEntity(const ENTITY_VALUE& value)
    {
        setEntity(nullptr);
        IEntity* pEntity = nullptr;
        const oeResult result = EventLinks().acquireActiveSceneEntity(value.name, &pEntity);
        if (OE_FAILED(result))
            return result;
        // The lookup's reference becomes the event's.
        this->m_Data.pEntity = pEntity;
        return 0;
    }
};

// The component is held with a reference as the entity events hold theirs.
template<class OWNER>
class CEntityComponentEventBase : public CEventBase<OWNER, ENTITY_COMPONENT_EVENT_DATA>
{
public:
    ~CEntityComponentEventBase() override { setEntityComponent(nullptr); }

    IEntityComponent* getEntityComponent() const { return this->m_Data.pComponent; }
    void setEntityComponent(IEntityComponent* pComponent)
    {
        IEventLinkSeam& links = EventLinks();
        if (pComponent)
            links.acquireEntityComponent(pComponent);
        IEntityComponent* const pHeld = this->m_Data.pComponent;
        this->m_Data.pComponent = pComponent;
        if (pHeld)
            links.releaseEntityComponent(pHeld);
    }

protected:
    CEntityComponentEventBase() = default;

    // The names of the held component's entity and of the component; both
    // empty when it holds none. The component name is the framework's handle.
    ENTITY_COMPONENT_NAME heldComponentName() const
    {
        ENTITY_COMPONENT_NAME name;
        IEntityComponent* const pComponent = this->m_Data.pComponent;
        IEventLinkSeam& links = EventLinks();
        IEntity* const pEntity = pComponent ? links.getEntityComponentEntity(pComponent) : nullptr;
        EventNames::CopyName(name.entityName, ENTITY_NAME_SIZE, pEntity ? links.getEntityName(pEntity) : nullptr);
        name.componentName = pComponent ? links.getEntityComponentName(pComponent) : "";
        return name;
    }
    // Lets the held component go, then holds the named component of the
    // active scene's named entity; the entity itself is not kept.
    oeResult holdNamedComponent(const ENTITY_COMPONENT_NAME& name)
    {
        setEntityComponent(nullptr);
        IEventLinkSeam& links = EventLinks();
        IEntity* pEntity = nullptr;
        oeResult result = links.acquireActiveSceneEntity(name.entityName, &pEntity);
        if (OE_FAILED(result))
            return result;
        IEntityComponent* pComponent = nullptr;
        result = links.acquireEntityComponentByName(pEntity, name.componentName ? name.componentName : "", &pComponent);
        if (OE_SUCCEEDED(result))
            this->m_Data.pComponent = pComponent;
        links.releaseEntity(pEntity);
        return result;
    }
};

// A layer name of at most 127 characters.
template<class OWNER>
class CLayerEventBase : public CEventBase<OWNER, LAYER_EVENT_DATA>
{
public:
    oeConstStr getLayerName() const { return this->m_Data.szLayer; }
    // Keeps the first 127 characters; null gives "".
    void setLayerName(oeConstStr szLayer) { EventNames::CopyName(this->m_Data.szLayer, EVENT_LAYER_NAME_SIZE, szLayer); }

protected:
    CLayerEventBase() = default;
};
}
