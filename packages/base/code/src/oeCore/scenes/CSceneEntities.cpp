// The scene's entities: creation (at once and queued), lookup, default names,
// destruction at once and deferred, the pre-cached records, tags, and what the
// entities themselves ask of their scene.
#include "oeCore/scenes/CScene.h"

#include "oeCore/Utils/TextUtils.h"
#include "oeCore/entities/CCompiledEntityTemplate.h"
#include "oeCore/entities/CEntityNameManager.h"
#include "oeCore/entities/CEntityTemplateManager.h"
#include "oeCore/entities/Entities.h"
#include "oeCore/entities/GuardedCall.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/events/CEvent_EntityCreated.h"
#include "oeCore/events/CEvent_EntityDestroyed.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeTrace.h"
#include "oeCore/system/SystemSeams.h"

#include <algorithm>
#include <cctype>

namespace OE
{
namespace
{
// Either bit is enough: an entity whose destruction is only deferred already counts as dead for
// the kept records.
constexpr uint8_t DEAD_RECORD = CEntity::STATE_TO_BE_DESTROYED | CEntity::STATE_DESTROYED;

// Whether someone still refers to one of the entity's pending components. Such an entity may not
// go straight back to the pool, even when nobody else holds the entity itself; disposeKeptEntity
// asks this.
bool PendingHeld(const CEntity* pEntity)
{
    for (const CEntityComponent* pComponent : pEntity->getPendingComponents())
        if (pComponent->getRefCount() != 0)
            return true;
    return false;
}
}

// Creation.

oeResult CScene::createEntity(const IEntityState* pState, bool bWarmUp, IEntity** ppEntity)
{
    CTraceScope trace("OE::CScene::createEntity");
    CRunningCall running(*this, "OE::CScene::createEntity");
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] { return createEntityInternal(pState, bWarmUp, ppEntity); });
}

inline CEntity* CScene::takeOverOrCreateEntity(oeConstStr szName)
{
    CEntity* const pKept = findTakeOverRecord(szName, true);
    return pKept ? pKept : CEntity::createInstance();
}

// Looks the template up for this scene's own scene and network modes. A missing template manager
// ends like an unknown template: logged, and null for the caller to turn into an error.
inline CCompiledEntityTemplate* CScene::findCompiledTemplate(oeConstStr szTemplate) const
{
    CCompiledEntityTemplate* const pTemplate =
        g_pEntityTemplateManager ? g_pEntityTemplateManager->getCompiledEntityTemplate(szTemplate, m_SceneMode,
                                                                                       m_NetworkMode)
                                 : nullptr;
    if (!pTemplate)
        LogTexts(OE_F_UNKNOWN_ENTITY_TEMPLATE, 1, __FILE__, __LINE__, {szTemplate});
    return pTemplate;
}

// Makes an entity from a state: checks, name, record, init, warm-up, announcement. All checks that
// need no record come first, so a refusal leaves the scene as it was. From the init on, components
// run their own code, which may destroy the entity at any step; that is why its state is tested
// again after those calls.
oeResult CScene::createEntityInternal(const IEntityState* pState, bool bWarmUp, IEntity** ppEntity)
{
    if (!pState)
        return OE_F_INVALID_ARG;
    if (m_State == SCENE_STATE_CLEARING)
        return OE_F_SCENE_CLEARING;
    if (m_State == SCENE_STATE_SAVING)
        return OE_F_SCENE_SAVING;
    const oeConstStr szGiven = pState->getName();
    const bool bNamed = szGiven && *szGiven;
    if (bNamed && findLiveEntity(szGiven))
        return OE_F_ENTITY_NAME_ALREADY_EXISTS;
    const oeConstStr szTemplate = pState->getTemplate();
    if (!szTemplate || !*szTemplate)
        return OE_F_INVALID_ENTITY_TEMPLATE_NAME;
    CCompiledEntityTemplate* const pTemplate = findCompiledTemplate(szTemplate);
    if (!pTemplate)
        return OE_F_UNKNOWN_ENTITY_TEMPLATE;
    char szName[ENTITY_NAME_SIZE];
    if (bNamed)
    {
        // The limit is one less than the buffer, which leaves room for the terminating zero of the
        // copy made next.
        if (!IsValidIdentifier(szGiven, ENTITY_NAME_SIZE - 1, nullptr))
            return OE_F_INVALID_ENTITY_NAME;
        EntityNames::CopyPart(szName, ENTITY_NAME_SIZE, szGiven, std::strlen(szGiven));
    }
    else
    {
        const oeResult named = generateDefaultName(szName, szTemplate);
        if (OE_FAILED(named))
            return named;
    }

    CEntity* const pEntity = takeOverOrCreateEntity(szName);
    if (!pEntity)
        return OE_F_FAIL;
    // The components' calls may destroy it: it stays a record until here.
    CEntity::CHold hold(*pEntity);
    // Warm-up follows only on a successful init, and not when a component destroyed the entity
    // during it. Both results share one variable, so a failed warm-up undoes the creation just as
    // a failed init does.
    oeResult result = pEntity->init(this, szName, pTemplate, pState);
    if (OE_SUCCEEDED(result) && bWarmUp && !pEntity->isDestroyed())
        result = pEntity->warmUp();
    // Destroyed by one of its components while it was made: nothing is announced.
    if (pEntity->isDestroyed())
        return OE_F_INVALID_ENTITY;
    if (OE_FAILED(result))
    {
        // A component may have deferred its destruction, pre-destroy included.
        if (!(pEntity->getStateByte() & CEntity::STATE_TO_BE_DESTROYED))
            pEntity->preDestroyComponents();
        // Destroyed at once even if a component had deferred it: the failed entity must not stay
        // until the next update.
        pEntity->destroy(false);
        return result;
    }

    oeConstStr szSync = nullptr;
    if ((pEntity->getFlagsByte() & ENTITY_FLAG_NETWORKED) &&
        OE_SUCCEEDED(pTemplate->getMetaProperty("", "SyncOnCreate", &szSync)) && StringToBool(szSync))
        pEntity->sync();
    if (ppEntity)
    {
        // The caller's reference is taken before the event goes out. A handler may destroy the
        // entity; the call then still returns success, with a pointer to a record that is
        // destroyed but held.
        pEntity->acquire();
        *ppEntity = pEntity;
    }
    {
        CEvent_EntityCreated event(pEntity);
        // The entity itself hears of its creation first, then the event manager's listeners. The
        // block ends the event before the free blocks are released.
        pEntity->sendEvent(&event, EVENT_RAISE_LOCAL, nullptr);
        if (CEventManager* const pManager = CEventManager::getInstance())
            pManager->raiseEntityEvent(&event, pEntity, EVENT_RAISE_LOCAL, nullptr);
    }
    Seam_ReleaseFreeBlocks();
    return 0;
}

oeResult CScene::createEntity(oeConstStr szName, oeConstStr szTemplate, int16_t priority, uint8_t flags,
                              bool bWarmUp, uintptr_t reserved, bool bDeferred, IEntity** ppEntity)
{
    CTraceScope trace("OE::CScene::createEntity");
    // Any thread may queue; only the scene's own runs calls.
    if (bDeferred)
    {
        // Success means no more than that the creation is queued. The name, template and scene
        // state are not checked on this path, so their errors do not reach this caller.
        return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
            queueCreation(szName, szTemplate, priority, flags, bWarmUp, reserved, ppEntity);
            return 0;
        });
    }
    CRunningCall running(*this, "OE::CScene::createEntity");
    // The loose arguments are put in a temporary state so that both overloads end in
    // createEntityInternal. The state is released whether or not the creation worked.
    IEntityState* const pState = createEntityState();
    if (!pState)
        return OE_F_FAIL;
    oeResult result = pState->init(szName, szTemplate, priority, flags);
    if (OE_SUCCEEDED(result))
        result = GuardedCall(OE_F_OUT_OF_MEMORY, [&] { return createEntityInternal(pState, bWarmUp, ppEntity); });
    pState->release();
    return result;
}

oeResult CScene::generateDefaultName(char (&szName)[ENTITY_NAME_SIZE], oeConstStr szBase)
{
    CTraceScope trace("OE::CScene::generateDefaultName");
    do
    {
        MakeDefaultEntityName(szBase, szName, m_NextDefaultNameID);
        ++m_NextDefaultNameID;
    } while (findLiveEntity(szName) || isPreCachedName(szName));
    return 0;
}

// Lookup and stand-ins.

// Only a record that is not destroyed: one kept because someone still holds
// it stays with its holders.
CEntity* CScene::findTakeOverRecord(oeConstStr szName, bool bTake)
{
    PRE_CACHED_SET::CIterator it;
    const PRE_CACHED_NAME name = preCachedName(szName);
    // Several records may share a name and then stand next to each other, so the walk begins at
    // the first and goes on until the name changes. Dead ones are passed over on the way.
    for (m_PreCachedEntities.lowerBound(it, name); !it.isEnd() && OrderPreCached::compare(name, it.get()) == 0;
         it.next())
    {
        CEntity* const pEntity = it.get().pEntity;
        if (pEntity->getStateByte() & DEAD_RECORD)
            continue;
        // The erase ends the iterator's use, and the return that follows leaves the loop before it
        // would be advanced.
        if (bTake)
            m_PreCachedEntities.erase(it);
        return pEntity;
    }
    return nullptr;
}

// A name counts as used while a record of it waits in either set, the dead ones included.
bool CScene::isPreCachedName(oeConstStr szName) const
{
    PRE_CACHED_SET::CIterator it;
    const PRE_CACHED_NAME name = preCachedName(szName);
    return m_PreCachedEntities.find(it, name) || m_DeadPreCachedEntities.find(it, name);
}

oeResult CScene::createReferenceEntity(oeConstStr szName, CEntity** ppEntity)
{
    CEntity* pEntity = findTakeOverRecord(szName, false);
    if (!pEntity)
    {
        pEntity = CEntity::createInstance();
        if (!pEntity)
            return OE_F_FAIL;
        const oeResult result = pEntity->initAsReference(szName, this);
        // An init that reports success but leaves no name is a failure as well: the kept records
        // are found by name.
        if (OE_FAILED(result) || !pEntity->getNameText())
        {
            pEntity->destroy(false);
            return OE_FAILED(result) ? result : OE_F_INVALID_ENTITY_NAME;
        }
        addPreCachedEntity(pEntity);
    }
    pEntity->acquire();
    *ppEntity = pEntity;
    return 0;
}

oeResult CScene::acquireEntity(oeConstStr szName, IEntity** ppEntity, bool bCreate)
{
    CTraceScope trace("OE::CScene::acquireEntity");
    if (!OE_VERIFY_TEXT(ppEntity, "ppEntity"))
        return OE_F_INVALID_ARG;
    *ppEntity = nullptr;
    if (CEntity* const pLive = findLiveEntity(szName))
    {
        pLive->acquire();
        *ppEntity = pLive;
        return 0;
    }
    if (!bCreate || !szName)
        return OE_F_UNKNOWN_ENTITY_NAME;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        CEntity* pEntity = nullptr;
        const oeResult result = createReferenceEntity(szName, &pEntity);
        *ppEntity = pEntity;
        return result;
    });
}

IEntity* CScene::getNextEntity(const IEntity* pEntity)
{
    // Goes on from the entity's name, not from its record; null starts at the first.
    return pEntity ? m_Entities.next(pEntity->getName()) : m_Entities.first();
}

// Destruction.

void CScene::listForDestruction(ENTITY_DESTROY_LIST& list, CEntity* pEntity)
{
    // The size before the push is the index the entity lands on: in a list of three it gets slot
    // 3.
    const oeUInt slot = list.size();
    list.pushBack(pEntity);
    pEntity->setDestroySlot(slot);
}

// An entity is listed once, so its slot finds it without a search: a game
// that defers many destructions and then ends them at once would otherwise
// scan the lists for each.
void CScene::removeFromDestroyLists(CEntity* pEntity)
{
    const oeUInt slot = pEntity->getDestroySlot();
    if (slot == CEntity::NO_SLOT)
        return;
    // The slot does not say which of the lists it belongs to, so each is tried and the pointer
    // decides: slot 2 may be in use in both, by different entities. The entry is set to null and
    // not erased, since erasing would shift the entries behind it away from their slots. Whoever
    // walks these lists has to skip nulls.
    pEntity->setDestroySlot(CEntity::NO_SLOT);
    for (ENTITY_DESTROY_LIST& list : m_EntityDestroyLists)
        if (slot < list.size() && list[static_cast<oeInt>(slot)] == pEntity)
            list[static_cast<oeInt>(slot)] = nullptr;
}

bool CScene::isInDestroyList(CEntity* pEntity) const
{
    // The slot alone proves nothing; the entry there must be this very entity.
    const oeUInt slot = pEntity->getDestroySlot();
    for (const ENTITY_DESTROY_LIST& list : m_EntityDestroyLists)
        if (slot < list.size() && list[static_cast<oeInt>(slot)] == pEntity)
            return true;
    return false;
}

oeResult CScene::destroyEntityInternal(CEntity* pEntity, bool bDeferred)
{
    // Built first: its reference keeps the record for the handlers, even
    // when the destruction would give it back at once.
    CEvent_EntityDestroyed event(pEntity);
    // Read before anything below can set the flag, so that it tells whether an earlier call
    // deferred this destruction.
    const bool bMarked = (pEntity->getStateByte() & CEntity::STATE_TO_BE_DESTROYED) != 0;
    if (!bDeferred)
    {
        // A deferred destruction already ran the components' pre-destroy.
        if (!bMarked)
            pEntity->preDestroyComponents();
        // Out of the name order first, so that its destruction cannot find it again.
        m_Entities.removeFromNames(pEntity);
        pEntity->destroy(false);
    }
    else if (!bMarked)
    {
        // Marked before the components are called: if one of them defers the entity's destruction
        // again, that inner call finds the mark and does not list it a second time.
        pEntity->setToBeDestroyedFlag();
        pEntity->preDestroyComponents();
        // During an update the entity goes to the list that m_pEntityDestroyList points to, and
        // outside one to the other. With the pointer at list 0, a call outside an update uses list
        // 1.
        ENTITY_DESTROY_LIST* const pList =
            (m_State == SCENE_STATE_UPDATING)
                ? m_pEntityDestroyList
                : (m_pEntityDestroyList == &m_EntityDestroyLists[0] ? &m_EntityDestroyLists[1] : &m_EntityDestroyLists[0]);
        listForDestruction(*pList, pEntity);
    }
    // Raised after the destruction or the marking, so listeners see the entity already dead or
    // marked. The event's own reference keeps the record readable for them.
    if (CEventManager* const pManager = CEventManager::getInstance())
        pManager->raiseEntityEvent(&event, pEntity, EVENT_RAISE_LOCAL, nullptr);
    return 0;
}

// Destroys the live entity of a name. A null name and a name without a live entity give different
// errors, and a scene that is saving refuses, so that its entities stay while they are written.
oeResult CScene::destroyEntity(oeConstStr szName, bool bDeferred)
{
    CTraceScope trace("OE::CScene::destroyEntity");
    CRunningCall running(*this, "OE::CScene::destroyEntity");
    if (!szName)
        return OE_F_INVALID_ENTITY;
    if (m_State == SCENE_STATE_SAVING)
        return OE_F_SCENE_SAVING;
    CEntity* const pEntity = findLiveEntity(szName);
    if (!pEntity)
        return OE_F_UNKNOWN_ENTITY_NAME;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] { return destroyEntityInternal(pEntity, bDeferred); });
}

oeResult CScene::destroyEntity(IEntity* pEntity, bool bDeferred)
{
    if (!pEntity)
        return OE_F_INVALID_ENTITY;
    // Goes by the name, so the entity must be the live one under that name in this scene; one
    // already destroyed is not found.
    return destroyEntity(pEntity->getName(), bDeferred);
}

// Kept records.

void CScene::disposeKeptEntity(CEntity* pEntity)
{
    // The caller must have acquired the record just before. A count of 1 is then the caller's own
    // reference, and the record can go to the pool. With one outside holder the count is 2: the
    // record is cut from the scene and the caller's reference dropped, which leaves it to the
    // holder until that one lets go.
    if (pEntity->getRefCount() == 1 && !PendingHeld(pEntity))
    {
        pEntity->freeToPool();
        return;
    }
    pEntity->detachFromScene();
    pEntity->release();
}

void CScene::releaseDeadPreCachedEntities(bool bAll)
{
    // What a tear-down kept is dead, and goes in name order with the rest:
    // its destructions ran from the lowest priority up, for equal priorities
    // from the last name down, so it is sorted already unless priorities differ.
    const auto after = [](CEntity* a, CEntity* b) {
        return OrderPreCached::compare(preCachedEntry(a), preCachedEntry(b)) > 0;
    };
    if (!m_TornDownKept.empty())
    {
        // Records that left meanwhile are nulls in the array. They must go before the sort, since
        // the comparison reads the entity behind each pointer.
        CEntity** const pEnd = std::remove(m_TornDownKept.begin(), m_TornDownKept.end(), nullptr);
        m_TornDownKept.erase(pEnd, m_TornDownKept.end());
        if (!std::is_sorted(m_TornDownKept.begin(), m_TornDownKept.end(), after))
            std::sort(m_TornDownKept.begin(), m_TornDownKept.end(), after);
        // Compacting and sorting moved the entries, so each slot is written anew;
        // removePreCachedEntity would otherwise look for a record at its old place.
        for (oeUInt i = 0; i < m_TornDownKept.size(); ++i)
            m_TornDownKept[static_cast<oeInt>(i)]->setKeptSlot(i);
    }
    // The last in name order first, found afresh each time: giving a record
    // back may reach code that changes the records.
    oeUInt next = 0;
    for (;;)
    {
        PRE_CACHED_SET::CIterator dead;
        PRE_CACHED_SET::CIterator kept;
        const bool bDead = m_DeadPreCachedEntities.last(dead);
        const bool bKept = bAll && m_PreCachedEntities.last(kept);
        // An entry can become null during the loop, when disposing of one record removes another.
        while (next < m_TornDownKept.size() && !m_TornDownKept[static_cast<oeInt>(next)])
            ++next;
        CEntity* const pTornDown = next < m_TornDownKept.size() ? m_TornDownKept[static_cast<oeInt>(next)] : nullptr;
        if (!bDead && !bKept && !pTornDown)
            break;
        // The greatest of the three candidates.
        CEntity* pEntity = pTornDown;
        PRE_CACHED_SET* pFrom = nullptr;
        PRE_CACHED_SET::CIterator* pAt = nullptr;
        const auto consider = [&](bool bHas, PRE_CACHED_SET& set, PRE_CACHED_SET::CIterator& it) {
            if (bHas && (!pEntity || after(it.get().pEntity, pEntity)))
            {
                pEntity = it.get().pEntity;
                pFrom = &set;
                pAt = &it;
            }
        };
        consider(bDead, m_DeadPreCachedEntities, dead);
        consider(bKept, m_PreCachedEntities, kept);
        // A null pFrom means that the torn-down array supplied the record. In either case the
        // record leaves its container before it is disposed of, so no code reached from there can
        // find it again.
        if (pFrom)
        {
            pFrom->erase(*pAt);
        }
        else
        {
            m_TornDownKept[static_cast<oeInt>(next++)] = nullptr;
            pEntity->setKeptSlot(CEntity::NO_SLOT);
        }
        // This is the reference that disposeKeptEntity counts on and uses up.
        pEntity->acquire();
        disposeKeptEntity(pEntity);
    }
    m_TornDownKept.erase(m_TornDownKept.begin(), m_TornDownKept.end());
}

// A destroyed record waits for the next update, or for the end of the
// tear-down that destroyed it; any other for a creation of its name.
oeResult CScene::addPreCachedEntity(CEntity* pEntity)
{
    const bool bDead = (pEntity->getStateByte() & DEAD_RECORD) != 0;
    if (bDead && m_bKeepingTornDown)
    {
        // The slot is taken before the push, when the size is still the index the record will get.
        // It lets removePreCachedEntity find the entry without a search.
        pEntity->setKeptSlot(m_TornDownKept.size());
        m_TornDownKept.pushBack(pEntity);
        return 0;
    }
    PRE_CACHED_SET& records = bDead ? m_DeadPreCachedEntities : m_PreCachedEntities;
    const PRE_CACHED_ENTRY entry = preCachedEntry(pEntity);
    PRE_CACHED_SET::CIterator it;
    // A record that is there already counts as added; only one that can be neither inserted nor
    // found is a failure.
    if (!records.insert(entry) && !records.find(it, entry))
        return OE_F_FAIL;
    return 0;
}

// Undoes addPreCachedEntity from whichever of its three places holds the record. A slot means the
// torn-down array, where the entry becomes null so that the other slots stay right.
void CScene::removePreCachedEntity(CEntity* pEntity)
{
    const oeUInt slot = pEntity->getKeptSlot();
    if (slot != CEntity::NO_SLOT)
    {
        if (slot < m_TornDownKept.size() && m_TornDownKept[static_cast<oeInt>(slot)] == pEntity)
            m_TornDownKept[static_cast<oeInt>(slot)] = nullptr;
        pEntity->setKeptSlot(CEntity::NO_SLOT);
        return;
    }
    const PRE_CACHED_ENTRY entry = preCachedEntry(pEntity);
    // Tries both sets and does not choose by the state byte, which may have changed since the
    // record was added.
    if (!m_DeadPreCachedEntities.remove(entry))
        m_PreCachedEntities.remove(entry);
}

// What entities ask of their scene.

oeResult CScene::addEntity(CEntity* pEntity)
{
    // The scene orders entities by name, so one without a name cannot enter. A refused insertion
    // means that the name is taken.
    if (!pEntity->getNameText())
        return OE_F_INVALID_ENTITY_NAME;
    return m_Entities.insert(pEntity) ? 0 : OE_F_ENTITY_NAME_ALREADY_EXISTS;
}

// Every destruction passes here: one deferred before leaves no entry that
// would reach the record once its pool hands it out again.
void CScene::removeEntity(CEntity* pEntity)
{
    removeFromDestroyLists(pEntity);
    m_Entities.remove(pEntity);
}

void CScene::setEntityPriority(CEntity* pEntity, int16_t priority)
{
    // The priority goes through the container because the container also walks its entities by
    // priority.
    m_Entities.setPriority(pEntity, priority);
}

oeResult CScene::deferEntityComponentDestroy(CEntityComponent* pComponent)
{
    // The tear-down ends components at once.
    if (m_State == SCENE_STATE_CLEARING)
        return OE_F_SCENE_CLEARING;
    // The same choice as for entities: the list pointed to during an update, the other one outside
    // it.
    COMPONENT_DESTROY_LIST* const pList =
        (m_State == SCENE_STATE_UPDATING)
            ? m_pComponentDestroyList
            : (m_pComponentDestroyList == &m_ComponentDestroyLists[0] ? &m_ComponentDestroyLists[1]
                                                                       : &m_ComponentDestroyLists[0]);
    pList->pushBack(pComponent);
    return 0;
}

// Tags.

oeResult CScene::createEntityTag(oeConstStr szTag, SCENE_TAG** ppTag)
{
    CTraceScope trace("OE::CScene::createEntityTag");
    *ppTag = nullptr;
    if (!szTag)
        return OE_F_INVALID_ENTITY_TAG_NAME;
    // The caller must have looked the tag up before; creating one that exists is treated as a
    // broken precondition and refused.
    if (!OE_VERIFY_TEXT(m_EntityTags.search(szTag) < 0, "m_EntityTags.search(szTag) < 0"))
        return OE_F_ENTITY_TAG_NAME_ALREADY_EXISTS;
    if (!g_pEntityNameManager)
        return OE_F_FAIL;
    oeConstStr szHandle = nullptr;
    const oeResult result = g_pEntityNameManager->createEntityTagName(szTag, &szHandle);
    if (OE_FAILED(result))
        return result;
    // The entry is made with the handle from the name manager, not with the caller's text, which
    // may go away after the call. The scene's table keeps the entry; the pointer handed out is not
    // the caller's to free.
    SCENE_TAG* const pTag = m_EntityTags.newObject(szHandle);
    m_EntityTags.insertPointer(pTag);
    *ppTag = pTag;
    return 0;
}

void CScene::dropEntityTag(SCENE_TAG* pTag)
{
    // Found by its pointer, not by its name; an entry that is not in the table is ignored.
    const oeInt index = m_EntityTags.getPointers().indexOf(pTag);
    if (index >= 0)
        m_EntityTags.eraseAt(index);
}

oeConstStr CScene::getEntityTagNameFromIndex(oeUInt index) const
{
    return index < m_EntityTags.size() ? m_EntityTags[static_cast<oeInt>(index)]->name : nullptr;
}

// Copies and renames.

oeResult CScene::cloneEntity(IEntity* pEntity, oeConstStr szNewName, bool bWarmUp, IEntity** ppEntity)
{
    CTraceScope trace("OE::CScene::cloneEntity");
    CRunningCall running(*this, "OE::CScene::cloneEntity");
    if (ppEntity)
        *ppEntity = nullptr;
    return GuardedCall(OE_F_OUT_OF_MEMORY,
                       [&] { return cloneEntityInternal(pEntity, szNewName, bWarmUp, false, ppEntity); });
}

// A copy gets a network id of its own; a rename carries the id over.
oeResult CScene::cloneEntityInternal(IEntity* pInterface, oeConstStr szNewName, bool bWarmUp, bool bKeepNetworkID,
                                     IEntity** ppEntity)
{
    // Copies an entity by saving it to a state and creating a new one from that state, so the copy
    // passes all checks and announcements of an ordinary creation. Both cloneEntity and
    // renameEntity end here; they differ in whether the network id is kept.
    if (!pInterface)
        return OE_F_INVALID_ENTITY;
    CEntity* const pEntity = CEntity::fromInterface(pInterface);
    if (pEntity->getStateByte() & CEntity::STATE_NOT_EXISTING)
        return OE_F_INVALID_ENTITY;
    // The source may belong to another scene.
    IScene* const pSourceInterface = pEntity->getSceneLink();
    // The link may lead to a scene that wraps another, so the implementation is asked for and not
    // assumed from the pointer.
    void* pImpl = nullptr;
    if (!pSourceInterface || OE_FAILED(pSourceInterface->getInterface(OE_IID_SCENE_IMPL, &pImpl)) || !pImpl)
        return OE_F_INVALID_ENTITY;
    CScene* const pSource = CScene::fromInterface(static_cast<IScene*>(pImpl));
    if (pSource->findLiveEntity(pEntity->getNameText()) != pEntity)
        return OE_F_INVALID_ENTITY;
    // The copy's creation calls out, which may destroy the source.
    CEntity::CHold hold(*pEntity);
    IEntityState* const pState = createEntityState();
    if (!pState)
        return OE_F_FAIL;
    oeResult result =
        saveEntityToState(pState, pSource, pEntity, SCENE_SAVE_CHANGES_ONLY | SCENE_SAVE_FLAGGED_COMPONENTS);
    if (OE_SUCCEEDED(result))
        result = pState->setName(szNewName);
    IEntity* pCopy = nullptr;
    if (OE_SUCCEEDED(result))
    {
        // Overwrites the id that the source's state may carry, so the copy is not created under
        // the source's id.
        if (!bKeepNetworkID)
            pState->setNetworkID(0xFFFFFFFFu);
        result = createEntityInternal(pState, bWarmUp, &pCopy);
    }
    pState->release();
    if (OE_FAILED(result))
        return result;
    // A networked source gives a networked copy, under the next id.
    if (!bKeepNetworkID && (pEntity->getFlagsByte() & ENTITY_FLAG_NETWORKED))
        addEntityToNetworkInternal(CEntity::fromInterface(pCopy));
    // The creation returned the copy with one reference. It passes to the caller or is released
    // here; the copy then lives on in the scene.
    if (ppEntity)
        *ppEntity = pCopy;
    else
        pCopy->release();
    return result;
}

// There is no renaming in place: the entity is cloned under the new name and the old one is
// destroyed. Pointers to the old entity do not follow, so a caller that goes on with it needs
// ppEntity. If the copy fails, the old entity is left as it was; if it succeeds, both exist for a
// moment.
oeResult CScene::renameEntity(IEntity* pEntity, oeConstStr szNewName, IEntity** ppEntity)
{
    CTraceScope trace("OE::CScene::renameEntity");
    CRunningCall running(*this, "OE::CScene::renameEntity");
    if (ppEntity)
        *ppEntity = nullptr;
    if (!pEntity)
        return OE_F_INVALID_ENTITY;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        CEntity* const pOld = CEntity::fromInterface(pEntity);
        // Held over the copy's creation, whose handlers may destroy it or its scene.
        CEntity::CHold hold(*pOld);
        IEntity* pCopy = nullptr;
        const oeResult result = cloneEntityInternal(pEntity, szNewName, true, true, &pCopy);
        if (OE_FAILED(result))
            return result;
        CEntity* const pNew = CEntity::fromInterface(pCopy);
        // The flag and the scene are read now, since the destruction below may clear them.
        const bool bNetworked = (pOld->getFlagsByte() & ENTITY_FLAG_NETWORKED) != 0;
        IScene* const pOldScene = pOld->getSceneLink();
        // The reference scene that the old entity stood for is the copy's now.
        const oeInt referenceScene = pOldScene == this ? m_ReferenceScenes.search(pOld->getNameText()) : -1;
        if (referenceScene >= 0 && m_ReferenceScenes[referenceScene]->getEntityRecord() == pOld)
        {
            m_ReferenceScenes[referenceScene]->setEntity(pNew);
            // The list is searched by the entity's name, which has just changed, so the entry has
            // to move to its new place or later searches would miss it.
            m_ReferenceScenes.reinsertAt(referenceScene);
        }
        // The old entity goes from its own scene, which may be another one.
        if (pOldScene && !pOld->isDestroyed())
            pOldScene->destroyEntity(pEntity, false);
        // The id was the old entity's in the map until now.
        if (bNetworked && pNew->isExisting() && pNew->getNetworkIDValue() != 0xFFFFFFFFu)
            addEntityToNetworkInternal(pNew);
        if (ppEntity)
            *ppEntity = pCopy;
        else
            pCopy->release();
        return result;
    });
}

// Pre-caching.

oeResult CScene::preCacheEntity(const IEntityState* pState, uint8_t flags, float value)
{
    CTraceScope trace("OE::CScene::preCacheEntity");
    CRunningCall running(*this, "OE::CScene::preCacheEntity");
    if (!pState)
        return OE_F_INVALID_ARG;
    if (m_State == SCENE_STATE_CLEARING)
        return OE_F_SCENE_CLEARING;
    const oeConstStr szTemplate = pState->getTemplate();
    if (!szTemplate || !*szTemplate)
        return OE_F_INVALID_ENTITY_TEMPLATE_NAME;
    CCompiledEntityTemplate* const pTemplate = findCompiledTemplate(szTemplate);
    if (!pTemplate)
        return OE_F_UNKNOWN_ENTITY_TEMPLATE;
    // Makes a throwaway entity so that its components can load what they need, then destroys it.
    // It gets a default name whatever the state says, and this code raises neither the created nor
    // the destroyed event for it. The result is that of the init; a failed init takes the same way
    // out.
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        char szName[ENTITY_NAME_SIZE];
        const oeResult named = generateDefaultName(szName, szTemplate);
        if (OE_FAILED(named))
            return named;
        CEntity* const pEntity = takeOverOrCreateEntity(szName);
        if (!pEntity)
            return OE_F_FAIL;
        CEntity::CHold hold(*pEntity);
        // Set before the init, so that the components can tell during it that the entity is made
        // for pre-caching.
        pEntity->setStateByte(static_cast<uint8_t>(pEntity->getStateByte() | CEntity::STATE_PRE_CACHING));
        const oeResult result = pEntity->init(this, szName, pTemplate, pState);
        if (OE_SUCCEEDED(result) && !pEntity->isDestroyed())
            pEntity->cache(static_cast<uint8_t>(flags | CACHE_MODE_PRE_CACHING), value);
        // A component's call destroyed it already.
        if (pEntity->isDestroyed())
            return result;
        // A component may have deferred its destruction, pre-destroy included.
        if (!(pEntity->getStateByte() & CEntity::STATE_TO_BE_DESTROYED))
            pEntity->preDestroyComponents();
        // Out of the name order before it goes, as every destruction.
        m_Entities.removeFromNames(pEntity);
        pEntity->destroy(false);
        return result;
    });
}

// Pre-caches from a template name alone, through a temporary state that holds nothing else.
oeResult CScene::preCacheTemplate(oeConstStr szTemplate, uint8_t flags, float value)
{
    CTraceScope trace("OE::CScene::preCacheTemplate");
    IEntityState* const pState = createEntityState();
    if (!pState)
        return OE_F_FAIL;
    oeResult result = pState->setTemplate(szTemplate);
    if (OE_SUCCEEDED(result))
        result = preCacheEntity(pState, flags, value);
    pState->release();
    return result;
}

// Tags.

oeResult CScene::addEntityTag(oeConstStr szEntity, oeConstStr szTag)
{
    CTraceScope trace("OE::CScene::addEntityTag");
    CEntity* const pEntity = findLiveEntity(szEntity);
    if (!pEntity)
        return OE_F_UNKNOWN_ENTITY_NAME;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] { return pEntity->addTag(szTag); });
}

oeResult CScene::removeEntityTag(oeConstStr szEntity, oeConstStr szTag)
{
    CTraceScope trace("OE::CScene::removeEntityTag");
    CEntity* const pEntity = findLiveEntity(szEntity);
    if (!pEntity)
        return OE_F_UNKNOWN_ENTITY_NAME;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] { return pEntity->removeTag(szTag); });
}

oeResult CScene::destroyEntityTag(oeConstStr szTag)
{
    CTraceScope trace("OE::CScene::destroyEntityTag");
    CRunningCall running(*this, "OE::CScene::destroyEntityTag");
    // A null tag takes the same way as one that is not in the table: the index is negative and the
    // error is the same.
    const oeInt index = szTag ? m_EntityTags.search(szTag) : -1;
    if (index < 0)
        return OE_F_UNKNOWN_ENTITY_TAG;
    // The entry takes its tag off every entity as it goes.
    m_EntityTags.eraseAt(index);
    return 0;
}

oeResult CScene::destroyEntitiesWithTag(oeConstStr szTag, bool bDeferred)
{
    CTraceScope trace("OE::CScene::destroyEntitiesWithTag");
    CRunningCall running(*this, "OE::CScene::destroyEntitiesWithTag");
    SCENE_TAG* const pTag = findEntityTag(szTag);
    // An unknown or empty tag is a success with nothing to do, even while the scene is saving, as
    // that test comes after.
    if (!pTag || pTag->entities.empty())
        return 0;
    if (m_State == SCENE_STATE_SAVING)
        return OE_F_SCENE_SAVING;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        // Held apart from the entry: handlers and destructions change it.
        ENTITY_ARRAY* const pHeld = takeEntityArray();
        // The highest priority first, equal ones by name, for a destruction at
        // once: a tag that holds much of the scene is read off the scene's
        // order, for less than a sort.
        const bool bInOrder = !bDeferred && pTag->entities.size() * 4 >= m_Entities.size();
        if (bInOrder)
            m_Entities.forEachByPriority([pTag, pHeld](CEntity* pEntity) {
                if (pTag->entities.contains(pEntity))
                    pHeld->pushBack(pEntity);
            });
        else
            pTag->entities.appendTo(*pHeld);
        // All are acquired before the first goes: destroying one may destroy others in the array,
        // whose records must stay readable until their turn.
        for (CEntity* pEntity : *pHeld)
            pEntity->acquire();
        if (bDeferred)
        {
            for (CEntity* pEntity : *pHeld)
            {
                // Marked or gone already: listed once, announced once.
                if (!pEntity->isExisting())
                    continue;
                // Built before the entity is marked and its components are called, as in
                // destroyEntityInternal, so that its reference covers both.
                CEvent_EntityDestroyed event(pEntity);
                pEntity->setToBeDestroyedFlag();
                pEntity->preDestroyComponents();
                listForDestruction(*m_pEntityDestroyList, pEntity);
                if (CEventManager* const pManager = CEventManager::getInstance())
                    pManager->raiseEntityEvent(&event, pEntity, EVENT_RAISE_LOCAL, nullptr);
            }
        }
        else
        {
            // Destroyed from the lowest.
            if (!bInOrder)
                CLiveEntities::sortByPriority(pHeld->begin(), pHeld->end());
            // Each let go once it is destroyed: its record goes while it is
            // at hand, not in a second walk over them all.
            while (!pHeld->empty())
            {
                // The array runs from the highest priority to the lowest, so its end is the
                // lowest, and taking entries from there moves no others.
                CEntity* const pEntity = *(pHeld->end() - 1);
                // An earlier destruction in this loop may have destroyed or marked this one. It is
                // then left alone, and only the reference is given up.
                if (pEntity->isExisting())
                    destroyEntityInternal(pEntity, false);
                pHeld->erase(pHeld->end() - 1);
                pEntity->release();
            }
        }
        giveEntityArray(pHeld);
        return 0;
    });
}

// Entity lists.

namespace
{
bool PassesFilter(const CEntity* pEntity, uint8_t flagsFilter)
{
    // Without the ALL bit an entity needs each flag of the filter, not just one: filter 3 against
    // flags 1 gives 1, not 3, and fails. A filter of 0 passes everything.
    return (flagsFilter & ENTITY_FILTER_ALL) || (pEntity->getFlagsByte() & flagsFilter) == flagsFilter;
}

// Whether the name begins with the pattern, letters compared without case.
bool BeginsWith(oeConstStr szName, oeConstStr szPattern)
{
    // An empty pattern fits each name, and a name shorter than the pattern does not fit: "ab" fits
    // "Abc" but not "a".
    for (; *szPattern; ++szPattern, ++szName)
    {
        if (!*szName)
            return false;
        // The casts matter for bytes above 127: toupper is undefined for negative values other
        // than EOF, which a signed char would give.
        if (std::toupper(static_cast<unsigned char>(*szName)) != std::toupper(static_cast<unsigned char>(*szPattern)))
            return false;
    }
    return true;
}

// The list points into the array's own storage, so the array must stay unchanged while the list is
// in use; it is kept in the list so that it can be found again. The cast of the pointer table
// holds only while IEntity lies at the very start of CEntity.
void FillList(ENTITY_LIST* pList, ENTITY_ARRAY* pArray)
{
    pList->count = pArray->size();
    // The records are the entities: the array's pointers are theirs.
    pList->entities = reinterpret_cast<IEntity**>(pArray->begin());
    pList->list = pArray;
}
}

// Shared by the searches over the whole scene: walks the live entities by name and gathers those
// that pass the flags and the match. The list is emptied first, so a failure leaves it empty. Each
// entity in it is acquired, and the references go to the caller with the list.
template<class MATCH>
oeResult CScene::collectLiveEntities(ENTITY_LIST* pList, oeUInt maxCount, uint8_t flagsFilter, MATCH&& match)
{
    *pList = ENTITY_LIST{0, nullptr, nullptr};
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        ENTITY_ARRAY* const pArray = takeEntityArray();
        m_Entities.forEachByName([&](CEntity* pEntity) {
            // A maxCount of 0 means no limit. With 2, the walk ends at the first entity visited
            // after two were gathered.
            if (maxCount && pArray->size() >= maxCount)
                return false;
            if (PassesFilter(pEntity, flagsFilter) && match(pEntity))
            {
                pArray->pushBack(pEntity);
                pEntity->acquire();
            }
            return true;
        });
        FillList(pList, pArray);
        return 0;
    });
}

oeResult CScene::matchEntities(oeConstStr szPattern, ENTITY_LIST* pList, oeUInt maxCount, uint8_t flagsFilter)
{
    CTraceScope trace("OE::CScene::matchEntities");
    if (!szPattern || !pList)
        return OE_F_INVALID_ARG;
    return collectLiveEntities(pList, maxCount, flagsFilter,
                               [szPattern](CEntity* pEntity) { return BeginsWith(pEntity->getNameText(), szPattern); });
}

oeResult CScene::matchEntitiesFromTemplate(oeConstStr szTemplate, ENTITY_LIST* pList, oeUInt maxCount,
                                           uint8_t flagsFilter)
{
    CTraceScope trace("OE::CScene::matchEntitiesFromTemplate");
    if (!szTemplate || !pList)
        return OE_F_INVALID_ARG;
    return collectLiveEntities(pList, maxCount, flagsFilter, [szTemplate](CEntity* pEntity) {
        const IEntityTemplate* const pTemplate = pEntity->getEntityTemplate();
        // Compares the entity's own template by name; an entity made from a template derived from
        // it does not match, nor does one without a template.
        return pTemplate && StrICmp(pTemplate->getName(), szTemplate) == 0;
    });
}

oeResult CScene::matchEntitiesFromTag(oeConstStr szTag, ENTITY_LIST* pList, oeUInt, uint8_t flagsFilter)
{
    CTraceScope trace("OE::CScene::matchEntitiesFromTag");
    if (!szTag || !pList)
        return OE_F_INVALID_ARG;
    *pList = ENTITY_LIST{0, nullptr, nullptr};
    SCENE_TAG* const pTag = findEntityTag(szTag);
    // An unknown tag is not an error: the list was emptied above and the call succeeds.
    if (!pTag)
        return 0;
    return GuardedCall(OE_F_OUT_OF_MEMORY, [&] {
        ENTITY_ARRAY* const pArray = takeEntityArray();
        // The order is that of the tag's own set, whereas the other searches go by name.
        pTag->entities.forEach([&](CEntity* pEntity) {
            if (!PassesFilter(pEntity, flagsFilter))
                return;
            pArray->pushBack(pEntity);
            pEntity->acquire();
        });
        FillList(pList, pArray);
        return 0;
    });
}

// Warm-up.

oeResult CScene::warmUpEntities()
{
    CTraceScope trace("OE::CScene::warmUpEntities");
    CRunningCall running(*this, "OE::CScene::warmUpEntities");
    // A warm-up of this scene is running already.
    if (!m_WarmUpList.empty())
        return 0;
    GuardedCall([this] {
        // The entities are gathered and acquired before the first warm-up, because warming up runs
        // component code that may create or destroy entities. One created meanwhile is not in the
        // list.
        m_Entities.forEachByPriority([this](CEntity* pEntity) {
            if (pEntity->getStateByte() & CEntity::STATE_WARMED_UP)
                return;
            m_WarmUpList.pushBack(pEntity);
            pEntity->acquire();
        });
        for (oeUInt i = 0; i < m_WarmUpList.size(); ++i)
        {
            CEntity* const pEntity = m_WarmUpList[static_cast<oeInt>(i)];
            // Tested again here, since the warm-up of an earlier entity may have destroyed or
            // marked this one.
            if (!(pEntity->getStateByte() & (CEntity::STATE_TO_BE_DESTROYED | CEntity::STATE_DESTROYED)))
                pEntity->warmUp();
        }
    });
    // Outside the guarded call, so that it also runs when that call was cut short. The filled list
    // is what marks a running warm-up: if it stayed filled, later calls would return at once, and
    // the references would be kept.
    m_WarmUpList.releaseEntities();
    return 0;
}
}
