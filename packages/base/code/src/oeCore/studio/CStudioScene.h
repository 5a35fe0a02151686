// A studio scene: one scene of the scene list seen through the same IScene
// face, its edits run as undoable commands (StudioUndoCommands.h) through an
// undo manager of its own, mirrored to the running games and announced to
// the "Studio" instance. Its second face is that undo manager's, with the
// notifications and the modified flag added. The list of studio scenes and
// the exports are in StudioSceneList.cpp.
#pragma once

#include "oeCore/oeScene.h"
#include "oeCore/oeStudio.h"
#include "oeCore/oeUndo.h"
#include "oeCore/scenes/CSceneCallMark.h"
#include "oeCore/studio/CUndoManager.h"

#include <cstdint>

namespace OE
{
class IRemoteControlTransmitter;
struct RC_MESSAGE_HEADER;

// The two faces answer getInterface differently; each takes it from a
// function of its own.
class CStudioSceneFace : public IStudioScene
{
public:
    oeResult getInterface(oeUInt id, void** ppInterface) final { return getSceneInterface(id, ppInterface); }

protected:
    virtual oeResult getSceneInterface(oeUInt id, void** ppInterface) = 0;
    ~CStudioSceneFace() override = default;
};

class CStudioUndoFace : public IUndoManager
{
public:
    oeResult getInterface(oeUInt id, void** ppInterface) final { return getUndoInterface(id, ppInterface); }
    // The history belongs to its studio scene: destroy does nothing.
    void release() final {}

protected:
    virtual oeResult getUndoInterface(oeUInt id, void** ppInterface) = 0;
    ~CStudioUndoFace() = default;
};

class CStudioScene final : public CStudioSceneFace, public CStudioUndoFace
{
public:
    static constexpr oeUInt NAME_SIZE = 256;

    // The undo commands, one class for each edit (StudioUndoCommands.h).
    class CCommand;
    class CCreateEntity;
    class CDestroyEntity;
    class CCloneEntity;
    class CRenameEntity;
    class CAddEntityComponent;
    class CRemoveEntityComponent;
    class CSetProperty;
    class CResetProperty;
    class CExecuteCommand;
    class CAddEntityTag;
    class CRemoveEntityTag;
    class CDestroyEntityTag;
    class CSetReferenceID;
    class CCreateLayer;
    class CSetLayerFlags;
    class CSetActiveLayer;
    class CRenameLayer;
    class CSetEntityLayer;
    class CDestroyLayer;
    class CMergingUndoGroup;

    // At most 255 characters of the name are kept; null gives "".
    explicit CStudioScene(oeConstStr szName);
    CStudioScene(const CStudioScene&) = delete;
    CStudioScene& operator=(const CStudioScene&) = delete;

    // Wraps the scene and fetches "Studio" and, when it is there,
    // "RemoteControlTransmitter": the first lookup that fails is answered.
    oeResult init(IScene* pScene);

    static CStudioScene* fromInterface(IStudioScene* p) { return static_cast<CStudioScene*>(p); }
    IUndoManager* getUndoManager() { return this; }

    // The list's: whether one of the scene's own calls is running, and what
    // the outermost of them does as it returns.
    bool isRunning() const { return m_RunningCalls > 0; }
    // Destroys the wrapped scene too.
    void destroyWhenDone() { m_Doom = DOOM_DESTROY; }
    void deleteWhenDone()
    {
        if (m_Doom == DOOM_NONE)
            m_Doom = DOOM_DELETE;
    }
    // Taken off the list while one of its calls runs: nothing more is done
    // to the wrapped scene after the call that is running now.
    bool isDoomed() const { return m_Doom != DOOM_NONE; }

    // What the commands use: whether an edit goes to the running games now
    // (a transmitter is there and the scene is not loading), and the sending.
    bool mirrorsEdits() const { return m_pTransmitter && !m_pScene->isLoading(); }
    void mirror(RC_MESSAGE_HEADER& message);

    // IScene: state, name and modes.
    oeUInt getState() const override { return m_pScene->getState(); }
    oeUInt getLoadID() const override { return m_pScene->getLoadID(); }
    oeResult clear() override { return m_pScene->clear(); }
    void setName(oeConstStr szName) override { m_pScene->setName(szName); }
    oeConstStr getName() const override { return m_pScene->getName(); }
    CTimer* getTimer() const override { return m_pScene->getTimer(); }
    oeResult setReferenceID(oeConstStr szID) override;
    oeConstStr getReferenceID() const override { return m_pScene->getReferenceID(); }
    oeUInt getNextDefaultNameID() const override { return m_pScene->getNextDefaultNameID(); }
    oeResult setNextDefaultNameID(oeUInt id) override { return m_pScene->setNextDefaultNameID(id); }
    bool isActive() const override { return m_pScene->isActive(); }
    oeResult setSceneMode(oeInt mode) override { return m_pScene->setSceneMode(mode); }
    oeInt getSceneMode() const override { return m_pScene->getSceneMode(); }
    oeResult setNetworkMode(oeInt mode) override { return m_pScene->setNetworkMode(mode); }
    oeInt getNetworkMode() const override { return m_pScene->getNetworkMode(); }

    // Loading and saving.
    oeResult load(ISceneState* pState, oeUInt flags, oeConstStr szTag) override;
    oeResult load(oeConstStr szFileName, oeUInt flags, oeConstStr szTag) override;
    oeResult setCancelLoad(bool) override { return 0; }
    bool getCancelLoad() const override { return false; }
    oeResult save(oeConstStr szFileName, uint8_t flags) override;

    // Reference scenes: read only.
    oeUInt getNumReferenceScenes() const override { return m_pScene->getNumReferenceScenes(); }
    oeConstStr getReferenceSceneNameFromIndex(oeUInt index) const override
    {
        return m_pScene->getReferenceSceneNameFromIndex(index);
    }
    const IReferenceScene* getReferenceScene(oeConstStr szName) const override
    {
        return static_cast<const IScene*>(m_pScene)->getReferenceScene(szName);
    }
    // Both forms take the read-only one, as both getLayer, getActiveLayer and
    // getUpdater forms do.
    IReferenceScene* getReferenceScene(oeConstStr szName) override
    {
        return const_cast<IReferenceScene*>(static_cast<const IScene*>(m_pScene)->getReferenceScene(szName));
    }
    oeResult createReferenceScene(oeConstStr, oeConstStr, uint8_t, const IEntityState*, bool,
                                  IReferenceScene**) override
    {
        return OE_F_NOT_IMPLEMENTED;
    }
    oeResult bindReferenceScene(oeConstStr) override { return OE_F_NOT_IMPLEMENTED; }
    oeResult destroyReferenceScene(oeConstStr, bool) override { return OE_F_NOT_IMPLEMENTED; }

    // Layers.
    oeUInt getNumLayers() const override { return m_pScene->getNumLayers(); }
    oeConstStr getLayerNameFromIndex(oeUInt index) const override { return m_pScene->getLayerNameFromIndex(index); }
    const ISceneLayer* getLayer(oeConstStr szName) const override
    {
        return static_cast<const IScene*>(m_pScene)->getLayer(szName);
    }
    ISceneLayer* getLayer(oeConstStr szName) override
    {
        return const_cast<ISceneLayer*>(static_cast<const IScene*>(m_pScene)->getLayer(szName));
    }
    oeResult createLayer(oeConstStr szName, uint8_t flags, ISceneLayer** ppLayer) override;
    oeResult setLayerFlags(oeConstStr szName, uint8_t flags) override;
    oeResult renameLayer(oeConstStr szName, oeConstStr szNewName) override;
    const ISceneLayer* getActiveLayer() const override
    {
        return static_cast<const IScene*>(m_pScene)->getActiveLayer();
    }
    ISceneLayer* getActiveLayer() override
    {
        return const_cast<ISceneLayer*>(static_cast<const IScene*>(m_pScene)->getActiveLayer());
    }
    oeResult setActiveLayer(oeConstStr szName) override;
    oeResult setEntityLayer(oeConstStr szEntity, oeConstStr szLayer) override;
    oeResult destroyLayer(oeConstStr szName) override;

    // Entities.
    oeResult createEntity(const IEntityState* pState, bool bWarmUp, IEntity** ppEntity) override;
    oeResult createEntity(oeConstStr szName, oeConstStr szTemplate, int16_t priority, uint8_t flags, bool bWarmUp,
                          uintptr_t reserved, bool bDeferred, IEntity** ppEntity) override;
    oeResult acquireEntity(oeConstStr szName, IEntity** ppEntity, bool bCreate) override
    {
        return m_pScene->acquireEntity(szName, ppEntity, bCreate);
    }
    oeResult cloneEntity(IEntity* pEntity, oeConstStr szNewName, bool bWarmUp, IEntity** ppEntity) override;
    oeResult renameEntity(IEntity* pEntity, oeConstStr szNewName, IEntity** ppEntity) override;
    IEntity* getNextEntity(const IEntity* pEntity) override { return m_pScene->getNextEntity(pEntity); }
    oeResult addEntityComponent(oeConstStr szEntity, const IEntityComponentState* pState,
                                IEntityComponent** ppComponent) override;
    oeResult addEntityComponent(oeConstStr szEntity, oeConstStr szName, oeConstStr szType, int8_t priority,
                                uint8_t flags, IEntityComponent** ppComponent) override;
    oeResult removeEntityComponent(oeConstStr szEntity, oeConstStr szComponent, bool bDeferred) override;
    oeResult removeEntityComponent(oeConstStr szEntity, IEntityComponent* pComponent, bool bDeferred) override;
    oeResult acquireEntityComponentFromFullName(oeConstStr szFullName, IEntityComponent** ppComponent,
                                                bool bCreate) override
    {
        return m_pScene->acquireEntityComponentFromFullName(szFullName, ppComponent, bCreate);
    }
    oeResult setEntityProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty,
                               const SCRIPT_VALUE* pValue) override;
    oeResult setEntityProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty,
                               oeConstStr szValue) override;
    oeResult getEntityProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty,
                               SCRIPT_VALUE* pValue) override
    {
        return m_pScene->getEntityProperty(szEntity, szComponent, szProperty, pValue);
    }
    oeResult resetEntityProperty(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty) override;
    oeResult executeEntityCommand(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szCommand, oeUInt numArgs,
                                  const SCRIPT_VALUE* pArgs, SCRIPT_VALUE* pResult) override;
    oeResult addEntityTag(oeConstStr szEntity, oeConstStr szTag) override;
    oeResult removeEntityTag(oeConstStr szEntity, oeConstStr szTag) override;
    oeResult destroyEntity(oeConstStr szName, bool bDeferred) override;
    oeResult destroyEntity(IEntity* pEntity, bool bDeferred) override;
    oeResult destroyEntitiesWithTag(oeConstStr szTag, bool bDeferred) override
    {
        return m_pScene->destroyEntitiesWithTag(szTag, bDeferred);
    }
    oeResult destroyEntityTag(oeConstStr szTag) override;
    oeUInt getNumEntityTags() const override { return m_pScene->getNumEntityTags(); }
    oeConstStr getEntityTagNameFromIndex(oeUInt index) const override
    {
        return m_pScene->getEntityTagNameFromIndex(index);
    }

    // Updaters.
    oeResult addUpdater(ISceneUpdater* pUpdater, oeInt) override { return m_pScene->addUpdater(pUpdater, 0); }
    oeResult removeUpdater(ISceneUpdater* pUpdater) override { return m_pScene->removeUpdater(pUpdater); }
    const ISceneUpdater* getUpdater(oeConstStr szName) const override
    {
        return static_cast<const IScene*>(m_pScene)->getUpdater(szName);
    }
    ISceneUpdater* getUpdater(oeConstStr szName) override
    {
        return const_cast<ISceneUpdater*>(static_cast<const IScene*>(m_pScene)->getUpdater(szName));
    }
    oeUInt getNumUpdaters() const override { return m_pScene->getNumUpdaters(); }
    oeResult getUpdaterFromIndex(oeUInt index, ISceneUpdater** ppUpdater, oeInt* pPriority) override
    {
        return m_pScene->getUpdaterFromIndex(index, ppUpdater, pPriority);
    }
    void setRunUpdaters(bool bRun) override { m_pScene->setRunUpdaters(bRun); }
    bool getRunUpdaters() const override { return m_pScene->getRunUpdaters(); }
    oeResult update() override { return m_pScene->update(); }

    oeResult generateDefaultName(char (&szName)[ENTITY_NAME_SIZE], oeConstStr szBase) override
    {
        return m_pScene->generateDefaultName(szName, szBase);
    }
    bool isLoading() const override { return m_pScene->isLoading(); }
    oeResult matchEntities(oeConstStr szPattern, ENTITY_LIST* pList, oeUInt maxCount, uint8_t flagsFilter) override
    {
        return m_pScene->matchEntities(szPattern, pList, maxCount, flagsFilter);
    }
    oeResult matchEntitiesFromTemplate(oeConstStr szTemplate, ENTITY_LIST* pList, oeUInt maxCount,
                                       uint8_t flagsFilter) override
    {
        return m_pScene->matchEntitiesFromTemplate(szTemplate, pList, maxCount, flagsFilter);
    }
    oeResult matchEntitiesFromTag(oeConstStr szTag, ENTITY_LIST* pList, oeUInt unused, uint8_t flagsFilter) override
    {
        return m_pScene->matchEntitiesFromTag(szTag, pList, unused, flagsFilter);
    }
    void releaseEntityList(ENTITY_LIST* pList) override { m_pScene->releaseEntityList(pList); }
    oeResult warmUpEntities() override { return m_pScene->warmUpEntities(); }
    oeResult saveState(uint8_t flags, ISceneState* pState) override { return m_pScene->saveState(flags, pState); }
    oeResult saveEntityState(const IEntity* pEntity, uint8_t flags, IEntityState* pState) override
    {
        return m_pScene->saveEntityState(pEntity, flags, pState);
    }
    oeResult saveEntityComponentState(const IEntityComponent* pComponent, uint8_t flags,
                                      IEntityComponentState* pState) override
    {
        return m_pScene->saveEntityComponentState(pComponent, flags, pState);
    }
    void setCompiled(bool bCompiled) override { m_pScene->setCompiled(bCompiled); }
    bool getCompiled() const override { return m_pScene->getCompiled(); }

    // The networked-entity map.
    oeResult addEntityToNetwork(IEntity* pEntity, oeUInt) override { return m_pScene->addEntityToNetwork(pEntity, 0); }
    oeResult removeEntityFromNetwork(IEntity* pEntity) override { return m_pScene->removeEntityFromNetwork(pEntity); }
    IEntity* getEntityFromNetworkID(oeUInt id) override { return m_pScene->getEntityFromNetworkID(id); }
    oeResult sync() override { return m_pScene->sync(); }

    // Scene components and events.
    oeResult addSceneComponent(oeConstStr szName, IObject* pComponent) override
    {
        return m_pScene->addSceneComponent(szName, pComponent);
    }
    oeResult removeSceneComponent(oeConstStr szName) override { return m_pScene->removeSceneComponent(szName); }
    oeResult getSceneComponent(oeConstStr szName, oeUInt interfaceId, void** ppInterface) override
    {
        return m_pScene->getSceneComponent(szName, interfaceId, ppInterface);
    }
    oeResult registerForEvent(IEventHandler* pHandler, oeUInt eventTypeId, int16_t priority) override
    {
        return m_pScene->registerForEvent(pHandler, eventTypeId, priority);
    }
    oeResult unregisterForEvent(IEventHandler* pHandler, oeUInt eventTypeId) override
    {
        return m_pScene->unregisterForEvent(pHandler, eventTypeId);
    }
    oeResult raiseEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions) override
    {
        return m_pScene->raiseEvent(pEvent, flags, pOptions);
    }
    oeResult preCacheEntity(const IEntityState* pState, uint8_t flags, float value) override
    {
        return m_pScene->preCacheEntity(pState, flags, value);
    }
    oeResult preCacheTemplate(oeConstStr szTemplate, uint8_t flags, float value) override
    {
        return m_pScene->preCacheTemplate(szTemplate, flags, value);
    }
    oeResult threadSynchCreateEntities() override { return m_pScene->threadSynchCreateEntities(); }
    oeUInt getEntityPoolSize() const override { return m_pScene->getEntityPoolSize(); }
    oeUInt getEntityComponentPoolSize() const override { return m_pScene->getEntityComponentPoolSize(); }
    oeResult activateScene() override { return m_pScene->activateScene(); }
    oeResult deactivateScene() override { return m_pScene->deactivateScene(); }

    // The studio scene's own operations.
    bool isEntityPropertyOverridden(oeConstStr szEntity, oeConstStr szComponent, oeConstStr szProperty) override;
    const IScene* getScene() const override { return m_pScene; }
    IScene* getScene() override { return m_pScene; }
    bool isModified() const override { return m_bModified; }
    oeResult setModified(bool bModified) override
    {
        m_bModified = bModified;
        return 0;
    }
    uintptr_t getUserData() const override { return m_UserData; }
    oeResult setUserData(uintptr_t data) override
    {
        m_UserData = data;
        return 0;
    }
    oeResult beginMergingUndoGroup(oeConstStr szDescription) override;
    oeResult setStudioEditActive(bool bActive) override;
    bool isStudioEditActive() const override { return m_bStudioEditActive; }
    // Deletes the history; the wrapped scene stays.
    ~CStudioScene() override;
    IUndoCommand* getCurrentUndo() override { return m_Undo.getNewestUndo(); }

    // IUndoManager: the history's own operations, the edits announced and the
    // modified flag kept.
    oeUInt setHistorySize(oeUInt size) override { return m_Undo.setHistorySize(size); }
    oeUInt getHistorySize() override { return m_Undo.getHistorySize(); }
    oeUInt getUndoSize() override { return m_Undo.getUndoSize(); }
    oeUInt getRedoSize() override { return m_Undo.getRedoSize(); }
    oeConstStr getUndoDesc(oeUInt index) override { return m_Undo.getUndoDesc(index); }
    oeConstStr getRedoDesc(oeUInt index) override { return m_Undo.getRedoDesc(index); }
    oeResult doCommand(IUndoCommand* pCommand) override;
    oeUInt beginUndoGroup(IUndoGroup* pGroup) override;
    oeUInt beginUndoGroup(oeConstStr szDescription) override;
    oeResult cancelUndoGroup() override;
    oeUInt endUndoGroup() override;
    oeResult undo() override;
    oeResult redo() override;
    bool canUndo() override { return m_Undo.canUndo(); }
    bool canRedo() override { return m_Undo.canRedo(); }
    void clearHistory() override;

    static constexpr oeConstStr SOURCE_FILE = __FILE__;

private:
    enum DOOM : uint8_t
    {
        DOOM_NONE,
        // Taken off the list by ShutdownStudioScenes.
        DOOM_DELETE,
        // Taken off the list by DestroyStudioScene(s).
        DOOM_DESTROY,
    };

    // Every operation that runs commands or raises events holds one, named as
    // its trace label: a studio scene destroyed meanwhile goes when the
    // outermost returns.
    class CRunningCall
    {
    public:
        CRunningCall(CStudioScene& scene, oeConstStr szName) : m_Scene(scene), m_Mark(szName)
        {
            ++m_Scene.m_RunningCalls;
        }
        ~CRunningCall();
        CRunningCall(const CRunningCall&) = delete;
        CRunningCall& operator=(const CRunningCall&) = delete;

    private:
        CStudioScene& m_Scene;
        CSceneCallMark m_Mark;
    };

    oeResult getSceneInterface(oeUInt id, void** ppInterface) override;
    oeResult getUndoInterface(oeUInt id, void** ppInterface) override;

    // The shared steps of every undoable edit: a new command of the class,
    // its init (the caller's), then doCommand. On failure the command is
    // released and the failure of the scene call that its execute made is
    // answered.
    template <class COMMAND, class INIT> oeResult runEdit(oeConstStr szLabel, INIT&& init);
    void notifyStudio(oeConstStr szText);
    // After undo, redo and a cancelled group.
    void updateModifiedFromHistory() { m_bModified = m_Undo.getNewestUndoSerial() != m_SavedSerial; }

    // The name it was made with; it is found by its scene's name, which a load changes.
    char m_szName[NAME_SIZE];
    IScene* m_pScene = nullptr;
    CUndoManager m_Undo;
    bool m_bModified = true;
    // The serial of the newest undo entry when the scene was last saved (0:
    // none): serials never repeat, unlike the addresses of released commands.
    uint64_t m_SavedSerial = 0;
    IStudio* m_pStudio = nullptr;
    IRemoteControlTransmitter* m_pTransmitter = nullptr;
    bool m_bStudioEditActive = false;
    uintptr_t m_UserData = 0;
    oeUInt m_RunningCalls = 0;
    DOOM m_Doom = DOOM_NONE;
};
}
