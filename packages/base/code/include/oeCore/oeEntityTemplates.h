// Entity templates: named, reusable descriptions of entities whose components
// hold property values as texts, with parents whose content they inherit,
// tags, a layer, a priority and meta-properties. The one template manager
// keeps them and compiles them, per scene mode and network mode, into the
// compiled templates that entities are made from.
//
// Names are compared ignoring case; names given out are handles of the
// entity name manager. Every change to a template drops every compiled
// template at the next request for one: do not keep a compiled template
// across a change.
#pragma once

#include "oeCore/oeApplication.h"
#include "oeCore/oeEntityComponentFactory.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeScriptValue.h"
#include "oeCore/oeTypes.h"

#include <cstdint>

namespace OE
{
class IEntityComponentState;

// Scene modes by number; a mode name outside the table reads as
// SCENE_MODE_UNKNOWN and matches no mode. Network modes are NETWORK_MODE.
enum SCENE_MODE : oeInt
{
    SCENE_MODE_EDIT_STUDIO = 0,
    SCENE_MODE_REMOTE_CONTROL = 1,
    SCENE_MODE_PLAY_STUDIO = 2,
    SCENE_MODE_PLAY_RUNTIME = 3,
    SCENE_MODE_UNKNOWN = 4,
};

class IEntityTemplate;
class ICompiledEntityTemplate;

// A component of a template: a name, a type (none: a parent's component of
// the same name gives it) and property texts in name order.
class IEntityTemplateComponent
{
public:
    virtual oeConstStr getName() const = 0;
    // Null clears it.
    virtual oeResult setType(oeConstStr szType) = 0;
    virtual oeConstStr getType() const = 0;
    virtual IEntityTemplate* getTemplate() = 0;
    virtual const IEntityTemplate* getTemplate() const = 0;
    // A null value is stored as "".
    virtual oeResult setProperty(oeConstStr szName, oeConstStr szValue) = 0;
    // "" for an empty value, null when absent.
    virtual oeConstStr getProperty(oeConstStr szName) const = 0;
    // 0 also when absent.
    virtual oeResult removeProperty(oeConstStr szName) = 0;
    virtual oeUInt getNumProperties() const = 0;
    // OE_F_UNKNOWN_ENTITY_TEMPLATE_PROPERTY past the end; out places may be null.
    virtual oeResult getPropertyFromIndex(uint16_t index, oeConstStr* pszName, oeConstStr* pszValue) const = 0;

protected:
    virtual ~IEntityTemplateComponent() = default;
};

class IEntityTemplate
{
public:
    virtual oeConstStr getName() const = 0;
    // The file that defined the template, or null.
    virtual oeConstStr getFileName() const = 0;
    // The line at which its definition starts; 0 for a template made by code.
    virtual oeUInt getSourceLine() const = 0;
    // "" when empty.
    virtual oeConstStr getDescription() const = 0;
    virtual void setDescription(oeConstStr szDescription) = 0;
    virtual oeResult setCompleteEntity(uint8_t complete) = 0;
    // 1 when new.
    virtual uint8_t getCompleteEntity() const = 0;
    virtual oeResult setPriority(int16_t priority) = 0;
    // NULL_ENTITY_PRIORITY when new.
    virtual int16_t getPriority() const = 0;
    // Parents are kept in name order, which is the order they are compiled
    // in; a later one overrides an earlier one. Nothing when already there.
    virtual oeResult addParent(oeConstStr szName) = 0;
    // 0 also when absent.
    virtual oeResult removeParent(oeConstStr szName) = 0;
    virtual oeUInt getNumParents() const = 0;
    // Null past the end.
    virtual oeConstStr getParent(oeUInt index) const = 0;
    // OE_F_INVALID_ARG for a null name; ppComponent may be null.
    virtual oeResult createComponent(oeConstStr szName, IEntityTemplateComponent** ppComponent) = 0;
    // 0 also when absent.
    virtual oeResult removeComponent(oeConstStr szName) = 0;
    virtual oeUInt getNumComponents() const = 0;
    // Null when absent or past the end.
    virtual IEntityTemplateComponent* getComponent(oeConstStr szName) = 0;
    virtual const IEntityTemplateComponent* getComponent(oeConstStr szName) const = 0;
    virtual IEntityTemplateComponent* getComponentFromIndex(oeUInt index) = 0;
    virtual const IEntityTemplateComponent* getComponentFromIndex(oeUInt index) const = 0;
    virtual oeConstStr getLayer() const = 0;
    virtual oeResult setLayer(oeConstStr szName) = 0;
    // Tags are kept in name order, each once.
    virtual oeResult addTag(oeConstStr szName) = 0;
    virtual bool hasTag(oeConstStr szName) const = 0;
    // 0 also when absent.
    virtual oeResult removeTag(oeConstStr szName) = 0;
    virtual oeUInt getNumTags() const = 0;
    // Null past the end.
    virtual oeConstStr getTag(uint16_t index) const = 0;
    // Meta-properties belong to a component name; "" stands for the template
    // itself ("selector", "networked", "sceneModes", "networkModes", ...).
    // A null value is stored as "".
    virtual oeResult setMetaProperty(oeConstStr szComponent, oeConstStr szName, oeConstStr szValue) = 0;
    // OE_F_UNKNOWN_TEMPLATE_META_PROPERTY when absent.
    virtual oeResult getMetaProperty(oeConstStr szComponent, oeConstStr szName, oeConstStr* pszValue) const = 0;
    // A component name left without meta-properties goes too; 0 also when absent.
    virtual oeResult removeMetaProperty(oeConstStr szComponent, oeConstStr szName) = 0;
    virtual oeUInt getNumMetaPropertyComponents() const = 0;
    // OE_F_FAIL past the end; out places may be null.
    virtual oeResult getMetaPropertyComponentFromIndex(uint16_t index, oeConstStr* pszComponent,
                                                       uint16_t* pCount) const = 0;
    // 0 when the component name has none.
    virtual oeUInt getNumMetaProperties(oeConstStr szComponent) const = 0;
    // OE_F_UNKNOWN_TEMPLATE_META_PROPERTY when absent; out places may be null.
    virtual oeResult getMetaPropertyFromIndex(oeConstStr szComponent, uint16_t index, oeConstStr* pszName,
                                              oeConstStr* pszValue) const = 0;

protected:
    // Templates belong to the template manager.
    virtual ~IEntityTemplate() = default;
};

// The templates one file defined, as {name, source line} in name order.
class ITemplatesInFileResult
{
public:
    virtual oeUInt getCount() const = 0;
    // The template's name, or null past the end; pSourceLine may be null.
    virtual oeConstStr getTemplate(oeUInt index, oeUInt* pSourceLine) const = 0;
    // Deletes the result.
    virtual void release() = 0;

protected:
    virtual ~ITemplatesInFileResult() = default;
};

// A component of a compiled template: the property texts of the template and
// its ancestors merged, turned into typed values on first use.
class ICompiledEntityTemplateComponent
{
public:
    virtual oeConstStr getName() const = 0;
    // Null when no template of the chain gave one.
    virtual oeConstStr getType() const = 0;
    virtual ICompiledEntityTemplate* getCompiledTemplate() = 0;
    virtual const ICompiledEntityTemplate* getCompiledTemplate() const = 0;
    // The typed values in property index order, owned by the component: the
    // texts that the type's properties accept. A component whose type has no
    // factory answers OE_F_UNKNOWN_ENTITY_COMPONENT_TYPE.
    virtual oeResult getProperties(uint16_t* pCount, const PROPERTY_VALUE** ppValues) = 0;
    // Whether the component holds a value for the property of pValue->index
    // (*pFound) and whether it equals pValue. Entity and component names
    // compare ignoring case; a template entity name "@this" stands for
    // szEntityName, the entity that holds the value.
    virtual bool propertyValueMatches(const PROPERTY_VALUE* pValue, oeConstStr szEntityName, bool* pFound) = 0;
    // "" for an empty text, null when absent.
    virtual oeConstStr getPropertyText(oeConstStr szName) const = 0;

protected:
    virtual ~ICompiledEntityTemplateComponent() = default;
};

// A template folded together with its selector and parents for one scene
// mode and one network mode.
class ICompiledEntityTemplate
{
public:
    virtual oeConstStr getName() const = 0;
    // Never NULL_ENTITY_PRIORITY.
    virtual int16_t getPriority() const = 0;
    virtual oeInt getSceneMode() const = 0;
    virtual oeInt getNetworkMode() const = 0;
    virtual oeUInt getNumComponents() const = 0;
    // Null when absent or past the end.
    virtual ICompiledEntityTemplateComponent* getComponent(oeConstStr szName) = 0;
    virtual const ICompiledEntityTemplateComponent* getComponent(oeConstStr szName) const = 0;
    virtual ICompiledEntityTemplateComponent* getComponentFromIndex(oeUInt index) = 0;
    virtual const ICompiledEntityTemplateComponent* getComponentFromIndex(oeUInt index) const = 0;
    virtual oeUInt getNumTags() const = 0;
    // Null past the end.
    virtual oeConstStr getTag(uint16_t index) const = 0;
    virtual bool hasTag(oeConstStr szName) const = 0;
    // Null when no template of the chain names one.
    virtual oeConstStr getLayer() const = 0;
    // As for templates.
    virtual oeResult getMetaProperty(oeConstStr szComponent, oeConstStr szName, oeConstStr* pszValue) const = 0;
    virtual oeUInt getNumMetaPropertyComponents() const = 0;
    virtual oeResult getMetaPropertyComponentFromIndex(uint16_t index, oeConstStr* pszComponent,
                                                       uint16_t* pCount) const = 0;
    virtual oeUInt getNumMetaProperties(oeConstStr szComponent) const = 0;
    virtual oeResult getMetaPropertyFromIndex(oeConstStr szComponent, uint16_t index, oeConstStr* pszName,
                                              oeConstStr* pszValue) const = 0;

protected:
    // Compiled templates belong to the template manager.
    virtual ~ICompiledEntityTemplate() = default;
};
}

// The template manager's templates, in name order; none before the scene
// system starts.
OE_C_API oeUInt GetNumEntityTemplates();
// Null past the end.
OE_C_API OE::IEntityTemplate* GetEntityTemplateFromIndex(oeUInt index);
// Null when absent.
OE_C_API OE::IEntityTemplate* GetEntityTemplate(oeConstStr szName);
// A new result that the caller releases.
OE_C_API OE::ITemplatesInFileResult* GetEntityTemplatesInFile(oeConstStr szFile);
// A template made by code; ppTemplate (may be null) receives the stored one.
OE_C_API oeResult CreateEntityTemplate(oeConstStr szName, OE::IEntityTemplate** ppTemplate);
// OE_F_UNKNOWN_ENTITY_TEMPLATE when absent.
OE_C_API oeResult DestroyEntityTemplate(oeConstStr szName);
OE_C_API oeResult DestroyEntityTemplates();
// Replaces the templates that the file defined by what it defines now.
// szSymbols (may be null) are the preprocessor symbols of its conditional blocks.
OE_C_API oeResult LoadEntityTemplatesFile(oeConstStr szFile, oeConstStr szSymbols);
// Every "*.template" file found under the location, as LoadEntityTemplatesFile.
OE_C_API oeResult LoadEntityTemplates(oeConstStr szLocation, oeConstStr szSymbols);
// The handle of a template name, interned when new; null for a name the
// template name rule refuses.
OE_C_API oeConstStr GetEntityTemplateNameReference(oeConstStr szName);
// The information record of the type's implementation factory, or null.
OE_C_API const OE::ENTITY_COMPONENT_INFO* GetEntityComponentInfo(oeConstStr szType);
