#include "oeCore/scenes/CSceneUpdater.h"

#include "oeCore/entities/CEntityComponent.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeLog.h"
#include "oeCore/system/Components.h"
#include "oeCore/system/Config.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace OE
{
namespace
{
// Updaters may be made on other threads than the scene's, so the flag is atomic.
std::atomic<bool> g_bShowNonExistentEntityUpdates{false};

const ENTITY_COMPONENT_INFO& SceneUpdaterInfo()
{
    static const ENTITY_COMPONENT_INFO s_Info = {"SceneUpdater", "Manages a set of entity components for update.",
                                                 __FILE__, CSceneUpdater::scriptingTable().getInfo(), 0, 0};
    return s_Info;
}

// Clears the updating state on every way out, a member's exception included,
// so that one throw does not leave the updater refusing for good.
class CUpdatingScope
{
public:
    CUpdatingScope(uint8_t& flags, uint8_t flag) : m_Flags(flags), m_Flag(flag)
    {
        m_Flags = static_cast<uint8_t>(m_Flags | m_Flag);
    }
    ~CUpdatingScope() { m_Flags = static_cast<uint8_t>(m_Flags & ~m_Flag); }
    CUpdatingScope(const CUpdatingScope&) = delete;
    CUpdatingScope& operator=(const CUpdatingScope&) = delete;

private:
    uint8_t& m_Flags;
    const uint8_t m_Flag;
};
}

CSceneUpdater::FACTORY* CSceneUpdater::s_pFactory = nullptr;

CSceneUpdater::FACTORY* CSceneUpdater::getFactory()
{
    return FactoryOnFirstUse(s_pFactory, [] { return new FACTORY(SceneUpdaterInfo()); });
}

void CSceneUpdater::deleteFactory(void* pFactory)
{
    DeleteAdoptedFactory(s_pFactory, pFactory);
}

const CScriptingTable<CSceneUpdater>& CSceneUpdater::scriptingTable()
{
    typedef CSceneUpdater C;
    static const CScriptingTable<C> s_Table(
        "OE::CSceneUpdater",
        {Property<&C::isActive, &C::setActive>("active", "true", PROPERTY_FLAGS_PERSISTENT,
                                              "The current active state."),
         Property<&C::getFlag<FLAG_EDIT_MODE>, &C::setFlag<FLAG_EDIT_MODE>>(
             "editMode", "true", PROPERTY_FLAGS_PERSISTENT,
             "If set to true, this updater will be active when the scene is in EDIT mode."),
         Property<&C::getEditModeConfig, &C::setEditModeConfig>(
             "editModeConfig", "", PROPERTY_FLAGS_PERSISTENT,
             "Specifies a boolean config value to use to switch this updater on /off. Only used if the scene is in "
             "EDIT_MODE and the .editMode property is set to true."),
         Property<&C::getFlag<FLAG_PLAY_RUNTIME_MODE>, &C::setFlag<FLAG_PLAY_RUNTIME_MODE>>(
             "playRuntimeMode", "true", PROPERTY_FLAGS_PERSISTENT,
             "If set to true, this updater will be active when the scene is in PLAY_RUNTIME mode."),
         Property<&C::getFlag<FLAG_PLAY_STUDIO_MODE>, &C::setFlag<FLAG_PLAY_STUDIO_MODE>>(
             "playStudioMode", "true", PROPERTY_FLAGS_PERSISTENT,
             "If set to true, this updater will be active when the scene is in PLAY_STUDIO mode."),
         Property<&C::getPriority, &C::setPriority>(
             "priority", "0", PROPERTY_FLAGS_PERSISTENT,
             "Scene updaters with higher priority are updated before those with lower priority."),
         Property<&C::getFlag<FLAG_REMOTE_CONTROL_MODE>, &C::setFlag<FLAG_REMOTE_CONTROL_MODE>>(
             "remoteControlMode", "true", PROPERTY_FLAGS_PERSISTENT,
             "If set to true, this updater will be active when the scene is in REMOTE_CONTROL mode."),
         ReadOnlyProperty<&C::getSize>("size", "The number of members in this updater.")});
    return s_Table;
}

CSceneUpdater::CSceneUpdater(FACTORY& factory, IEntityComponent* pOwner)
    : CScriptableEntityComponentImpl(pOwner), m_Factory(factory)
{
    EntityComponentImpls::RefreshLoadPropertiesFailed();
    g_bShowNonExistentEntityUpdates.store(GetSystemConfigBool("Diagnostics.ShowNonExistantEntityUpdates", false),
                                          std::memory_order_relaxed);
}

CSceneUpdater::~CSceneUpdater()
{
    removeAllComponents();
}

bool CSceneUpdater::ShowNonExistentEntityUpdates()
{
    return g_bShowNonExistentEntityUpdates.load(std::memory_order_relaxed);
}

oeResult CSceneUpdater::getInterface(oeUInt id, void** ppInterface)
{
    if (id != OE_IID_SCENE_UPDATER)
        return CScriptableEntityComponentImpl::getInterface(id, ppInterface);
    if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
        return OE_F_INVALID_ARG;
    *ppInterface = static_cast<ISceneUpdater*>(this);
    return 0;
}

void CSceneUpdater::release()
{
    // A member destroyed the updater's entity at once, inside the walk: the
    // object is given back when the walk has ended.
    if (m_Flags & FLAG_UPDATING)
    {
        m_bReleasePending = true;
        return;
    }
    m_Factory.releaseObject(this);
}

const ENTITY_COMPONENT_INFO* CSceneUpdater::getEntityComponentInfo()
{
    return m_Factory.getInfo();
}

oeResult CSceneUpdater::postLoadEntityComponent()
{
    IEntityComponent* const pOwner = getOwner();
    IScene* const pScene = pOwner ? pOwner->getScene() : nullptr;
    return pScene ? pScene->addUpdater(this, m_Priority) : 0;
}

void CSceneUpdater::shutdownEntityComponent()
{
    IEntityComponent* const pOwner = getOwner();
    if (IScene* const pScene = pOwner ? pOwner->getScene() : nullptr)
        pScene->removeUpdater(this);
    removeAllComponents();
}

oeConstStr CSceneUpdater::getName() const
{
    const IEntityComponent* const pOwner = getOwner();
    return pOwner ? pOwner->getName() : nullptr;
}

bool CSceneUpdater::isActive() const
{
    return getFlag<FLAG_ACTIVE>();
}

oeResult CSceneUpdater::setActive(bool bActive)
{
    return setFlag<FLAG_ACTIVE>(bActive);
}

bool CSceneUpdater::isModeEnabled(oeInt sceneMode) const
{
    switch (sceneMode)
    {
    case SCENE_MODE_EDIT_STUDIO:
        return getFlag<FLAG_EDIT_MODE>();
    case SCENE_MODE_REMOTE_CONTROL:
        return getFlag<FLAG_REMOTE_CONTROL_MODE>();
    case SCENE_MODE_PLAY_STUDIO:
        return getFlag<FLAG_PLAY_STUDIO_MODE>();
    case SCENE_MODE_PLAY_RUNTIME:
        return getFlag<FLAG_PLAY_RUNTIME_MODE>();
    default:
        return false;
    }
}

oeInt CSceneUpdater::getPriority() const
{
    return m_Priority;
}

oeResult CSceneUpdater::setPriority(oeInt priority)
{
    m_Priority = priority;
    return 0;
}

oeResult CSceneUpdater::addComponent(IEntityComponent* pComponent, const oeUInt* pUserValue)
{
    // Going on would keep a null member.
    if (!OE_VERIFY_TEXT(pComponent, "pComponent"))
        return OE_F_INVALID_ARG;
    // With nothing held, nothing read before can be out of date.
    if (m_Members.empty() && m_Waiting.empty())
        m_CheckedAt = CEntityComponent::getReferencedChanges();
    const CEntityComponent* const pRecord = CEntityComponent::fromInterface(pComponent);
    IEntityComponentImpl* const pImpl = pRecord->isExisting() ? pRecord->getImpl() : nullptr;
    if (!m_Waiting.add({pUserValue ? *pUserValue : 0, false, pComponent, pImpl}))
        return OE_F_ALREADY_IN_SCENE_UPDATER;
    pComponent->acquire();
    // The members' room grows with the waiting ones, by half at a time, so
    // that the join at the next update merges without allocating. Without
    // members, the waiting list becomes the members at the join.
    if (m_Members.empty())
        return 0;
    const oeUInt needed = m_Members.size() + m_Waiting.size();
    if (needed > m_Members.capacity())
        m_Members.reserve(needed + needed / 2);
    return 0;
}

oeInt CSceneUpdater::findMember(const IEntityComponent* pComponent) const
{
    const UPDATER_MEMBER* const pEnd = m_Members.end();
    const UPDATER_MEMBER* const p = std::lower_bound(
        m_Members.begin(), pEnd, pComponent, [](const UPDATER_MEMBER& member, const IEntityComponent* pKey) {
            return OrderMembersByComponent::compare(pKey, member) > 0;
        });
    return p != pEnd && p->pComponent == pComponent ? static_cast<oeInt>(p - m_Members.begin()) : -1;
}

oeResult CSceneUpdater::removeComponent(IEntityComponent* pComponent)
{
    if (!pComponent)
        return 0;
    // A component may wait and be a member at once: both go.
    if (m_Waiting.remove(pComponent))
        pComponent->release();
    const oeInt index = findMember(pComponent);
    if (index < 0 || m_Members[index].bLeft)
        return 0;
    // A walk in progress passes over the mark; outside one the array is
    // packed once half of it has left.
    m_Members[index].bLeft = true;
    ++m_NumLeft;
    if (!(m_Flags & FLAG_UPDATING) && m_NumLeft * 2 > m_Members.size())
        pack();
    pComponent->release();
    return 0;
}

bool CSceneUpdater::isMember(const IEntityComponent* pComponent) const
{
    if (!pComponent)
        return false;
    const oeInt index = findMember(pComponent);
    if (index >= 0 && !m_Members[index].bLeft)
        return true;
    return m_Waiting.contains(pComponent);
}

oeResult CSceneUpdater::removeAllComponents()
{
    // Emptied before the releases, which may call back; a walk in progress
    // meets an empty list next.
    CArray<UPDATER_MEMBER> members;
    members.swap(m_Members);
    m_NumLeft = 0;
    CArray<UPDATER_MEMBER> waiting;
    m_Waiting.moveTo(waiting);
    for (UPDATER_MEMBER& member : members)
        if (!member.bLeft)
            member.pComponent->release();
    for (UPDATER_MEMBER& member : waiting)
        member.pComponent->release();
    return 0;
}

void CSceneUpdater::pack()
{
    UPDATER_MEMBER* pTo = m_Members.begin();
    for (const UPDATER_MEMBER& member : m_Members)
        if (!member.bLeft)
            *pTo++ = member;
    m_Members.erase(pTo, m_Members.end());
    m_NumLeft = 0;
}

void CSceneUpdater::joinWaiting()
{
    if (m_Waiting.empty())
    {
        if (m_NumLeft)
            pack();
        return;
    }
    const CArray<UPDATER_MEMBER>& sorted = m_Waiting.sortForJoin();
    if (m_NumLeft == m_Members.size())
    {
        // No member stays: their references went when they left.
        m_Members.erase(m_Members.begin(), m_Members.end());
        m_NumLeft = 0;
        m_Waiting.moveTo(m_Members);
        return;
    }
    // A merge in place: the members move up by the number joining, then both
    // sorted runs fill the array from its start, never overtaking the
    // members still to be read. Members that left drop out on the way.
    const oeUInt numOld = m_Members.size();
    const oeUInt numJoining = sorted.size();
    m_Members.resize(numOld + numJoining);
    UPDATER_MEMBER* const pMembers = m_Members.begin();
    std::memmove(pMembers + numJoining, pMembers, numOld * sizeof(UPDATER_MEMBER));
    const UPDATER_MEMBER* pOld = pMembers + numJoining;
    const UPDATER_MEMBER* const pOldEnd = pOld + numOld;
    UPDATER_MEMBER* pTo = pMembers;
    for (const UPDATER_MEMBER& joining : sorted)
    {
        for (; pOld != pOldEnd && OrderMembersByComponent::compare(*pOld, joining) < 0; ++pOld)
            if (!pOld->bLeft)
                *pTo++ = *pOld;
        const bool bSame = pOld != pOldEnd && pOld->pComponent == joining.pComponent;
        if (bSame && !pOld->bLeft)
        {
            // A member already: it stays as it is, and the member's own
            // reference keeps the component through this release.
            *pTo++ = *pOld;
            joining.pComponent->release();
        }
        else
        {
            *pTo++ = joining;
        }
        if (bSame)
            ++pOld;
    }
    for (; pOld != pOldEnd; ++pOld)
        if (!pOld->bLeft)
            *pTo++ = *pOld;
    m_Members.erase(pTo, m_Members.end());
    m_NumLeft = 0;
    m_Waiting.clear();
}

oeUInt CSceneUpdater::profileHandle()
{
    if (!m_bProfileAsked)
    {
        m_bProfileAsked = true;
        const oeConstStr szName = getName();
        m_hProfile = szName ? GetProfileStringHandle(szName) : PROFILE_NO_HANDLE;
    }
    return m_hProfile;
}

void CSceneUpdater::dropDeadMember(oeInt index)
{
    UPDATER_MEMBER& member = m_Members[index];
    IEntityComponent* const pComponent = member.pComponent;
    if (ShowNonExistentEntityUpdates())
    {
        const IEntityComponent* const pOwner = getOwner();
        const oeConstStr szUpdater = pOwner ? pOwner->getName() : "<Unknown>";
        const oeConstStr szMember = pComponent->getName();
        LogLine(LOG_CHANNEL_NO_CONSOLE,
                {"CSceneUpdater::update removing non-existent entity component from updater ",
                 szUpdater ? szUpdater : "(null)", " member", szMember ? szMember : "<Unknown>", " !"});
    }
    member.bLeft = true;
    ++m_NumLeft;
    pComponent->release();
}

oeResult CSceneUpdater::update(IScene*, oeUInt totalTime, oeUInt lastStep)
{
    {
        CProfileScope profile(profileHandle());
        if (m_Flags & FLAG_UPDATING)
            return OE_F_FAIL;
        CUpdatingScope updating(m_Flags, FLAG_UPDATING);
        walk(totalTime, lastStep);
    }
    if (m_bReleasePending)
        m_Factory.releaseObject(this);
    return 0;
}

// A scene of many entities keeps its members far apart in memory: what the
// members a few steps ahead need is asked for early, so that the walk does
// not wait for each in turn. While no record changed, that is only each
// implementation; otherwise the records too, and the implementation once
// its record has had time to arrive.
inline void CSceneUpdater::prefetchAhead(oeUInt i, bool bChecked) const
{
#if defined(__GNUC__)
    constexpr oeUInt RECORD_AHEAD = 16;
    constexpr oeUInt IMPL_AHEAD = 8;
    const oeUInt count = m_Members.size();
    if (bChecked)
    {
        if (i + RECORD_AHEAD < count)
            __builtin_prefetch(m_Members[static_cast<oeInt>(i + RECORD_AHEAD)].pImpl);
        return;
    }
    if (i + RECORD_AHEAD < count)
        __builtin_prefetch(m_Members[static_cast<oeInt>(i + RECORD_AHEAD)].pComponent);
    if (i + IMPL_AHEAD < count)
    {
        const UPDATER_MEMBER& ahead = m_Members[static_cast<oeInt>(i + IMPL_AHEAD)];
        // Only a member that holds its record reads it.
        if (!ahead.bLeft)
            __builtin_prefetch(CEntityComponent::fromInterface(ahead.pComponent)->getImpl());
    }
#else
    (void)i;
    (void)bChecked;
#endif
}

// Members are almost never the base's do-nothing update, yet g++ sees that one
// inline here and would test every call against it, putting the real call out
// of line: that guess made the walk twice as slow as plain virtual calls.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-devirtualize-speculatively")))
#endif
void CSceneUpdater::walk(oeUInt totalTime, oeUInt lastStep)
{
    joinWaiting();
    UPDATE_INFO info = {0, totalTime, lastStep, this};
    const uint64_t changesAtStart = CEntityComponent::getReferencedChanges();
    // Read again at every step: a member's update may let every member go,
    // or destroy another member's entity at once.
    for (oeUInt i = 0; i < m_Members.size(); ++i)
    {
        const bool bChecked = CEntityComponent::getReferencedChanges() == m_CheckedAt;
        prefetchAhead(i, bChecked);
        UPDATER_MEMBER& member = m_Members[static_cast<oeInt>(i)];
        if (member.bLeft)
            continue;
        IEntityComponentImpl* pImpl = member.pImpl;
        if (!bChecked || !pImpl)
        {
            const CEntityComponent* const pComponent = CEntityComponent::fromInterface(member.pComponent);
            if (!pComponent->isExisting())
            {
                dropDeadMember(static_cast<oeInt>(i));
                continue;
            }
            pImpl = member.pImpl = pComponent->getImpl();
            if (!pImpl)
                continue;
        }
        info.userValue = member.userValue;
        pImpl->updateEntityComponent(&info);
    }
    // Every member was read, or known, with nothing changed since the start.
    if (CEntityComponent::getReferencedChanges() == changesAtStart)
        m_CheckedAt = changesAtStart;
}

oeConstStr CSceneUpdater::getEditModeConfig() const
{
    return m_EditModeConfig.c_str();
}

oeResult CSceneUpdater::setEditModeConfig(oeConstStr szConfig)
{
    m_EditModeConfig = szConfig ? szConfig : "";
    return 0;
}
}
