// The scene's operations on its entities' components: adding and removing
// them, finding one by its full name, and reading, writing and resetting their
// properties and running their commands by name.
#include "oeCore/scenes/CScene.h"

#include "oeCore/entities/Entities.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/oeEntityComponentImpl.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeTrace.h"
#include "oeCore/reflection/PropertyText.h"

namespace OE
{
namespace
{
// Takes what scriptableOf gives, null included: a component without a scriptable implementation
// has a null description, so a caller can chain the two calls.
const SCRIPTING_INFO* ScriptingInfoOf(IScriptable* pScriptable)
{
    return pScriptable ? pScriptable->getScriptingInfo() : nullptr;
}
}

// Asks the component's implementation for its scripting interface. The result is null when there
// is no implementation or it refuses the interface, so each caller has to allow for that.
IScriptable* CScene::scriptableOf(const CEntityComponent* pComponent)
{
    IEntityComponentImpl* const pImpl = pComponent->getImpl();
    void* pScriptable = nullptr;
    if (!pImpl || OE_FAILED(pImpl->getInterface(OE_IID_SCRIPTABLE, &pScriptable)))
        return nullptr;
    return static_cast<IScriptable*>(pScriptable);
}

// A component that is marked, destroyed or only a stand-in is not there.
oeResult CScene::findLiveComponent(oeConstStr szEntity, oeConstStr szComponent, CEntity** ppEntity,
                                   CEntityComponent** ppComponent) const
{
    // The entity is looked up first, so an unknown entity is reported as such even when the
    // component name is null or wrong too. The outputs are written on success alone; on failure
    // the caller's variables keep what they held.
    CEntity* const pEntity = findLiveEntity(szEntity);
    if (!pEntity)
        return OE_F_UNKNOWN_ENTITY_NAME;
    CEntityComponent* const pComponent = szComponent ? pEntity->findEntityComponent(szComponent) : nullptr;
    if (!pComponent || !pComponent->isExisting())
        return OE_F_UNKNOWN_ENTITY_COMPONENT_NAME;
    // ppEntity is optional, and the callers here pass null for it; ppComponent must point
    // somewhere.
    if (ppEntity)
        *ppEntity = pEntity;
    *ppComponent = pComponent;
    return 0;
}

// Hands the addition to the entity that the name finds. The output is cleared before the lookup,
// so an unknown entity leaves null there and not an old pointer.
oeResult CScene::addEntityComponent(oeConstStr szEntity, const IEntityComponentState* pState,
                                    IEntityComponent** ppComponent)
{
    CTraceScope trace("OE::CScene::addEntityComponent");
    CRunningCall running(*this, "OE::CScene::addEntityComponent");
    if (ppComponent)
        *ppComponent = nullptr;
    CEntity* const pEntity = findLiveEntity(szEntity);
    if (!pEntity)
        return OE_F_UNKNOWN_ENTITY_NAME;
    // The qualified name picks the version that IEntity declares, without virtual dispatch and
    // past any function of the same name in CEntity.
    return pEntity->IEntity::addEntityComponent(pState, ppComponent);
}

// Packs the loose arguments into a temporary state and passes it to the overload above, which does
// the addition. That overload marks the running call and looks the entity up again; the lookup
// here spares making a state for an unknown name.
oeResult CScene::addEntityComponent(oeConstStr szEntity, oeConstStr szName, oeConstStr szType, int8_t priority,
                                    uint8_t flags, IEntityComponent** ppComponent)
{
    CTraceScope trace("OE::CScene::addEntityComponent");
    if (ppComponent)
        *ppComponent = nullptr;
    if (!findLiveEntity(szEntity))
        return OE_F_UNKNOWN_ENTITY_NAME;
    // A guarded call that ends with the null given as its first argument meets the same check as a
    // creation that returned null: both become OE_F_FAIL.
    IEntityComponentState* const pState = GuardedCall(static_cast<IEntityComponentState*>(nullptr),
                                                      [this] { return createEntityComponentState(); });
    if (!pState)
        return OE_F_FAIL;
    oeResult result = pState->init(szName, szType, priority, flags);
    if (OE_SUCCEEDED(result))
        result = addEntityComponent(szEntity, pState, ppComponent);
    // Reached whether init and the addition succeeded or failed, so the reference to the state is
    // dropped once on either path.
    pState->release();
    return result;
}

oeResult CScene::removeEntityComponent(oeConstStr szEntity, oeConstStr szComponent, bool bDeferred)
{
    CTraceScope trace("OE::CScene::removeEntityComponent");
    CRunningCall running(*this, "OE::CScene::removeEntityComponent");
    CEntity* const pEntity = findLiveEntity(szEntity);
    if (!pEntity)
        return OE_F_UNKNOWN_ENTITY_NAME;
    return pEntity->IEntity::removeEntityComponent(szComponent, bDeferred);
}

oeResult CScene::removeEntityComponent(oeConstStr szEntity, IEntityComponent* pComponent, bool bDeferred)
{
    CTraceScope trace("OE::CScene::removeEntityComponent");
    CRunningCall running(*this, "OE::CScene::removeEntityComponent");
    CEntity* const pEntity = findLiveEntity(szEntity);
    if (!pEntity)
        return OE_F_UNKNOWN_ENTITY_NAME;
    return pEntity->IEntity::removeEntityComponent(pComponent, bDeferred);
}

oeResult CScene::acquireEntityComponentFromFullName(oeConstStr szFullName, IEntityComponent** ppComponent,
                                                    bool bCreate)
{
    CTraceScope trace("OE::CScene::acquireEntityComponentFromFullName");
    if (!OE_VERIFY_TEXT(ppComponent, "ppComponent"))
        return OE_F_INVALID_ARG;
    *ppComponent = nullptr;
    // A null name is answered as an unknown entity, before the split would read it.
    if (!szFullName)
        return OE_F_UNKNOWN_ENTITY_NAME;
    char szEntity[ENTITY_NAME_SIZE];
    char szComponent[ENTITY_COMPONENT_NAME_SIZE];
    // The component's buffer comes before the entity's, the reverse of the order in the lookups;
    // swapped, the entity would be sought under the component's name.
    SplitEntityComponentName(szFullName, szComponent, szEntity);
    CEntity* const pEntity = findLiveEntity(szEntity);
    if (!pEntity)
        return OE_F_UNKNOWN_ENTITY_NAME;
    return pEntity->IEntity::acquireEntityComponent(szComponent, ppComponent, bCreate);
}

// Properties and commands.

oeResult CScene::setEntityProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty,
                                   const SCRIPT_VALUE* pValue)
{
    CTraceScope trace("OE::CScene::setEntityProperty");
    CRunningCall running(*this, "OE::CScene::setEntityProperty");
    CEntityComponent* pComponent = nullptr;
    const oeResult found = findLiveComponent(szEntity, szComponent, nullptr, &pComponent);
    if (OE_FAILED(found))
        return found;
    IScriptable* const pScriptable = scriptableOf(pComponent);
    // A null name counts as a property that does not exist. The test of the index also covers
    // pScriptable, which is used further down without a test of its own.
    const int16_t index = szProperty ? FindPropertyIndex(szProperty, ScriptingInfoOf(pScriptable)) : -1;
    if (index < 0)
        return OE_F_UNKNOWN_ENTITY_PROPERTY_NAME;
    // Tested after the name, so a wrong property name is what gets reported when the value is null
    // as well.
    if (!OE_VERIFY_TEXT(pValue, "pValue"))
        return OE_F_INVALID_ARG;
    // The implementation copies what it keeps; the caller's value stays the caller's.
    PROPERTY_VALUE property;
    // Negative indices are out by now, so the cast keeps the number: 5 stays 5, while -1 would
    // have become 65535.
    property.index = static_cast<uint16_t>(index);
    property.value = *pValue;
    return GuardedCall(OE_F_FAIL, [&] { return pScriptable->setProperty(&property); });
}

oeResult CScene::setEntityProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty,
                                   oeConstStr szValue)
{
    CTraceScope trace("OE::CScene::setEntityProperty");
    CRunningCall running(*this, "OE::CScene::setEntityProperty");
    CEntityComponent* pComponent = nullptr;
    const oeResult found = findLiveComponent(szEntity, szComponent, nullptr, &pComponent);
    if (OE_FAILED(found))
        return found;
    IScriptable* const pScriptable = scriptableOf(pComponent);
    const SCRIPTING_INFO* const pInfo = ScriptingInfoOf(pScriptable);
    // Without a description there is no type to read the text as.
    if (!OE_VERIFY_TEXT(pInfo, "p_scripting_info"))
        return OE_F_INVALID_ARG;
    uint16_t index = NULL_PROPERTY_INDEX;
    // One lookup gives both the description, whose type name tells how to read the text, and the
    // index through its last argument. The index counts only when the description was found.
    const PROPERTY_INFO* const pPropertyInfo = szProperty ? FindPropertyInfo(szProperty, pInfo, &index) : nullptr;
    if (!pPropertyInfo)
        return OE_F_UNKNOWN_ENTITY_PROPERTY_NAME;
    return GuardedCall(OE_F_FAIL,
                       [&] { return SetPropertyFromText(pScriptable, index, pPropertyInfo->szType, szValue); });
}

oeResult CScene::getEntityProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty,
                                   SCRIPT_VALUE* pValue)
{
    CTraceScope trace("OE::CScene::getEntityProperty");
    CRunningCall running(*this, "OE::CScene::getEntityProperty");
    CEntityComponent* pComponent = nullptr;
    const oeResult found = findLiveComponent(szEntity, szComponent, nullptr, &pComponent);
    if (OE_FAILED(found))
        return found;
    IScriptable* const pScriptable = scriptableOf(pComponent);
    const int16_t index = szProperty ? FindPropertyIndex(szProperty, ScriptingInfoOf(pScriptable)) : -1;
    if (index < 0)
        return OE_F_UNKNOWN_ENTITY_PROPERTY_NAME;
    // A null pValue turns the call into a test: success means that the entity, the component and
    // the property were found, and nothing is read.
    if (!pValue)
        return 0;
    // Zeroed, since the value is copied out even when the read fails: an implementation that fills
    // nothing leaves the caller a zeroed value and not stray bytes.
    PROPERTY_VALUE property = {};
    property.index = static_cast<uint16_t>(index);
    const oeResult result = GuardedCall(OE_F_FAIL, [&] { return pScriptable->getProperty(&property); });
    // What the implementation filled is the caller's to free.
    *pValue = property.value;
    return result;
}

// Puts a property back to the text that the entity's own template gives it. Where there is nothing
// to go back to, because there is no template, no such component in it or no text for the
// property, the call succeeds and changes nothing.
oeResult CScene::resetEntityProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty)
{
    CTraceScope trace("OE::CScene::resetEntityProperty");
    CRunningCall running(*this, "OE::CScene::resetEntityProperty");
    CEntity* const pEntity = findLiveEntity(szEntity);
    if (!pEntity)
        return OE_F_UNKNOWN_ENTITY_NAME;
    IEntityTemplate* const pTemplate = pEntity->getEntityTemplate();
    if (!pTemplate)
        return 0;
    CEntityComponent* pComponent = nullptr;
    const oeResult found = findLiveComponent(szEntity, szComponent, nullptr, &pComponent);
    if (OE_FAILED(found))
        return found;
    // The template's own component: a value that only a parent gives is not reset.
    const IEntityTemplateComponent* const pTemplateComponent = pTemplate->getComponent(szComponent);
    // This return comes before the property's name is looked at, so a wrong name is reported only
    // for a component that the template holds.
    if (!pTemplateComponent)
        return 0;
    IScriptable* const pScriptable = scriptableOf(pComponent);
    const SCRIPTING_INFO* const pInfo = ScriptingInfoOf(pScriptable);
    const int16_t index = szProperty ? FindPropertyIndex(szProperty, pInfo) : -1;
    if (index < 0)
        return OE_F_UNKNOWN_ENTITY_PROPERTY_NAME;
    const oeConstStr szText = pTemplateComponent->getProperty(szProperty);
    if (!szText)
        return 0;
    uint16_t infoIndex = NULL_PROPERTY_INDEX;
    // The set needs the type name besides the index found above, as the template keeps its values
    // as text.
    const PROPERTY_INFO* const pPropertyInfo = FindPropertyInfo(szProperty, pInfo, &infoIndex);
    if (!OE_VERIFY_TEXT(pPropertyInfo, "p_prop_info"))
        return OE_F_INVALID_ARG;
    return GuardedCall(OE_F_FAIL, [&] {
        return SetPropertyFromText(pScriptable, static_cast<uint16_t>(index), pPropertyInfo->szType, szText);
    });
}

// Turns the command's name into its index in the component's description and runs it by that
// index. The arguments and the result pointer go to the implementation as given, so numArgs must
// match what pArgs points to.
oeResult CScene::executeEntityCommand(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szCommand,
                                      oeUInt numArgs, const SCRIPT_VALUE* pArgs, SCRIPT_VALUE* pResult)
{
    CTraceScope trace("OE::CScene::executeEntityCommand");
    CRunningCall running(*this, "OE::CScene::executeEntityCommand");
    CEntityComponent* pComponent = nullptr;
    const oeResult found = findLiveComponent(szEntity, szComponent, nullptr, &pComponent);
    if (OE_FAILED(found))
        return found;
    IScriptable* const pScriptable = scriptableOf(pComponent);
    const int16_t index = szCommand ? FindCommandIndex(szCommand, ScriptingInfoOf(pScriptable)) : -1;
    if (index < 0)
        return OE_F_UNKNOWN_ENTITY_COMMAND_NAME;
    return GuardedCall(OE_F_FAIL, [&] {
        return pScriptable->executeCommand(static_cast<uint16_t>(index), numArgs, pArgs, pResult);
    });
}
}
