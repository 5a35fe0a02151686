// The {name, text} lists that templates, template components and compiled
// templates keep: property texts, and meta-properties grouped by component
// name. Names are interned as meta-property names; records come from the
// template pools and go back to them when removed or cleared (an owner that
// is destroyed without clearing leaves its records to the pools' own end).
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CObjectPool.h"
#include "oeCore/Utils/CString.h"

#include <cstdint>

namespace OE
{
struct TEMPLATE_PROPERTY_VALUE
{
    oeConstStr name;
    CString value;
};

inline oeConstStr TemplatePropertyName(TEMPLATE_PROPERTY_VALUE* const& p)
{
    return p->name;
}

class CTemplatePropertyList
{
public:
    typedef CSortedArray<TEMPLATE_PROPERTY_VALUE*, OrderByNameICase<TEMPLATE_PROPERTY_VALUE*, &TemplatePropertyName>>
        VALUES;

    CTemplatePropertyList() = default;
    CTemplatePropertyList(const CTemplatePropertyList&) = delete;
    CTemplatePropertyList& operator=(const CTemplatePropertyList&) = delete;

    // A new name is interned (its failure returned) and inserted; a held one
    // gets the new text. Null is stored as "".
    oeResult set(oeConstStr szName, oeConstStr szValue);
    // The same for a name that is already a meta-property name handle.
    void setInterned(oeConstStr szHandle, oeConstStr szValue);
    // Null when absent.
    const TEMPLATE_PROPERTY_VALUE* find(oeConstStr szName) const;
    // False when absent.
    bool remove(oeConstStr szName);
    void clear();

    oeUInt size() const { return m_Values.size(); }
    bool empty() const { return m_Values.empty(); }
    // Unchecked.
    const TEMPLATE_PROPERTY_VALUE* operator[](oeUInt index) const { return m_Values[static_cast<oeInt>(index)]; }
    const VALUES& values() const { return m_Values; }

private:
    TEMPLATE_PROPERTY_VALUE* insertNew(oeConstStr szHandle);

    VALUES m_Values;
};

// The meta-properties of one component name ("" for the template itself).
struct TEMPLATE_META_PROPERTY
{
    oeConstStr componentName;
    CTemplatePropertyList properties;
};

inline oeConstStr MetaPropertyComponentName(TEMPLATE_META_PROPERTY* const& p)
{
    return p->componentName;
}

class CTemplateMetaProperties
{
public:
    typedef CSortedArray<TEMPLATE_META_PROPERTY*,
                         OrderByNameICase<TEMPLATE_META_PROPERTY*, &MetaPropertyComponentName>>
        ENTRIES;

    CTemplateMetaProperties() = default;
    CTemplateMetaProperties(const CTemplateMetaProperties&) = delete;
    CTemplateMetaProperties& operator=(const CTemplateMetaProperties&) = delete;

    // The entry and the property are made when absent (names interned).
    oeResult set(oeConstStr szComponent, oeConstStr szName, oeConstStr szValue);
    // The same with names that are meta-property name handles.
    void setInterned(oeConstStr szComponent, oeConstStr szName, oeConstStr szValue);
    // The text, "" when empty; null when either name is absent.
    oeConstStr find(oeConstStr szComponent, oeConstStr szName) const;
    // An entry left empty goes too; false when absent.
    bool remove(oeConstStr szComponent, oeConstStr szName);
    void clear();

    // Null when absent.
    const TEMPLATE_META_PROPERTY* findEntry(oeConstStr szComponent) const;

    // The reads the template and compiled template interfaces share.
    oeResult get(oeConstStr szComponent, oeConstStr szName, oeConstStr* pszValue) const;
    oeUInt getNumComponents() const { return m_Entries.size(); }
    oeResult getComponentFromIndex(uint16_t index, oeConstStr* pszComponent, uint16_t* pCount) const;
    oeUInt getNumProperties(oeConstStr szComponent) const;
    oeResult getPropertyFromIndex(oeConstStr szComponent, uint16_t index, oeConstStr* pszName,
                                  oeConstStr* pszValue) const;

    const ENTRIES& entries() const { return m_Entries; }

private:
    TEMPLATE_META_PROPERTY* entryFor(oeConstStr szHandle);

    ENTRIES m_Entries;
};

typedef CObjectPool<TEMPLATE_PROPERTY_VALUE, 256> CTemplatePropertyValuePool;
typedef CObjectPool<TEMPLATE_META_PROPERTY, 256> CTemplateMetaPropertyPool;
extern CTemplatePropertyValuePool* g_pTemplatePropertyValuePool;
extern CTemplateMetaPropertyPool* g_pTemplateMetaPropertyPool;
}
