/*
 * Keeps the table of published component instances and the table of type aliases, and creates
 * components through the factories the modules registered. CreateComponent turns a type name into
 * a factory by way of the type maps, the configuration and the built-in aliases; publishing the
 * result is a separate step, AddComponentInstance, which first sets the object's properties from
 * the configuration. In the other direction, the property route lets configuration reads and
 * writes reach a published instance. CreateComponentRegistries must run before anything can be
 * added; lookups without the tables simply find nothing.
 */
#include "oeCore/system/Components.h"

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeTrace.h"
#include "oeCore/reflection/PropertyText.h"
#include "oeCore/system/Config.h"
#include "oeCore/system/ModuleRegistry.h"
#include "oePlatform/Text.h"

#include <cstdio>
#include <cstring>

namespace OE
{
namespace
{
oeConstStr InstanceName(const COMPONENT_INSTANCE& e) { return e.szName; }
oeConstStr MapAlias(const COMPONENT_TYPE_MAP& e) { return e.szAlias; }

// Both tables order their names ignoring case, so two names that differ only in case count as the
// same one.
typedef CSortedArray<COMPONENT_INSTANCE, OrderByNameICase<COMPONENT_INSTANCE, &InstanceName>> INSTANCES;
typedef CSortedArray<COMPONENT_TYPE_MAP, OrderByNameICase<COMPONENT_TYPE_MAP, &MapAlias>> TYPE_MAPS;

struct BUILT_IN_ALIAS
{
    oeConstStr szAlias;
    oeConstStr szType;
};
// With no factory called "FileManager" and no map or configuration alias for it, CreateComponent
// makes a "FileManager_Win32".
const BUILT_IN_ALIAS BUILT_IN_ALIASES[] = {
    {"FileManager", "FileManager_Win32"},
};

// No lock: instances and maps are published on the main thread only.
INSTANCES* g_pComponentInstances = nullptr;
TYPE_MAPS* g_pComponentTypeMaps = nullptr;

// Copies what fits the target, with its terminator; null becomes an empty text. Names are cut this
// way both when stored and when looked up, which is what makes long ones match.
template<size_t N>
oeConstStr CutCopy(char (&szTarget)[N], oeConstStr szSource)
{
    return CopyString(szTarget, szSource ? szSource : "");
}

// The pointer leads into the array itself, so it holds only until an instance is added or removed.
COMPONENT_INSTANCE* FindInstance(oeConstStr szName)
{
    if (!g_pComponentInstances)
        return nullptr;
    // A longer name is looked up by its cut, as it was registered.
    char szCut[MAX_COMPONENT_NAME_LEN + 1];
    oeConstStr szKey = szName ? szName : "";
    // No terminator within the first MAX_COMPONENT_NAME_LEN + 1 characters means the name is too
    // long. Only then is a cut copy made; a name that fits is searched as it stands.
    if (!std::memchr(szKey, 0, sizeof szCut))
        szKey = CutCopy(szCut, szKey);
    const oeInt index = g_pComponentInstances->search(szKey);
    return index >= 0 ? &(*g_pComponentInstances)[index] : nullptr;
}

// Null for an object that offers no scripting interface, which callers take as having no
// properties.
IScriptable* ScriptableOf(IObject* pObject)
{
    void* pInterface = nullptr;
    if (!pObject || OE_FAILED(pObject->getInterface(OE_IID_SCRIPTABLE, &pInterface)))
        return nullptr;
    return static_cast<IScriptable*>(pInterface);
}

void LogLoadFailure(oeConstStr szKey, oeConstStr szValue)
{
    const oeConstStr texts[4] = {"Unable to load system config item: ", szKey, " with value: ", szValue};
    LOG_ARG args[4];
    for (int i = 0; i < 4; ++i)
    {
        args[i].type = LOG_ARG_TEXT;
        args[i].value.sz = texts[i];
    }
    LogResult(OE_F_FAIL, 1, __FILE__, __LINE__, 4, args);
}

// Every property is tried, whatever its flags; a setter's refusal is its own
// business. Answers the result of the last conversion attempted.
oeResult LoadInstanceFromConfig(oeConstStr szName, IScriptable& scriptable)
{
    // The outcome of this check is not used: a longer name carries on and is cut below.
    OE_VERIFY_TEXT(std::strlen(szName) <= MAX_COMPONENT_NAME_LEN, "component_name_len <= MAX_COMPONENT_NAME_LEN");
    const SCRIPTING_INFO* const pInfo = scriptable.getScriptingInfo();
    if (!pInfo)
        return 0;
    oeResult result = 0;
    for (uint16_t i = 0; i < pInfo->numProperties; ++i)
    {
        const PROPERTY_INFO& property = pInfo->properties[i];
        char szInstance[MAX_COMPONENT_NAME_LEN + 1];
        char szProperty[MAX_COMPONENT_NAME_LEN + 1];
        CutCopy(szInstance, szName);
        CutCopy(szProperty, property.szName);
        // Holds two full names, the dot between them and the terminator: with names of at most 63
        // characters that is 63 + 1 + 63 + 1 = 128.
        char szKey[2 * (MAX_COMPONENT_NAME_LEN + 1)];
        std::snprintf(szKey, sizeof szKey, "%s.%s", szInstance, szProperty);
        // This reads the exact key, without the scopes of the value prefix that
        // GetSystemConfigString would try. A property without a key keeps the value the object
        // gave it.
        oeConstStr szConfig = GetSystemConfigVal(szKey);
        if (!szConfig)
            continue;
        // The table's text may move while the setter runs.
        const CString value(szConfig);
        // Zeroed first, because the value is freed even when the conversion fails.
        PROPERTY_VALUE propertyValue = {};
        propertyValue.index = i;
        result = SetScriptValueFromString(&propertyValue.value, property.szType, value.c_str());
        if (OE_FAILED(result))
        {
            LogLoadFailure(szKey, value.c_str());
            FreeScriptValue(&propertyValue.value);
            continue;
        }
        scriptable.setProperty(&propertyValue);
        // The value is freed as soon as the setter returns, so a setter must copy what it wants to
        // keep.
        FreeScriptValue(&propertyValue.value);
    }
    // A failed conversion followed by a good one therefore answers 0; the failure shows only in
    // the log.
    return result;
}

// "Instance.property" keys reach a live instance's property; runs under the
// configuration lock, which the property code may take again.
class CInstancePropertyRoute final : public IConfigPropertyRoute
{
public:
    // When the getter fails the key counts as not routed, and GetSystemConfigVal goes on to its
    // table. A value that has no text form ends the lookup instead, and the caller gets null.
    READ readProperty(oeConstStr szInstance, oeConstStr szProperty, CString& text) override
    {
        IScriptable* pScriptable = nullptr;
        const int16_t index = find(szInstance, szProperty, pScriptable);
        if (index < 0)
            return READ_NOT_ROUTED;
        PROPERTY_VALUE value = {};
        value.index = static_cast<uint16_t>(index);
        if (OE_FAILED(pScriptable->getProperty(&value)))
        {
            ResetPropertyValue(&value);
            return READ_NOT_ROUTED;
        }
        oeConstStr szText = PropertyValueToString(&value);
        const READ read = szText ? READ_TEXT : READ_NO_TEXT;
        // Copied before the reset below, since the text may belong to the value.
        if (szText)
            text = szText;
        ResetPropertyValue(&value);
        return read;
    }

    // True means the key belonged to a live property, even if setting it failed.
    // SetSystemConfigVal then returns that result and leaves its table alone.
    bool writeProperty(oeConstStr szInstance, oeConstStr szProperty, oeConstStr szValue, oeResult& result) override
    {
        IScriptable* pScriptable = nullptr;
        const int16_t index = find(szInstance, szProperty, pScriptable);
        if (index < 0)
            return false;
        result = SetPropertyFromText(pScriptable, static_cast<uint16_t>(index),
                                     pScriptable->getScriptingInfo()->properties[index].szType, szValue);
        return true;
    }

private:
    // Answers -1 for a key that names no property of a published instance. "Core.StudioMode" is
    // routed only while an instance called "Core" has a "StudioMode" property; a key without a dot
    // has an empty property part and is turned away first.
    static int16_t find(oeConstStr szInstance, oeConstStr szProperty, IScriptable*& pScriptable)
    {
        if (!szInstance || !szProperty || !*szProperty)
            return -1;
        COMPONENT_INSTANCE* const pEntry = FindInstance(szInstance);
        pScriptable = pEntry ? ScriptableOf(pEntry->pInstance) : nullptr;
        return pScriptable ? FindPropertyIndex(szProperty, pScriptable->getScriptingInfo()) : -1;
    }
};

// Holds no state of its own; its address is how FreeComponentRegistries recognises the route it
// installed.
CInstancePropertyRoute g_PropertyRoute;

// The global pointer is cleared before the delete, so code that runs during it finds no table
// rather than one half destroyed.
template<class ARRAY>
void FreeRegistry(ARRAY*& pArray)
{
    ARRAY* const p = pArray;
    pArray = nullptr;
    delete p;
}
}

// A repeated call makes only what is absent. The route goes in last, when the tables it searches
// exist.
void CreateComponentRegistries()
{
    if (!g_pComponentInstances)
        g_pComponentInstances = new INSTANCES();
    if (!g_pComponentTypeMaps)
        g_pComponentTypeMaps = new TYPE_MAPS();
    SetConfigPropertyRoute(&g_PropertyRoute);
}

void FreeComponentRegistries()
{
    // Only our own route: a test may have put another in its place.
    IConfigPropertyRoute* const pPrevious = SetConfigPropertyRoute(nullptr);
    if (pPrevious != &g_PropertyRoute)
        SetConfigPropertyRoute(pPrevious);
    FreeRegistry(g_pComponentInstances);
    FreeRegistry(g_pComponentTypeMaps);
}
}

using namespace OE;

// Finds the factory in steps. If a type map sends A to B and the configuration has "Alias.A" set
// to C, A creates a C; without that key it creates a B, and without either an A. On success the
// reference from createInstance passes to the caller.
oeResult CreateComponent(oeConstStr szType, oeUInt interfaceId, void** ppInterface)
{
    CTraceScope trace("OE::CreateComponent");
    if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
        return OE_F_INVALID_ARG;
    *ppInterface = nullptr;
    if (!OE_VERIFY_TEXT(szType, "szType"))
        return OE_F_INVALID_ARG;

    char szDefault[MAX_COMPONENT_TYPE_LEN + 1];
    CutCopy(szDefault, szType);
    if (g_pComponentTypeMaps)
    {
        // One step only: the mapped type is not looked up as an alias again.
        const oeInt index = g_pComponentTypeMaps->search(static_cast<oeConstStr>(szDefault));
        if (index >= 0)
            CutCopy(szDefault, (*g_pComponentTypeMaps)[index].szType);
    }
    // A configuration alias beats a type map; it is not chained further.
    char szKey[sizeof "Alias." + MAX_COMPONENT_TYPE_LEN];
    // The literal's size already counts its terminator, so a type of MAX_COMPONENT_TYPE_LEN
    // characters just fits; a longer one is cut by snprintf.
    std::snprintf(szKey, sizeof szKey, "Alias.%s", szType);
    char szFactoryType[MAX_COMPONENT_TYPE_LEN + 1];
    // This read tries the scopes of the value prefix first, so with the prefix "X." the key
    // "X.Alias.A" beats "Alias.A". The answer is copied because the configuration owns its text.
    CutCopy(szFactoryType, GetSystemConfigString(szKey, szDefault));

    IComponentFactory* pFactory = FindComponentFactory(szFactoryType);
    // Types the system names by an alias of its own, used only when neither
    // the configuration nor a type map says otherwise.
    if (!pFactory)
        for (const BUILT_IN_ALIAS& alias : BUILT_IN_ALIASES)
            if (Platform::StrICmp(szFactoryType, alias.szAlias) == 0)
                pFactory = FindComponentFactory(alias.szType);
    if (!pFactory)
        return OE_F_UNKNOWN_COMPONENT_TYPE;
    IObject* pObject = nullptr;
    oeResult result = pFactory->createInstance(&pObject);
    if (OE_FAILED(result))
        return result;
    // A factory that reports success without an object is treated as having failed.
    if (!pObject)
        return OE_F_FAIL;
    result = pObject->getInterface(interfaceId, ppInterface);
    if (OE_FAILED(result))
    {
        *ppInterface = nullptr;
        // The new object has no other holder yet, so without this release it would leak.
        pObject->release();
        return result;
    }
    return 0;
}

// Sets the object's properties before publishing it, so that a lookup does not find it half
// configured. A value that fails to convert is logged and does not prevent publishing.
oeResult AddComponentInstance(oeConstStr szName, IObject* pInstance)
{
    CTraceScope trace("OE::AddComponentInstance");
    if (!OE_VERIFY_TEXT(szName, "szName") || !OE_VERIFY_TEXT(pInstance, "pInstance"))
        return OE_F_INVALID_ARG;
    if (!g_pComponentInstances)
        return OE_F_FAIL;
    // Cut before the test, so two long names alike in their first 63
    // characters cannot both be published.
    if (FindInstance(szName))
        return OE_F_COMPONENT_INSTANCE_ALREADY_EXISTS;
    COMPONENT_INSTANCE entry = {};
    CutCopy(entry.szName, szName);
    entry.pInstance = pInstance;
    try
    {
        // Not yet published: its own keys read the configuration table.
        if (IScriptable* const pScriptable = ScriptableOf(pInstance))
            LoadInstanceFromConfig(szName, *pScriptable);
        // The property code may have published the same name meanwhile.
        if (FindInstance(entry.szName))
            return OE_F_COMPONENT_INSTANCE_ALREADY_EXISTS;
        g_pComponentInstances->insert(entry);
        return 0;
    }
    catch (...)
    {
        // Whatever is thrown in the block above, by property code included, becomes this result,
        // and the instance is not published.
        return OE_F_OUT_OF_MEMORY;
    }
}

oeResult GetComponentInstance(oeConstStr szName, oeUInt interfaceId, void** ppInterface)
{
    CTraceScope trace("OE::GetComponentInstance");
    if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
        return OE_F_INVALID_ARG;
    *ppInterface = nullptr;
    if (!OE_VERIFY_TEXT(szName, "szName"))
        return OE_F_INVALID_ARG;
    COMPONENT_INSTANCE* const pEntry = FindInstance(szName);
    if (!pEntry)
        return OE_F_UNKNOWN_COMPONENT_INSTANCE;
    return pEntry->pInstance->getInterface(interfaceId, ppInterface);
}

oeResult RemoveComponentInstance(oeConstStr szName)
{
    CTraceScope trace("OE::RemoveComponentInstance");
    if (!OE_VERIFY_TEXT(szName, "szName"))
        return OE_F_INVALID_ARG;
    COMPONENT_INSTANCE* const pEntry = FindInstance(szName);
    if (!pEntry)
        return OE_F_UNKNOWN_COMPONENT_INSTANCE;
    // The index comes from the entry's place in the array, which holds because nothing has changed
    // the array since the lookup. No release is called on the object here.
    g_pComponentInstances->eraseAt(static_cast<oeInt>(pEntry - g_pComponentInstances->begin()));
    return 0;
}

oeUInt GetNumComponentInstances()
{
    return g_pComponentInstances ? g_pComponentInstances->size() : 0;
}

// The index counts in name order, so adding or removing an instance can shift the ones after it. A
// loop that does either must not rely on its old index or pointer.
const COMPONENT_INSTANCE* GetComponentInstanceName(uint16_t index)
{
    if (!g_pComponentInstances || index >= g_pComponentInstances->size())
        return nullptr;
    return &(*g_pComponentInstances)[index];
}

oeResult AddComponentTypeMap(oeConstStr szAlias, oeConstStr szType)
{
    CTraceScope trace("OE::AddComponentTypeMap");
    if (!OE_VERIFY_TEXT(szAlias, "szAlias") || !OE_VERIFY_TEXT(szType, "szType"))
        return OE_F_INVALID_ARG;
    if (!g_pComponentTypeMaps)
        return OE_F_FAIL;
    COMPONENT_TYPE_MAP map = {};
    CutCopy(map.szAlias, szAlias);
    CutCopy(map.szType, szType);
    try
    {
        bool bExisted = false;
        // An alias that differs from an existing one only in case, or only beyond the cut, counts
        // as already there.
        g_pComponentTypeMaps->insertUnique(map, bExisted);
        return bExisted ? OE_F_COMPONENT_TYPE_ALIAS_ALREADY_EXISTS : 0;
    }
    catch (...)
    {
        return OE_F_OUT_OF_MEMORY;
    }
}

// Removing an alias that is not there succeeds, unlike RemoveComponentInstance, which reports an
// unknown name.
oeResult RemoveComponentTypeMap(oeConstStr szAlias)
{
    CTraceScope trace("OE::RemoveComponentTypeMap");
    if (!OE_VERIFY_TEXT(szAlias, "szAlias"))
        return OE_F_INVALID_ARG;
    if (!g_pComponentTypeMaps)
        return 0;
    char szCut[MAX_COMPONENT_TYPE_LEN + 1];
    // Cut as AddComponentTypeMap cut it, or an overlong alias would not match its own entry.
    CutCopy(szCut, szAlias);
    const oeInt index = g_pComponentTypeMaps->search(static_cast<oeConstStr>(szCut));
    if (index >= 0)
        g_pComponentTypeMaps->eraseAt(index);
    return 0;
}
