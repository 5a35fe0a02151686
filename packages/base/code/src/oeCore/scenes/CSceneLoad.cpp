// Loading a scene: from a file (pre-load, optional clear, the file read into
// a scene state, the state applied, the command file beside it, SceneLoaded)
// or from a state the caller holds; and the apply itself.
#include "oeCore/scenes/CScene.h"
#include "oeCore/scenes/SceneFileName.h"

#include "oeCore/Utils/PathUtils.h"
#include "oeCore/Utils/TextCompare.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/entities/CCompiledEntityTemplate.h"
#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/events/CEvent_SceneLoaded.h"
#include "oeCore/events/CEvent_SceneLoading.h"
#include "oeCore/events/CEvent_ScenePreLoad.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeApplication.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeCommands.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeNetwork.h"
#include "oeCore/oeSystem.h"
#include "oeCore/oeThread.h"
#include "oeCore/oeTrace.h"
#include "oeCore/scenes/CSceneLoader.h"
#include "oeCore/system/SystemSeams.h"

#include <algorithm>
#include <cstring>

namespace OE
{
// One entity to create.
struct ENTITY_LOAD_ENTRY
{
    // Borrowed from the scene state without a reference, so that state must outlive the list of
    // entries.
    IEntityState* pState;
    // The state's own priority, else its template's, else 0.
    int16_t priority;
};

namespace
{
// An array rather than a pointer, so that sizeof gives its length with the null.
constexpr char COMMANDS_EXTENSION[] = ".commands";

// Highest priority first, then by name without case.
bool LoadsBefore(const ENTITY_LOAD_ENTRY& a, const ENTITY_LOAD_ENTRY& b)
{
    // Equal entries compare false both ways, as std::sort requires of its order.
    if (a.priority != b.priority)
        return a.priority > b.priority;
    return StrICmp(a.pState->getName(), b.pState->getName()) < 0;
}

// The load nesting count for a scope.
class CLoadNesting
{
public:
    // The count is held by reference and lowered in the destructor, so early returns and
    // exceptions leave it balanced.
    explicit CLoadNesting(oeInt& count) : m_Count(count) { ++m_Count; }
    ~CLoadNesting() { --m_Count; }
    CLoadNesting(const CLoadNesting&) = delete;
    CLoadNesting& operator=(const CLoadNesting&) = delete;

private:
    oeInt& m_Count;
};

// The event manager's scene-loading mark for a scope.
class CSceneLoadingMark
{
public:
    CSceneLoadingMark() { set(true); }
    ~CSceneLoadingMark() { set(false); }
    CSceneLoadingMark(const CSceneLoadingMark&) = delete;
    CSceneLoadingMark& operator=(const CSceneLoadingMark&) = delete;

private:
    static void set(bool bLoading)
    {
        // The manager is looked up at both ends of the scope, so a scope without an event manager
        // simply does nothing.
        if (CEventManager* const pManager = CEventManager::getInstance())
            pManager->setSceneLoading(bLoading);
    }
};
}

// Applies a state the caller already has. Unlike the load from a file it raises neither
// ScenePreLoad nor SceneLoaded, sets no scene name, leaves the network mode as it is and runs no
// command file; the SceneLoading progress events still come from applyState. The caller keeps its
// own reference to the state.
oeResult CScene::load(ISceneState* pState, oeUInt flags, oeConstStr szTag)
{
    CTraceScope trace("OE::CScene::load");
    CRunningCall running(*this, "OE::CScene::load");
    if (!pState)
        return OE_F_INVALID_ARG;
    if (flags & SCENE_LOAD_CLEAR)
        clearForLoad();
    CLoadNesting nesting(m_LoadNesting);
    m_LoadID = ++g_SceneLoadCounter;
    return applyState(pState, flags, szTag);
}

oeResult CScene::load(oeConstStr szFileName, oeUInt flags, oeConstStr szTag)
{
    CTraceScope trace("OE::CScene::load");
    CRunningCall running(*this, "OE::CScene::load");
    char szName[SCENE_FILE_NAME_SIZE];
    // The name is checked before the first event and before the clear, so a name that cannot be
    // used leaves the scene as it was.
    if (!MakeSceneFileName(szName, szFileName))
        return OE_F_FAIL;
    raiseOwnEvent(CEvent_ScenePreLoad(this));

    // The mode is refreshed before the state is applied, because applyState looks up compiled
    // templates by m_NetworkMode. Without a network application the earlier mode and pointer stay.
    if (INetworkApplication* const pNetworkApp = GetNetworkApplication())
    {
        m_NetworkMode = static_cast<oeInt>(pNetworkApp->getNetworkMode());
        void* pNetwork = nullptr;
        m_pNetwork = OE_SUCCEEDED(GetComponentInstance("Network", OE_IID_NETWORK, &pNetwork))
                         ? static_cast<INetwork*>(pNetwork)
                         : nullptr;
    }
    if (flags & SCENE_LOAD_CLEAR)
        clearForLoad();

    CLoadNesting nesting(m_LoadNesting);
    m_LoadID = ++g_SceneLoadCounter;
    // The extra bit is meant for the file loader alone; applyState gets the caller's flags
    // unchanged.
    oeUInt loaderFlags = flags;
    if (m_SceneMode != SCENE_MODE_EDIT_STUDIO)
        loaderFlags |= SCENE_LOADER_NOT_EDITING;

    setName(szName);

    // The old setting is kept and put back after the load, whether the load succeeds or fails.
    const bool bAssert = SetAllowGraphicsThreadAssert(false);
    raiseOwnEvent(CEvent_SceneLoading(this, 0));

    ISceneState* const pState = CreateSceneState();
    oeResult result = pState ? 0 : OE_F_FAIL;
    if (pState)
        result = GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
            // A fresh context has an empty reference stack, which is how the loader knows that
            // this is the outermost file.
            SCENE_LOAD_CONTEXT context;
            return CSceneLoader::loadFile(&context, szName, loaderFlags, pState);
        });
    if (OE_SUCCEEDED(result))
        result = applyState(pState, flags, szTag);
    if (OE_SUCCEEDED(result))
    {
        char szCommands[SCENE_FILE_NAME_SIZE];
        CopyString(szCommands, szName);
        // A scene named town.x gives town.commands. The room check counts the nine characters of
        // the extension and, by its strict comparison, leaves one for the null.
        RemoveExtension(szCommands);
        // Most scenes have none: a missing file is no failure. A name that
        // would be cut names another file, and none is run.
        if (std::strlen(szCommands) + sizeof COMMANDS_EXTENSION - 1 < sizeof szCommands)
        {
            AppendString(szCommands, sizeof szCommands, COMMANDS_EXTENSION);
            ExecuteCommandFile(szCommands);
        }

        LogLine(LOG_CHANNEL_INFO, {"Load scene succeeded: ", GetPathFileName(szName)});
        // Raised after the command file has run and only when the load succeeded, so handlers see
        // the scene with the commands' effects in it.
        raiseOwnEvent(CEvent_SceneLoaded(this));
    }

    SetAllowGraphicsThreadAssert(bAssert);
    Seam_ReleaseFreeBlocks();
    if (pState)
        pState->release();
    return result;
}

// A load that clears makes the scene its file's: the reference ID goes too.
void CScene::clearForLoad()
{
    clear();
    // applyState takes the file's ID only for a scene that has none, so without this line a
    // cleared scene would keep the ID of the file it held before.
    m_szReferenceID = nullptr;
}

// Brings a state into the scene in the order its parts need: layers, then reference scenes, then
// entities by priority. SceneLoading events report 1 after the layers, 2 after the reference
// scenes, 5 to 95 while entities are created and 100 at the end. A layer, reference scene or
// entity that fails does not stop the rest.
oeResult CScene::applyState(ISceneState* pState, oeUInt loadFlags, oeConstStr szTag)
{
    const bool bWarmUp = (loadFlags & SCENE_LOAD_WARM_UP) != 0;
    CTraceScope trace("OE::CScene::applyState");
    CSceneLoadingMark loadingMark;
    // A cancel asked for before this point does not count; one raised by an event handler or an
    // entity during the load does.
    m_bCancelLoad = false;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&]() -> oeResult {
        oeResult result = 0;
        setNextDefaultNameID(pState->getNextDefaultNameID());
        setCompiled(pState->getCompiled() != 0);
        // A scene without a reference ID takes its file's, so that a save
        // writes it back and what references the file keeps its layer names.
        if (!m_szReferenceID && pState->getReferenceID())
            setReferenceID(pState->getReferenceID());

        for (oeUInt i = 0; i < pState->getNumLayers(); ++i)
        {
            uint8_t flags = 0;
            const oeConstStr szLayer = pState->getLayerFromIndex(i, &flags);
            // A layer the scene already has keeps its entities and just takes the file's flags.
            if (findLayer(szLayer))
                setLayerFlags(szLayer, flags);
            else
                createLayer(szLayer, flags, nullptr);
        }
        // A load that makes the scene the file's takes the file's active
        // layer too, when it names one the scene has.
        const oeConstStr szActive = pState->getActiveLayer();
        if ((loadFlags & SCENE_LOAD_CLEAR) && szActive && findLayer(szActive))
            setActiveLayer(szActive);
        raiseOwnEvent(CEvent_SceneLoading(this, 1));

        for (oeUInt i = 0; i < pState->getNumReferenceScenes(); ++i)
        {
            oeConstStr szID = nullptr;
            oeConstStr szLocation = nullptr;
            uint8_t flags = 0;
            IEntityState* pEntity = nullptr;
            if (!pState->getReferenceSceneFromIndex(i, &szID, &szLocation, &flags, &pEntity))
                continue;
            const oeResult created = createReferenceScene(szID, szLocation, flags, pEntity, false, nullptr);
            if (OE_FAILED(created))
                result = created;
        }
        raiseOwnEvent(CEvent_SceneLoading(this, 2));

        const oeUInt total = pState->getNumEntityStates();
        CArray<ENTITY_LOAD_ENTRY> entries;
        entries.reserve(total);
        bool bCancelled = false;
        for (oeUInt i = 0; i < total && !bCancelled; ++i)
        {
            IEntityState* const pEntity = pState->getEntityStateFromIndex(i);
            // The reference records handled above bring their own entity states, so creating these
            // here would make them twice.
            if (pEntity->getFlags() & ENTITY_FLAG_REFERENCE)
                continue;
            ENTITY_LOAD_ENTRY entry{pEntity, pEntity->getPriority()};
            // The null priority means that the state sets none. The template's compiled priority
            // then applies, and 0 when there is no template or it cannot be had.
            if (entry.priority == NULL_ENTITY_PRIORITY)
            {
                entry.priority = 0;
                const oeConstStr szTemplate = pEntity->getTemplate();
                const CCompiledEntityTemplate* const pCompiled =
                    szTemplate && g_pEntityTemplateManager
                        ? g_pEntityTemplateManager->getCompiledEntityTemplate(szTemplate, m_SceneMode, m_NetworkMode)
                        : nullptr;
                if (pCompiled)
                {
                    entry.priority = pCompiled->getPriority();
                    OE_VERIFY_TEXT(entry.priority != NULL_ENTITY_PRIORITY,
                                   "load_info.priority != NULL_ENTITY_PRIORITY");
                }
            }
            entries.pushBack(entry);
            // The flag is polled on each round, so a cancel also ends this pass, and the creation
            // below is then skipped.
            bCancelled = m_bCancelLoad;
        }
        // The states come in name order and names are unique, so a sort
        // gives the order of sorted insertion at a fraction of its cost; a
        // scene of one priority is in order already.
        if (!std::is_sorted(entries.begin(), entries.end(), LoadsBefore))
            std::sort(entries.begin(), entries.end(), LoadsBefore);

        if (!bCancelled)
        {
            raiseOwnEvent(CEvent_SceneLoading(this, 5));
            oeInt lastProgress = 5;
            oeUInt k = 0;
            for (const ENTITY_LOAD_ENTRY& entry : entries)
            {
                ++k;
                IEntity* pEntity = nullptr;
                const oeResult created = createEntity(entry.pState, false, &pEntity);
                if (OE_FAILED(created))
                    result = created;
                if (pEntity)
                {
                    // Only entities created by this loop get the tag here; those of the reference
                    // scenes above do not pass through it.
                    if (szTag)
                        pEntity->addTag(szTag);
                    // Gives back the reference createEntity handed out.
                    pEntity->release();
                }
                // With 200 states, the 100th entity gives 5 + 9000 / 200 = 50 and the 200th gives
                // 95. The total also counts the skipped reference entities, so a scene with some
                // stops short of 95. The 64-bit factor keeps the product from overflowing, and a
                // total of 0 cannot divide, as there are then no entries.
                const oeInt progress = static_cast<oeInt>(5 + (90ull * k) / total);
                // Whole steps alone are reported, so a large scene raises at most 90 events here
                // instead of one per entity.
                if (progress != lastProgress)
                {
                    lastProgress = progress;
                    raiseOwnEvent(CEvent_SceneLoading(this, progress));
                }
                // Entities created so far stay in the scene; the loop undoes nothing.
                if (m_bCancelLoad)
                {
                    bCancelled = true;
                    break;
                }
            }
        }
        if (bCancelled)
            result = OE_F_LOAD_CANCELLED;
        else if (bWarmUp)
            result = warmUpEntities();
        // Raised for a cancelled load too, so listeners that show progress see it end.
        raiseOwnEvent(CEvent_SceneLoading(this, 100));
        return result;
    });
}
}
