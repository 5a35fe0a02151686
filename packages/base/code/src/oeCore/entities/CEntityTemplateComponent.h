// A component of an entity template: its name, its type and its property
// texts. Records live in g_pEntityTemplateComponentPool; the template that
// made one clears it before giving it back.
#pragma once

#include "oeCore/entities/TemplateProperties.h"
#include "oeCore/oeEntityTemplates.h"

namespace OE
{
class CEntityTemplate;

class CEntityTemplateComponent final : public IEntityTemplateComponent
{
public:
    CEntityTemplateComponent() = default;
    ~CEntityTemplateComponent() override = default;
    CEntityTemplateComponent(const CEntityTemplateComponent&) = delete;
    CEntityTemplateComponent& operator=(const CEntityTemplateComponent&) = delete;

    oeConstStr getName() const override { return m_szName; }
    oeResult setType(oeConstStr szType) override;
    oeConstStr getType() const override { return m_szType; }
    IEntityTemplate* getTemplate() override;
    const IEntityTemplate* getTemplate() const override;
    oeResult setProperty(oeConstStr szName, oeConstStr szValue) override;
    oeConstStr getProperty(oeConstStr szName) const override;
    oeResult removeProperty(oeConstStr szName) override;
    oeUInt getNumProperties() const override { return m_Properties.size(); }
    oeResult getPropertyFromIndex(uint16_t index, oeConstStr* pszName, oeConstStr* pszValue) const override;

    // Once, by the template that makes it: the name interned as a component name.
    oeResult setName(oeConstStr szName);
    void setOwner(CEntityTemplate* pOwner) { m_pOwner = pOwner; }
    CEntityTemplate* getOwner() const { return m_pOwner; }
    const CTemplatePropertyList& getProperties() const { return m_Properties; }
    // Texts dropped; name, type and owner emptied.
    void clear();

private:
    oeConstStr m_szName = nullptr;
    oeConstStr m_szType = nullptr;
    CTemplatePropertyList m_Properties;
    CEntityTemplate* m_pOwner = nullptr;
};

inline oeConstStr TemplateComponentName(CEntityTemplateComponent* const& p)
{
    return p->getName();
}

typedef CObjectPool<CEntityTemplateComponent, 256> CEntityTemplateComponentPool;
extern CEntityTemplateComponentPool* g_pEntityTemplateComponentPool;
}
