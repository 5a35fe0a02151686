// The property values a component is loaded with: its type's defaults
// (parsed once per type and shared), then its template's (shared with the
// compiled component), then its instance's (parsed for it, owned by an
// instance array that is freed after the load).
#include "oeCore/entities/CEntity.h"

#include "oeCore/entities/CCompiledEntityTemplateComponent.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeTrace.h"

#include <cstring>

namespace OE
{
namespace
{
typedef CObjectPool<PROPERTY_VALUE_ARRAY, 8> VALUE_ARRAY_POOL;
VALUE_ARRAY_POOL* g_pValueArrayPool = nullptr;

// The cache is sorted by this name, so pInfo must be set before a record is inserted, and the info
// must stay readable for as long as the record is cached.
oeConstStr DefaultPropsType(DEFAULT_COMPONENT_PROPS* const& p)
{
    return p->pInfo->szType;
}
typedef CSortedArray<DEFAULT_COMPONENT_PROPS*, OrderByNameICase<DEFAULT_COMPONENT_PROPS*, &DefaultPropsType>>
    DEFAULT_PROPS_CACHE;
DEFAULT_PROPS_CACHE* g_pDefaultProps = nullptr;
// Moves with each new cache, so that links into an old one are never followed.
oeUInt g_DefaultPropsGeneration = 0;

constexpr uint8_t LOADED_DEFAULT = PROPERTY_FLAG_LOAD | PROPERTY_FLAG_DEFAULT;

// The kind is worked out once, while the defaults are built. IsDefaultPropertyValue later chooses
// its comparison by it: by name for the two reference kinds, by the type's own isEqual for the
// rest.
oeUInt KindOfType(oeConstStr szType)
{
    if (StrICmp(szType, "ENTITYCOMPONENT") == 0)
        return PROPERTY_VALUE_KIND_ENTITY_COMPONENT;
    if (StrICmp(szType, "ENTITY") == 0)
        return PROPERTY_VALUE_KIND_ENTITY;
    return PROPERTY_VALUE_KIND_OTHER;
}

// For arrays that own their values' data. An array that only shares data must be emptied with
// erase alone, or the data would be freed twice.
void FreeValues(CArray<PROPERTY_VALUE>& values)
{
    for (PROPERTY_VALUE& value : values)
        FreeScriptValue(&value.value);
    values.erase(values.begin(), values.end());
}

PROPERTY_VALUE_ARRAY* TakeValueArray()
{
    PROPERTY_VALUE_ARRAY* const pValues = g_pValueArrayPool->allocate();
    // Emptied without freeing any data, so that callers start at size 0 whatever the pooled array
    // held.
    pValues->erase(pValues->begin(), pValues->end());
    return pValues;
}

const SCRIPTING_INFO* ScriptingInfoOf(CEntityComponent* pComponent)
{
    // A missing implementation, a missing scriptable interface and a missing description all give
    // null, which mergeInstancePropVals takes as nothing to merge.
    IEntityComponentImpl* const pImpl = pComponent->getImpl();
    void* pScriptable = nullptr;
    if (!pImpl || OE_FAILED(pImpl->getInterface(OE_IID_SCRIPTABLE, &pScriptable)) || !pScriptable)
        return nullptr;
    return static_cast<IScriptable*>(pScriptable)->getScriptingInfo();
}

void LogTwoNames(oeConstStr szFirst, oeConstStr szEntity, oeConstStr szComponent)
{
    LogLine(LOG_CHANNEL_WARNING, {szFirst, szEntity, ".", szComponent});
}

// Parses the defaults of one type; nothing is kept when one fails.
oeResult BuildDefaultProps(oeConstStr szType, DEFAULT_COMPONENT_PROPS** ppProps)
{
    IEntityComponentImplFactory* const pFactory = GetEntityComponentImplFactory(szType);
    if (!pFactory)
    {
        LogTexts(OE_F_UNKNOWN_ENTITY_COMPONENT_TYPE, 1, __FILE__, __LINE__, {szType});
        return OE_F_UNKNOWN_ENTITY_COMPONENT_TYPE;
    }
    const ENTITY_COMPONENT_INFO* const pInfo = pFactory->getInfo();
    // DefaultPropsType reads szType without a test, so an info lacking it is refused before a
    // record exists.
    if (!pInfo || !pInfo->szType)
    {
        LogTexts(OE_F_FAIL, 0, __FILE__, __LINE__, {szType});
        return OE_F_FAIL;
    }
    DEFAULT_COMPONENT_PROPS* const pProps = new DEFAULT_COMPONENT_PROPS();
    pProps->pInfo = pInfo;
    // A type without a scripting description has no properties.
    const SCRIPTING_INFO* const pScripting = pInfo->pScriptingInfo;
    // With a count of 0 the record is still built and cached with empty arrays, so the factory is
    // not asked again for that type.
    const uint16_t count = pScripting ? pScripting->numProperties : 0;
    // Until the insert at the end succeeds, only pProps refers to the record, so the catch frees
    // the values and the record before passing the exception on.
    try
    {
        pProps->values.reserve(count);
        pProps->kinds.reserve(count);
        for (uint16_t i = 0; i < count; ++i)
        {
            const PROPERTY_INFO& property = pScripting->properties[i];
            PROPERTY_VALUE value;
            // Zeroing leaves pType null, which stands for "no value" when the property has no
            // default; loadComponentProperties later drops such entries.
            std::memset(&value, 0, sizeof value);
            value.index = i;
            // "" is the empty default; only a null text means none.
            if (property.szDefault)
            {
                const oeResult result = SetScriptValueFromString(&value.value, property.szType, property.szDefault);
                if (OE_FAILED(result))
                {
                    // This value is not in the array yet, so FreeValues below would miss it.
                    FreeScriptValue(&value.value);
                    LogTexts(result, 1, __FILE__, __LINE__, {"Unable to generate default value: ", property.szDefault});
                    FreeValues(pProps->values);
                    delete pProps;
                    return result;
                }
            }
            // Both arrays get one entry per property, defaults or not, so a property index is also
            // the position in each.
            pProps->values.pushBack(value);
            pProps->kinds.pushBack(KindOfType(property.szType));
        }
        // `loaded` holds plain copies that share the data owned by `values`, which is why only
        // `values` is ever freed. It keeps a slot for every property: of three properties with
        // only 0 and 2 carrying both flags, slot 1 gets an entry with index 1 and no type. The
        // merges rely on this to find a slot by index.
        pProps->loaded.reserve(count);
        for (uint16_t i = 0; i < count; ++i)
        {
            if ((pScripting->properties[i].flags & LOADED_DEFAULT) == LOADED_DEFAULT)
            {
                pProps->loaded.pushBack(pProps->values[i]);
            }
            else
            {
                PROPERTY_VALUE empty;
                std::memset(&empty, 0, sizeof empty);
                empty.index = i;
                pProps->loaded.pushBack(empty);
            }
        }
        // Inserted last, so the cache holds only complete records.
        g_pDefaultProps->insert(pProps);
    }
    catch (...)
    {
        FreeValues(pProps->values);
        delete pProps;
        throw;
    }
    *ppProps = pProps;
    return 0;
}
}

void CEntity::createValuePools()
{
    // Each object is made only when absent, so a repeated call changes nothing; the generation
    // moves only with a new cache, and links into a living one stay valid.
    if (!g_pValueArrayPool)
        g_pValueArrayPool = new VALUE_ARRAY_POOL();
    if (!g_pDefaultProps)
    {
        g_pDefaultProps = new DEFAULT_PROPS_CACHE();
        // 0 stays the generation of an empty link.
        if (++g_DefaultPropsGeneration == 0)
            ++g_DefaultPropsGeneration;
    }
}

// The cached defaults are freed through their types, which must still exist.
void CEntity::destroyValuePools()
{
    if (g_pDefaultProps)
    {
        for (DEFAULT_COMPONENT_PROPS* pProps : *g_pDefaultProps)
        {
            FreeValues(pProps->values);
            delete pProps;
        }
        delete g_pDefaultProps;
        // Links made earlier still carry the current generation at this point.
        // createDefaultComponentPropVals tests this pointer before it looks at a link, and the
        // next cache gets another generation, so they are not followed.
        g_pDefaultProps = nullptr;
    }
    delete g_pValueArrayPool;
    g_pValueArrayPool = nullptr;
}

// Looks up only and parses nothing: a type whose defaults have not been built gives null, and
// IsDefaultPropertyValue then answers false.
const DEFAULT_COMPONENT_PROPS* CEntity::findDefaultComponentProps(oeConstStr szType)
{
    if (!g_pDefaultProps || !szType)
        return nullptr;
    const oeInt index = g_pDefaultProps->search(szType);
    return index >= 0 ? (*g_pDefaultProps)[index] : nullptr;
}

oeResult CEntity::createDefaultComponentPropVals(oeConstStr szType, PROPERTY_VALUE_ARRAY** ppValues,
                                                DEFAULT_PROPS_LINK* pLink)
{
    CTraceScope trace("OE::CEntity::createDefaultComponentPropVals");
    *ppValues = nullptr;
    if (!OE_VERIFY_TEXT(g_pValueArrayPool && g_pDefaultProps, "g_pPropertyValueArrayPool"))
        return OE_F_FAIL;
    // The quickest source comes first: a link of the current generation saves the search, the
    // search saves the parsing, and only a type not cached yet is built. The link is trusted
    // without comparing szType, so a link must be kept for one type only.
    const DEFAULT_COMPONENT_PROPS* pProps =
        pLink && pLink->generation == g_DefaultPropsGeneration ? pLink->pProps : nullptr;
    if (!pProps)
        pProps = findDefaultComponentProps(szType);
    if (!pProps)
    {
        DEFAULT_COMPONENT_PROPS* pBuilt = nullptr;
        const oeResult result = BuildDefaultProps(szType, &pBuilt);
        if (OE_FAILED(result))
            return result;
        pProps = pBuilt;
    }
    if (pLink)
    {
        pLink->pProps = pProps;
        pLink->generation = g_DefaultPropsGeneration;
    }
    PROPERTY_VALUE_ARRAY* const pValues = TakeValueArray();
    // The copied entries share their data with the cache, so the caller must give this array back
    // with bOwnsValues false.
    pValues->insert(pValues->end(), pProps->loaded.begin(), pProps->loaded.end());
    *ppValues = pValues;
    return 0;
}

oeResult CEntity::mergeTemplatePropVals(CCompiledEntityTemplateComponent* pTemplateComponent,
                                        PROPERTY_VALUE_ARRAY* pValues)
{
    CTraceScope trace("OE::CEntity::mergeTemplatePropVals");
    uint16_t count = 0;
    const PROPERTY_VALUE* values = nullptr;
    const oeResult result = pTemplateComponent->getProperties(&count, &values);
    if (OE_FAILED(result))
        return result;
    for (uint16_t i = 0; i < count; ++i)
    {
        // The slot is found by property index, so this must run before loadComponentProperties
        // closes the gaps. In an array of three, a value with index 1 replaces slot 1 and one with
        // index 5 is passed over. The replaced default is not freed, because the cache owns it.
        if (values[i].index < pValues->size())
            (*pValues)[values[i].index] = values[i];
    }
    return 0;
}

oeResult CEntity::mergeInstancePropVals(CEntityComponent* pComponent, PROPERTY_VALUE_ARRAY* pValues,
                                        const IEntityComponentState* pState, PROPERTY_VALUE_ARRAY** ppInstance)
{
    CTraceScope trace("OE::CEntity::mergeInstancePropVals");
    *ppInstance = nullptr;
    const oeUInt numStored = pState ? pState->getNumProperties() : 0;
    const SCRIPTING_INFO* const pScripting = numStored ? ScriptingInfoOf(pComponent) : nullptr;
    // Nothing stored, or no description to match names against, counts as success and leaves
    // *ppInstance null.
    if (!pScripting)
        return 0;
    PROPERTY_VALUE_ARRAY* const pInstance = TakeValueArray();
    for (oeUInt i = 0; i < numStored; ++i)
    {
        oeConstStr szName = nullptr;
        PROPERTY_VALUE typed;
        std::memset(&typed, 0, sizeof typed);
        // The state may fill in a typed value; an index still at NULL_PROPERTY_INDEX after the
        // call means that it gave text only.
        typed.index = NULL_PROPERTY_INDEX;
        const oeConstStr szText = pState->getPropertyFromIndex(static_cast<uint16_t>(i), &szName, &typed);
        const bool bTyped = typed.index != NULL_PROPERTY_INDEX;
        uint16_t index = NULL_PROPERTY_INDEX;
        const PROPERTY_INFO* const pProperty = FindPropertyInfo(szName, pScripting, &index);
        if (!pProperty)
        {
            // A typed value belongs to this loop once received, so each path that does not take it
            // over has to free it.
            if (bTyped)
                FreeScriptValue(&typed.value);
            const CEntity* const pEntity = pComponent->getEntityRecord();
            LogTexts(OE_F_UNKNOWN_ENTITY_PROPERTY_NAME, 2, __FILE__, __LINE__,
                     {"Unknown entity property: ", szName, " in instance info when loading entity component: ",
                      pEntity ? pEntity->getNameText() : "", ".", pComponent->getNameHandle()});
            // An unknown name is logged and skipped, so it does not stop the remaining properties
            // from loading.
            continue;
        }
        PROPERTY_VALUE value;
        std::memset(&value, 0, sizeof value);
        value.index = index;
        IScriptValueType* const pType = GetScriptValueType(pProperty->szType);
        // A typed value is taken when it is this property's, of its type;
        // the text otherwise.
        if (bTyped && typed.index == index && pType && typed.value.pType == pType)
        {
            // The data moves to `value` and from there to pInstance, so `typed` must not be freed
            // on this path.
            value.value = typed.value;
        }
        else
        {
            if (bTyped)
                FreeScriptValue(&typed.value);
            const oeResult result =
                pType ? SetScriptValueFromString(&value.value, pProperty->szType, szText) : OE_F_UNKNOWN_SCRIPT_VALUE_TYPE;
            if (OE_FAILED(result))
            {
                FreeScriptValue(&value.value);
                // Frees the values taken so far as well. Slots of pValues that were already
                // replaced shared that data, so after a failure pValues may only be given back
                // without ownership, not loaded.
                freePropertyValueArray(pInstance, true);
                return result;
            }
        }
        // pInstance owns the data and the slot in pValues shares it, so pInstance must outlive the
        // load. When a property is stored twice, the later value wins in pValues, yet both are in
        // pInstance and both get freed.
        pInstance->pushBack(value);
        if (index < pValues->size())
            (*pValues)[index] = value;
    }
    *ppInstance = pInstance;
    return 0;
}

oeResult CEntity::loadComponentProperties(PROPERTY_VALUE_ARRAY* pValues, CEntityComponent* pComponent)
{
    CTraceScope trace("OE::CEntity::loadComponentProperties");
    // Values without a type carry nothing to load; the order is kept.
    PROPERTY_VALUE* pKept = pValues->begin();
    // Three slots with an untyped middle one become two entries, so a position no longer equals a
    // property index and each value is identified by its own `index`. No merge may follow this
    // step.
    for (PROPERTY_VALUE* p = pValues->begin(); p != pValues->end(); ++p)
    {
        if (p->value.pType)
            *pKept++ = *p;
    }
    pValues->erase(pKept, pValues->end());
    const uint16_t count = static_cast<uint16_t>(pValues->size());

    IEntityComponentImpl* const pImpl = pComponent->getImpl();
    // Tested after the array is compacted, so pValues is changed even when this error is returned.
    if (!pImpl)
        return OE_F_INVALID_ENTITY_COMPONENT;
    const CEntity* const pEntity = pComponent->getEntityRecord();
    const oeConstStr szEntity = pEntity ? pEntity->getNameText() : nullptr;
    oeResult result = pImpl->preLoadEntityComponent();
    // Each call may end the implementation (the component or its entity destroyed).
    if (pComponent->getImpl() != pImpl)
        return OE_F_INVALID_ENTITY_COMPONENT;
    if (OE_FAILED(result))
    {
        LogTwoNames("preLoadEntityComponent() failed for: ", szEntity, pComponent->getNameHandle());
        return result;
    }
    // With the scriptable interface, loadProperties is called even for a count of 0, and then with
    // a null array. Without the interface, having no values is success and having some is an
    // error.
    void* pScriptable = nullptr;
    if (OE_SUCCEEDED(pImpl->getInterface(OE_IID_SCRIPTABLE, &pScriptable)) && pScriptable)
        result = static_cast<IScriptable*>(pScriptable)->loadProperties(count, count ? pValues->begin() : nullptr);
    else
        result = count ? OE_F_NO_INTERFACE : 0;
    if (pComponent->getImpl() != pImpl)
        return OE_F_INVALID_ENTITY_COMPONENT;
    if (OE_FAILED(result))
        return result;
    // Reached only when the load succeeded; a failure here is both logged and returned.
    result = pImpl->postLoadEntityComponent();
    if (OE_FAILED(result))
        LogTwoNames("postLoadEntityComponent() failed for: ", szEntity, pComponent->getNameHandle());
    return result;
}

// bOwnsValues is true for an instance array, whose data was parsed for it. It must be false for
// the merged array, whose entries share data with the default cache, the template component or the
// instance array.
void CEntity::freePropertyValueArray(PROPERTY_VALUE_ARRAY* pValues, bool bOwnsValues)
{
    if (!pValues)
        return;
    CTraceScope trace("OE::CEntity::freePropertyValueArray");
    if (bOwnsValues)
    {
        for (PROPERTY_VALUE& value : *pValues)
        {
            FreeScriptValue(&value.value);
            value.index = NULL_PROPERTY_INDEX;
        }
    }
    pValues->erase(pValues->begin(), pValues->end());
    if (g_pValueArrayPool)
        g_pValueArrayPool->free(pValues);
}
}
