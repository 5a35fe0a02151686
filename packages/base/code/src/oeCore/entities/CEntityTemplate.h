// An entity template as the template manager keeps it. Every setter, adder
// and remover marks the manager modified, so that the next request for a
// compiled template compiles anew.
#pragma once

#include "oeCore/entities/CEntityTemplateComponent.h"
#include "oeCore/entities/TemplateProperties.h"
#include "oeCore/oeEntityTemplates.h"
#include "oePlatform/Text.h"

#include <cstdint>

namespace OE
{
// Interned names in case-insensitive order, each once; looked up by any spelling.
struct OrderNameHandles
{
    static int compare(oeConstStr a, oeConstStr b) { return Platform::StrICmp(a, b); }
};
typedef CSortedArray<oeConstStr, OrderNameHandles> NAME_HANDLES;

class CEntityTemplate final : public IEntityTemplate
{
public:
    // The name is a template name handle, the file the manager's copy or null.
    CEntityTemplate(oeConstStr szName, oeConstStr szFile, oeUInt sourceLine);
    // Records still held are left to the pools: owners clear() first.
    ~CEntityTemplate() override = default;
    CEntityTemplate(const CEntityTemplate&) = delete;
    CEntityTemplate& operator=(const CEntityTemplate&) = delete;

    oeConstStr getName() const override { return m_szName; }
    oeConstStr getFileName() const override { return m_szFile; }
    oeUInt getSourceLine() const override { return m_SourceLine; }
    oeConstStr getDescription() const override { return m_Description.c_str(); }
    void setDescription(oeConstStr szDescription) override;
    oeResult setCompleteEntity(uint8_t complete) override;
    uint8_t getCompleteEntity() const override { return m_CompleteEntity; }
    oeResult setPriority(int16_t priority) override;
    int16_t getPriority() const override { return m_Priority; }
    oeResult addParent(oeConstStr szName) override;
    oeResult removeParent(oeConstStr szName) override;
    oeUInt getNumParents() const override { return m_Parents.size(); }
    oeConstStr getParent(oeUInt index) const override;
    oeResult createComponent(oeConstStr szName, IEntityTemplateComponent** ppComponent) override;
    oeResult removeComponent(oeConstStr szName) override;
    oeUInt getNumComponents() const override { return m_Components.size(); }
    IEntityTemplateComponent* getComponent(oeConstStr szName) override { return findComponent(szName); }
    const IEntityTemplateComponent* getComponent(oeConstStr szName) const override { return findComponent(szName); }
    IEntityTemplateComponent* getComponentFromIndex(oeUInt index) override { return componentAt(index); }
    const IEntityTemplateComponent* getComponentFromIndex(oeUInt index) const override { return componentAt(index); }
    oeConstStr getLayer() const override { return m_szLayer; }
    oeResult setLayer(oeConstStr szName) override;
    oeResult addTag(oeConstStr szName) override;
    bool hasTag(oeConstStr szName) const override;
    oeResult removeTag(oeConstStr szName) override;
    oeUInt getNumTags() const override { return m_Tags.size(); }
    oeConstStr getTag(uint16_t index) const override;
    oeResult setMetaProperty(oeConstStr szComponent, oeConstStr szName, oeConstStr szValue) override;
    oeResult getMetaProperty(oeConstStr szComponent, oeConstStr szName, oeConstStr* pszValue) const override;
    oeResult removeMetaProperty(oeConstStr szComponent, oeConstStr szName) override;
    oeUInt getNumMetaPropertyComponents() const override { return m_MetaProperties.getNumComponents(); }
    oeResult getMetaPropertyComponentFromIndex(uint16_t index, oeConstStr* pszComponent,
                                               uint16_t* pCount) const override;
    oeUInt getNumMetaProperties(oeConstStr szComponent) const override;
    oeResult getMetaPropertyFromIndex(oeConstStr szComponent, uint16_t index, oeConstStr* pszName,
                                      oeConstStr* pszValue) const override;

    // Null when absent or past the end.
    CEntityTemplateComponent* findComponent(oeConstStr szName) const;
    CEntityTemplateComponent* componentAt(oeUInt index) const;
    const CTemplateMetaProperties& getMetaProperties() const { return m_MetaProperties; }
    const NAME_HANDLES& getParents() const { return m_Parents; }
    const NAME_HANDLES& getTags() const { return m_Tags; }
    // Gives every component and record back to the pools.
    void clear();
    // A cleared template made anew under another name, with the storage
    // of its description and lists for the texts of the next one.
    void reuse(oeConstStr szName, oeConstStr szFile, oeUInt sourceLine);

private:
    typedef CSortedArray<CEntityTemplateComponent*,
                         OrderByNameICase<CEntityTemplateComponent*, &TemplateComponentName>>
        COMPONENTS;

    oeConstStr m_szName;
    CString m_Description;
    COMPONENTS m_Components;
    NAME_HANDLES m_Parents;
    oeUInt m_SourceLine;
    oeConstStr m_szFile;
    int16_t m_Priority;
    oeConstStr m_szLayer;
    CTemplateMetaProperties m_MetaProperties;
    NAME_HANDLES m_Tags;
    uint8_t m_CompleteEntity;
};

inline oeConstStr TemplateName(CEntityTemplate* const& p)
{
    return p->getName();
}
}
