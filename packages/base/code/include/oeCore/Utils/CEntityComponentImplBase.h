// The base of every entity component implementation, the core's and the
// plug-ins': one object with three faces, in this order, and its owner.
//   IEntityComponentImpl  ids OE_IID_OBJECT and OE_IID_ENTITY_COMPONENT_IMPL
//   IScriptable           id OE_IID_SCRIPTABLE
//   IEventHandler         how the owning entity and component hand it events
//
// A class without properties derives from the base and gives release() (back
// to its factory) and getEntityComponentInfo() (its factory's record). A class
// with properties declares them as the rows of a table (Utils/ScriptableTable.h):
//
//   class CMover final : public OE::CScriptableEntityComponentImpl<CMover>
//   {
//   public:
//       typedef OE::CPooledFactory<CMover, 64> FACTORY;
//       CMover(FACTORY& factory, OE::IEntityComponent* pOwner)
//           : CScriptableEntityComponentImpl(pOwner), m_Factory(factory) {}
//       static const OE::CScriptingTable<CMover>& scriptingTable();
//       void release() override { m_Factory.releaseObject(this); }
//       const OE::ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return m_Factory.getInfo(); }
//   private:
//       FACTORY& m_Factory;
//       float m_Speed = 1.0f;
//   };
#pragma once

#include "oeCore/Utils/ScriptableTable.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityComponentImpl.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeObject.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeTrace.h"

#include <cstdint>

namespace OE
{
namespace EntityComponentImpls
{
// "Core.LoadPropertiesFailed" (default true): whether a failed property load
// is logged. In the core one flag serves every implementation, read again by
// the construction of the core's implementation classes with properties; code
// built on the kit reads the setting when a load fails.
void RefreshLoadPropertiesFailed();
bool LoadPropertiesFailed();
}

class CEntityComponentImplBase : public IEntityComponentImpl, public IScriptable, public IEventHandler
{
public:
    CEntityComponentImplBase(const CEntityComponentImplBase&) = delete;
    CEntityComponentImplBase& operator=(const CEntityComponentImplBase&) = delete;

    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
            return OE_F_INVALID_ARG;
        switch (id)
        {
        case OE_IID_OBJECT:
        case OE_IID_ENTITY_COMPONENT_IMPL:
            *ppInterface = static_cast<IEntityComponentImpl*>(this);
            return 0;
        case OE_IID_SCRIPTABLE:
            *ppInterface = static_cast<IScriptable*>(this);
            return 0;
        default:
            return OE_F_NO_INTERFACE;
        }
    }

    oeResult preLoadEntityComponent() override { return 0; }
    oeResult postLoadEntityComponent() override { return 0; }
    oeResult warmUpEntityComponent() override { return 0; }
    oeResult cache(uint8_t, float) override { return 0; }
    oeResult updateEntityComponent(const UPDATE_INFO*) override { return 0; }
    oeResult handleEntityComponentNetworkMessage(ISerializeBuffer*) override { return 0; }
    void shutdownEntityComponent() override {}
    void preDestroyEntityComponent() override {}
    // The owner's to-be-destroyed state.
    bool isToBeDestroyed() override { return m_pOwner && m_pOwner->isToBeDestroyed(); }
    oeResult activateScene() override { return 0; }
    oeResult deactivateScene() override { return 0; }
    oeResult loadProperty_NoSet(PROPERTY_VALUE*) override { return OE_F_INVALID_PROPERTY; }
    oeResult saveProperty_NoGet(PROPERTY_VALUE*) override { return OE_F_INVALID_PROPERTY; }

    const SCRIPTING_INFO* getScriptingInfo() override { return nullptr; }
    oeResult setProperty(PROPERTY_VALUE*) override { return OE_F_INVALID_PROPERTY; }
    oeResult getProperty(PROPERTY_VALUE*) override { return OE_F_INVALID_PROPERTY; }
    oeResult executeCommand(uint16_t, oeUInt, const SCRIPT_VALUE*, SCRIPT_VALUE*) override
    {
        return OE_F_INVALID_COMMAND;
    }

    // Values whose property lacks the load flag are passed over; a failed set
    // of a property without the set flag is retried with loadProperty_NoSet.
    // The result is the last attempted value's.
    oeResult loadProperties(uint16_t count, PROPERTY_VALUE* values) override
    {
        CTraceScope trace("OE::CEntityComponentImplBase::loadProperties");
        const SCRIPTING_INFO* const pInfo = getScriptingInfo();
        oeResult result = 0;
        for (uint16_t i = 0; i < count; ++i)
        {
            PROPERTY_VALUE& value = values[i];
            // A foreign index has no record to read the flags from.
            if (!pInfo || value.index >= pInfo->numProperties)
            {
                result = OE_F_INVALID_PROPERTY;
                continue;
            }
            const PROPERTY_INFO& info = pInfo->properties[value.index];
            if (!(info.flags & PROPERTY_FLAG_LOAD))
                continue;
            result = setProperty(&value);
            if (OE_FAILED(result) && !(info.flags & PROPERTY_FLAG_SET))
                result = loadProperty_NoSet(&value);
            if (OE_FAILED(result) && EntityComponentImpls::LoadPropertiesFailed())
                warnLoadFailed(info.szName);
        }
        return result;
    }

    // Fills values with the saved properties, in index order, at most
    // *pNumProperties of them (a smaller capacity than the number of
    // properties is reported), and leaves their number there. The result is
    // the last property's.
    oeResult saveProperties(uint16_t* pNumProperties, PROPERTY_VALUE* values) override
    {
        CTraceScope trace("OE::CEntityComponentImplBase::saveProperties");
        if (!OE_VERIFY_TEXT(pNumProperties, "pNumProperties"))
            return OE_F_INVALID_ARG;
        const SCRIPTING_INFO* const pInfo = getScriptingInfo();
        const uint16_t numProperties = pInfo ? pInfo->numProperties : 0;
        const uint16_t capacity = *pNumProperties;
        OE_VERIFY_TEXT(capacity >= numProperties, "*pNumProperties >= p_scr_info->numProperties");
        uint16_t count = 0;
        oeResult result = 0;
        for (uint16_t index = 0; index < numProperties && count < capacity; ++index)
        {
            const PROPERTY_INFO& info = pInfo->properties[index];
            if (!(info.flags & PROPERTY_FLAG_SAVE))
                continue;
            values[count].index = index;
            result = getProperty(&values[count]);
            if (OE_FAILED(result) && !(info.flags & PROPERTY_FLAG_GET))
                result = saveProperty_NoGet(&values[count]);
            if (OE_SUCCEEDED(result))
            {
                ++count;
            }
            else
            {
                LOG_ARG args[2];
                args[0].type = args[1].type = LOG_ARG_TEXT;
                args[0].value.sz = "saveProperties() failed for property: ";
                args[1].value.sz = info.szName ? info.szName : "";
                Log(LOG_CHANNEL_WARNING, 2, args);
            }
        }
        *pNumProperties = count;
        return result;
    }

    // Neither used nor consumed.
    oeResult handleEvent(oeUInt, const void*, const IEvent*) override { return 0; }

    // The component that owns the implementation; it holds no reference on it.
    IEntityComponent* getOwner() const { return m_pOwner; }

protected:
    // The owner is the one the factory binds the implementation to.
    explicit CEntityComponentImplBase(IEntityComponent* pOwner) : m_pOwner(pOwner) {}
    ~CEntityComponentImplBase() override = default;

private:
    void warnLoadFailed(oeConstStr szProperty)
    {
        const IEntity* const pEntity = m_pOwner ? m_pOwner->getEntity() : nullptr;
        const oeConstStr szEntity = pEntity ? pEntity->getName() : nullptr;
        const oeConstStr szComponent = m_pOwner ? m_pOwner->getName() : nullptr;
        const oeConstStr texts[6] = {"loadProperties() failed for: ", szEntity, ".", szComponent, ".", szProperty};
        LOG_ARG args[6];
        for (int i = 0; i < 6; ++i)
        {
            args[i].type = LOG_ARG_TEXT;
            args[i].value.sz = texts[i] ? texts[i] : "";
        }
        Log(LOG_CHANNEL_WARNING, 6, args);
    }

    IEntityComponent* const m_pOwner;
};

// The event face of an implementation: every implementation derives from the base.
inline IEventHandler* GetEntityComponentImplEventHandler(IEntityComponentImpl* pImpl)
{
    return pImpl ? static_cast<CEntityComponentImplBase*>(pImpl) : nullptr;
}

// The base of an implementation class with a property table: the table's
// generated operations with the base's bulk load (and its warning) and save.
template<class OWNER>
class CScriptableEntityComponentImpl : public CScriptable<OWNER, CEntityComponentImplBase>
{
    typedef CScriptable<OWNER, CEntityComponentImplBase> BASE;

public:
    oeResult loadProperties(uint16_t count, PROPERTY_VALUE* values) override
    {
        return CEntityComponentImplBase::loadProperties(count, values);
    }
    oeResult saveProperties(uint16_t* pNumProperties, PROPERTY_VALUE* values) override
    {
        return CEntityComponentImplBase::saveProperties(pNumProperties, values);
    }

protected:
    explicit CScriptableEntityComponentImpl(IEntityComponent* pOwner) : BASE(pOwner) {}
    ~CScriptableEntityComponentImpl() override = default;
};
}
