// "SceneUpdater": the core's scene updater as an entity component. Once its
// properties are loaded it registers with its entity's scene, which then calls
// it once per update; it calls updateEntityComponent on each of its members.
// Components join through addComponent and become members at the start of the
// next update, so a walk never meets a member that joined during it.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/oeProfile.h"
#include "oeCore/oeScene.h"
#include "oeCore/scenes/UpdaterMembers.h"

#include <cstdint>

namespace OE
{
class CSceneUpdater final : public CScriptableEntityComponentImpl<CSceneUpdater>, public ISceneUpdater
{
public:
    typedef CPooledFactory<CSceneUpdater, 16> FACTORY;

    // The core module adopts the factory and deletes it with deleteFactory.
    static FACTORY* getFactory();
    static void deleteFactory(void* pFactory);
    static const CScriptingTable<CSceneUpdater>& scriptingTable();

    CSceneUpdater(FACTORY& factory, IEntityComponent* pOwner);
    // Gives back every member's and waiting component's reference.
    ~CSceneUpdater() override;

    // OE_IID_SCENE_UPDATER gives the updater; other ids as the base.
    oeResult getInterface(oeUInt id, void** ppInterface) override;
    void release() override;
    const ENTITY_COMPONENT_INFO* getEntityComponentInfo() override;
    // Registers with the entity's scene at its priority.
    oeResult postLoadEntityComponent() override;
    // Leaves the scene, then lets every component go.
    void shutdownEntityComponent() override;

    // The name of its entity component.
    oeConstStr getName() const override;
    bool isActive() const override;
    oeResult setActive(bool bActive) override;
    bool isModeEnabled(oeInt sceneMode) const override;
    oeInt getPriority() const override;
    oeResult setPriority(oeInt priority) override;
    // Waits for the next update; a null user value place gives 0.
    oeResult addComponent(IEntityComponent* pComponent, const oeUInt* pUserValue) override;
    oeResult removeComponent(IEntityComponent* pComponent) override;
    bool isMember(const IEntityComponent* pComponent) const override;
    oeResult removeAllComponents() override;
    // OE_F_FAIL when it is already updating.
    oeResult update(IScene* pScene, oeUInt totalTime, oeUInt lastStep) override;
    oeConstStr getEditModeConfig() const override;
    oeResult setEditModeConfig(oeConstStr szConfig) override;

    // Members only; waiting components are not counted.
    oeUInt getSize() const { return m_Members.size() - m_NumLeft; }
    uint8_t getFlags() const { return m_Flags; }

    // "Diagnostics.ShowNonExistantEntityUpdates", as the last construction read it.
    static bool ShowNonExistentEntityUpdates();

private:
    enum : uint8_t
    {
        FLAG_ACTIVE = 0x01,
        FLAG_EDIT_MODE = 0x02,
        FLAG_REMOTE_CONTROL_MODE = 0x04,
        FLAG_PLAY_STUDIO_MODE = 0x08,
        FLAG_PLAY_RUNTIME_MODE = 0x10,
        FLAG_UPDATING = 0x20,
    };

    template<uint8_t FLAG>
    bool getFlag() const
    {
        return (m_Flags & FLAG) != 0;
    }
    template<uint8_t FLAG>
    oeResult setFlag(bool bSet)
    {
        m_Flags = static_cast<uint8_t>(bSet ? m_Flags | FLAG : m_Flags & ~FLAG);
        return 0;
    }

    // Joins the waiting components, then updates every member.
    void walk(oeUInt totalTime, oeUInt lastStep);
    // Asks the memory for the members a few steps after the one at i.
    void prefetchAhead(oeUInt i, bool bChecked) const;
    // The waiting components merged into the members, which are packed;
    // what was a member already goes (its reference released). Without
    // members the waiting list's storage becomes theirs.
    void joinWaiting();
    // The members that left are dropped from the array.
    void pack();
    // The index of the member of that component, left or not; -1 when none.
    oeInt findMember(const IEntityComponent* pComponent) const;
    // A member that no longer exists leaves, with its diagnostics line.
    void dropDeadMember(oeInt index);
    oeUInt profileHandle();

    FACTORY& m_Factory;
    CString m_EditModeConfig;
    // In address order. Members that leave are only marked, so that a walk
    // never loses its place and a leaving member costs no move of the rest;
    // the array is packed when an update begins and when half of it has left.
    CArray<UPDATER_MEMBER> m_Members;
    oeUInt m_NumLeft = 0;
    CWaitingComponents m_Waiting;
    // The records' change count (CEntityComponent::getReferencedChanges)
    // when every member's and waiting component's implementation was last
    // known right: while it has not moved, a walk does not read the records.
    uint64_t m_CheckedAt = 0;
    uint8_t m_Flags = FLAG_EDIT_MODE | FLAG_REMOTE_CONTROL_MODE | FLAG_PLAY_STUDIO_MODE | FLAG_PLAY_RUNTIME_MODE;
    oeInt m_Priority = 0;
    // The profile's name handle, asked for at the first update: a pooled
    // record's name may sit where another's was, so it is not keyed by address.
    oeUInt m_hProfile = PROFILE_NO_HANDLE;
    bool m_bProfileAsked = false;
    // Released while updating; given back when the walk ends.
    bool m_bReleasePending = false;

    static FACTORY* s_pFactory;
};
}
