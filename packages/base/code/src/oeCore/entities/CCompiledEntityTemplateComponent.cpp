/*
 * Turns the property texts of one component of a compiled template into typed values and compares
 * those with values handed in. Texts arrive through setProperty or setPropertyHandle once init has
 * given name, type and owner. On the first need, buildTypedValuesOnce has createInitInfo look up
 * the type's factory, parse the texts against its property info and keep the results in m_Values,
 * ordered by property index. m_Kinds runs parallel to m_Values, so the two must be filled and
 * emptied together. clear frees the values and has to run before the object is dropped.
 */
#include "oeCore/entities/CCompiledEntityTemplateComponent.h"

#include "oeCore/entities/CCompiledEntityTemplate.h"
#include "oeCore/entities/Entities.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeEntityComponentFactory.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeTrace.h"
#include "oeCore/system/ModuleRegistry.h"
#include "oePlatform/Text.h"

namespace OE
{
CCompiledEntityTemplateComponentPool* g_pCompiledEntityTemplateComponentPool = nullptr;

namespace
{
const oeConstStr ERROR_COMPILING = "Error compiling entity template component: ";

// The match ignores case, so "Entity" gives PROPERTY_VALUE_KIND_ENTITY just as "ENTITY" does;
// other type names fall to PROPERTY_VALUE_KIND_OTHER and are compared by the type's own isEqual.
oeUInt KindOfType(oeConstStr szType)
{
    if (Platform::StrICmp(szType, "ENTITYCOMPONENT") == 0)
        return PROPERTY_VALUE_KIND_ENTITY_COMPONENT;
    if (Platform::StrICmp(szType, "ENTITY") == 0)
        return PROPERTY_VALUE_KIND_ENTITY;
    return PROPERTY_VALUE_KIND_OTHER;
}

// A template's entity name "@this" stands for the entity the value belongs to.
bool SameEntity(oeConstStr szTemplateEntity, oeConstStr szValueEntity, oeConstStr szThisEntity)
{
    // Only the template's side is replaced: with "@this" in the template, "Door" as the value's
    // entity and "door" as this entity, the names match, as case is ignored.
    if (IsThisEntityName(szTemplateEntity))
        szTemplateEntity = szThisEntity;
    return Platform::StrICmp(szTemplateEntity, szValueEntity) == 0;
}
}

ICompiledEntityTemplate* CCompiledEntityTemplateComponent::getCompiledTemplate()
{
    return m_pOwner;
}

const ICompiledEntityTemplate* CCompiledEntityTemplateComponent::getCompiledTemplate() const
{
    return m_pOwner;
}

// Half-built typed values never stay: the kinds must follow the values.
oeResult CCompiledEntityTemplateComponent::buildTypedValuesOnce()
{
    // Values already held count as built, so a text set later does not reach them until they are
    // freed. An empty array does not count: a component without a single parsed value goes through
    // createInitInfo again on the next call.
    if (!m_Values.empty())
        return 0;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [this] {
        try
        {
            return createInitInfo();
        }
        catch (...)
        {
            freeTypedValues();
            throw;
        }
    });
}

oeResult CCompiledEntityTemplateComponent::getProperties(uint16_t* pCount, const PROPERTY_VALUE** ppValues)
{
    const oeResult result = buildTypedValuesOnce();
    if (OE_FAILED(result))
        return result;
    if (pCount)
        *pCount = static_cast<uint16_t>(m_Values.size());
    // The caller gets a pointer into m_Values, not a copy: it holds only until clear or
    // createInitInfo frees the values.
    if (ppValues)
        *ppValues = m_Values.empty() ? nullptr : m_Values.begin();
    return 0;
}

bool CCompiledEntityTemplateComponent::propertyValueMatches(const PROPERTY_VALUE* pValue, oeConstStr szEntityName,
                                                            bool* pFound)
{
    if (pFound)
        *pFound = false;
    if (!pValue || OE_FAILED(buildTypedValuesOnce()))
        return false;
    // A property without a typed value here leaves *pFound false; one that is present but differs
    // sets it to true, so a caller can tell the two apart.
    const oeInt index = m_Values.search(pValue->index);
    if (index < 0)
        return false;
    if (pFound)
        *pFound = true;
    const SCRIPT_VALUE& mine = m_Values[index].value;
    const SCRIPT_VALUE& theirs = pValue->value;
    // Values of another type are never equal, and their data is not ours to read.
    if (!mine.pType || mine.pType != theirs.pType)
        return false;
    // The two reference kinds are compared by name here, as isEqual is given no entity to put in
    // place of "@this".
    switch (m_Kinds[index])
    {
    case PROPERTY_VALUE_KIND_ENTITY_COMPONENT:
    {
        const ENTITY_COMPONENT_VALUE* const pMine = mine.data.pEntityComponent;
        const ENTITY_COMPONENT_VALUE* const pTheirs = theirs.data.pEntityComponent;
        return pMine && pTheirs && SameEntity(pMine->name.entityName, pTheirs->name.entityName, szEntityName) &&
               Platform::StrICmp(pMine->componentName, pTheirs->componentName) == 0;
    }
    case PROPERTY_VALUE_KIND_ENTITY:
    {
        const ENTITY_VALUE* const pMine = mine.data.pEntity;
        const ENTITY_VALUE* const pTheirs = theirs.data.pEntity;
        return pMine && pTheirs && SameEntity(pMine->name, pTheirs->name, szEntityName);
    }
    default:
        return mine.pType->isEqual(&mine.data, &theirs.data);
    }
}

oeConstStr CCompiledEntityTemplateComponent::getPropertyText(oeConstStr szName) const
{
    const TEMPLATE_PROPERTY_VALUE* const pValue = m_Properties.find(szName);
    return pValue ? pValue->value.c_str() : nullptr;
}

IEntityComponentImplFactory* CCompiledEntityTemplateComponent::getImplFactory()
{
    const oeUInt generation = GetEntityComponentImplFactoriesGeneration();
    if (m_ImplFactoryGeneration != generation)
    {
        // A null result is kept as well, so an unregistered type is not looked up again until the
        // generation moves.
        m_pImplFactory = m_szType ? GetEntityComponentImplFactory(m_szType) : nullptr;
        m_ImplFactoryGeneration = generation;
    }
    return m_pImplFactory;
}

void CCompiledEntityTemplateComponent::init(oeConstStr szName, oeConstStr szType, CCompiledEntityTemplate* pOwner)
{
    m_szName = szName;
    m_szType = szType;
    m_pOwner = pOwner;
    m_Defaults = DEFAULT_PROPS_LINK();
    m_ImplFactoryGeneration = 0;
}

oeResult CCompiledEntityTemplateComponent::setProperty(oeConstStr szName, oeConstStr szText)
{
    CTraceScope trace("OE::CCompiledEntityTemplateComponent::setProperty");
    return m_Properties.set(szName, szText);
}

void CCompiledEntityTemplateComponent::setPropertyHandle(oeConstStr szHandle, oeConstStr szText)
{
    CTraceScope trace("OE::CCompiledEntityTemplateComponent::setProperty");
    m_Properties.setInterned(szHandle, szText);
}

oeResult CCompiledEntityTemplateComponent::createInitInfo()
{
    CTraceScope trace("OE::CCompiledEntityTemplateComponent::createInitInfo");
    freeTypedValues();
    IEntityComponentImplFactory* const pFactory = m_szType ? GetEntityComponentImplFactory(m_szType) : nullptr;
    // An unknown type ends the build with an error, while a single bad property below is logged
    // and skipped, so the others still get their values.
    if (!pFactory)
    {
        LogTexts(OE_F_UNKNOWN_ENTITY_COMPONENT_TYPE, 2, __FILE__, __LINE__,
                 {ERROR_COMPILING, m_szName, ". Unknown component type: ", m_szType, "."});
        return OE_F_UNKNOWN_ENTITY_COMPONENT_TYPE;
    }
    const ENTITY_COMPONENT_INFO* const pInfo = pFactory->getInfo();
    const SCRIPTING_INFO* const pScripting = pInfo ? pInfo->pScriptingInfo : nullptr;
    for (const TEMPLATE_PROPERTY_VALUE* pText : m_Properties.values())
    {
        const int16_t index = FindPropertyIndex(pText->name, pScripting);
        if (index < 0)
        {
            LogTexts(OE_F_UNKNOWN_ENTITY_PROPERTY_NAME, 2, __FILE__, __LINE__,
                     {ERROR_COMPILING, m_szName, ". Unknown property: ", pText->name, "."});
            continue;
        }
        const PROPERTY_INFO* const pProperty = pScripting->properties ? &pScripting->properties[index] : nullptr;
        if (!pProperty)
        {
            LogTexts(OE_F_UNKNOWN_ENTITY_PROPERTY_NAME, 2, __FILE__, __LINE__,
                     {ERROR_COMPILING, m_szName, ". Unable to get property info for : ", pText->name, "."});
            continue;
        }
        // Zeroed first, so that the free after a failed conversion does not meet leftover data.
        PROPERTY_INIT_INFO value = {};
        value.index = static_cast<uint16_t>(index);
        const oeResult result = SetScriptValueFromString(&value.value, pProperty->szType, pText->value.c_str());
        if (OE_FAILED(result))
        {
            FreeScriptValue(&value.value);
            LogTexts(result, 2, __FILE__, __LINE__,
                     {ERROR_COMPILING, m_szName, ". Unable to set property : ", pText->name, " with value : ",
                      pText->value.c_str()});
            continue;
        }
        // Until the insert has succeeded the value belongs to this loop, so a throw must free it
        // here; afterwards that is up to freeTypedValues.
        try
        {
            m_Values.insert(value);
        }
        catch (...)
        {
            FreeScriptValue(&value.value);
            throw;
        }
    }
    // The kinds are filled after the last insert, because inserting shifts positions: texts for
    // properties 4 and then 1 end up as values 1, 4, and kinds pushed along the way would stand in
    // the order 4, 1.
    m_Kinds.reserve(m_Values.size());
    for (const PROPERTY_INIT_INFO& value : m_Values)
        m_Kinds.pushBack(KindOfType(pScripting->properties[value.index].szType));
    return 0;
}

void CCompiledEntityTemplateComponent::freeTypedValues()
{
    // The values' data must go back before the erase below drops the entries that lead to it.
    for (PROPERTY_INIT_INFO& value : m_Values)
        FreeScriptValue(&value.value);
    m_Values.erase(m_Values.begin(), m_Values.end());
    m_Kinds.erase(m_Kinds.begin(), m_Kinds.end());
}

void CCompiledEntityTemplateComponent::clear()
{
    m_Properties.clear();
    freeTypedValues();
    m_szName = nullptr;
    m_szType = nullptr;
    m_pOwner = nullptr;
    m_Defaults = DEFAULT_PROPS_LINK();
    m_ImplFactoryGeneration = 0;
}
}
