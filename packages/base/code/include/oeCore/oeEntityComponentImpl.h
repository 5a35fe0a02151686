// The interface that the entity framework calls on the implementation object
// of every entity component: where a component's behaviour lives. Every
// implementation derives from OE::CEntityComponentImplBase
// (Utils/CEntityComponentImplBase.h), which gives a default for each operation.
#pragma once

#include "oeCore/oeObject.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeScriptValue.h"
#include "oeCore/oeTypes.h"

#include <cstdint>

namespace OE
{
struct ENTITY_COMPONENT_INFO;
struct ISerializeBuffer;
// What a scene updater hands each member it updates.
struct UPDATE_INFO;

// The framework calls, over an implementation's life: getEntityComponentInfo
// (for the default priority), preLoadEntityComponent, the property load of its
// IScriptable face, postLoadEntityComponent, warmUpEntityComponent once; then
// any number of activateScene, deactivateScene, cache, updateEntityComponent
// and events; preDestroyEntityComponent when it is removed or its entity
// destroyed; shutdownEntityComponent; release.
class IEntityComponentImpl : public IObject
{
public:
    // The type's record, held by the factory that made the implementation.
    virtual const ENTITY_COMPONENT_INFO* getEntityComponentInfo() = 0;
    virtual oeResult preLoadEntityComponent() = 0;
    virtual oeResult postLoadEntityComponent() = 0;
    virtual oeResult warmUpEntityComponent() = 0;
    virtual oeResult cache(uint8_t mode, float value) = 0;
    virtual oeResult updateEntityComponent(const UPDATE_INFO* pInfo) = 0;
    // A message received for the component, wrapped with its cursor past the header.
    virtual oeResult handleEntityComponentNetworkMessage(ISerializeBuffer* pMessage) = 0;
    virtual void shutdownEntityComponent() = 0;
    virtual void preDestroyEntityComponent() = 0;
    virtual bool isToBeDestroyed() = 0;
    virtual oeResult activateScene() = 0;
    virtual oeResult deactivateScene() = 0;

protected:
    // Implementations go through release, never through delete on this face.
    virtual ~IEntityComponentImpl() = default;

public:
    // The property accessors of a table without a setter or a getter (the
    // generated ones of a class with a property table).
    virtual oeResult loadProperty_NoSet(PROPERTY_VALUE* pValue) = 0;
    virtual oeResult saveProperty_NoGet(PROPERTY_VALUE* pValue) = 0;
};
}
