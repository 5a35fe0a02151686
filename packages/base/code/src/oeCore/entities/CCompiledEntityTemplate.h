// A template compiled for one scene mode and one network mode: the template,
// its selector (edit mode only) and its parents folded together, later texts
// winning. Kept by the template manager until the next change.
#pragma once

#include "oeCore/entities/CCompiledEntityTemplateComponent.h"
#include "oeCore/entities/CEntityTemplate.h"
#include "oeCore/entities/TemplateProperties.h"
#include "oeCore/oeEntityTemplates.h"

#include <cstdint>

namespace OE
{
class CCompiledEntityTemplate final : public ICompiledEntityTemplate
{
public:
    CCompiledEntityTemplate() = default;
    // Records still held are left to the pools: owners clear() first.
    ~CCompiledEntityTemplate() override = default;
    CCompiledEntityTemplate(const CCompiledEntityTemplate&) = delete;
    CCompiledEntityTemplate& operator=(const CCompiledEntityTemplate&) = delete;

    // The template's name, kept from the compilation.
    oeConstStr getName() const override { return m_szName; }
    int16_t getPriority() const override { return m_Priority; }
    oeInt getSceneMode() const override { return m_SceneMode; }
    oeInt getNetworkMode() const override { return m_NetworkMode; }
    oeUInt getNumComponents() const override { return m_Components.size(); }
    ICompiledEntityTemplateComponent* getComponent(oeConstStr szName) override { return findComponent(szName); }
    const ICompiledEntityTemplateComponent* getComponent(oeConstStr szName) const override
    {
        return findComponent(szName);
    }
    ICompiledEntityTemplateComponent* getComponentFromIndex(oeUInt index) override { return componentAt(index); }
    const ICompiledEntityTemplateComponent* getComponentFromIndex(oeUInt index) const override
    {
        return componentAt(index);
    }
    oeUInt getNumTags() const override { return m_Tags.size(); }
    oeConstStr getTag(uint16_t index) const override;
    bool hasTag(oeConstStr szName) const override;
    oeConstStr getLayer() const override { return m_szLayer; }
    oeResult getMetaProperty(oeConstStr szComponent, oeConstStr szName, oeConstStr* pszValue) const override;
    oeUInt getNumMetaPropertyComponents() const override { return m_MetaProperties.getNumComponents(); }
    oeResult getMetaPropertyComponentFromIndex(uint16_t index, oeConstStr* pszComponent,
                                               uint16_t* pCount) const override;
    oeUInt getNumMetaProperties(oeConstStr szComponent) const override;
    oeResult getMetaPropertyFromIndex(oeConstStr szComponent, uint16_t index, oeConstStr* pszName,
                                      oeConstStr* pszValue) const override;

    // Compiles the template for the modes: OE_F_ENTITY_UNSUPPORTED_MODE
    // (not logged) when the template's own modes exclude them; the failures
    // of the selector and parent chain are logged.
    oeResult init(const CEntityTemplate& source, oeInt sceneMode, oeInt networkMode);
    // Everything back to the pools; as new.
    void clear();

    CCompiledEntityTemplateComponent* findComponent(oeConstStr szName) const;
    CCompiledEntityTemplateComponent* componentAt(oeUInt index) const;
    const CEntityTemplate* getTemplate() const { return m_pTemplate; }

private:
    typedef CSortedArray<CCompiledEntityTemplateComponent*,
                         OrderByNameICase<CCompiledEntityTemplateComponent*, &CompiledComponentName>>
        COMPONENTS;

    oeResult createCompiledComponents(const CEntityTemplate& source, bool bTakePriority);
    oeResult foldSelector(const CEntityTemplate& source, bool bTakePriority);
    oeResult foldParents(const CEntityTemplate& source, bool bTakePriority);
    oeResult addComponent(const CEntityTemplate& source, const CEntityTemplateComponent& component);
    bool isProcessed(const CEntityTemplate* pTemplate) const;

    const CEntityTemplate* m_pTemplate = nullptr;
    // The templates folded in so far, in processing order.
    CArray<const CEntityTemplate*> m_Processed;
    COMPONENTS m_Components;
    CTemplateMetaProperties m_MetaProperties;
    NAME_HANDLES m_Tags;
    oeConstStr m_szLayer = nullptr;
    int16_t m_Priority = INT16_MIN;
    oeInt m_SceneMode = 0;
    oeInt m_NetworkMode = 0;
    oeConstStr m_szName = nullptr;
};

// Compiled templates by template name (ignoring case), then scene mode, then network mode.
struct COMPILED_TEMPLATE_KEY
{
    oeConstStr szName;
    oeInt sceneMode;
    oeInt networkMode;
};
int CompareCompiledEntityTemplates(const CCompiledEntityTemplate* pA, const CCompiledEntityTemplate* pB);
int CompareCompiledEntityTemplateKey(const COMPILED_TEMPLATE_KEY& key, const CCompiledEntityTemplate* p);

struct OrderCompiledEntityTemplates
{
    static int compare(const COMPILED_TEMPLATE_KEY& key, CCompiledEntityTemplate* const& p)
    {
        return CompareCompiledEntityTemplateKey(key, p);
    }
    static int compare(CCompiledEntityTemplate* const& a, CCompiledEntityTemplate* const& b)
    {
        return CompareCompiledEntityTemplates(a, b);
    }
};
typedef CSortedArray<CCompiledEntityTemplate*, OrderCompiledEntityTemplates> COMPILED_TEMPLATES;

typedef CObjectPool<CCompiledEntityTemplate, 64> CCompiledEntityTemplatePool;
extern CCompiledEntityTemplatePool* g_pCompiledEntityTemplatePool;
}
