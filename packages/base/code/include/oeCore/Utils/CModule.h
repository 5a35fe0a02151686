// The base class of every module: its description and the lists of what it
// provides. Not an OE::IObject: its operations keep their own slot order
// (getResultInfo third, getInterface eighth, no release), which callers of
// other builds rely on.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeObject.h"
#include "oeCore/oeResult.h"

namespace OE
{
// Result records by their code taken as unsigned.
struct OrderByResultCode
{
    static int compare(oeResult key, const RESULT_INFO& e) { return sign(static_cast<oeUInt>(key), e.code); }
    static int compare(const RESULT_INFO& a, const RESULT_INFO& b) { return sign(static_cast<oeUInt>(a.code), b.code); }

private:
    static int sign(oeUInt a, oeResult b)
    {
        const oeUInt ub = static_cast<oeUInt>(b);
        return a < ub ? -1 : (ub < a ? 1 : 0);
    }
};

class CModule
{
public:
    CModule() : m_Info()
    {
        m_Info.id = DEFAULT_MODULE_ID;
        m_Info.szFilename = "";
    }
    CModule(const CModule&) = delete;
    CModule& operator=(const CModule&) = delete;

    virtual const MODULE_INFO* getInfo() { return &m_Info; }
    virtual const RESULT_INFO* getResultInfoFromIndex(oeUInt index)
    {
        return index < m_ResultInfos.size() ? &m_ResultInfos[static_cast<oeInt>(index)] : nullptr;
    }
    virtual const RESULT_INFO* getResultInfo(oeResult code)
    {
        const oeInt index = m_ResultInfos.search(code);
        return index >= 0 ? &m_ResultInfos[index] : nullptr;
    }
    virtual IScriptValueType* getScriptValueType(oeUInt index) { return at(m_ScriptValueTypes, index); }
    virtual IEventFactory* getEventFactory(oeUInt index) { return at(m_EventFactories, index); }
    virtual IComponentFactory* getComponentFactory(oeUInt index) { return at(m_ComponentFactories, index); }
    virtual IEntityComponentImplFactory* getEntityComponentImplFactory(oeUInt index)
    {
        return at(m_EntityComponentImplFactories, index);
    }
    virtual oeResult getInterface(oeUInt id, void** ppInterface)
    {
        if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
            return OE_F_INVALID_ARG;
        if (id != OE_IID_MODULE)
            return OE_F_NO_INTERFACE;
        *ppInterface = this;
        return 0;
    }
    // The listed objects are not owned.
    virtual ~CModule() = default;

    // The lists only grow; each count follows its list.
    void addScriptValueType(IScriptValueType* pType)
    {
        m_ScriptValueTypes.pushBack(pType);
        m_Info.numScriptValueTypes = m_ScriptValueTypes.size();
    }
    // A factory for an event type id that a registered factory already makes
    // is reported, and added all the same.
    void addEventFactory(IEventFactory* pFactory)
    {
        const EVENT_TYPE_INFO* const pInfo = pFactory ? pFactory->getEventTypeInfo() : nullptr;
        OE_VERIFY_TEXT(!pInfo || !FindEventFactory(pInfo->id), "!FindEventFactory(pFactory->getEventTypeInfo()->id)");
        m_EventFactories.pushBack(pFactory);
        m_Info.numEventFactories = m_EventFactories.size();
    }
    void addComponentFactory(IComponentFactory* pFactory)
    {
        m_ComponentFactories.pushBack(pFactory);
        m_Info.numComponentFactories = m_ComponentFactories.size();
    }
    void addEntityComponentImplFactory(IEntityComponentImplFactory* pFactory)
    {
        m_EntityComponentImplFactories.pushBack(pFactory);
        m_Info.numEntityComponentImplFactories = m_EntityComponentImplFactories.size();
    }
    // The name is borrowed: a literal or a text that outlives the module.
    void addResultInfo(oeResult code, oeConstStr szName) { m_ResultInfos.insert(RESULT_INFO{code, szName}); }

protected:
    MODULE_INFO m_Info;

private:
    template<class T>
    static T* at(const CArray<T*>& list, oeUInt index)
    {
        return index < list.size() ? list[static_cast<oeInt>(index)] : nullptr;
    }

    CArray<IScriptValueType*> m_ScriptValueTypes;
    CArray<IEventFactory*> m_EventFactories;
    CArray<IComponentFactory*> m_ComponentFactories;
    CArray<IEntityComponentImplFactory*> m_EntityComponentImplFactories;
    CSortedArray<RESULT_INFO, OrderByResultCode> m_ResultInfos;
};
}
