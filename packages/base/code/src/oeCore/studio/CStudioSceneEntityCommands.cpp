// The studio scene's entity and component edits.
#include "oeCore/studio/StudioUndoCommands.h"

#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityStates.h"

namespace OE
{
namespace
{
// What an undone destruction makes again: what differs from the template,
// and the components that saves usually leave out.
constexpr uint8_t DESTROYED_ENTITY_SAVE_FLAGS = SCENE_SAVE_CHANGES_ONLY | SCENE_SAVE_FLAGGED_COMPONENTS;

// A copy of the state with its tags, which IEntityState::clone leaves out.
IEntityState* CopyEntityState(const IEntityState& state)
{
    IEntityState* const pCopy = state.clone(nullptr);
    if (!pCopy)
        return nullptr;
    // One tag that can't be added drops the whole copy: the caller gets a complete copy or null.
    for (const ENTITY_TAG* pTag = state.getTagList(); pTag; pTag = pTag->next)
    {
        if (OE_FAILED(pCopy->addTag(pTag->name)))
        {
            pCopy->release();
            return nullptr;
        }
    }
    return pCopy;
}
}

// CCreateEntity

CStudioScene::CCreateEntity::~CCreateEntity()
{
    if (m_pState)
        m_pState->release();
}

// Works on its own copy of the state, so later changes by the caller don't reach a redo. If a
// later step fails, the copy stays in m_pState and the destructor releases it.
oeResult CStudioScene::CCreateEntity::init(const IEntityState* pState, bool bWarmUp, IEntity** ppEntity)
{
    if (!pState)
        return OE_F_INVALID_ARG;
    // A longer name is no entity's; cut, its mirror would name another.
    char szGiven[ENTITY_NAME_SIZE];
    // Only the check counts here: szGiven isn't read afterwards.
    if (!CopyWholeName(szGiven, pState->getName()))
        return OE_F_INVALID_ENTITY_NAME;
    m_pState = CopyEntityState(*pState);
    if (!m_pState)
        return OE_F_OUT_OF_MEMORY;
    // Named now, so that the creation, its mirror and its undo use one name.
    const oeConstStr szName = m_pState->getName();
    if ((!szName || !*szName) && m_pState->getTemplate())
    {
        char szDefault[ENTITY_NAME_SIZE];
        const oeResult result = studio().generateDefaultName(szDefault, m_pState->getTemplate());
        if (OE_FAILED(result))
            return result;
        // The generated name goes into the copy; the caller's state keeps its empty name.
        const oeResult named = m_pState->setName(szDefault);
        if (OE_FAILED(named))
            return named;
    }
    m_bWarmUp = bWarmUp;
    m_ppOut = ppEntity;
    describe({m_pState->getName(), " created"});
    return 0;
}

// Undo destroys with deferral, so on a redo the previous entity may still hold the name. That
// destruction is finished before the mirror message and the creation.
oeResult CStudioScene::CCreateEntity::doExecute()
{
    finishPendingDestruction(m_pState->getName());
    mirrorCreate(*m_pState);
    // The caller's place is used for the first run only. It is cleared before the call, so a redo
    // passes null and never writes to a variable that may be long gone.
    IEntity** const ppOut = m_ppOut;
    m_ppOut = nullptr;
    return scene().createEntity(m_pState, m_bWarmUp, ppOut);
}

// Finds the entity by name, not by pointer, because each redo makes a new entity.
oeResult CStudioScene::CCreateEntity::doUnExecute()
{
    mirrorDestroy(m_pState->getName(), true);
    return scene().destroyEntity(m_pState->getName(), true);
}

// CDestroyEntity

CStudioScene::CDestroyEntity::~CDestroyEntity()
{
    if (m_pState)
        m_pState->release();
}

// Saves the entity's state while it still exists, since undo has nothing else to rebuild it from.
// The lookup can succeed and still give no entity, so the result and the pointer are checked
// separately.
oeResult CStudioScene::CDestroyEntity::init(oeConstStr szName, bool bDeferred)
{
    IEntity* pEntity = nullptr;
    oeResult result = studio().acquireEntity(szName, &pEntity, false);
    if (OE_FAILED(result))
        return result;
    if (!pEntity)
        return OE_F_UNKNOWN_ENTITY_NAME;
    m_pState = CreateEntityState();
    // Both outcomes pass through the release below, so the entity's reference is dropped even when
    // no state could be made.
    result = m_pState ? studio().saveEntityState(pEntity, DESTROYED_ENTITY_SAVE_FLAGS, m_pState) : OE_F_OUT_OF_MEMORY;
    pEntity->release();
    if (OE_FAILED(result))
        return result;
    m_bDeferred = bDeferred;
    describe({m_pState->getName(), " destroyed"});
    return 0;
}

oeResult CStudioScene::CDestroyEntity::doExecute()
{
    mirrorDestroy(m_pState->getName(), m_bDeferred);
    return scene().destroyEntity(m_pState->getName(), m_bDeferred);
}

// A deferred destruction may not have happened yet when the undo comes, so it is finished first to
// free the name. What comes back is a new entity made from the saved state.
oeResult CStudioScene::CDestroyEntity::doUnExecute()
{
    finishPendingDestruction(m_pState->getName());
    mirrorCreate(*m_pState);
    return scene().createEntity(m_pState, true, nullptr);
}

// CCloneEntity

CStudioScene::CCloneEntity::~CCloneEntity()
{
    if (m_pSource)
        m_pSource->release();
}

// Takes the given name or generates one from the source's template. The name is fixed here, so
// that the clone, its mirror and its undo agree on it.
oeResult CStudioScene::CCloneEntity::init(IEntity* pSource, oeConstStr szNewName, bool bWarmUp, IEntity** ppClone)
{
    if (!pSource)
        return OE_F_INVALID_ENTITY;
    if (szNewName && *szNewName)
    {
        if (!CopyWholeName(m_szNewName, szNewName))
            return OE_F_INVALID_ENTITY_NAME;
    }
    else
    {
        const oeResult result = studio().generateDefaultName(m_szNewName, pSource->getTemplate());
        if (OE_FAILED(result))
            return result;
    }
    // The reference is held until the destructor, so a redo can still use the source. It is taken
    // after the last check that can fail, so a failed init leaves nothing to release.
    pSource->acquire();
    m_pSource = pSource;
    m_bWarmUp = bWarmUp;
    m_ppOut = ppClone;
    describe({m_szNewName, " cloned"});
    return 0;
}

// The mirror gets the source's name as it is at this run, so a source renamed since init is still
// named correctly. As with a creation, a pending destruction is finished first and the caller's
// place is filled by the first run only.
oeResult CStudioScene::CCloneEntity::doExecute()
{
    finishPendingDestruction(m_szNewName);
    mirrorClone(m_pSource->getName(), m_szNewName, m_bWarmUp);
    IEntity** const ppOut = m_ppOut;
    m_ppOut = nullptr;
    return scene().cloneEntity(m_pSource, m_szNewName, m_bWarmUp, ppOut);
}

oeResult CStudioScene::CCloneEntity::doUnExecute()
{
    mirrorDestroy(m_szNewName, true);
    return scene().destroyEntity(m_szNewName, true);
}

// CRenameEntity

oeResult CStudioScene::CRenameEntity::init(IEntity* pEntity, oeConstStr szNewName, IEntity** ppRenamed)
{
    if (!pEntity)
        return OE_F_INVALID_ENTITY;
    // Only the two names are kept, no reference to the entity. Each run looks it up by the name it
    // should have at that moment: the old one to rename, the new one to undo.
    if (!CopyWholeName(m_szOldName, pEntity->getName()) || !CopyWholeName(m_szNewName, szNewName))
        return OE_F_INVALID_ENTITY_NAME;
    m_ppOut = ppRenamed;
    describe({m_szOldName, " renamed"});
    return 0;
}

oeResult CStudioScene::CRenameEntity::doExecute()
{
    IEntity* pEntity = nullptr;
    oeResult result = scene().acquireEntity(m_szOldName, &pEntity, false);
    if (OE_FAILED(result))
        return result;
    IEntity** const ppOut = m_ppOut;
    m_ppOut = nullptr;
    result = scene().renameEntity(pEntity, m_szNewName, ppOut);
    // The lookup's reference is dropped whether or not the rename worked.
    pEntity->release();
    return result;
}

// The mirror image of doExecute: finds the entity by its new name and gives it the old one. No
// caller waits for the entity here, so no place is passed.
oeResult CStudioScene::CRenameEntity::doUnExecute()
{
    IEntity* pEntity = nullptr;
    oeResult result = scene().acquireEntity(m_szNewName, &pEntity, false);
    if (OE_FAILED(result))
        return result;
    result = scene().renameEntity(pEntity, m_szOldName, nullptr);
    pEntity->release();
    return result;
}

// CAddEntityComponent

CStudioScene::CAddEntityComponent::~CAddEntityComponent()
{
    releaseAdded();
    if (m_pState)
        m_pState->release();
}

// Clears the member before releasing, so m_pAdded never points to a component this command has let
// go. Does nothing when there is none.
void CStudioScene::CAddEntityComponent::releaseAdded()
{
    if (IEntityComponent* const pAdded = m_pAdded)
    {
        m_pAdded = nullptr;
        pAdded->release();
    }
}

oeResult CStudioScene::CAddEntityComponent::init(oeConstStr szEntity, const IEntityComponentState* pState,
                                                 IEntityComponent** ppComponent)
{
    if (!pState)
        return OE_F_INVALID_ARG;
    m_pState = pState->clone();
    if (!m_pState)
        return OE_F_OUT_OF_MEMORY;
    m_Entity = szEntity;
    m_ppOut = ppComponent;
    describe({"Added ", m_pState->getName(), " component to ", m_Entity.c_str()});
    return 0;
}

// Keeps the added component in m_pAdded, because undo removes exactly that one. The component of
// an earlier run is released first, as the call writes over the pointer.
oeResult CStudioScene::CAddEntityComponent::doExecute()
{
    releaseAdded();
    const oeResult result = scene().addEntityComponent(m_Entity.c_str(), m_pState, &m_pAdded);
    if (m_ppOut && m_pAdded)
    {
        // The caller gets a reference of its own, apart from the one the command keeps for undo.
        m_pAdded->acquire();
        *m_ppOut = m_pAdded;
    }
    m_ppOut = nullptr;
    return result;
}

// The reference goes after the removal, not before, since the removal is given the pointer.
oeResult CStudioScene::CAddEntityComponent::doUnExecute()
{
    const oeResult result = scene().removeEntityComponent(m_Entity.c_str(), m_pAdded, true);
    releaseAdded();
    return result;
}

// CRemoveEntityComponent

CStudioScene::CRemoveEntityComponent::~CRemoveEntityComponent()
{
    if (m_pState)
        m_pState->release();
}

// Saves the component's state while it is still attached. Both references, to the entity and to
// the component, are dropped on success and on failure before the result is looked at.
oeResult CStudioScene::CRemoveEntityComponent::init(oeConstStr szEntity, oeConstStr szComponent)
{
    IEntity* pEntity = nullptr;
    oeResult result = studio().acquireEntity(szEntity, &pEntity, false);
    if (OE_FAILED(result))
        return result;
    if (!pEntity)
        return OE_F_UNKNOWN_ENTITY_NAME;
    IEntityComponent* pComponent = nullptr;
    result = pEntity->acquireEntityComponent(szComponent, &pComponent, false);
    // A lookup that succeeds without a component counts as an unknown name, so the save below
    // never gets null.
    if (OE_SUCCEEDED(result) && !pComponent)
        result = OE_F_UNKNOWN_ENTITY_COMPONENT_NAME;
    if (OE_SUCCEEDED(result))
    {
        // Every value: adding it back starts from the type's defaults, not the template's.
        m_pState = CreateEntityComponentState();
        result = m_pState ? studio().saveEntityComponentState(pComponent, 0, m_pState) : OE_F_OUT_OF_MEMORY;
    }
    if (pComponent)
        pComponent->release();
    pEntity->release();
    // To the caller, a component reported as invalid is simply a name the entity doesn't have, so
    // both cases give one result.
    if (OE_FAILED(result))
        return result == OE_F_INVALID_ENTITY_COMPONENT ? OE_F_UNKNOWN_ENTITY_COMPONENT_NAME : result;
    m_Entity = szEntity;
    describe({"Removed ", m_pState->getName(), " component from ", m_Entity.c_str()});
    return 0;
}

oeResult CStudioScene::CRemoveEntityComponent::doExecute()
{
    return scene().removeEntityComponent(m_Entity.c_str(), m_pState->getName(), true);
}

// Adds a new component made from the saved state; doExecute finds it again by name, so no pointer
// to it is kept.
oeResult CStudioScene::CRemoveEntityComponent::doUnExecute()
{
    return scene().addEntityComponent(m_Entity.c_str(), m_pState, nullptr);
}
}
