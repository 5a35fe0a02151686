// Saving the scene, its entities and their components into states, and the
// network sync of one entity, which sends such a state to the peers.
#include "oeCore/scenes/CScene.h"

#include "oeCore/entities/CCompiledEntityTemplate.h"
#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/events/CEvent_EntitySync.h"
#include "oeCore/oeEntityComponentImpl.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeTrace.h"

namespace OE
{
namespace
{
// saveEntityToState leaves out a component with this bit unless SCENE_SAVE_FLAGGED_COMPONENTS is
// given: flags of 0x03 are caught, 0x01 are not.
constexpr uint8_t COMPONENT_FLAG_HIDDEN = 0x02;

// Null when the component gives no info; the callers hand that null on as the type.
oeConstStr TypeOf(const CEntityComponent* pComponent)
{
    const ENTITY_COMPONENT_INFO* const pInfo = pComponent->getInfo();
    return pInfo ? pInfo->szType : nullptr;
}

// Null when there is no template name, manager or scene. The savers take null as nothing to
// compare with: the entity's priority is written as it is, and values are measured against their
// defaults alone. The scene's two modes take part in the lookup, so one template name may give
// different compiled templates.
CCompiledEntityTemplate* CompiledTemplateOf(oeConstStr szTemplate, const CScene* pScene)
{
    if (!szTemplate || !g_pEntityTemplateManager || !pScene)
        return nullptr;
    return g_pEntityTemplateManager->getCompiledEntityTemplate(szTemplate, pScene->getSceneMode(),
                                                               pScene->getNetworkMode());
}

// The save's own scratch values, or the scene's when they are free.
class CSaveValues
{
public:
    // The first save borrows the shared array and marks it busy. A save started from within it,
    // say by a component's saveProperties, finds the mark and works in m_Own, so the outer save's
    // values are not overwritten while it still reads them.
    CSaveValues(CArray<PROPERTY_VALUE>& shared, bool& bBusy) : m_rBusy(bBusy)
    {
        m_pValues = bBusy ? &m_Own : &shared;
        m_bOwnsBusy = !bBusy;
        bBusy = true;
    }
    ~CSaveValues()
    {
        // Runs on every way out of a save, a failed keep included. The array keeps its size, so
        // the next borrower seldom has to allocate.
        for (PROPERTY_VALUE& value : *m_pValues)
            FreeScriptValue(&value.value);
        // Only the borrower clears the mark. If a nested save did, the next one would be given the
        // shared array while the outermost still uses it.
        if (m_bOwnsBusy)
            m_rBusy = false;
    }
    CSaveValues(const CSaveValues&) = delete;
    CSaveValues& operator=(const CSaveValues&) = delete;

    // To be called once per object: a second call would overwrite values not yet freed. The
    // pointer holds until the object goes.
    PROPERTY_VALUE* take(uint16_t count)
    {
        // Grows but never shrinks: after a component of 12 properties, one of 5 still finds 12
        // elements. All 12 are reset below, since the destructor frees the whole array and not
        // just the 5 in use.
        if (m_pValues->size() < count)
            m_pValues->resize(count);
        for (PROPERTY_VALUE& value : *m_pValues)
            value = PROPERTY_VALUE{};
        return m_pValues->begin();
    }

private:
    CArray<PROPERTY_VALUE> m_Own;
    CArray<PROPERTY_VALUE>* m_pValues;
    bool& m_rBusy;
    bool m_bOwnsBusy;
};

// One mark for the saves of all scenes, so a save nested in another scene's save also takes its
// own array.
bool g_bSaveValuesBusy = false;
}

namespace
{
// A kept value into a state: as its value, or as its value type's text.
oeResult StoreProperty(IEntityComponentState* pState, oeConstStr szName, PROPERTY_VALUE& value, uint8_t flags)
{
    // The state gets either the text or the value, and null for the other.
    if (flags & SCENE_SAVE_TYPED_VALUES)
        return pState->setProperty(szName, nullptr, &value);
    oeConstStr szText = nullptr;
    // pType is not tested here: saveComponentPropertiesInto passes over values without a type
    // before they are kept.
    const oeResult result = value.value.pType->toString(&szText, &value.value);
    // A conversion that succeeds without a text is stored as an empty string; one that fails
    // stores nothing and ends the component's walk.
    return OE_SUCCEEDED(result) ? pState->setProperty(szName, szText ? szText : "", nullptr) : result;
}
}

// Each value the rule keeps goes to keep(name, value), in order; its failure
// ends the walk. So the state is asked for only when a value is kept: an
// unchanged component of the template costs no state.
template<class KEEP>
oeResult CScene::saveComponentPropertiesInto(const CEntityComponent* pComponent, CScene* pScene, uint8_t flags,
                                             ICompiledEntityTemplateComponent* pTemplateComponent, KEEP&& keep,
                                             oeUInt* pNumStored)
{
    // Set before the early return, so that a component with nothing to save reports 0.
    if (pNumStored)
        *pNumStored = 0;
    IScriptable* const pScriptable = scriptableOf(pComponent);
    const SCRIPTING_INFO* const pInfo = pScriptable ? pScriptable->getScriptingInfo() : nullptr;
    // Nothing to read counts as success, not as an error.
    if (!pInfo || pInfo->numProperties == 0 || !pScene)
        return 0;
    // Must outlive the loop: keep is handed references into this array, and they are freed when
    // scratch goes. A receiver that needs a value later has to copy it during the call.
    CSaveValues scratch(pScene->m_SaveValues, g_bSaveValuesBusy);
    PROPERTY_VALUE* const values = scratch.take(pInfo->numProperties);
    uint16_t count = pInfo->numProperties;
    // A property that cannot be read is warned about and left out.
    pScriptable->saveProperties(&count, values);
    // The component may change count. With 4 properties and a returned 6, the loop still ends at
    // 4, within what take() provided.
    if (count > pInfo->numProperties)
        count = pInfo->numProperties;
    const CEntity* const pEntity = pComponent->getEntityRecord();
    const oeConstStr szEntity = pEntity ? pEntity->getNameText() : nullptr;
    const oeConstStr szType = TypeOf(pComponent);
    oeResult result = 0;
    oeUInt stored = 0;
    for (uint16_t i = 0; i < count; ++i)
    {
        PROPERTY_VALUE& value = values[i];
        // A value belongs to its property by its index, not by its place: values[0] may carry
        // index 3. The range test guards the lookup in properties below.
        if (value.index >= pInfo->numProperties || !value.value.pType)
            continue;
        if (flags & SCENE_SAVE_CHANGES_ONLY)
        {
            // The template decides whenever it has the property, and the default only when it has
            // not. With a default of 0 and a template value of 5, an entity's 0 is kept, as
            // leaving it out would bring back the 5. Without the property in the template, the
            // same 0 is left out.
            bool bFound = false;
            const bool bSame =
                pTemplateComponent && pTemplateComponent->propertyValueMatches(&value, szEntity, &bFound);
            if (bFound ? bSame : IsDefaultPropertyValue(&value, szType, pComponent))
                continue;
        }
        result = keep(pInfo->properties[value.index].szName, value);
        // Leaves the loop rather than the method, so the count is still reported: if the third
        // kept value fails, it is 2.
        if (OE_FAILED(result))
            break;
        ++stored;
    }
    if (pNumStored)
        *pNumStored = stored;
    return result;
}

// The flags serve twice: SCENE_SAVE_CHANGES_ONLY chooses the values, SCENE_SAVE_TYPED_VALUES the
// form in which StoreProperty writes them. The state has to exist already.
oeResult CScene::saveComponentProperties(const CEntityComponent* pComponent, CScene* pScene, uint8_t flags,
                                         ICompiledEntityTemplateComponent* pTemplateComponent,
                                         IEntityComponentState* pState, oeUInt* pNumStored)
{
    return saveComponentPropertiesInto(
        pComponent, pScene, flags, pTemplateComponent,
        [pState, flags](oeConstStr szName, PROPERTY_VALUE& value) { return StoreProperty(pState, szName, value, flags); },
        pNumStored);
}

// The sink receives the value itself and picks its own form, so SCENE_SAVE_TYPED_VALUES changes
// nothing here. A failure it returns ends the walk and comes back to the caller.
oeResult CScene::keepComponentProperties(const CEntityComponent* pComponent, CScene* pScene, uint8_t flags,
                                         ICompiledEntityTemplateComponent* pTemplateComponent, IPropertySink& sink)
{
    return saveComponentPropertiesInto(
        pComponent, pScene, flags, pTemplateComponent,
        [&sink](oeConstStr szName, PROPERTY_VALUE& value) { return sink.keepProperty(szName, value); }, nullptr);
}

// The state is the caller's, so it is initialised even if no value is kept; saveEntityToState
// instead makes component states on demand.
oeResult CScene::saveComponentToState(const CEntityComponent* pComponent, const CCompiledEntityTemplate* pTemplate,
                                      CScene* pScene, uint8_t flags, IEntityComponentState* pState)
{
    const oeResult result = pState->init(pComponent->getNameHandle(), TypeOf(pComponent),
                                         pComponent->getPriorityValue(), pComponent->IEntityComponent::getFlags());
    if (OE_FAILED(result))
        return result;
    // Matched by the component's name, not its type. Without a match, values are compared with
    // their defaults.
    ICompiledEntityTemplateComponent* const pTemplateComponent =
        pTemplate ? pTemplate->findComponent(pComponent->getNameHandle()) : nullptr;
    return saveComponentProperties(pComponent, pScene, flags, pTemplateComponent, pState, nullptr);
}

oeResult CScene::saveEntityComponentState(const IEntityComponent* pInterface, uint8_t flags,
                                          IEntityComponentState* pState)
{
    CTraceScope trace("OE::CScene::saveEntityComponentState");
    CRunningCall running(*this, "OE::CScene::saveEntityComponentState");
    if (!pInterface || !pState)
        return OE_F_INVALID_ARG;
    const CEntityComponent* const pComponent = CEntityComponent::fromInterface(pInterface);
    if (!pComponent->isExisting())
        return OE_F_INVALID_ENTITY_COMPONENT;
    const CEntity* const pEntity = pComponent->getEntityRecord();
    const CCompiledEntityTemplate* const pTemplate =
        pEntity ? CompiledTemplateOf(pEntity->getTemplateName(), this) : nullptr;
    return GuardedCall(OE_F_OUT_OF_MEMORY,
                       [&] { return saveComponentToState(pComponent, pTemplate, this, flags, pState); });
}

// Shared by saveEntityState, saveState and syncEntity, which see to it that state and entity are
// there. The first failure returns at once and leaves the state partly filled.
oeResult CScene::saveEntityToState(IEntityState* pState, CScene* pScene, const CEntity* pEntity, uint8_t flags)
{
    const CCompiledEntityTemplate* const pTemplate = CompiledTemplateOf(pEntity->getTemplateName(), pScene);
    int16_t priority = pEntity->getPriorityValue();
    // The null priority stands for "as in the template": with 10 in both it is written, while an
    // entity changed to 12 writes 12.
    if ((flags & SCENE_SAVE_CHANGES_ONLY) && pTemplate && priority == pTemplate->getPriority())
        priority = NULL_ENTITY_PRIORITY;
    // What the state held before is replaced.
    pState->destroyEntityComponentStates();
    pState->setNetworkID(pEntity->getNetworkIDValue());
    oeResult result = pState->init(pEntity->getNameText(), pEntity->getTemplateName(), priority,
                                   pEntity->getFlagsByte());
    if (OE_FAILED(result))
        return result;
    // A copy or an undone destruction lands where the entity was.
    const ISceneLayer* const pLayer = pEntity->getLayerLink();
    result = pState->setLayer(pLayer ? pLayer->getName() : nullptr);
    if (OE_FAILED(result))
        return result;
    // The cast is unchecked, so the link must point to a CReferenceScene.
    const CReferenceScene* const pReferenceScene =
        static_cast<const CReferenceScene*>(pEntity->getReferenceSceneLink());
    pState->setReferenceScene(pReferenceScene ? pReferenceScene->getEntityName() : nullptr);
    for (const ENTITY_TAG* pTag = pEntity->getTags(); pTag; pTag = pTag->next)
    {
        result = pState->addTag(pTag->name);
        if (OE_FAILED(result))
            return result;
    }
    for (CEntityComponent* pComponent : pEntity->getComponents())
    {
        const uint8_t componentFlags = pComponent->IEntityComponent::getFlags();
        if (!pComponent->isExisting() ||
            ((componentFlags & COMPONENT_FLAG_HIDDEN) && !(flags & SCENE_SAVE_FLAGGED_COMPONENTS)))
            continue;
        // Stays null until the first value is kept. A component with no kept value still gets an
        // empty state after the walk if the save is a full one or the template lacks it, as
        // otherwise nothing would tell that it exists.
        IEntityComponentState* pComponentState = nullptr;
        oeResult made = 0;
        // Makes the state at most once. A failure stays in made, so later calls return null
        // without trying again.
        auto makeState = [&]() -> IEntityComponentState* {
            if (!pComponentState && OE_SUCCEEDED(made))
            {
                made = pState->createEntityComponentState(pComponent->getNameHandle(), TypeOf(pComponent),
                                                          &pComponentState);
                // Success without a state is turned into a failure, so that null always comes with
                // a reason to return.
                if (OE_SUCCEEDED(made) && !pComponentState)
                    made = OE_F_FAIL;
                if (pComponentState)
                {
                    pComponentState->setFlags(componentFlags);
                    pComponentState->setPriority(pComponent->getPriorityValue());
                }
            }
            return pComponentState;
        };
        ICompiledEntityTemplateComponent* const pTemplateComponent =
            pTemplate ? pTemplate->findComponent(pComponent->getNameHandle()) : nullptr;
        result = saveComponentPropertiesInto(
            pComponent, pScene, flags, pTemplateComponent,
            [&](oeConstStr szName, PROPERTY_VALUE& value) {
                IEntityComponentState* const pKept = makeState();
                return pKept ? StoreProperty(pKept, szName, value, flags) : OE_F_FAIL;
            },
            nullptr);
        // Tested before result, which holds only the general OE_F_FAIL from the lambda when the
        // state could not be made; made has the actual cause.
        if (OE_FAILED(made))
            return made;
        if (OE_FAILED(result))
            return result;
        // With nothing of its own, a component of the template is left to it.
        if (!pComponentState && !((flags & SCENE_SAVE_CHANGES_ONLY) && pTemplateComponent) && !makeState())
            return made;
    }
    return 0;
}

oeResult CScene::saveEntityState(const IEntity* pInterface, uint8_t flags, IEntityState* pState)
{
    CTraceScope trace("OE::CScene::saveEntityState");
    CRunningCall running(*this, "OE::CScene::saveEntityState");
    if (!pInterface || !pState)
        return OE_F_INVALID_ARG;
    const CEntity* const pEntity = CEntity::fromInterface(pInterface);
    // Stricter than saveState: an entity merely marked for destruction is refused here too.
    if (pEntity->getStateByte() & (CEntity::STATE_TO_BE_DESTROYED | CEntity::STATE_DESTROYED))
        return OE_F_INVALID_ENTITY;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] { return saveEntityToState(pState, this, pEntity, flags); });
}

oeResult CScene::saveState(uint8_t flags, ISceneState* pState)
{
    CTraceScope trace("OE::CScene::saveState");
    CRunningCall running(*this, "OE::CScene::saveState");
    if (!pState)
        return OE_F_INVALID_ARG;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        pState->setName(m_szName);
        pState->setNextDefaultNameID(m_NextDefaultNameID);
        oeResult result = pState->setReferenceID(m_szReferenceID);
        if (OE_FAILED(result))
            return result;
        for (CSceneLayer* pLayer : m_Layers)
        {
            result = pState->createLayer(pLayer->getName(), pLayer->getFlags());
            if (OE_FAILED(result))
                return result;
        }
        // After the layers: the state takes only a layer it has.
        pState->setActiveLayer(m_pActiveLayer ? m_pActiveLayer->getName() : nullptr);
        // The entities behind reference scenes are saved here, together with name and location;
        // the entity loop below passes over those flagged ENTITY_FLAG_REFERENCE.
        for (CReferenceScene* pReferenceScene : m_ReferenceScenes)
        {
            const CEntity* const pEntity = pReferenceScene->getEntityRecord();
            if (!pEntity || (pEntity->getFlagsByte() & ENTITY_FLAG_NOT_SAVED))
                continue;
            IEntityState* pEntityState = nullptr;
            result = pState->createReferenceScene(pReferenceScene->getName(), pReferenceScene->getLocation(),
                                                  pReferenceScene->getFlags(), pEntity->getNameText(), &pEntityState);
            // Success without a state is no error here: the entity's contents are skipped and the
            // save goes on.
            if (OE_SUCCEEDED(result) && pEntityState)
                result = saveEntityToState(pEntityState, this, pEntity, flags);
            if (OE_FAILED(result))
                return result;
        }
        // Over a snapshot, held: the components' saves are outside code.
        const CHeldEntities held(*this, true, false);
        for (CEntity* pEntity : held)
        {
            // One that left the scene meanwhile is passed over; one marked is saved, as before.
            if ((pEntity->getStateByte() & (CEntity::STATE_DESTROYED | CEntity::STATE_PRE_CACHED)) ||
                (pEntity->getFlagsByte() & (ENTITY_FLAG_NOT_SAVED | ENTITY_FLAG_REFERENCE)))
                continue;
            IEntityState* pEntityState = nullptr;
            // This priority is not final: saveEntityToState initialises the state again and may
            // put the null priority in its place.
            result = pState->createEntityState(pEntity->getNameText(), pEntity->getTemplateName(),
                                               pEntity->getPriorityValue(), &pEntityState);
            if (OE_SUCCEEDED(result) && pEntityState)
                result = saveEntityToState(pEntityState, this, pEntity, flags);
            // Ends the loop with the failure in result, which is returned below; entities saved
            // before it stay in the state.
            if (OE_FAILED(result))
                break;
        }
        return result;
    });
}

oeResult CScene::syncEntity(CEntity* pEntity)
{
    CTraceScope trace("OE::CScene::syncEntity");
    CRunningCall running(*this, "OE::CScene::syncEntity");
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        CEvent_EntitySync event;
        IEntityState* const pState = event.getEntityState();
        if (!pState)
            return OE_F_FAIL;
        // Peers get only what differs from the template or the defaults, as typed values instead
        // of text. Hidden components stay out, since SCENE_SAVE_FLAGGED_COMPONENTS is not among
        // the flags.
        const oeResult result =
            saveEntityToState(pState, this, pEntity, SCENE_SAVE_CHANGES_ONLY | SCENE_SAVE_TYPED_VALUES);
        // Returning before the event is raised keeps a partly filled state from being sent.
        if (OE_FAILED(result))
            return result;
        CEventManager* const pManager = CEventManager::getInstance();
        return pManager ? pManager->raiseSceneEvent(&event, this, EVENT_SEND_TO_PEERS, nullptr) : OE_F_FAIL;
    });
}
}
