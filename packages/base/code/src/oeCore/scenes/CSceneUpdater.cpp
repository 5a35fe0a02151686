#include "oeCore/scenes/CSceneUpdater.h"

#include "oeCore/entities/CEntityComponent.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeLog.h"
#include "oeCore/system/Components.h"
#include "oeCore/system/Config.h"

#include <atomic>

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
    for (const UPDATER_MEMBER& waiting : m_Waiting)
        if (waiting.pComponent == pComponent)
            return OE_F_ALREADY_IN_SCENE_UPDATER;
    m_Waiting.pushBack({pUserValue ? *pUserValue : 0, pComponent});
    pComponent->acquire();
    return 0;
}

oeResult CSceneUpdater::removeComponent(IEntityComponent* pComponent)
{
    // A component may wait and be a member at once: both go.
    for (oeUInt i = 0; i < m_Waiting.size(); ++i)
        if (m_Waiting[static_cast<oeInt>(i)].pComponent == pComponent)
        {
            m_Waiting.eraseAt(static_cast<oeInt>(i));
            pComponent->release();
            break;
        }
    const oeInt index = pComponent ? m_Members.search(static_cast<const IEntityComponent*>(pComponent)) : -1;
    if (index >= 0)
    {
        m_Members.eraseAt(index);
        if (m_Flags & FLAG_UPDATING)
        {
            // The walk goes on with the member that took its place.
            if (index <= m_Current)
                --m_Current;
            m_bMembersChanged = true;
        }
        pComponent->release();
    }
    return 0;
}

bool CSceneUpdater::isMember(const IEntityComponent* pComponent) const
{
    if (pComponent && m_Members.search(pComponent) >= 0)
        return true;
    for (const UPDATER_MEMBER& waiting : m_Waiting)
        if (waiting.pComponent == pComponent)
            return true;
    return false;
}

oeResult CSceneUpdater::removeAllComponents()
{
    // Emptied before the releases, which may call back.
    CSortedArray<UPDATER_MEMBER, OrderMembersByComponent> members;
    CArray<UPDATER_MEMBER> waiting;
    members.swap(m_Members);
    waiting.swap(m_Waiting);
    // A walk in progress meets an empty list next.
    m_Current = -1;
    m_bMembersChanged = (m_Flags & FLAG_UPDATING) != 0;
    for (UPDATER_MEMBER& member : members)
        member.pComponent->release();
    for (UPDATER_MEMBER& member : waiting)
        member.pComponent->release();
    return 0;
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
    IEntityComponent* const pComponent = m_Members[index].pComponent;
    if (ShowNonExistentEntityUpdates())
    {
        const IEntityComponent* const pOwner = getOwner();
        const oeConstStr szUpdater = pOwner ? pOwner->getName() : "<Unknown>";
        const oeConstStr szMember = pComponent->getName();
        LogLine(LOG_CHANNEL_NO_CONSOLE,
                {"CSceneUpdater::update removing non-existent entity component from updater ",
                 szUpdater ? szUpdater : "(null)", " member", szMember ? szMember : "<Unknown>", " !"});
    }
    m_Members.eraseAt(index);
    // The walk goes on with the member that took its place, unless the release
    // calls back and moves it further.
    m_Current = index - 1;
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

// Members are almost never the base's do-nothing update, yet g++ sees that one
// inline here and would test every call against it, putting the real call out
// of line: that guess made the walk twice as slow as plain virtual calls.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-devirtualize-speculatively")))
#endif
void CSceneUpdater::walk(oeUInt totalTime, oeUInt lastStep)
{
    if (!m_Waiting.empty())
    {
        // Emptied first: a release below must not find itself still waiting.
        CArray<UPDATER_MEMBER> waiting;
        waiting.swap(m_Waiting);
        for (const UPDATER_MEMBER& member : waiting)
        {
            bool bExisted = false;
            m_Members.insertUnique(member, bExisted);
            if (bExisted)
                member.pComponent->release();
        }
    }

    UPDATE_INFO info = {0, totalTime, lastStep, this};
    // The walk keeps the list and its count at hand; a removal meanwhile says
    // so, with m_Current stepped back when the member left at or before it.
    UPDATER_MEMBER* pMembers = m_Members.begin();
    oeInt count = static_cast<oeInt>(m_Members.size());
    m_bMembersChanged = false;
    for (oeInt i = 0; i < count; ++i)
    {
        m_Current = i;
        UPDATER_MEMBER& member = pMembers[i];
        const CEntityComponent* const pComponent = CEntityComponent::fromInterface(member.pComponent);
        if (!pComponent->isExisting())
        {
            dropDeadMember(i);
            m_bMembersChanged = true;
        }
        else
        {
            info.userValue = member.userValue;
            if (IEntityComponentImpl* const pImpl = pComponent->getImpl())
                pImpl->updateEntityComponent(&info);
        }
        if (m_bMembersChanged)
        {
            m_bMembersChanged = false;
            i = m_Current;
            pMembers = m_Members.begin();
            count = static_cast<oeInt>(m_Members.size());
        }
    }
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
