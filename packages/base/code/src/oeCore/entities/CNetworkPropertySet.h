// "NetworkPropertySet": the core's entity component that carries an entity's
// network settings (taking part, client-side smoothing, the sync rate, syncing
// on update). The network work itself is left to plug-ins, so its network
// operations answer OE_F_NOT_IMPLEMENTED.
#pragma once

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/oeNetworkPropertySet.h"

#include <cstdint>

namespace OE
{
class CNetworkPropertySet final : public CScriptableEntityComponentImpl<CNetworkPropertySet>, public INetworkPropertySet
{
public:
    typedef CPooledFactory<CNetworkPropertySet, 16> FACTORY;

    // The core module adopts the factory and deletes it with deleteFactory.
    static FACTORY* getFactory();
    static void deleteFactory(void* pFactory);
    static const CScriptingTable<CNetworkPropertySet>& scriptingTable();

    CNetworkPropertySet(FACTORY& factory, IEntityComponent* pOwner);
    // Gives back the sync entries' references, the last first.
    ~CNetworkPropertySet() override;

    // OE_IID_NETWORK_PROPERTY_SET gives the settings; other ids as the base.
    oeResult getInterface(oeUInt id, void** ppInterface) override;
    void release() override;
    const ENTITY_COMPONENT_INFO* getEntityComponentInfo() override;
    oeResult warmUpEntityComponent() override;
    oeResult updateEntityComponent(const UPDATE_INFO* pInfo) override;
    oeResult handleEntityComponentNetworkMessage(ISerializeBuffer* pMessage) override;
    // Leaves the scene's "NetworkProperties" updater.
    void shutdownEntityComponent() override;

    oeResult setActive(bool bActive) override;
    bool getActive() const override;
    oeResult setSyncRate(float seconds) override;
    float getSyncRate() const override;
    oeResult setSmoothing(bool bSmoothing) override;
    bool getSmoothing() const override;
    oeResult setUpdateSync(bool bUpdateSync) override;
    bool getUpdateSync() const override;

    uint8_t getFlags() const { return m_Flags; }
    int32_t getSyncRateMilliseconds() const { return m_SyncRate; }

private:
    enum : uint8_t
    {
        FLAG_ACTIVE = 0x01,
        // Set from the start; nothing reads it.
        FLAG_RESERVED = 0x04,
        FLAG_SMOOTHING = 0x08,
        FLAG_UPDATE_SYNC = 0x20,
    };

    oeResult receiveProperties(ISerializeBuffer* pMessage);
    oeResult setFlag(uint8_t flag, bool bSet);

    static FACTORY* s_pFactory;

    FACTORY& m_Factory;
    uint8_t m_Flags = FLAG_ACTIVE | FLAG_RESERVED | FLAG_SMOOTHING;
    // Milliseconds.
    int32_t m_SyncRate = 0;
    // Each holds a reference.
    CArray<IEntityComponent*> m_SyncEntries;
};
}
