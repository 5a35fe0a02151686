// What happens to a created entity: warm-up, the scene's activation, caching,
// events sent straight to its components or raised through the event manager,
// the marks of deferred destruction, its template, its default values, sync
// and its priority.
#include "oeCore/entities/CEntity.h"

#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/entities/CCompiledEntityTemplateComponent.h"
#include "oeCore/entities/EntitySceneSeam.h"
#include "oeCore/events/CEventManager.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeApplication.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeEvents.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeProfile.h"
#include "oeCore/oeTrace.h"
#include "oeCore/scenes/CSceneCallMark.h"
#include "oeCore/system/Config.h"

#include <initializer_list>

namespace OE
{
namespace
{
constexpr uint8_t EVENT_SEND_FLAGS = EVENT_SEND_TO_SERVER | EVENT_SEND_TO_PEERS;

// A walk over a snapshot of the live components, each held by a reference
// for the walk's length, so that the calls made during it may add, remove or
// destroy components. The list goes back to its pool on every way out.
class CComponentWalk
{
public:
    explicit CComponentWalk(CEntity* pEntity, bool bNameOrder = false)
        : m_pList(bNameOrder ? EntityCmptsInNameOrder(pEntity) : EnityCreateCmptsByPriority(pEntity))
    {
    }
    ~CComponentWalk() { EnityFreeCmptsByPriority(m_pList); }
    CComponentWalk(const CComponentWalk&) = delete;
    CComponentWalk& operator=(const CComponentWalk&) = delete;

    CEntityComponent* const* begin() const { return m_pList ? m_pList->begin() : nullptr; }
    CEntityComponent* const* end() const { return m_pList ? m_pList->end() : nullptr; }
    // Highest priority value first.
    oeUInt size() const { return m_pList ? m_pList->size() : 0; }

private:
    PRIORITY_COMPONENT_LIST* const m_pList;
};

// "Pre-Caching" while pre-caching, else "Caching".
oeConstStr CachingWord(uint8_t state)
{
    return (state & CEntity::STATE_PRE_CACHING) ? "Pre-Caching" : "Caching";
}

// One line on "_noConsole"; a missing name reads "(null)".
void LogNoConsole(std::initializer_list<oeConstStr> texts)
{
    LogLine(LOG_CHANNEL_NO_CONSOLE, texts, "(null)");
}

// "@This" as the default's entity stands for the entity the value belongs to.
bool SameEntityName(oeConstStr szDefault, oeConstStr szValue, oeConstStr szOwnEntity)
{
    if (IsThisEntityName(szDefault))
        szDefault = szOwnEntity;
    return StrICmp(szDefault ? szDefault : "", szValue ? szValue : "") == 0;
}
}

oeResult CEntity::warmUp()
{
    CTraceScope trace("OE::CEntity::warmUp");
    CHold hold(*this);
    {
        CComponentWalk walk(this);
        for (CEntityComponent* pComponent : walk)
        {
            const oeResult result = pComponent->warmUp();
            if (OE_FAILED(result))
                LogTexts(result, 2, __FILE__, __LINE__,
                         {"WARNING: Entity component warmup failure for: ", m_szName, ".", pComponent->getNameHandle()});
        }
    }
    m_State |= STATE_WARMED_UP;
    return 0;
}

oeResult CEntity::activateScene()
{
    CTraceScope trace("OE::CEntity::activateScene");
    CHold hold(*this);
    {
        CComponentWalk walk(this);
        for (CEntityComponent* pComponent : walk)
            if (IEntityComponentImpl* const pImpl = pComponent->getImpl())
                pImpl->activateScene();
    }
    m_State |= STATE_WARMED_UP;
    return 0;
}

oeResult CEntity::deactivateScene()
{
    CTraceScope trace("OE::CEntity::deactivateScene");
    CHold hold(*this);
    {
        CComponentWalk walk(this);
        for (CEntityComponent* pComponent : walk)
            if (IEntityComponentImpl* const pImpl = pComponent->getImpl())
                pImpl->deactivateScene();
    }
    m_State |= STATE_WARMED_UP;
    return 0;
}

oeResult CEntity::cache(uint8_t mode, float value)
{
    CHold hold(*this);
    const bool bTrace = GetSystemConfigBool("DebugTrace.Caching", false);
    if (!isExisting())
        return 0;
    if (mode & CACHE_MODE_PRE_CACHING)
        m_State |= STATE_PRE_CACHING;
    const oeConstStr szWord = CachingWord(m_State);
    if (bTrace)
        LogNoConsole({szWord, " entity ", m_szName});
    {
        CComponentWalk walk(this);
        for (CEntityComponent* pComponent : walk)
        {
            IEntityComponentImpl* const pImpl = pComponent->getImpl();
            if (!pComponent->isExisting() || !pImpl)
                continue;
            if (bTrace)
                LogNoConsole({"   (Pre)caching component ", pComponent->getNameHandle()});
            pImpl->cache(mode, value);
        }
    }
    m_State &= static_cast<uint8_t>(~STATE_PRE_CACHING);
    if (bTrace)
        LogNoConsole({"Done ", szWord, " entity ", m_szName});
    return 0;
}

oeResult CEntity::sendEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions)
{
    CTraceScope trace("OE::CEntity::sendEvent");
    CProfileScope profile("EntitySendEvent");
    CHold hold(*this);
    // Its handlers run inside it, as inside a scene call; named only as the outermost.
    const CSceneCallMark mark(CSceneCallMark::innermost() ? nullptr : "OE::CEntity::sendEvent");
    if (!OE_VERIFY_TEXT(pEvent, "pEvent"))
        return OE_F_INVALID_ARG;
    if ((flags & EVENT_RAISE_LOCAL) && isExisting())
    {
        // The event's own operations are not const; reading them changes nothing.
        IEvent* const pLent = const_cast<IEvent*>(pEvent);
        const EVENT_TYPE_INFO* const pType = pLent->getEventTypeInfo();
        const oeUInt typeId = pType ? pType->id : 0;
        const void* const pData = pLent->getData();
        CComponentWalk walk(this, (flags & EVENT_SEND_IN_NAME_ORDER) != 0);
        for (CEntityComponent* pComponent : walk)
        {
            // Checked at its turn: an earlier handler may have removed it.
            IEntityComponentImpl* const pImpl = pComponent->getImpl();
            if (pComponent->isExisting() && pImpl)
                GetEntityComponentImplEventHandler(pImpl)->handleEvent(typeId, pData, pEvent);
        }
    }
    if (flags & EVENT_SEND_FLAGS)
    {
        CProfileScope sendProfile("EntitySendEntityEvent");
        if (CEventManager* const pManager = CEventManager::getInstance())
            pManager->sendNetworkEvent(pEvent, EVENT_SOURCE_TYPE_ENTITY, static_cast<IEntity*>(this), flags, false,
                                       pOptions);
    }
    return 0;
}

oeResult CEntity::raiseEvent(const IEvent* pEvent, uint8_t flags, const NETWORK_EVENT_OPTIONS* pOptions)
{
    CProfileScope profile("CEntity_raiseEvent");
    const CSceneCallMark mark(CSceneCallMark::innermost() ? nullptr : "OE::CEntity::raiseEvent");
    if (!OE_VERIFY_TEXT(pEvent, "pEvent"))
        return OE_F_INVALID_ARG;
    CEventManager* const pManager = CEventManager::getInstance();
    return pManager ? pManager->raiseEntityEvent(pEvent, this, flags, pOptions) : OE_F_FAIL;
}

void CEntity::setToBeDestroyedFlag()
{
    CTraceScope trace("OE::CEntity::setToBeDestroyedFlag");
    for (CEntityComponent* pComponent : m_Components)
        pComponent->markToBeDestroyed();
    m_State |= STATE_TO_BE_DESTROYED;
}

// Over a snapshot: an implementation may remove another component
// meanwhile, which is then passed over.
void CEntity::preDestroyComponents()
{
    CHold hold(*this);
    CComponentWalk walk(this, true);
    for (CEntityComponent* pComponent : walk)
    {
        IEntityComponentImpl* const pImpl = pComponent->getImpl();
        if (pImpl && m_Components.indexOf(pComponent) >= 0)
            pImpl->preDestroyEntityComponent();
    }
}

IEntityTemplate* CEntity::getEntityTemplate() const
{
    return m_szTemplate ? ::GetEntityTemplate(m_szTemplate) : nullptr;
}

oeResult CEntity::sync()
{
    if (!m_pScene)
        return OE_F_FAIL;
    IEntitySceneSeam& scenes = EntityScenes();
    const oeInt mode = scenes.getNetworkMode(m_pScene);
    if (mode == NETWORK_MODE_LISTEN_SERVER || mode == NETWORK_MODE_DEDICATED_SERVER)
        return scenes.syncEntity(m_pScene, this);
    return OE_F_NOT_IMPLEMENTED;
}

void CEntity::setPriority(int16_t priority)
{
    if (m_pScene)
        EntityScenes().setEntityPriority(m_pScene, this, priority);
    else
        m_Priority = priority;
}

bool IsDefaultPropertyValue(const PROPERTY_VALUE* pValue, oeConstStr szType, const IEntityComponent* pComponent)
{
    const DEFAULT_COMPONENT_PROPS* const pProps = CEntity::findDefaultComponentProps(szType);
    if (!pProps || !pValue)
        return false;
    // Past the type's values there is nothing to compare with.
    if (!CheckDefaultValueIndex(pValue->index, pProps->values.size()))
        return false;
    const SCRIPT_VALUE& theirs = pValue->value;
    const SCRIPT_VALUE& mine = pProps->values[pValue->index].value;
    // A property without default, or a value of another type: its data is not ours to read.
    if (!mine.pType || mine.pType != theirs.pType)
        return false;
    const IEntity* const pEntity = pComponent ? pComponent->getEntity() : nullptr;
    const oeConstStr szOwnEntity = pEntity ? pEntity->getName() : nullptr;
    switch (pProps->kinds[pValue->index])
    {
    case PROPERTY_VALUE_KIND_ENTITY_COMPONENT:
    {
        const ENTITY_COMPONENT_VALUE* const pMine = mine.data.pEntityComponent;
        const ENTITY_COMPONENT_VALUE* const pTheirs = theirs.data.pEntityComponent;
        return pMine && pTheirs && SameEntityName(pMine->name.entityName, pTheirs->name.entityName, szOwnEntity) &&
               StrICmp(pMine->componentName, pTheirs->componentName) == 0;
    }
    case PROPERTY_VALUE_KIND_ENTITY:
    {
        const ENTITY_VALUE* const pMine = mine.data.pEntity;
        const ENTITY_VALUE* const pTheirs = theirs.data.pEntity;
        return pMine && pTheirs && SameEntityName(pMine->name, pTheirs->name, szOwnEntity);
    }
    default:
        return mine.pType->isEqual(&mine.data, &theirs.data);
    }
}
}
