/*
 * Runs the edits of a wrapped scene as undoable commands and keeps the modified flag and the
 * studio's notices in step with them. An edit method gives runEdit an init lambda; runEdit makes
 * the command, inits it and hands it to doCommand, which passes it to the undo manager, notifies
 * the studio and sets the flag. Undo, redo and a cancelled group instead work the flag out by
 * comparing the newest undo serial with the one kept by save. Operations that run commands, load
 * or save hold a CRunningCall, so a scene doomed meanwhile is finished only as the outermost call
 * returns. init has to come first, as m_pScene is used without a check.
 */
#include "oeCore/studio/CStudioScene.h"

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/entities/CEntity.h"
#include "oeCore/events/CEvent_SceneStudioEditActivation.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeRemoteControl.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/oeTrace.h"
#include "oeCore/studio/StudioSceneList.h"
#include "oeCore/studio/StudioUndoCommands.h"

#include <new>

namespace OE
{
// Calls nest: createEntity with loose arguments holds one, runEdit a second and doCommand a third,
// so the count falls 3, 2, 1, 0 and only the last step can finish the scene.
CStudioScene::CRunningCall::~CRunningCall()
{
    // The flag handed over is true only for DOOM_DESTROY, which takes the wrapped scene too. Treat
    // the studio scene as gone after this: a method must not read a member once its outermost
    // CRunningCall has ended, which is why results are kept in locals.
    if (--m_Scene.m_RunningCalls == 0 && m_Scene.m_Doom != DOOM_NONE)
        FinishDoomedStudioScene(&m_Scene, m_Scene.m_Doom == DOOM_DESTROY);
}

CStudioScene::CStudioScene(oeConstStr szName)
{
    CopyString(m_szName, szName ? szName : "");
}

CStudioScene::~CStudioScene()
{
    CTraceScope trace("OE::CStudioScene::~CStudioScene");
    // While the scene that the commands' lists belong to is still there.
    m_Undo.clearHistory();
}

// A failed lookup ends init early but leaves what was set before it: without a transmitter,
// m_pScene and m_pStudio are already in place. The pointer not reached stays null, and mirror and
// notifyStudio then do nothing.
oeResult CStudioScene::init(IScene* pScene)
{
    CTraceScope trace("OE::CStudioScene::init");
    m_pScene = pScene;
    // The lookup writes through a void**, so the pointer is received as void* and then cast to the
    // interface whose ID was asked for.
    void* pStudio = nullptr;
    oeResult result = GetComponentInstance("Studio", OE_IID_STUDIO, &pStudio);
    if (OE_FAILED(result))
        return result;
    m_pStudio = static_cast<IStudio*>(pStudio);
    void* pTransmitter = nullptr;
    result = GetComponentInstance("RemoteControlTransmitter", OE_IID_REMOTE_CONTROL_TRANSMITTER, &pTransmitter);
    if (OE_FAILED(result))
        return result;
    m_pTransmitter = static_cast<IRemoteControlTransmitter*>(pTransmitter);
    return 0;
}

// Only the header's address is passed on, so the header has to be part of the complete message, as
// it is in the file message that load sends.
void CStudioScene::mirror(RC_MESSAGE_HEADER& message)
{
    if (m_pTransmitter)
        m_pTransmitter->send(&message);
}

void CStudioScene::notifyStudio(oeConstStr szText)
{
    if (m_pStudio)
        m_pStudio->notify(STUDIO_NOTIFY_UNDO_HISTORY, szText);
}

oeResult CStudioScene::getSceneInterface(oeUInt id, void** ppInterface)
{
    // The wrapped scene answers, so this object's own two faces are not offered here;
    // getUndoInterface hands those out.
    return m_pScene->getInterface(id, ppInterface);
}

oeResult CStudioScene::getUndoInterface(oeUInt id, void** ppInterface)
{
    if (!ppInterface)
        return OE_F_INVALID_ARG;
    switch (id)
    {
    case OE_IID_UNDO_MANAGER:
    // The casts matter: the two faces are separate bases at different addresses, and a void* must
    // hold the address of the very face that was asked for. A plain object request gets the undo
    // manager face.
    case OE_IID_OBJECT: *ppInterface = static_cast<IUndoManager*>(this); return 0;
    case OE_IID_STUDIO_SCENE: *ppInterface = static_cast<IStudioScene*>(this); return 0;
    // This is the wrapped scene, not this object, although this class is an IScene as well. Edits
    // made through it do not pass through runEdit.
    case OE_IID_SCENE: *ppInterface = m_pScene; return 0;
    default: return OE_F_NO_INTERFACE;
    }
}

// Undoable edits.

template <class COMMAND, class INIT> oeResult CStudioScene::runEdit(oeConstStr szLabel, INIT&& init)
{
    CTraceScope trace(szLabel);
    // Held from before the command is made until after it is released, so the scene that the
    // command refers to outlives both steps.
    CRunningCall running(*this, szLabel);
    COMMAND* const pCommand = new (std::nothrow) COMMAND(*this);
    if (!pCommand)
        return OE_F_OUT_OF_MEMORY;
    oeResult result = 0;
    // An exception out of init becomes an ordinary failure code, so the command is still released
    // below and nothing is thrown at the caller.
    try
    {
        result = init(*pCommand);
    }
    catch (...)
    {
        result = OE_F_OUT_OF_MEMORY;
    }
    if (OE_SUCCEEDED(result))
    {
        // On success the command belongs to the undo manager, which may already have released it,
        // so pCommand must not be touched again on that path.
        result = doCommand(pCommand);
        // Taken over (or, made by a running command, done and dropped).
        if (OE_SUCCEEDED(result))
            return result;
        // The command's own execute result tells more than the manager's answer, so it wins if it
        // is a failure. If execute did not fail, the manager's code stands.
        if (OE_FAILED(pCommand->getExecuteResult()))
            result = pCommand->getExecuteResult();
    }
    // Reached when init or doCommand failed: the command was not taken over, so the reference from
    // new is still ours to drop.
    pCommand->release();
    return result;
}

oeResult CStudioScene::setReferenceID(oeConstStr szID)
{
    // Capturing by reference is fine here and in the other edits, because runEdit calls the lambda
    // before it returns and does not keep it. The command itself can stay in the history long
    // after the arguments are gone.
    return runEdit<CSetReferenceID>("OE::CStudioScene::setReferenceID",
                                    [&](CSetReferenceID& command) { return command.init(szID); });
}

oeResult CStudioScene::createLayer(oeConstStr szName, uint8_t flags, ISceneLayer**)
{
    // The third parameter is unnamed and never written; getLayer fetches the new layer by its
    // name.
    return runEdit<CCreateLayer>("OE::CStudioScene::createLayer",
                                 [&](CCreateLayer& command) { return command.init(szName, flags); });
}

oeResult CStudioScene::setLayerFlags(oeConstStr szName, uint8_t flags)
{
    return runEdit<CSetLayerFlags>("OE::CStudioScene::setLayerFlags",
                                   [&](CSetLayerFlags& command) { return command.init(szName, flags); });
}

oeResult CStudioScene::renameLayer(oeConstStr szName, oeConstStr szNewName)
{
    return runEdit<CRenameLayer>("OE::CStudioScene::renameLayer",
                                 [&](CRenameLayer& command) { return command.init(szName, szNewName); });
}

oeResult CStudioScene::setActiveLayer(oeConstStr szName)
{
    return runEdit<CSetActiveLayer>("OE::CStudioScene::setActiveLayer",
                                    [&](CSetActiveLayer& command) { return command.init(szName); });
}

oeResult CStudioScene::setEntityLayer(oeConstStr szEntity, oeConstStr szLayer)
{
    return runEdit<CSetEntityLayer>("OE::CStudioScene::setEntityLayer",
                                    [&](CSetEntityLayer& command) { return command.init(szEntity, szLayer); });
}

oeResult CStudioScene::destroyLayer(oeConstStr szName)
{
    return runEdit<CDestroyLayer>("OE::CStudioScene::destroyLayer",
                                  [&](CDestroyLayer& command) { return command.init(szName); });
}

oeResult CStudioScene::createEntity(const IEntityState* pState, bool bWarmUp, IEntity** ppEntity)
{
    return runEdit<CCreateEntity>("OE::CStudioScene::createEntity", [&](CCreateEntity& command) {
        return command.init(pState, bWarmUp, ppEntity);
    });
}

// A studio scene never defers: the deferred flag is not used.
oeResult CStudioScene::createEntity(oeConstStr szName, oeConstStr szTemplate, int16_t priority, uint8_t flags,
                                    bool bWarmUp, uintptr_t reserved, bool, IEntity** ppEntity)
{
    // Packs the loose arguments into an entity state and calls the state overload, so both forms
    // end in the same CCreateEntity command and undo alike.
    CRunningCall running(*this, "OE::CStudioScene::createEntity");
    IEntityState* const pState = CreateEntityState();
    if (!pState)
        return OE_F_OUT_OF_MEMORY;
    oeResult result = pState->init(szName, szTemplate, priority, flags);
    // The reserved word names the layer.
    if (OE_SUCCEEDED(result) && reserved)
        result = pState->setLayer(reinterpret_cast<oeConstStr>(reserved));
    if (OE_SUCCEEDED(result))
        result = createEntity(pState, bWarmUp, ppEntity);
    // Drops the reference made above on success and failure alike. The command may remain in the
    // history after this, so it cannot count on this reference.
    pState->release();
    return result;
}

oeResult CStudioScene::cloneEntity(IEntity* pEntity, oeConstStr szNewName, bool bWarmUp, IEntity** ppEntity)
{
    return runEdit<CCloneEntity>("OE::CStudioScene::cloneEntity", [&](CCloneEntity& command) {
        return command.init(pEntity, szNewName, bWarmUp, ppEntity);
    });
}

oeResult CStudioScene::renameEntity(IEntity* pEntity, oeConstStr szNewName, IEntity** ppEntity)
{
    return runEdit<CRenameEntity>("OE::CStudioScene::renameEntity", [&](CRenameEntity& command) {
        return command.init(pEntity, szNewName, ppEntity);
    });
}

oeResult CStudioScene::addEntityComponent(oeConstStr szEntity, const IEntityComponentState* pState,
                                          IEntityComponent** ppComponent)
{
    return runEdit<CAddEntityComponent>("OE::CStudioScene::addEntityComponent", [&](CAddEntityComponent& command) {
        return command.init(szEntity, pState, ppComponent);
    });
}

oeResult CStudioScene::addEntityComponent(oeConstStr szEntity, oeConstStr szName, oeConstStr szType,
                                          int8_t priority, uint8_t flags, IEntityComponent** ppComponent)
{
    // Same pattern as createEntity with loose arguments: build a state, pass it to the state
    // overload, then release it whatever the outcome.
    CRunningCall running(*this, "OE::CStudioScene::addEntityComponent");
    IEntityComponentState* const pState = CreateEntityComponentState();
    if (!pState)
        return OE_F_OUT_OF_MEMORY;
    oeResult result = pState->init(szName, szType, priority, flags);
    if (OE_SUCCEEDED(result))
        result = addEntityComponent(szEntity, pState, ppComponent);
    pState->release();
    return result;
}

// The removal itself is always deferred, as the scene's update ends components.
oeResult CStudioScene::removeEntityComponent(oeConstStr szEntity, oeConstStr szComponent, bool)
{
    return runEdit<CRemoveEntityComponent>(
        "OE::CStudioScene::removeEntityComponent",
        [&](CRemoveEntityComponent& command) { return command.init(szEntity, szComponent); });
}

oeResult CStudioScene::removeEntityComponent(oeConstStr szEntity, IEntityComponent* pComponent, bool bDeferred)
{
    if (!pComponent)
        return OE_F_INVALID_ENTITY_COMPONENT;
    // Only the two names go on, so szEntity has to name the entity that owns the component.
    return removeEntityComponent(szEntity, pComponent->getName(), bDeferred);
}

oeResult CStudioScene::setEntityProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty,
                                         const SCRIPT_VALUE* pValue)
{
    // A value without a type is refused here because the copy and the conversion to text below are
    // both calls on its type.
    if (!pValue || !pValue->pType)
        return OE_F_INVALID_ARG;
    CRunningCall running(*this, "OE::CStudioScene::setEntityProperty");
    // toString lends its text to the value it is given: a copy of ours.
    CHeldValue copy;
    oeResult result = pValue->pType->copy(&pValue->data, &copy.value);
    oeConstStr szText = nullptr;
    if (OE_SUCCEEDED(result))
        result = copy.value.pType->toString(&szText, &copy.value);
    if (OE_FAILED(result))
        return result;
    // szText may point into copy, so copy has to live until this call returns. A null text is
    // passed on as an empty one.
    return setEntityProperty(szEntity, szComponent, szProperty, szText ? szText : "");
}

oeResult CStudioScene::setEntityProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty,
                                         oeConstStr szValue)
{
    return runEdit<CSetProperty>("OE::CStudioScene::setEntityProperty", [&](CSetProperty& command) {
        return command.init(szEntity, szComponent, szProperty, szValue);
    });
}

oeResult CStudioScene::resetEntityProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty)
{
    return runEdit<CResetProperty>("OE::CStudioScene::resetEntityProperty", [&](CResetProperty& command) {
        return command.init(szEntity, szComponent, szProperty);
    });
}

oeResult CStudioScene::executeEntityCommand(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szCommand,
                                            oeUInt numArgs, const SCRIPT_VALUE* pArgs, SCRIPT_VALUE* pResult)
{
    // Takes the same path as the edits, so a command that succeeds marks the scene modified,
    // whatever it did to the entity.
    return runEdit<CExecuteCommand>("OE::CStudioScene::executeEntityCommand", [&](CExecuteCommand& command) {
        return command.init(szEntity, szComponent, szCommand, numArgs, pArgs, pResult);
    });
}

oeResult CStudioScene::addEntityTag(oeConstStr szEntity, oeConstStr szTag)
{
    return runEdit<CAddEntityTag>("OE::CStudioScene::addEntityTag",
                                  [&](CAddEntityTag& command) { return command.init(szEntity, szTag); });
}

oeResult CStudioScene::removeEntityTag(oeConstStr szEntity, oeConstStr szTag)
{
    return runEdit<CRemoveEntityTag>("OE::CStudioScene::removeEntityTag",
                                     [&](CRemoveEntityTag& command) { return command.init(szEntity, szTag); });
}

oeResult CStudioScene::destroyEntity(oeConstStr szName, bool bDeferred)
{
    return runEdit<CDestroyEntity>("OE::CStudioScene::destroyEntity",
                                   [&](CDestroyEntity& command) { return command.init(szName, bDeferred); });
}

oeResult CStudioScene::destroyEntity(IEntity* pEntity, bool bDeferred)
{
    if (!pEntity)
        return OE_F_INVALID_ENTITY;
    // The pointer is used only for its name, so both forms make the same command.
    return destroyEntity(pEntity->getName(), bDeferred);
}

oeResult CStudioScene::destroyEntityTag(oeConstStr szTag)
{
    // This is undoable, unlike destroyEntitiesWithTag, which goes straight to the wrapped scene.
    return runEdit<CDestroyEntityTag>("OE::CStudioScene::destroyEntityTag",
                                      [&](CDestroyEntityTag& command) { return command.init(szTag); });
}

// Loading and saving.

oeResult CStudioScene::load(ISceneState* pState, oeUInt flags, oeConstStr)
{
    CTraceScope trace("OE::CStudioScene::load");
    CRunningCall running(*this, "OE::CStudioScene::load");
    // The tag argument is ignored and null is passed instead. Unlike the file form, this one sends
    // the running games no file message. A failed load leaves the modified flag as it was.
    const oeResult result = m_pScene->load(pState, flags, nullptr);
    if (OE_SUCCEEDED(result))
        m_bModified = false;
    return result;
}

oeResult CStudioScene::load(oeConstStr szFileName, oeUInt flags, oeConstStr szTag)
{
    CTraceScope trace("OE::CStudioScene::load");
    CRunningCall running(*this, "OE::CStudioScene::load");
    const oeResult result = m_pScene->load(szFileName, flags, szTag);
    if (OE_FAILED(result))
        return result;
    // The running games get the file itself, under the scene's new name.
    if (m_pTransmitter)
    {
        RC_FILE_HEADER_MESSAGE message;
        // The size is that of the whole message, since the transmitter is given only a pointer to
        // the header.
        SetRCHeader(message.header, RC_MESSAGE_FILE_HEADER, sizeof message);
        // The name has to be read after the load, because loading changes it.
        SetRCText(message.szFileName, m_pScene->getName());
        message.unused = 0;
        message.fileSize = 0;
        m_pTransmitter->send(&message.header);
    }
    m_bModified = false;
    return result;
}

oeResult CStudioScene::save(oeConstStr szFileName, uint8_t flags)
{
    CTraceScope trace("OE::CStudioScene::save");
    CRunningCall running(*this, "OE::CStudioScene::save");
    const oeResult result = m_pScene->save(szFileName, flags);
    if (OE_SUCCEEDED(result))
    {
        m_bModified = false;
        // Marks the point in the history that matches the file. If the newest serial is 7 at the
        // save, an edit with serial 8 sets the flag, undoing it makes 7 the newest again and
        // clears the flag, and one more undo sets it. A failed save moves neither the flag nor the
        // mark.
        m_SavedSerial = m_Undo.getNewestUndoSerial();
    }
    return result;
}

// The studio scene's own operations.

bool CStudioScene::isEntityPropertyOverridden(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty)
{
    CTraceScope trace("OE::CStudioScene::isEntityPropertyOverridden");
    IEntity* pEntity = nullptr;
    // The last argument is false so that asking about an entity does not create it. An entity that
    // cannot be found counts as overridden.
    if (OE_FAILED(m_pScene->acquireEntity(szEntity, &pEntity, false)) || !pEntity)
        return true;
    // True is the answer unless a value is really read and compared, so a missing component, an
    // unscriptable one or an unknown property all give true.
    bool bOverridden = true;
    IEntityComponent* pComponent = nullptr;
    IScriptable* pScriptable = nullptr;
    if (OE_SUCCEEDED(pEntity->acquireEntityComponent(szComponent, &pComponent, false)) && pComponent &&
        OE_SUCCEEDED(pComponent->getInterface(OE_IID_SCRIPTABLE, reinterpret_cast<void**>(&pScriptable))) &&
        pScriptable)
    {
        const int16_t index = szProperty ? FindPropertyIndex(szProperty, pScriptable->getScriptingInfo()) : -1;
        PROPERTY_VALUE value = {};
        // An index of -1 turns into 65535 here, but the index >= 0 test below keeps it from
        // reaching getProperty.
        value.index = static_cast<uint16_t>(index);
        if (index >= 0 && OE_SUCCEEDED(pScriptable->getProperty(&value)) && value.value.pType)
        {
            // bFound stays false when there is no template, no such component in it or no value
            // for the property.
            bool bFound = false;
            bool bSame = false;
            if (ICompiledEntityTemplate* const pTemplate =
                    GetCompiledEntityTemplate(pEntity->getTemplate(), getSceneMode(), getNetworkMode()))
                if (ICompiledEntityTemplateComponent* const pTemplateComponent =
                        pTemplate->getComponent(pComponent->getName()))
                    bSame = pTemplateComponent->propertyValueMatches(&value, pEntity->getName(), &bFound);
            // The template's value decides if there is one, otherwise the component type's
            // default. With 5 in the template, a property of 5 is not overridden and one of 6 is,
            // even if 6 is the type's default.
            bOverridden = bFound ? !bSame : !IsDefaultPropertyValue(&value, pComponent->getType(), pComponent);
        }
        // Also runs when no value was read, which is why value starts out zeroed.
        FreeScriptValue(&value.value);
    }
    if (pComponent)
        pComponent->release();
    pEntity->release();
    return bOverridden;
}

oeResult CStudioScene::beginMergingUndoGroup(oeConstStr szDescription)
{
    CTraceScope trace("OE::CStudioScene::beginMergingUndoGroup");
    CMergingUndoGroup* const pGroup = new (std::nothrow) CMergingUndoGroup();
    if (!pGroup)
        return OE_F_OUT_OF_MEMORY;
    pGroup->setDescription(szDescription);
    const oeUInt before = m_Undo.getNumOpenGroups();
    // An unchanged count means that the group was refused: with one group open, an answer of 1 is
    // a refusal. The group was then not taken over and is released here.
    if (m_Undo.beginUndoGroup(pGroup) == before)
    {
        pGroup->release();
        return OE_F_FAIL;
    }
    return 0;
}

oeResult CStudioScene::setStudioEditActive(bool bActive)
{
    // Setting the state it already has raises no event, so handlers hear only of changes.
    if (bActive == m_bStudioEditActive)
        return 0;
    CTraceScope trace("OE::CStudioScene::setStudioEditActive");
    CRunningCall running(*this, "OE::CStudioScene::setStudioEditActive");
    // Kept first: a handler reads the new state.
    m_bStudioEditActive = bActive;
    CEvent_SceneStudioEditActivation event(m_pScene, bActive);
    // Raised on the wrapped scene, because registerForEvent puts the handlers there.
    m_pScene->raiseEvent(&event, EVENT_RAISE_LOCAL, nullptr);
    return 0;
}

// The undo manager face.

oeResult CStudioScene::doCommand(IUndoCommand* pCommand)
{
    CTraceScope trace("OE::CStudioScene::doCommand");
    // Null is left for the manager to answer, and has to be caught before getDescription is called
    // on it below.
    if (!pCommand)
        return m_Undo.doCommand(pCommand);
    CRunningCall running(*this, "OE::CStudioScene::doCommand");
    // Copied now: the manager may drop the command before it answers.
    char szDescription[UNDO_DESCRIPTION_SIZE];
    const oeConstStr szGiven = pCommand->getDescription();
    CopyString(szDescription, szGiven ? szGiven : "");
    const oeResult result = m_Undo.doCommand(pCommand);
    if (OE_SUCCEEDED(result))
    {
        // Commands run inside an open group are not announced one by one.
        if (m_Undo.getNumOpenGroups() == 0)
            notifyStudio(szDescription);
        // Set directly rather than from the serials: a command run by another command is done and
        // dropped without an entry of its own, yet it has changed the scene.
        m_bModified = true;
    }
    return result;
}

oeUInt CStudioScene::beginUndoGroup(IUndoGroup* pGroup)
{
    CTraceScope trace("OE::CStudioScene::beginUndoGroup");
    // Opening a group leaves the modified flag alone; the commands that go into it set the flag
    // through doCommand.
    return m_Undo.beginUndoGroup(pGroup);
}

oeUInt CStudioScene::beginUndoGroup(oeConstStr szDescription)
{
    CTraceScope trace("OE::CStudioScene::beginUndoGroup");
    return m_Undo.beginUndoGroup(szDescription);
}

oeResult CStudioScene::cancelUndoGroup()
{
    CTraceScope trace("OE::CStudioScene::cancelUndoGroup");
    CRunningCall running(*this, "OE::CStudioScene::cancelUndoGroup");
    const oeResult result = m_Undo.cancelUndoGroup();
    // Cancelling can bring the history back to the saved entry, so the flag is worked out again
    // instead of being left set by the group's commands.
    updateModifiedFromHistory();
    return result;
}

oeUInt CStudioScene::endUndoGroup()
{
    CTraceScope trace("OE::CStudioScene::endUndoGroup");
    // The flag needs no update here, as each command in the group set it when it was done.
    return m_Undo.endUndoGroup();
}

oeResult CStudioScene::undo()
{
    CTraceScope trace("OE::CStudioScene::undo");
    CRunningCall running(*this, "OE::CStudioScene::undo");
    const oeResult result = m_Undo.undo();
    // Read after the undo, so the notice carries the entry that is now on top: with A and then B
    // done, undoing B announces A.
    notifyStudio(m_Undo.getUndoDesc(0));
    updateModifiedFromHistory();
    return result;
}

oeResult CStudioScene::redo()
{
    CTraceScope trace("OE::CStudioScene::redo");
    CRunningCall running(*this, "OE::CStudioScene::redo");
    // Read before the redo, while the entry is still on the redo side. It becomes the top undo
    // entry, so the notice matches the one doCommand sent for it.
    notifyStudio(m_Undo.getRedoDesc(0));
    bool bRedone = false;
    const oeResult result = m_Undo.redo(&bRedone);
    // If nothing was redone the flag keeps its value, including one given by setModified.
    if (bRedone)
        updateModifiedFromHistory();
    return result;
}

void CStudioScene::clearHistory()
{
    CTraceScope trace("OE::CStudioScene::clearHistory");
    CRunningCall running(*this, "OE::CStudioScene::clearHistory");
    // The modified flag and the saved serial are not changed here, as dropping the history does
    // not change what the scene holds.
    m_Undo.clearHistory();
}
}
