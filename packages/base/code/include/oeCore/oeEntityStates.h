// States: plain descriptions of entity components, entities and scenes that
// can be turned into live objects and back. Loaders fill them, scenes create
// entities from them and save entities into them, the studio keeps them for
// undo. States are pooled: release() detaches one from its owner, clears it
// and gives it back; a state is never deleted through these faces.
//
// Names are compared ignoring case. Names, types, templates, layers, tags and
// reference ids given out are handles of the entity name manager (stable
// until the scene system shuts down); entity, scene and reference scene names
// live in their state and stay valid until it changes.
#pragma once

#include "oeCore/oeEntityNames.h"
#include "oeCore/oeResult.h"
#include "oeCore/oeScriptValue.h"
#include "oeCore/oeTypes.h"

#include <cstdint>

namespace OE
{
// No priority given: an entity takes its compiled template's, or 0.
constexpr int16_t NULL_ENTITY_PRIORITY = INT16_MIN;
// No priority given: a component takes its type's default priority.
constexpr int8_t NULL_ENTITY_COMPONENT_PRIORITY = INT8_MIN;

// The name of the layer every scene state has; a new entity state is in it.
inline constexpr char DEFAULT_LAYER_NAME[] = "Default";

// The entity flags byte, which entity states keep too.
constexpr uint8_t ENTITY_FLAG_NOT_SAVED = 0x01;
constexpr uint8_t ENTITY_FLAG_COMPILE = 0x02;
constexpr uint8_t ENTITY_FLAG_REFERENCE = 0x04;
constexpr uint8_t ENTITY_FLAG_NOT_EXPORTED = 0x08;
constexpr uint8_t ENTITY_FLAG_NETWORKED = 0x10;
constexpr uint8_t ENTITY_FLAG_PVS = 0x20;

class IEntityState;
class ISceneState;

// One entity component: name, type, priority, flags and stored properties,
// each a text and, optionally, a typed value by property index.
class IEntityComponentState
{
public:
    virtual oeConstStr getName() const = 0;
    // Attached to an entity state, a name another of its component states
    // holds gives OE_F_ENTITY_COMPONENT_NAME_ALREADY_EXISTS and changes nothing.
    virtual oeResult setName(oeConstStr szName) = 0;
    virtual oeConstStr getType() const = 0;
    // OE_F_INVALID_ENTITY_COMPONENT_TYPE for a bad type name; null clears it.
    virtual oeResult setType(oeConstStr szType) = 0;
    // NULL_ENTITY_COMPONENT_PRIORITY when new.
    virtual int8_t getPriority() const = 0;
    virtual void setPriority(int8_t priority) = 0;
    virtual void setFlags(uint8_t flags) = 0;
    virtual uint8_t getFlags() const = 0;
    // setName, setType, setPriority, setFlags; stops at the first failure.
    virtual oeResult init(oeConstStr szName, oeConstStr szType, int8_t priority, uint8_t flags) = 0;
    // Each out place may be null.
    virtual void getInfo(oeConstStr* pszName, oeConstStr* pszType, int8_t* pPriority, uint8_t* pFlags) const = 0;
    virtual oeUInt getNumProperties() const = 0;
    // The text ("" when empty), or null for a null or unknown name. A given
    // pValue receives a copy of the typed value, made by its type, which the
    // caller frees through pValue->value.pType->freeValue; without a typed
    // value it is cleared with the index NULL_PROPERTY_INDEX.
    virtual oeConstStr getProperty(oeConstStr szName, PROPERTY_VALUE* pValue) const = 0;
    // The same by position in name order; null past the end. pszName may be null.
    virtual oeConstStr getPropertyFromIndex(uint16_t index, oeConstStr* pszName, PROPERTY_VALUE* pValue) const = 0;
    // Stores the property, created when new: a given text replaces the old
    // one, and the typed value is replaced by a copy of pValue, or dropped
    // when pValue is null.
    virtual oeResult setProperty(oeConstStr szName, oeConstStr szText, const PROPERTY_VALUE* pValue) = 0;
    // OE_F_UNKNOWN_ENTITY_PROPERTY_NAME when absent.
    virtual oeResult resetProperty(oeConstStr szName) = 0;
    // OE_F_INVALID_ENTITY_PROPERTY past the end.
    virtual oeResult resetPropertyFromIndex(uint16_t index) = 0;
    virtual void resetProperties() = 0;
    // Properties, type and flags; the name too unless attached.
    virtual void clear() = 0;
    // A new, unattached copy with the typed values copied; null when none can be had.
    virtual IEntityComponentState* clone() const = 0;
    // The entity state that holds it, or null.
    virtual const IEntityState* getEntityState() const = 0;
    virtual IEntityState* getEntityState() = 0;
    virtual void release() = 0;

protected:
    virtual ~IEntityComponentState() = default;
};

// One entity: name, template, layer, priority, flags, network id, reference
// scene, tags in the order they were added, and its component states in name order.
class IEntityState
{
public:
    // "" when empty.
    virtual oeConstStr getName() const = 0;
    // Attached to a scene state, a name another entity state holds gives
    // OE_F_ENTITY_NAME_ALREADY_EXISTS; the same name in another case changes nothing.
    virtual oeResult setName(oeConstStr szName) = 0;
    virtual oeConstStr getTemplate() const = 0;
    // OE_F_INVALID_ENTITY_TEMPLATE_NAME for a bad name; null clears it.
    virtual oeResult setTemplate(oeConstStr szTemplate) = 0;
    virtual void setPriority(int16_t priority) = 0;
    // NULL_ENTITY_PRIORITY when new.
    virtual int16_t getPriority() const = 0;
    virtual void setFlags(uint8_t flags) = 0;
    virtual uint8_t getFlags() const = 0;
    virtual void setNetworkID(oeUInt id) = 0;
    // 0xFFFFFFFF when new.
    virtual oeUInt getNetworkID() const = 0;
    // OE_F_INVALID_LAYER_NAME for a bad name; null stores null.
    virtual oeResult setLayer(oeConstStr szLayer) = 0;
    // DEFAULT_LAYER_NAME when new.
    virtual oeConstStr getLayer() const = 0;
    // setName, setTemplate, setPriority, setFlags; stops at the first failure.
    virtual oeResult init(oeConstStr szName, oeConstStr szTemplate, int16_t priority, uint8_t flags) = 0;
    // Each out place may be null.
    virtual void getInfo(oeConstStr* pszName, oeConstStr* pszTemplate, int16_t* pPriority, uint8_t* pFlags) const = 0;
    virtual oeUInt getNumEntityComponentStates() const = 0;
    // Null when absent.
    virtual const IEntityComponentState* getEntityComponentState(oeConstStr szName) const = 0;
    virtual IEntityComponentState* getEntityComponentState(oeConstStr szName) = 0;
    // Null past the end.
    virtual const IEntityComponentState* getEntityComponentStateFromIndex(uint16_t index) const = 0;
    virtual IEntityComponentState* getEntityComponentStateFromIndex(uint16_t index) = 0;
    // A new attached component state; ppState may be null.
    virtual oeResult createEntityComponentState(oeConstStr szName, oeConstStr szType,
                                                IEntityComponentState** ppState) = 0;
    // OE_F_UNKNOWN_ENTITY_COMPONENT_NAME when absent.
    virtual oeResult destroyEntityComponentState(oeConstStr szName) = 0;
    // OE_F_INVALID_ENTITY_COMPONENT_INDEX past the end.
    virtual oeResult destroyEntityComponentStateFromIndex(uint16_t index) = 0;
    // Copies everything but the tags into pTarget, or into a new state when
    // pTarget is null; a component state of the target with a name this one
    // also has is replaced. Null for a target that is not an entity state of
    // the core (OE_IID_ENTITY_STATE), or when no state can be had.
    virtual IEntityState* clone(IEntityState* pTarget) const = 0;
    virtual void destroyEntityComponentStates() = 0;
    // OE_S_ENTITY_ALREADY_HAS_TAG when the list holds it; OE_F_INVALID_ARG
    // while the entity framework has no tag nodes.
    virtual oeResult addTag(oeConstStr szTag) = 0;
    // 0 also when absent.
    virtual oeResult removeTag(oeConstStr szTag) = 0;
    virtual bool hasTag(oeConstStr szTag) const = 0;
    virtual const ENTITY_TAG* getTagList() const = 0;
    // Back to a new state but for the reference scene name, and the name
    // when attached.
    virtual void clear() = 0;
    // Null when empty.
    virtual oeConstStr getReferenceScene() const = 0;
    virtual void setReferenceScene(oeConstStr szName) = 0;
    // The scene state that holds it, or null.
    virtual const ISceneState* getSceneState() const = 0;
    virtual ISceneState* getSceneState() = 0;
    // OE_IID_ENTITY_STATE gives the state itself.
    virtual oeResult getInterface(oeUInt id, void** ppInterface) = 0;
    virtual void release() = 0;

protected:
    virtual ~IEntityState() = default;
};

// One scene: name, reference id, layers (always "Default"), reference scenes
// by the name of their reference entity, and entity states in name order.
class ISceneState
{
public:
    // "" when empty.
    virtual oeConstStr getName() const = 0;
    virtual void setName(oeConstStr szName) = 0;
    virtual oeConstStr getReferenceID() const = 0;
    // OE_F_INVALID_REFERENCE_SCENE_ID for a bad id; null clears it.
    virtual oeResult setReferenceID(oeConstStr szID) = 0;
    // The number that the next generated entity name tries.
    virtual oeUInt getNextDefaultNameID() const = 0;
    virtual void setNextDefaultNameID(oeUInt id) = 0;
    virtual oeUInt getNumLayers() const = 0;
    // Null past the end; pFlags may be null.
    virtual oeConstStr getLayerFromIndex(oeUInt index, uint8_t* pFlags) const = 0;
    // For "Default", which always exists, sets its flags.
    virtual oeResult createLayer(oeConstStr szName, uint8_t flags) = 0;
    virtual oeResult getLayerFlags(oeConstStr szName, uint8_t* pFlags) const = 0;
    virtual oeResult setLayerFlags(oeConstStr szName, uint8_t flags) = 0;
    // A bad name leaves the active layer as it is; null clears it.
    virtual void setActiveLayer(oeConstStr szName) = 0;
    virtual oeConstStr getActiveLayer() const = 0;
    virtual oeResult destroyLayer(oeConstStr szName) = 0;
    // The reference scene's entity is the entity state of that name, made
    // when absent, marked ENTITY_FLAG_REFERENCE. ppState may be null.
    virtual oeResult createReferenceScene(oeConstStr szID, oeConstStr szLocation, uint8_t flags,
                                          oeConstStr szEntityName, IEntityState** ppState) = 0;
    // The same for the state's name; the reference entity then takes the
    // state's template, flags, priority, layer, reference scene name and
    // copies of its component states.
    virtual oeResult createReferenceSceneFromEntityState(oeConstStr szID, oeConstStr szLocation, uint8_t flags,
                                                         const IEntityState* pState, IEntityState** ppState) = 0;
    virtual oeUInt getNumReferenceScenes() const = 0;
    // The reference entity's name, or null past the end; each out place may be null.
    virtual oeConstStr getReferenceSceneFromIndex(oeUInt index, oeConstStr* pszID, oeConstStr* pszLocation,
                                                  uint8_t* pFlags, IEntityState** ppState) = 0;
    virtual oeResult setReferenceSceneID(oeConstStr szName, oeConstStr szID) = 0;
    virtual oeResult getReferenceSceneID(oeConstStr szName, oeConstStr* pszID) const = 0;
    virtual oeResult setReferenceSceneLocation(oeConstStr szName, oeConstStr szLocation) = 0;
    virtual oeResult getReferenceSceneLocation(oeConstStr szName, oeConstStr* pszLocation) const = 0;
    virtual oeResult setReferenceSceneFlags(oeConstStr szName, uint8_t flags) = 0;
    virtual oeResult getReferenceSceneFlags(oeConstStr szName, uint8_t* pFlags) const = 0;
    // Destroys the entity states of that reference scene and its reference entity.
    virtual oeResult destroyReferenceScene(oeConstStr szName) = 0;
    // A null name is made from the template's name and the next default
    // name number (see MakeDefaultEntityName). ppState may be null.
    virtual oeResult createEntityState(oeConstStr szName, oeConstStr szTemplate, int16_t priority,
                                       IEntityState** ppState) = 0;
    // Attaches a copy (IEntityState::clone, so without tags); ppState may be null.
    virtual oeResult addEntityState(const IEntityState* pState, IEntityState** ppState) = 0;
    virtual oeUInt getNumEntityStates() const = 0;
    virtual const IEntityState* getEntityState(oeConstStr szName) const = 0;
    virtual IEntityState* getEntityState(oeConstStr szName) = 0;
    virtual const IEntityState* getEntityStateFromIndex(oeUInt index) const = 0;
    virtual IEntityState* getEntityStateFromIndex(oeUInt index) = 0;
    // A new scene state with the name, reference id, next default name
    // number, layers and reference scenes; other entity states keep only
    // their name, template, priority, flags and their component states'
    // names, types and property texts. Null when no state can be had.
    virtual ISceneState* clone() const = 0;
    virtual oeResult destroyEntityState(oeConstStr szName) = 0;
    // OE_F_INVALID_ENTITY past the end.
    virtual oeResult destroyEntityStateFromIndex(oeUInt index) = 0;
    virtual void destroyEntityStates() = 0;
    // Back to a new state but for the compiled byte.
    virtual void clear() = 0;
    virtual void release() = 0;
    virtual void setCompiled(uint8_t compiled) = 0;
    virtual uint8_t getCompiled() const = 0;

protected:
    virtual ~ISceneState() = default;
};
}

// A new component state from its pool, or null before the scene system starts.
OE_C_API OE::IEntityComponentState* CreateEntityComponentState();
// A new scene state and a new entity state from their pools; null (reported)
// before the scene system starts.
OE_C_API OE::ISceneState* CreateSceneState();
OE_C_API OE::IEntityState* CreateEntityState();
