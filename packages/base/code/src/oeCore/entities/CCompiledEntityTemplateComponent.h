// A component of a compiled template: the merged property texts, and the
// typed values parsed from them through the component type's properties the
// first time they are needed.
#pragma once

#include "oeCore/entities/TemplateProperties.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeScriptValue.h"

#include <cstdint>

namespace OE
{
class CCompiledEntityTemplate;
class IEntityComponentImplFactory;
struct DEFAULT_COMPONENT_PROPS;

// A component type's entry of the default value cache, found once: it holds
// while the cache is the one of that generation.
struct DEFAULT_PROPS_LINK
{
    const DEFAULT_COMPONENT_PROPS* pProps = nullptr;
    oeUInt generation = 0;
};

// What a typed value holds, for the comparisons that need more than the type's isEqual.
enum PROPERTY_VALUE_KIND : oeUInt
{
    PROPERTY_VALUE_KIND_OTHER = 0,
    PROPERTY_VALUE_KIND_ENTITY_COMPONENT = 1,
    PROPERTY_VALUE_KIND_ENTITY = 2,
};

// Typed values of a compiled component, by property index.
typedef PROPERTY_VALUE PROPERTY_INIT_INFO;
struct OrderByPropertyIndex
{
    static int compare(uint16_t key, const PROPERTY_INIT_INFO& e) { return key < e.index ? -1 : (e.index < key ? 1 : 0); }
    static int compare(const PROPERTY_INIT_INFO& a, const PROPERTY_INIT_INFO& b) { return compare(a.index, b); }
};

class CCompiledEntityTemplateComponent final : public ICompiledEntityTemplateComponent
{
public:
    CCompiledEntityTemplateComponent() = default;
    // Typed values still held are left to their types' pools: owners clear() first.
    ~CCompiledEntityTemplateComponent() override = default;
    CCompiledEntityTemplateComponent(const CCompiledEntityTemplateComponent&) = delete;
    CCompiledEntityTemplateComponent& operator=(const CCompiledEntityTemplateComponent&) = delete;

    oeConstStr getName() const override { return m_szName; }
    oeConstStr getType() const override { return m_szType; }
    ICompiledEntityTemplate* getCompiledTemplate() override;
    const ICompiledEntityTemplate* getCompiledTemplate() const override;
    oeResult getProperties(uint16_t* pCount, const PROPERTY_VALUE** ppValues) override;
    bool propertyValueMatches(const PROPERTY_VALUE* pValue, oeConstStr szEntityName, bool* pFound) override;
    oeConstStr getPropertyText(oeConstStr szName) const override;

    // Name and type handles; the owner is the compiled template.
    void init(oeConstStr szName, oeConstStr szType, CCompiledEntityTemplate* pOwner);
    void setType(oeConstStr szType)
    {
        m_szType = szType;
        m_Defaults = DEFAULT_PROPS_LINK();
        m_ImplFactoryGeneration = 0;
    }
    // A new name is interned; a held one gets the text. The typed values are not rebuilt.
    oeResult setProperty(oeConstStr szName, oeConstStr szText);
    // The same for a name that is already a meta-property name handle.
    void setPropertyHandle(oeConstStr szHandle, oeConstStr szText);
    // Parses every text whose property the type knows into a typed value;
    // the others are warned about and left out.
    oeResult createInitInfo();
    const CTemplatePropertyList& getPropertyTexts() const { return m_Properties; }
    int8_t getPriority() const { return m_Priority; }
    // The defaults of the type, as entity creation last found them.
    DEFAULT_PROPS_LINK& defaultsLink() { return m_Defaults; }
    // The type's implementation factory (GetEntityComponentImplFactory),
    // looked up again only once the registered factories changed.
    IEntityComponentImplFactory* getImplFactory();
    // Texts and typed values given back; name, type and owner emptied.
    void clear();

private:
    typedef CSortedArray<PROPERTY_INIT_INFO, OrderByPropertyIndex> VALUES;

    oeResult buildTypedValuesOnce();
    void freeTypedValues();

    CTemplatePropertyList m_Properties;
    CArray<oeUInt> m_Kinds;
    VALUES m_Values;
    oeConstStr m_szName = nullptr;
    oeConstStr m_szType = nullptr;
    CCompiledEntityTemplate* m_pOwner = nullptr;
    DEFAULT_PROPS_LINK m_Defaults;
    IEntityComponentImplFactory* m_pImplFactory = nullptr;
    oeUInt m_ImplFactoryGeneration = 0;
    // Not used by entity creation, which takes priorities from entity states.
    int8_t m_Priority = INT8_MIN;
};

inline oeConstStr CompiledComponentName(CCompiledEntityTemplateComponent* const& p)
{
    return p->getName();
}

typedef CObjectPool<CCompiledEntityTemplateComponent, 64> CCompiledEntityTemplateComponentPool;
extern CCompiledEntityTemplateComponentPool* g_pCompiledEntityTemplateComponentPool;
}
