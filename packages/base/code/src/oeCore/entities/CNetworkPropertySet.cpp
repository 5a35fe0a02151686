/*
 * Keeps an entity's network settings as one flag byte and a sync rate in milliseconds, and offers
 * them to scripting as four persistent properties. The boolean setters all pass through setFlag,
 * which changes one bit and leaves the rest, while the sync rate is converted from seconds on the
 * way in and back to seconds on the way out. Objects are made by a pooled factory, which is itself
 * made at the first request, and release hands them back to it. At shutdown the owner leaves the
 * scene updater that network property sets join.
 */
#include "oeCore/entities/CNetworkPropertySet.h"

#include "oeCore/entities/EntitySceneSeam.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeTrace.h"
#include "oeCore/system/Components.h"

#include <cmath>

namespace OE
{
namespace
{
// The name of the scene updater that network property sets join.
constexpr oeConstStr NETWORK_PROPERTIES_UPDATER = "NetworkProperties";

const ENTITY_COMPONENT_INFO& NetworkPropertySetInfo()
{
    static const ENTITY_COMPONENT_INFO s_Info = {"NetworkPropertySet", "Network property set.", __FILE__,
                                                 CNetworkPropertySet::scriptingTable().getInfo(), 0, 0};
    return s_Info;
}

// Truncated toward zero; what no 32-bit count of milliseconds holds is clamped.
int32_t ToMilliseconds(float seconds)
{
    // Worked out in double, which holds both 32-bit limits exactly; float would round 2147483647
    // up. A rate of 0.2 comes to slightly over 200 and is cut to 200.
    const double milliseconds = static_cast<double>(seconds) * 1000.0;
    // Tested ahead of the limits because a NaN compares false with both and would reach the cast.
    if (std::isnan(milliseconds))
        return 0;
    // A cast of a value outside the 32-bit range is undefined, so both ends, infinities included,
    // are caught before it.
    if (milliseconds >= 2147483647.0)
        return INT32_MAX;
    if (milliseconds <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(milliseconds);
}
}

CNetworkPropertySet::FACTORY* CNetworkPropertySet::s_pFactory = nullptr;

CNetworkPropertySet::FACTORY* CNetworkPropertySet::getFactory()
{
    return FactoryOnFirstUse(s_pFactory, [] { return new FACTORY(NetworkPropertySetInfo()); });
}

void CNetworkPropertySet::deleteFactory(void* pFactory)
{
    DeleteAdoptedFactory(s_pFactory, pFactory);
}

const CScriptingTable<CNetworkPropertySet>& CNetworkPropertySet::scriptingTable()
{
    typedef CNetworkPropertySet C;
    static const CScriptingTable<C> s_Table(
        "OE::CNetworkPropertySet",
        {Property<&C::getActive, &C::setActive>("active", "true", PROPERTY_FLAGS_PERSISTENT,
                                                "If false then no network message will be handled or sent."),
         Property<&C::getSmoothing, &C::setSmoothing>("smoothing", "true", PROPERTY_FLAGS_PERSISTENT,
                                                      "If true, then client side smoothing will be applied."),
         Property<&C::getSyncRate, &C::setSyncRate>(
             "syncRate", "0.2", PROPERTY_FLAGS_PERSISTENT,
             "Sets the sync rate in seconds. Set to 0 in order to sync every update."),
         Property<&C::getUpdateSync, &C::setUpdateSync>(
             "updateSync", "true", PROPERTY_FLAGS_PERSISTENT,
             "If false, then no sync messages will be sent or handled on update.")});
    return s_Table;
}

CNetworkPropertySet::CNetworkPropertySet(FACTORY& factory, IEntityComponent* pOwner)
    : CScriptableEntityComponentImpl(pOwner), m_Factory(factory)
{
    EntityComponentImpls::RefreshLoadPropertiesFailed();
}

CNetworkPropertySet::~CNetworkPropertySet()
{
    // The index is tested before it is lowered, so an empty array never enters the loop and three
    // entries are visited as 2, 1, 0.
    for (oeUInt i = m_SyncEntries.size(); i-- > 0;)
        m_SyncEntries[static_cast<oeInt>(i)]->release();
}

oeResult CNetworkPropertySet::getInterface(oeUInt id, void** ppInterface)
{
    // The class has two bases, so the pointer handed out below must be cast to the interface
    // first: its address need not be that of the object.
    if (id != OE_IID_NETWORK_PROPERTY_SET)
        return CScriptableEntityComponentImpl::getInterface(id, ppInterface);
    if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
        return OE_F_INVALID_ARG;
    *ppInterface = static_cast<INetworkPropertySet*>(this);
    return 0;
}

void CNetworkPropertySet::release()
{
    // The factory takes the object back here, so nothing may use it after this call.
    m_Factory.releaseObject(this);
}

const ENTITY_COMPONENT_INFO* CNetworkPropertySet::getEntityComponentInfo()
{
    return m_Factory.getInfo();
}

oeResult CNetworkPropertySet::warmUpEntityComponent()
{
    CTraceScope trace("OE::CNetworkPropertySet::warmUpEntityComponent");
    return OE_F_NOT_IMPLEMENTED;
}

oeResult CNetworkPropertySet::updateEntityComponent(const UPDATE_INFO*)
{
    CTraceScope trace("OE::CNetworkPropertySet::updateEntityComponent");
    return OE_F_NOT_IMPLEMENTED;
}

oeResult CNetworkPropertySet::handleEntityComponentNetworkMessage(ISerializeBuffer* pMessage)
{
    CTraceScope trace("OE::CNetworkPropertySet::handleEntityComponentNetworkMessage");
    // The message is not read; the sender of the call gets receiveProperties' answer as it is.
    return receiveProperties(pMessage);
}

oeResult CNetworkPropertySet::receiveProperties(ISerializeBuffer*)
{
    CTraceScope trace("OE::CNetworkPropertySet::receiveProperties");
    return OE_F_NOT_IMPLEMENTED;
}

void CNetworkPropertySet::shutdownEntityComponent()
{
    // A component without an owner, or an owner outside a scene, has no updater to leave. The
    // entry is taken out by owner, not by this object.
    IEntityComponent* const pOwner = getOwner();
    if (IScene* const pScene = pOwner ? pOwner->getScene() : nullptr)
        EntityScenes().removeFromSceneUpdater(pScene, NETWORK_PROPERTIES_UPDATER, pOwner);
}

oeResult CNetworkPropertySet::setFlag(uint8_t flag, bool bSet)
{
    // The operators work on int, hence the cast back to a byte. From the starting flags 0x0D,
    // clearing smoothing (0x08) gives 0x05 and setting update sync (0x20) gives 0x2D.
    m_Flags = static_cast<uint8_t>(bSet ? m_Flags | flag : m_Flags & ~flag);
    return 0;
}

oeResult CNetworkPropertySet::setActive(bool bActive)
{
    return setFlag(FLAG_ACTIVE, bActive);
}

bool CNetworkPropertySet::getActive() const
{
    return (m_Flags & FLAG_ACTIVE) != 0;
}

oeResult CNetworkPropertySet::setSyncRate(float seconds)
{
    // Negative rates are stored as they come; only what does not fit 32 bits is altered.
    m_SyncRate = ToMilliseconds(seconds);
    return 0;
}

float CNetworkPropertySet::getSyncRate() const
{
    // Fractions of a millisecond do not survive the round trip: 0.0015 seconds is stored as 1 and
    // read back as 0.001.
    return static_cast<float>(m_SyncRate * 0.001);
}

oeResult CNetworkPropertySet::setSmoothing(bool bSmoothing)
{
    return setFlag(FLAG_SMOOTHING, bSmoothing);
}

bool CNetworkPropertySet::getSmoothing() const
{
    return (m_Flags & FLAG_SMOOTHING) != 0;
}

oeResult CNetworkPropertySet::setUpdateSync(bool bUpdateSync)
{
    return setFlag(FLAG_UPDATE_SYNC, bUpdateSync);
}

bool CNetworkPropertySet::getUpdateSync() const
{
    return (m_Flags & FLAG_UPDATE_SYNC) != 0;
}
}
