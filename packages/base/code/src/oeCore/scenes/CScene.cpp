/*
 * Takes a scene through its life: construction, the per-frame update, creations queued by other
 * threads, layers, saving, and clearing or destruction. m_State is the gate between the large
 * operations: update, clear and save refuse to start while one of them runs. What must not change
 * under an update goes into queues and paired destroy lists, which update works off at fixed
 * points. Calls that may run handlers or updaters count themselves with CRunningCall, so that a
 * deletion of the scene requested meanwhile waits for the outermost one to return.
 */
#include "oeCore/scenes/CScene.h"
#include "oeCore/scenes/CSceneSaver.h"
#include "oeCore/scenes/SceneFileName.h"

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/entities/CEntityComponentState.h"
#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/CEntityState.h"
#include "oeCore/entities/CSceneState.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/events/CEvent_EntityLayerCreated.h"
#include "oeCore/events/CEvent_EntityLayerDestroyed.h"
#include "oeCore/events/CEvent_SceneActivation.h"
#include "oeCore/events/CEvent_SceneCleared.h"
#include "oeCore/events/CEvent_SceneDestroyed.h"
#include "oeCore/events/CEvent_SceneThreadSynch.h"
#include "oeCore/events/CEvent_SceneUnloading.h"
#include "oeCore/oeApplication.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeNetwork.h"
#include "oeCore/oeProfile.h"
#include "oeCore/oeSystem.h"
#include "oeCore/oeThread.h"
#include "oeCore/oeTimer.h"
#include "oeCore/oeTrace.h"
#include "oeCore/scenes/SceneList.h"
#include "oeCore/system/SystemSeams.h"

#include <cstring>

namespace OE
{
// A new scene copies the current value into m_LoadID and does not advance it.
oeUInt g_SceneLoadCounter = 0;

namespace
{
// The graphics-thread assertion switch off for a scope, its earlier value
// back on every way out.
class CGraphicsThreadAssertOff
{
public:
    // The setter hands back the value it replaces, so nested scopes restore correctly from the
    // inside out.
    CGraphicsThreadAssertOff() : m_bPrevious(SetAllowGraphicsThreadAssert(false)) {}
    ~CGraphicsThreadAssertOff() { SetAllowGraphicsThreadAssert(m_bPrevious); }
    CGraphicsThreadAssertOff(const CGraphicsThreadAssertOff&) = delete;
    CGraphicsThreadAssertOff& operator=(const CGraphicsThreadAssertOff&) = delete;

private:
    bool m_bPrevious;
};

// The scene's state for a scope; idle again on every way out, so that a
// throwing updater does not leave the scene refusing for good.
class CSceneStateScope
{
public:
    // The end writes idle, not the earlier state, so the scope must be opened on an idle scene.
    // update and save turn away a running operation before they open it.
    CSceneStateScope(oeUInt& state, oeUInt during) : m_State(state) { m_State = during; }
    ~CSceneStateScope() { m_State = SCENE_STATE_IDLE; }
    CSceneStateScope(const CSceneStateScope&) = delete;
    CSceneStateScope& operator=(const CSceneStateScope&) = delete;

private:
    oeUInt& m_State;
};

// A flag set for a scope, or until end(); cleared on every way out.
class CFlagScope
{
public:
    // The flag is cleared at the end and not restored: a second scope on the same flag would end
    // the first one's effect early.
    explicit CFlagScope(bool& bFlag) : m_bFlag(bFlag) { m_bFlag = true; }
    ~CFlagScope() { end(); }
    void end() { m_bFlag = false; }
    CFlagScope(const CFlagScope&) = delete;
    CFlagScope& operator=(const CFlagScope&) = delete;

private:
    bool& m_bFlag;
};

// At most size - 1 characters, always terminated; null gives "".
void CopyBounded(char* szTo, size_t size, oeConstStr szFrom)
{
    // With a size of 8, a text of 10 characters is cut to 7 and the terminator lands at index 7.
    // The size must be at least 1, as size - 1 would wrap around for 0.
    size_t length = szFrom ? std::strlen(szFrom) : 0;
    if (length > size - 1)
        length = size - 1;
    if (length)
        std::memcpy(szTo, szFrom, length);
    szTo[length] = 0;
}
}

// The higher priority comes first: 10 sorts before 5. Equal priorities are ordered by name, so
// that the order does not depend on when the updaters were added.
int CScene::OrderUpdatersByPriority::compare(SCENE_UPDATER_ENTRY* const& a, SCENE_UPDATER_ENTRY* const& b)
{
    if (a->priority != b->priority)
        return a->priority > b->priority ? -1 : 1;
    return StrICmp(a->name.c_str(), b->name.c_str());
}

CScene::CScene(oeConstStr szName) : m_LoadID(g_SceneLoadCounter)
{
    CTraceScope trace("OE::CScene::CScene");
    // A scene can live without a timer: m_pTimer then stays null, and the code that uses it tests
    // for that.
    if (OE_SUCCEEDED(CreateTimer(nullptr, nullptr, &m_pTimer)) && m_pTimer)
        m_pTimer->start();
    CopyBounded(m_szName, sizeof m_szName, szName);
    // The layer must exist before it can be made active, since setActiveLayer looks it up by name.
    // Its creation event goes out during construction, before the lines below have set the network
    // mode, the network and the clear-memory flag.
    createLayerInternal(DEFAULT_LAYER_NAME, 0, nullptr);
    setActiveLayer(DEFAULT_LAYER_NAME);
    if (INetworkApplication* const pNetworkApp = GetNetworkApplication())
        m_NetworkMode = static_cast<oeInt>(pNetworkApp->getNetworkMode());
    void* pNetwork = nullptr;
    if (OE_SUCCEEDED(GetComponentInstance("Network", OE_IID_NETWORK, &pNetwork)))
        m_pNetwork = static_cast<INetwork*>(pNetwork);
    m_bClearMemory = StringToBool(GetSystemConfigVal("Core.ClearMemoryOnSceneChange"));
}

CScene::CRunningCall::CRunningCall(CScene& scene, oeConstStr szName) : m_Scene(scene), m_Mark(szName)
{
    ++m_Scene.m_RunningCalls;
}

// Nested calls keep the count above zero. When an update raises an event, it goes from 1 to 2 and
// back to 1, so a deletion requested by the handler waits until the update itself ends and the
// count reaches 0.
CScene::CRunningCall::~CRunningCall()
{
    if (--m_Scene.m_RunningCalls == 0 && m_Scene.m_bDeleteWhenDone)
    {
        // A handler of the deletion's own events may call the scene again.
        m_Scene.m_bDeleteWhenDone = false;
        // The scene may be gone after this, so nothing that is destroyed later in the calling
        // method may touch it.
        DeleteDeferredScene(&m_Scene);
    }
}

CScene::~CScene()
{
    CTraceScope trace("OE::CScene::~CScene");
    // An exception that left a destructor would end the program, so the clearing runs guarded. The
    // timer and the saver are let go afterwards, when the scene's events have been raised.
    GuardedCall([this] { clearInternal(true); });
    if (m_pTimer)
        m_pTimer->release();
    m_pTimer = nullptr;
    delete m_pSaver;
}

// This and the next two answer null while their pool does not exist, so the caller has to test the
// result.
ISceneState* CScene::createSceneState()
{
    return g_pSceneStatePool ? CSceneState::createInstance() : nullptr;
}

IEntityState* CScene::createEntityState()
{
    return g_pEntityStatePool ? CEntityState::createInstance() : nullptr;
}

IEntityComponentState* CScene::createEntityComponentState()
{
    return g_pEntityComponentStatePool ? CEntityComponentState::createInstance() : nullptr;
}

// State, name and modes.

void CScene::setName(oeConstStr szName)
{
    CopyBounded(m_szName, sizeof m_szName, szName);
}

// Null drops the id. Otherwise the name manager supplies the handle that is kept, and a failure
// leaves the earlier id in place.
oeResult CScene::setReferenceID(oeConstStr szID)
{
    if (!szID)
    {
        m_szReferenceID = nullptr;
        return 0;
    }
    if (!g_pEntityNameManager)
        return OE_F_FAIL;
    // Starts as the current id, so a success that writes no handle changes nothing.
    oeConstStr szHandle = m_szReferenceID;
    const oeResult result = GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        return g_pEntityNameManager->createReferenceSceneID(szID, &szHandle);
    });
    if (OE_FAILED(result))
        return result;
    m_szReferenceID = szHandle;
    return 0;
}

// The counter moves only upwards through this call: at 10, the values 10 and 11 are accepted and 9
// is refused. clearInternal is what puts it back to 0.
oeResult CScene::setNextDefaultNameID(oeUInt id)
{
    if (id < m_NextDefaultNameID)
        return OE_F_FAIL;
    m_NextDefaultNameID = id;
    return 0;
}

// The mode can change only while the scene holds no entities, so that entities of one scene are
// not created under different modes.
oeResult CScene::setSceneMode(oeInt mode)
{
    if (!m_Entities.empty())
        return OE_F_FAIL;
    m_SceneMode = mode;
    return 0;
}

oeResult CScene::setNetworkMode(oeInt mode)
{
    m_NetworkMode = mode;
    return 0;
}

oeResult CScene::setCancelLoad(bool bCancel)
{
    m_bCancelLoad = bCancel;
    return 0;
}

// Both ids yield the same IScene pointer, so the caller has to turn the result back into an IScene
// pointer before casting further. No reference is added, and an unknown id leaves the output
// untouched.
oeResult CScene::getInterface(oeUInt id, void** ppInterface)
{
    if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
        return OE_F_INVALID_ARG;
    if (id != OE_IID_SCENE && id != OE_IID_SCENE_IMPL)
        return OE_F_NO_INTERFACE;
    *ppInterface = static_cast<IScene*>(this);
    return 0;
}

// The size is what the pool has made so far, not what is in use: 30 free and 70 used give 100. The
// pool is global, so this is not a count of this scene's entities.
oeUInt CScene::getEntityPoolSize() const
{
    return g_pEntityPool ? g_pEntityPool->getFreeCount() + g_pEntityPool->getUsedCount() : 0;
}

oeUInt CScene::getEntityComponentPoolSize() const
{
    return g_pEntityComponentPool ? g_pEntityComponentPool->getFreeCount() + g_pEntityComponentPool->getUsedCount()
                                  : 0;
}

// Clearing and the tear-down.

void CScene::clearInternal(bool bDestroying)
{
    {
        CGraphicsThreadAssertOff assertOff;
        // Still set when this method returns: clear puts it back to idle, while a scene under
        // destruction stays closed to update and save.
        m_State = SCENE_STATE_CLEARING;
        if (m_bClearMemory)
            raiseOwnEvent(CEvent_SceneUnloading(this));

        // The lowest priority first. Each leaves both orders before it goes,
        // so that nothing reached from its destruction finds it again. What
        // the destructions keep waits in their order for the step below.
        CFlagScope keepingTornDown(m_bKeepingTornDown);
        // Taken one at a time rather than iterated, so that a destruction may remove other
        // entities from the scene without disturbing the loop.
        while (CEntity* const pEntity = m_Entities.takeLowestPriority())
        {
            m_Entities.removeFromNames(pEntity);
            // Without a scene to keep it, the record is ours to dispose of.
            if (bDestroying)
                pEntity->acquire();
            // A deferred destruction already ran the components' pre-destroy.
            if (!(pEntity->getStateByte() & CEntity::STATE_TO_BE_DESTROYED))
                pEntity->preDestroyComponents();
            pEntity->destroy(bDestroying);
            if (bDestroying)
                disposeKeptEntity(pEntity);
        }
        // Ended by hand: the scope would otherwise last to the end of the block, and the kept
        // entities are to be released now.
        keepingTornDown.end();
        m_Entities.removeAllNames();
        releaseDeadPreCachedEntities(true);

        // The last entry is looked up anew on each turn, because a release may end an entity and
        // change the map. The entry goes before the release, so that nothing reached from there
        // finds it again.
        for (NETWORKED_ENTITIES::CIterator it; m_NetworkedEntities.last(it);)
        {
            CEntity* const pEntity = it.get().pEntity;
            m_NetworkedEntities.erase(it);
            pEntity->release();
        }
        // Both lists of the pair are emptied here and below, since update switches between them
        // and either one may hold entries.
        for (ENTITY_DESTROY_LIST& list : m_EntityDestroyLists)
            list.erase(list.begin(), list.end());
        // Deferred components end here: shut down and released, and so are
        // the references they held on their entities.
        for (COMPONENT_DESTROY_LIST& list : m_ComponentDestroyLists)
        {
            // The size is read again on each turn, so a component appended to this list by
            // another's destruction is handled as well.
            for (oeUInt i = 0; i < list.size(); ++i)
                list[static_cast<oeInt>(i)]->destroyDeferred();
            list.erase(list.begin(), list.end());
        }
        destroyReferenceScenes();
        m_UpdaterAddQueue.erase(m_UpdaterAddQueue.begin(), m_UpdaterAddQueue.end());
        // Holds pointers to entries that m_Updaters owns, so it is emptied before those entries
        // are freed.
        m_UpdatersByPriority.erase(m_UpdatersByPriority.begin(), m_UpdatersByPriority.end());
        m_Updaters.clear();
        m_UpdaterRemoveQueue.erase(m_UpdaterRemoveQueue.begin(), m_UpdaterRemoveQueue.end());
        m_WarmUpList.releaseEntities();
        m_SceneComponents.erase(m_SceneComponents.begin(), m_SceneComponents.end());
        // Reset before the layers are freed, so that it does not point at one that is gone.
        m_pActiveLayer = nullptr;
        m_Layers.clear();
        m_EntityTags.clear();

        // Default names and network ids count from 0 again, which is possible because no entity is
        // left in the scene to clash with them.
        m_NextDefaultNameID = 0;
        m_NextNetworkID = 0;

        if (m_bClearMemory)
        {
            raiseOwnEvent(CEvent_SceneCleared(this));
            Seam_ReleaseFreeBlocks();
        }
        // A cleared scene goes on living and gets its default layer back, active as after
        // construction. A scene under destruction announces its end instead and stays without
        // layers.
        if (!bDestroying)
        {
            createLayerInternal(DEFAULT_LAYER_NAME, 0, nullptr);
            setActiveLayer(DEFAULT_LAYER_NAME);
        }
        else
        {
            raiseOwnEvent(CEvent_SceneDestroyed(this));
        }
    }
    if (m_bClearMemory)
        Seam_ReleaseFreeBlocks();
}

oeResult CScene::clear()
{
    CTraceScope trace("OE::CScene::clear");
    CRunningCall running(*this, "OE::CScene::clear");
    // Refused unless idle, so that an updater or an event handler cannot clear the scene beneath
    // the operation that called it.
    if (m_State != SCENE_STATE_IDLE)
        return OE_F_FAIL;
    const oeResult result = GuardedCall(OE_F_OUT_OF_MEMORY, [this] {
        clearInternal(false);
        return 0;
    });
    // From here on the steps run after a failed clear too; without the return to idle, later
    // updates and saves would be refused for good.
    m_bCompiled = false;
    resetTimer();
    Seam_ReleaseFreeBlocks();
    m_State = SCENE_STATE_IDLE;
    return result;
}

void CScene::resetTimer()
{
    if (!m_pTimer)
        return;
    // Stopped while scale and time are put back, so that the scene's time counts from 0 at normal
    // speed once it is started.
    m_pTimer->stop();
    m_pTimer->setScale(1.0f);
    m_pTimer->setTime(0);
    m_pTimer->start();
}

// The per-frame update.

oeResult CScene::update()
{
    CTraceScope trace("OE::CScene::update");
    CProfileScope profile("SceneUpdate");
    // Declared before the state scope and therefore destroyed after it: m_State is written back
    // before a postponed deletion can free the scene.
    CRunningCall running(*this, "OE::CScene::update");
    if (m_State == SCENE_STATE_UPDATING)
        return OE_F_SCENE_UPDATING;
    if (m_State == SCENE_STATE_CLEARING)
        return OE_F_SCENE_CLEARING;
    if (m_State == SCENE_STATE_SAVING)
        return OE_F_SCENE_SAVING;
    CSceneStateScope updating(m_State, SCENE_STATE_UPDATING);
    return GuardedCall(OE_F_OUT_OF_MEMORY, [this] {
        if (!m_DeadPreCachedEntities.empty() || !m_TornDownKept.empty())
            releaseDeadPreCachedEntities(false);

        // Deferred entities: what joins the list meanwhile goes in this pass.
        ENTITY_DESTROY_LIST& entities = *m_pEntityDestroyList;
        for (oeUInt i = 0; i < entities.size(); ++i)
        {
            CEntity* const pEntity = entities[static_cast<oeInt>(i)];
            // Slots can be empty, so a null entry is no error and is passed over.
            if (!pEntity)
                continue;
            // The slot and the entity's note of it are cleared before the destruction, so that
            // code reached from there finds no stale place in the list.
            entities[static_cast<oeInt>(i)] = nullptr;
            pEntity->setDestroySlot(CEntity::NO_SLOT);
            m_Entities.removeFromNames(pEntity);
            pEntity->destroy(false);
        }
        entities.erase(entities.begin(), entities.end());
        // Later deferrals go into the other list. If this pass worked off list 0, an entity that
        // an updater defers below lands in list 1 and is destroyed in the next update, which then
        // switches back to list 0.
        m_pEntityDestroyList = (m_pEntityDestroyList == &m_EntityDestroyLists[0]) ? &m_EntityDestroyLists[1]
                                                                                   : &m_EntityDestroyLists[0];

        // Comes after the entities, so that a component deferred by an entity's destruction above
        // ends in this same update and does not wait for the next.
        COMPONENT_DESTROY_LIST& components = *m_pComponentDestroyList;
        for (oeUInt i = 0; i < components.size(); ++i)
            components[static_cast<oeInt>(i)]->destroyDeferred();
        components.erase(components.begin(), components.end());
        m_pComponentDestroyList = (m_pComponentDestroyList == &m_ComponentDestroyLists[0])
                                      ? &m_ComponentDestroyLists[1]
                                      : &m_ComponentDestroyLists[0];

        // Joined before the updaters run, so one added by a destruction above gets its first turn
        // now. One added by an updater below stays queued until the next update.
        for (const SCENE_UPDATER_ENTRY& entry : m_UpdaterAddQueue)
            insertUpdater(entry);
        m_UpdaterAddQueue.erase(m_UpdaterAddQueue.begin(), m_UpdaterAddQueue.end());

        if (m_bRunUpdaters)
        {
            // Read once before the loop, so that the updaters of one pass are given the same total
            // and the same step, however long the earlier ones take.
            const oeUInt total = m_pTimer ? static_cast<oeUInt>(m_pTimer->getTime()) : 0;
            const oeUInt step = m_pTimer ? static_cast<oeUInt>(m_pTimer->getDelta()) : 0;
            // The index stays good because addUpdater and removeUpdater leave this order alone
            // during an update and use their queues instead.
            for (oeUInt i = 0; i < m_UpdatersByPriority.size(); ++i)
            {
                SCENE_UPDATER_ENTRY* const pEntry = m_UpdatersByPriority[static_cast<oeInt>(i)];
                // The mark is tested first, because the updater behind a removed entry may already
                // be gone and must not be asked whether it is active.
                if (!pEntry->bRemoved && pEntry->pUpdater->isActive())
                    pEntry->pUpdater->update(this, total, step);
            }
        }

        // Entries marked during the pass are erased only here, when nothing walks the two orders
        // any more.
        for (SCENE_UPDATER_ENTRY* pEntry : m_UpdaterRemoveQueue)
            eraseUpdater(pEntry);
        m_UpdaterRemoveQueue.erase(m_UpdaterRemoveQueue.begin(), m_UpdaterRemoveQueue.end());
        return 0;
    });
}

// Updaters.

void CScene::insertUpdater(const SCENE_UPDATER_ENTRY& entry)
{
    // One entry object stands in both orders. m_Updaters owns it and the priority order merely
    // points to it, so the two have to be changed together.
    SCENE_UPDATER_ENTRY* const pEntry = m_Updaters.newObject(entry);
    m_Updaters.insertPointer(pEntry);
    m_UpdatersByPriority.insert(pEntry);
}

void CScene::eraseUpdater(SCENE_UPDATER_ENTRY* pEntry)
{
    // Searched by pointer, as another entry may have the same name and priority. The priority
    // order goes first, because the entry itself belongs to m_Updaters.
    const oeInt byPriority = m_UpdatersByPriority.indexOf(pEntry);
    if (byPriority >= 0)
        m_UpdatersByPriority.eraseAt(byPriority);
    const oeInt byName = m_Updaters.getPointers().indexOf(pEntry);
    if (byName >= 0)
        m_Updaters.eraseAt(byName);
}

// By the pointer itself: two updaters may share a name.
SCENE_UPDATER_ENTRY* CScene::findUpdaterEntry(ISceneUpdater* pUpdater) const
{
    for (SCENE_UPDATER_ENTRY* pEntry : m_Updaters)
        if (pEntry->pUpdater == pUpdater && !pEntry->bRemoved)
            return pEntry;
    return nullptr;
}

oeResult CScene::addUpdater(ISceneUpdater* pUpdater, oeInt priority)
{
    CRunningCall running(*this, "OE::CScene::addUpdater");
    if (!OE_VERIFY_TEXT(pUpdater, "pUpdater"))
        return OE_F_INVALID_ARG;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        SCENE_UPDATER_ENTRY entry;
        entry.pUpdater = pUpdater;
        entry.priority = priority;
        // The name is read once, here, and is the key for the name order and for equal priorities
        // from then on.
        entry.name = pUpdater->getName();
        if (m_State == SCENE_STATE_UPDATING)
            m_UpdaterAddQueue.pushBack(entry);
        else
            insertUpdater(entry);
        return 0;
    });
}

oeResult CScene::removeUpdater(ISceneUpdater* pUpdater)
{
    CRunningCall running(*this, "OE::CScene::removeUpdater");
    // Removing null or an updater that is not registered counts as success, so a caller may remove
    // without asking first.
    if (!pUpdater)
        return 0;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        if (SCENE_UPDATER_ENTRY* const pEntry = findUpdaterEntry(pUpdater))
        {
            if (m_State == SCENE_STATE_UPDATING)
            {
                // During an update the entry has to outlive the running loop, so it is marked and
                // queued. The mark also hides it from lookups and from its own turn later in this
                // pass.
                pEntry->bRemoved = true;
                m_UpdaterRemoveQueue.pushBack(pEntry);
            }
            else
            {
                eraseUpdater(pEntry);
            }
            return 0;
        }
        // Added during this update and gone before it joined.
        for (SCENE_UPDATER_ENTRY* p = m_UpdaterAddQueue.begin(); p != m_UpdaterAddQueue.end(); ++p)
            if (p->pUpdater == pUpdater)
            {
                // Erasing moves the entries that p runs over, so the search has to end with the
                // first match.
                m_UpdaterAddQueue.erase(p);
                break;
            }
        return 0;
    });
}

const ISceneUpdater* CScene::getUpdater(oeConstStr szName) const
{
    return const_cast<CScene*>(this)->getUpdater(szName);
}

ISceneUpdater* CScene::getUpdater(oeConstStr szName)
{
    if (!szName)
        return nullptr;
    // One removed during this update stays listed until the update ends, and
    // may already be gone: it is passed over for a live one of its name.
    const UPDATER_SET::POINTER_ARRAY& entries = m_Updaters.getPointers();
    // Entries of one name stand next to each other. The walk starts at the first of them and stops
    // at the first other name or at the end of the array; a negative index means that there is
    // none.
    for (oeInt i = entries.searchFirst(szName);
         i >= 0 && i < static_cast<oeInt>(entries.size()) && OrderUpdatersByName::compare(szName, entries[i]) == 0; ++i)
        if (!entries[i]->bRemoved)
            return entries[i]->pUpdater;
    return nullptr;
}

oeResult CScene::getUpdaterFromIndex(oeUInt index, ISceneUpdater** ppUpdater, oeInt* pPriority)
{
    // An index is good only until an updater joins or leaves. Either output may be null when the
    // caller does not need it.
    if (index >= m_Updaters.size())
        return OE_F_FAIL;
    const SCENE_UPDATER_ENTRY* const pEntry = m_Updaters[static_cast<oeInt>(index)];
    if (ppUpdater)
        *ppUpdater = pEntry->pUpdater;
    if (pPriority)
        *pPriority = pEntry->priority;
    return 0;
}

// Events.

oeResult CScene::registerForEvent(IEventHandler* pHandler, oeUInt eventTypeId, int16_t priority)
{
    // The registration is held by the event manager under this scene's pointer, so it fails when
    // there is no manager.
    CEventManager* const pManager = CEventManager::getInstance();
    return pManager ? pManager->registerForSceneEvent(this, eventTypeId, pHandler, priority) : OE_F_FAIL;
}

oeResult CScene::unregisterForEvent(IEventHandler* pHandler, oeUInt eventTypeId)
{
    CEventManager* const pManager = CEventManager::getInstance();
    return pManager ? pManager->unregisterForSceneEvent(this, eventTypeId, pHandler) : OE_F_FAIL;
}

oeResult CScene::raiseEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions)
{
    CProfileScope profile("CScene_raiseEvent");
    // Named only as the outermost call: inside another, that one is meant.
    CRunningCall running(*this, CSceneCallMark::innermost() ? nullptr : "OE::CScene::raiseEvent");
    CEventManager* const pManager = CEventManager::getInstance();
    return pManager ? pManager->raiseSceneEvent(pEvent, this, flags, pOptions) : OE_F_FAIL;
}

// From the scene's own calls, which are counted and named already.
void CScene::raiseOwnEvent(const IEvent& event)
{
    CProfileScope profile("CScene_raiseEvent");
    // Without an event manager the event is dropped without a report, and the operation that
    // raised it goes on.
    if (CEventManager* const pManager = CEventManager::getInstance())
        pManager->raiseSceneEvent(&event, this, EVENT_RAISE_LOCAL, nullptr);
}

oeResult CScene::activate()
{
    if (m_bActive)
        return 0;
    CRunningCall running(*this, "OE::CScene::activate");
    // Set before the event goes out, so that a handler which calls activate again returns at once
    // and raises no second event. The timer is running by then as well.
    m_bActive = true;
    if (m_pTimer)
        m_pTimer->resume();
    raiseOwnEvent(CEvent_SceneActivation(this, true));
    return 0;
}

oeResult CScene::deactivate()
{
    if (!m_bActive)
        return 0;
    CRunningCall running(*this, "OE::CScene::deactivate");
    // As in activate, the flag and the timer are changed first, so handlers see a scene that is
    // already inactive.
    m_bActive = false;
    if (m_pTimer)
        m_pTimer->pause();
    raiseOwnEvent(CEvent_SceneActivation(this, false));
    return 0;
}

// Scene components.

oeResult CScene::addSceneComponent(oeConstStr szName, IObject* pComponent)
{
    // Both arguments are checked before the decision, so that a call with two nulls has both of
    // them reported.
    const bool bName = OE_VERIFY_TEXT(szName, "szName");
    const bool bComponent = OE_VERIFY_TEXT(pComponent, "pComponent");
    if (!bName || !bComponent)
        return OE_F_INVALID_ARG;
    SCENE_COMPONENT_ENTRY entry;
    // The name is stored cut to the buffer, and the duplicate test uses the cut form. Names that
    // agree in their first NAME_SIZE - 1 characters therefore count as the same component.
    CopyBounded(entry.szName, sizeof entry.szName, szName);
    entry.pComponent = pComponent;
    if (m_SceneComponents.search(static_cast<oeConstStr>(entry.szName)) >= 0)
        return OE_F_SCENE_COMPONENT_NAME_ALREADY_EXISTS;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        m_SceneComponents.insert(entry);
        return 0;
    });
}

oeResult CScene::removeSceneComponent(oeConstStr szName)
{
    if (!szName)
        return 0;
    char szKey[SCENE_COMPONENT_ENTRY::NAME_SIZE];
    // The key is cut just as addSceneComponent cuts it; otherwise an overlong name would not match
    // the entry it was stored as. An unknown name counts as success.
    CopyBounded(szKey, sizeof szKey, szName);
    const oeInt index = m_SceneComponents.search(static_cast<oeConstStr>(szKey));
    if (index >= 0)
        m_SceneComponents.eraseAt(index);
    return 0;
}

oeResult CScene::getSceneComponent(oeConstStr szName, oeUInt interfaceId, void** ppInterface)
{
    if (!szName)
        return OE_F_UNKNOWN_SCENE_COMPONENT;
    char szKey[SCENE_COMPONENT_ENTRY::NAME_SIZE];
    CopyBounded(szKey, sizeof szKey, szName);
    const oeInt index = m_SceneComponents.search(static_cast<oeConstStr>(szKey));
    if (index < 0)
        return OE_F_UNKNOWN_SCENE_COMPONENT;
    // The component itself decides whether it supports the interface, and its result goes to the
    // caller as it is.
    return m_SceneComponents[index].pComponent->getInterface(interfaceId, ppInterface);
}

// The networked-entity map.

CEntity* CScene::findNetworkedEntity(oeUInt id) const
{
    NETWORKED_ENTITIES::CIterator it;
    return m_NetworkedEntities.find(it, id) ? it.get().pEntity : nullptr;
}

oeUInt CScene::nextNetworkID()
{
    // Never an id the map holds, nor the "none" value.
    while (m_NextNetworkID == 0xFFFFFFFFu || findNetworkedEntity(m_NextNetworkID))
        ++m_NextNetworkID;
    // With the counter at 5 and the ids 5 and 6 in the map, 7 is handed out. The loop below then
    // moves the counter on to the next free id, but entities that bring their own id can take that
    // one, so the loop above tests it again.
    const oeUInt id = m_NextNetworkID++;
    while (m_NextNetworkID == 0xFFFFFFFFu || findNetworkedEntity(m_NextNetworkID))
        ++m_NextNetworkID;
    return id;
}

oeResult CScene::addEntityToNetworkInternal(CEntity* pEntity)
{
    // Only the two server modes hand out network ids; elsewhere the call is refused before the
    // entity is changed.
    if (m_NetworkMode != NETWORK_MODE_LISTEN_SERVER && m_NetworkMode != NETWORK_MODE_DEDICATED_SERVER)
        return OE_F_NOT_SUPPORTED_BY_NETWORK_MODE;
    // 0xFFFFFFFF stands for an entity without an id, which gets a fresh one. An entity that
    // already has an id keeps it if the map has it free.
    if (pEntity->getNetworkIDValue() == 0xFFFFFFFFu)
    {
        pEntity->setNetworkIDValue(nextNetworkID());
    }
    else
    {
        // Adding an entity that is already mapped counts as success and takes no second reference.
        // If another entity holds the id, the call fails and both stay as they were.
        if (CEntity* const pHeld = findNetworkedEntity(pEntity->getNetworkIDValue()))
            return pHeld == pEntity ? 0 : OE_F_INVALID_ENTITY_NETWORK_ID;
        LOG_ARG args[2];
        args[0].type = args[1].type = LOG_ARG_TEXT;
        args[0].value.sz = "CScene::addEntityToNetworkInternal: adding networked entity: ";
        args[1].value.sz = pEntity->getNameText() ? pEntity->getNameText() : "";
        Log(LOG_CHANNEL_DEBUG, 2, args);
    }
    // Whatever is in the map is networked, so that its destruction takes it out.
    if (!m_NetworkedEntities.insert(NETWORKED_ENTRY{pEntity->getNetworkIDValue(), pEntity}))
        return OE_F_FAIL;
    pEntity->setFlagsByte(static_cast<uint8_t>(pEntity->getFlagsByte() | ENTITY_FLAG_NETWORKED));
    // This reference belongs to the map and is given back where the entry is erased, in
    // removeEntityFromNetwork or clearInternal.
    pEntity->acquire();
    return 0;
}

oeResult CScene::addEntityToNetwork(IEntity* pEntity, oeUInt)
{
    if (!pEntity)
        return OE_F_INVALID_ENTITY;
    return GuardedCall(OE_F_OUT_OF_MEMORY,
                       [&] { return addEntityToNetworkInternal(CEntity::fromInterface(pEntity)); });
}

oeResult CScene::removeEntityFromNetwork(IEntity* pInterface)
{
    if (!pInterface)
        return OE_F_INVALID_ENTITY;
    CEntity* const pEntity = CEntity::fromInterface(pInterface);
    NETWORKED_ENTITIES::CIterator it;
    // The id alone is not enough: the map may hold another entity under it, and that entry and its
    // reference have to stay.
    const bool bMapped =
        m_NetworkedEntities.find(it, pEntity->getNetworkIDValue()) && it.get().pEntity == pEntity;
    if (bMapped)
        m_NetworkedEntities.erase(it);
    pEntity->setFlagsByte(static_cast<uint8_t>(pEntity->getFlagsByte() & ~ENTITY_FLAG_NETWORKED));
    // Reset only after the lookup above, which still needs the old id.
    pEntity->setNetworkIDValue(0xFFFFFFFFu);
    // Only the reference the map took, and last: it may be the record's last.
    if (bMapped)
        pEntity->release();
    return 0;
}

IEntity* CScene::getEntityFromNetworkID(oeUInt id)
{
    return findNetworkedEntity(id);
}

oeResult CScene::sync()
{
    if (m_NetworkMode == NETWORK_MODE_LISTEN_SERVER || m_NetworkMode == NETWORK_MODE_DEDICATED_SERVER ||
        m_NetworkMode == NETWORK_MODE_PEER_TO_PEER)
        return OE_F_NOT_IMPLEMENTED;
    LOG_ARG arg;
    arg.type = LOG_ARG_TEXT;
    arg.value.sz = "Unable to synchronize scene : unsupported network mode.";
    LogResult(OE_F_FAIL, 1, __FILE__, __LINE__, 1, &arg);
    return 0;
}

// Creations from other threads.

void CScene::queueCreation(oeConstStr szName, oeConstStr szTemplate, int16_t priority, uint8_t flags, bool bWarmUp,
                           uintptr_t reserved, IEntity** ppEntity)
{
    // The names are copied, as the caller's texts may be gone by the time the entity is created.
    // ppEntity is kept as a plain pointer, so its target has to stay valid until the queue has
    // been worked off.
    ENTITY_CREATE_REQUEST request;
    CopyBounded(request.szName, sizeof request.szName, szName);
    CopyBounded(request.szTemplate, sizeof request.szTemplate, szTemplate);
    request.priority = priority;
    request.flags = flags;
    request.warmUp = bWarmUp ? 1 : 0;
    request.reserved = reserved;
    request.ppEntity = ppEntity;
    // Taken after the request is complete, so that other threads are kept out only for the append.
    CScopedLock lock(m_QueueLock);
    m_CreationQueue.pushBack(request);
}

oeUInt CScene::getNumQueuedCreations()
{
    CScopedLock lock(m_QueueLock);
    return m_CreationQueue.size();
}

oeResult CScene::threadSynchCreateEntities()
{
    CProfileScope profile("ThreadSynchCreateEntities");
    CRunningCall running(*this, "OE::CScene::threadSynchCreateEntities");
    CGraphicsThreadAssertOff assertOff;
    // Raised before the queue is taken over, so that a creation queued by one of the handlers
    // still belongs to this round.
    raiseOwnEvent(CEvent_SceneThreadSynch(this));
    // Created after the lock is left: a thread that queues meanwhile neither
    // waits for the creations nor loses its request.
    CArray<ENTITY_CREATE_REQUEST> requests;
    {
        CScopedLock lock(m_QueueLock);
        requests.swap(m_CreationQueue);
    }
    // The results are not looked at, so a request that fails does not keep the later ones from
    // being carried out.
    for (const ENTITY_CREATE_REQUEST& request : requests)
        createEntity(request.szName, request.szTemplate, request.priority, request.flags, request.warmUp != 0,
                     request.reserved, false, request.ppEntity);
    // The storage goes back to the queue when nothing was queued meanwhile.
    requests.erase(requests.begin(), requests.end());
    CScopedLock lock(m_QueueLock);
    if (m_CreationQueue.empty())
        m_CreationQueue.swap(requests);
    return 0;
}

// Activation of the entities.

void CScene::holdEntities(ENTITY_ARRAY& held, bool bByName, bool bExisting) const
{
    // Room for the whole scene is reserved first, so the array need not grow while the entities
    // are walked.
    held.reserve(held.size() + m_Entities.size());
    const auto hold = [&held, bExisting](CEntity* pEntity) {
        if (bExisting && !pEntity->isExisting())
            return;
        // The entity is put in the array before its reference is taken, so that no reference
        // exists which releasing the array would miss.
        held.pushBack(pEntity);
        pEntity->acquire();
    };
    if (bByName)
        m_Entities.forEachByName(hold);
    else
        m_Entities.forEachByPriority(hold);
}

CScene::CHeldEntities::CHeldEntities(CScene& scene, bool bByName, bool bExisting)
    : m_Scene(scene), m_pHeld(scene.takeEntityArray())
{
    try
    {
        scene.holdEntities(*m_pHeld, bByName, bExisting);
    }
    catch (...)
    {
        // A constructor that throws gets no destructor call, so the array and the references
        // already in it have to be given back by hand.
        scene.giveEntityArray(m_pHeld);
        throw;
    }
}

template<class F>
void CScene::forEachHeldEntityByPriority(F&& call)
{
    if (m_Entities.empty())
        return;
    // Walks a held copy, because the call may create or destroy entities and so change the order
    // itself. The flags ask for priority order and for existing entities only.
    const CHeldEntities held(*this, false, true);
    for (CEntity* pEntity : held)
        if (pEntity->isExisting())
            call(pEntity);
}

// Unlike activate, this addresses the entities and leaves m_bActive, the timer and the activation
// event alone.
oeResult CScene::activateScene()
{
    CRunningCall running(*this, "OE::CScene::activateScene");
    return GuardedCall(OE_F_OUT_OF_MEMORY, [this] {
        forEachHeldEntityByPriority([](CEntity* pEntity) { pEntity->activateScene(); });
        return 0;
    });
}

oeResult CScene::deactivateScene()
{
    CRunningCall running(*this, "OE::CScene::deactivateScene");
    return GuardedCall(OE_F_OUT_OF_MEMORY, [this] {
        // The walk has the same priority order as the activation, not the reverse.
        forEachHeldEntityByPriority([](CEntity* pEntity) { pEntity->deactivateScene(); });
        return 0;
    });
}

// Entity lists.

ENTITY_ARRAY* CScene::takeEntityArray()
{
    ENTITY_ARRAY* const pArray = m_EntityListPool.allocate();
    // Emptied without releasing anything, since giveEntityArray gave the references back before
    // the array went into the pool.
    pArray->erase(pArray->begin(), pArray->end());
    return pArray;
}

void CScene::giveEntityArray(ENTITY_ARRAY* pArray)
{
    if (!pArray)
        return;
    // The references go back before the array does: once in the pool, it may be handed out again
    // and emptied without a release.
    pArray->releaseEntities();
    m_EntityListPool.free(pArray);
}

void CScene::releaseEntityList(ENTITY_LIST* pList)
{
    if (!pList || !pList->list)
        return;
    giveEntityArray(pList->list);
    // With the list reset, a second call on it does nothing and the array is not given back twice.
    pList->count = 0;
    pList->entities = nullptr;
    pList->list = nullptr;
}

// Layers.

oeResult CScene::createLayerInternal(oeConstStr szName, uint8_t flags, ISceneLayer** ppLayer)
{
    if (!szName)
        return OE_F_INVALID_LAYER_NAME;
    if (findLayer(szName))
        return OE_F_LAYER_NAME_ALREADY_EXISTS;
    // The layer is made first and joins the set only once it is named, as the set is searched by
    // name. A refused name thus leaves the set untouched and the new object is simply deleted.
    CSceneLayer* const pLayer = m_Layers.newObject(this);
    const oeResult result = pLayer->setName(szName);
    if (OE_FAILED(result))
    {
        m_Layers.deleteObject(pLayer);
        return result;
    }
    pLayer->setFlags(flags);
    m_Layers.insertPointer(pLayer);
    if (ppLayer)
        *ppLayer = pLayer;
    // Raised last, so that a handler can already find the layer by its name with its flags set.
    raiseOwnEvent(CEvent_EntityLayerCreated(pLayer->getName()));
    return 0;
}

// Adds the running-call count and the guard to the internal form, which the constructor and
// clearInternal call directly.
oeResult CScene::createLayer(oeConstStr szName, uint8_t flags, ISceneLayer** ppLayer)
{
    CTraceScope trace("OE::CScene::createLayer");
    CRunningCall running(*this, "OE::CScene::createLayer");
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] { return createLayerInternal(szName, flags, ppLayer); });
}

oeConstStr CScene::getLayerNameFromIndex(oeUInt index) const
{
    return index < m_Layers.size() ? m_Layers[static_cast<oeInt>(index)]->getName() : nullptr;
}

const ISceneLayer* CScene::getLayer(oeConstStr szName) const
{
    return findLayer(szName);
}

ISceneLayer* CScene::getLayer(oeConstStr szName)
{
    return findLayer(szName);
}

oeResult CScene::setLayerFlags(oeConstStr szName, uint8_t flags)
{
    if (!szName)
        return OE_F_INVALID_LAYER_NAME;
    CSceneLayer* const pLayer = findLayer(szName);
    if (!pLayer)
        return OE_F_UNKNOWN_LAYER_NAME;
    pLayer->setFlags(flags);
    return 0;
}

oeResult CScene::setActiveLayer(oeConstStr szName)
{
    // Null is a valid choice and means no active layer, while an unknown name is an error and
    // leaves the active layer unchanged.
    if (!szName)
    {
        m_pActiveLayer = nullptr;
        return 0;
    }
    CSceneLayer* const pLayer = findLayer(szName);
    if (!pLayer)
        return OE_F_UNKNOWN_LAYER_NAME;
    m_pActiveLayer = pLayer;
    return 0;
}

oeResult CScene::setEntityLayer(oeConstStr szEntity, oeConstStr szLayer)
{
    CTraceScope trace("OE::CScene::setEntityLayer");
    CEntity* const pEntity = findLiveEntity(szEntity);
    if (!pEntity)
        return OE_F_UNKNOWN_ENTITY_NAME;
    // A null layer name takes the entity out of its layer and puts it in none. An unknown name is
    // refused here, before the entity has left its old layer.
    CSceneLayer* const pLayer = szLayer ? findLayer(szLayer) : nullptr;
    if (szLayer && !pLayer)
        return OE_F_UNKNOWN_LAYER_NAME;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        // Held across the move: leaving the old layer may drop the last reference.
        pEntity->acquire();
        if (CSceneLayer* const pOld = static_cast<CSceneLayer*>(pEntity->getLayerLink()))
            pOld->removeEntity(pEntity);
        if (pLayer)
            pLayer->addEntity(pEntity);
        pEntity->release();
        return 0;
    });
}

oeResult CScene::renameLayer(oeConstStr szName, oeConstStr szNewName)
{
    CTraceScope trace("OE::CScene::renameLayer");
    if (!szName)
        return OE_F_INVALID_LAYER_NAME;
    if (StrICmp(szName, DEFAULT_LAYER_NAME) == 0)
        return OE_F_UNABLE_TO_RENAME_DEFAULT_LAYER;
    // The position is needed and not just the layer, since the layer is put back in order from
    // there after the rename.
    const oeInt index = m_Layers.search(szName);
    if (index < 0)
        return OE_F_UNKNOWN_LAYER_NAME;
    CSceneLayer* const pLayer = m_Layers[index];
    // Two layers never share a name; another case of its own name is fine.
    if (szNewName)
    {
        const CSceneLayer* const pOther = findLayer(szNewName);
        if (pOther && pOther != pLayer)
            return OE_F_LAYER_NAME_ALREADY_EXISTS;
    }
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        const oeResult result = pLayer->setName(szNewName);
        if (OE_FAILED(result))
            return result;
        // The set is ordered by name, so the renamed layer has to move to its new place; left
        // where it was, a search by name could miss it and others.
        m_Layers.reinsertAt(index);
        return 0;
    });
}

oeResult CScene::destroyLayer(oeConstStr szName)
{
    CTraceScope trace("OE::CScene::destroyLayer");
    CRunningCall running(*this, "OE::CScene::destroyLayer");
    if (!szName)
        return OE_F_INVALID_LAYER_NAME;
    if (StrICmp(szName, DEFAULT_LAYER_NAME) == 0)
        return OE_F_UNABLE_TO_DESTROY_DEFAULT_LAYER;
    const oeInt index = m_Layers.search(szName);
    if (index < 0)
        return OE_F_UNKNOWN_LAYER_NAME;
    CSceneLayer* const pLayer = m_Layers[index];
    // Falls back to the default layer, which the test above keeps from being destroyed, so the
    // active layer does not point at freed memory.
    if (m_pActiveLayer == pLayer)
        setActiveLayer(DEFAULT_LAYER_NAME);
    // Taken out of the set before the event but freed after it: handlers no longer find the layer
    // by name, while pointers they still hold stay valid during their run. szName may be the
    // layer's own text and is readable until then too.
    m_Layers.erasePointerAt(index);
    GuardedCall([&] { raiseOwnEvent(CEvent_EntityLayerDestroyed(szName)); });
    // Its entities stay in the scene, in no layer.
    m_Layers.deleteObject(pLayer);
    return 0;
}

oeResult CScene::save(oeConstStr szFileName, uint8_t flags)
{
    CTraceScope trace("OE::CScene::save");
    CRunningCall running(*this, "OE::CScene::save");
    char szName[SCENE_FILE_NAME_SIZE];
    // A file name that cannot be formed is refused before the state is looked at or changed.
    if (!MakeSceneFileName(szName, szFileName))
        return OE_F_FAIL;
    // The saver walks what an update or a clear changes; and a SceneSaving
    // handler creates or destroys no entity under it.
    if (m_State == SCENE_STATE_UPDATING)
        return OE_F_SCENE_UPDATING;
    if (m_State == SCENE_STATE_CLEARING)
        return OE_F_SCENE_CLEARING;
    if (m_State == SCENE_STATE_SAVING)
        return OE_F_SCENE_SAVING;
    CSceneStateScope saving(m_State, SCENE_STATE_SAVING);
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        // Made by the first save and kept for later ones; the destructor deletes it.
        if (!m_pSaver)
            m_pSaver = new CSceneSaver();
        return CSceneSaver::saveToFile(szName, *m_pSaver, *this, flags);
    });
}

}
