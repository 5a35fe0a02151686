// The core's "NetworkPropertySet" component: its settings through its own
// face and its properties, the sync rate's milliseconds, and the network
// operations it leaves to plug-ins.
#include "EntityWorld.h"
#include "PropertyText.h"

#include "oeCore/Utils/CSerializeBuffer.h"
#include "oeCore/entities/CNetworkPropertySet.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeNetworkPropertySet.h"
#include "oeCore/oeScriptable.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{
class NetworkPropertySet : public OETest::EntityWorld
{
protected:
    // A component made from a template, as a scene makes it: defaults applied.
    OE::CEntityComponent* makeComponent()
    {
        // The component is named "net", and that name comes back in the last test, where the
        // updater removal is recorded as "NetworkProperties net".
        makeTemplateWith("Networked", {{"net", "NetworkPropertySet"}});
        OE::CEntity* const pEntity = create("Ship", "Networked");
        // A gtest ASSERT_ works only in a function returning void, so a failed creation is
        // recorded here and null is returned. Each caller asserts on the pointer before using it.
        EXPECT_NE(pEntity, nullptr);
        return pEntity ? pEntity->findEntityComponent("net") : nullptr;
    }

    static OE::INetworkPropertySet* settings(OE::IEntityComponentImpl* pImpl)
    {
        // The face travels through a void pointer, so the cast below holds only if getInterface
        // stored exactly an INetworkPropertySet pointer. If nothing is stored, the result stays
        // null.
        void* pFace = nullptr;
        EXPECT_EQ(pImpl->getInterface(OE_IID_NETWORK_PROPERTY_SET, &pFace), 0);
        return static_cast<OE::INetworkPropertySet*>(pFace);
    }

    static OE::IScriptable* scriptable(OE::IEntityComponentImpl* pImpl) { return OETest::ScriptableOf(pImpl); }

    static std::string read(OE::IEntityComponentImpl* pImpl, oeConstStr szName)
    {
        return OETest::ReadPropertyText(scriptable(pImpl), szName);
    }

    static oeResult write(OE::IEntityComponentImpl* pImpl, oeConstStr szName, oeConstStr szType, oeConstStr szText)
    {
        return OETest::WritePropertyText(scriptable(pImpl), szName, szType, szText);
    }
};

TEST_F(NetworkPropertySet, ANewSetHasItsDefaultsOnceTheyAreApplied)
{
    OE::CEntityComponent* const pComponent = makeComponent();
    ASSERT_NE(pComponent, nullptr);
    OE::IEntityComponentImpl* const pImpl = pComponent->getImpl();
    OE::INetworkPropertySet* const pSettings = settings(pImpl);
    EXPECT_TRUE(pSettings->getActive());
    EXPECT_TRUE(pSettings->getSmoothing());
    EXPECT_TRUE(pSettings->getUpdateSync());
    EXPECT_FLOAT_EQ(pSettings->getSyncRate(), 0.2f);
    EXPECT_EQ(static_cast<OE::CNetworkPropertySet*>(pImpl)->getFlags(), 0x2D);
    EXPECT_EQ(read(pImpl, "active"), "1");
    EXPECT_EQ(read(pImpl, "syncRate"), "0.2");

    // The properties go through the same operations.
    EXPECT_EQ(write(pImpl, "smoothing", "BOOL", "false"), 0);
    EXPECT_FALSE(pSettings->getSmoothing());
    EXPECT_EQ(pSettings->setActive(false), 0);
    EXPECT_EQ(read(pImpl, "active"), "0");
    EXPECT_EQ(write(pImpl, "syncRate", "FLOAT", "0.5"), 0);
    EXPECT_EQ(static_cast<OE::CNetworkPropertySet*>(pImpl)->getSyncRateMilliseconds(), 500);
    // Turning off active and smoothing takes 0x2D to 0x24, so between them they account for bits
    // 0x08 and 0x01. The other bits must survive both calls.
    EXPECT_EQ(static_cast<OE::CNetworkPropertySet*>(pImpl)->getFlags(), 0x24);

    const OE::SCRIPTING_INFO* const pInfo = scriptable(pImpl)->getScriptingInfo();
    // This has to be an assert, because the loop below reads four entries of the property array.
    ASSERT_EQ(pInfo->numProperties, 4u);
    const char* const names[] = {"active", "smoothing", "syncRate", "updateSync"};
    for (uint16_t i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(pInfo->properties[i].szName, names[i]);
        EXPECT_EQ(pInfo->properties[i].flags, 0xCF);
    }
}

TEST_F(NetworkPropertySet, ABareSetStartsActiveAndSmoothingWithNoSyncRate)
{
    OE::IEntityComponentImplFactory* const pFactory = GetEntityComponentImplFactory("NetworkPropertySet");
    ASSERT_NE(pFactory, nullptr);
    EXPECT_STREQ(pFactory->getInfo()->szDescription, "Network property set.");
    // One more than a block of 16 holds, so the last creation has to open a second block.
    std::vector<OE::IEntityComponentImpl*> impls(17);
    // The loop variable is a reference to the pointer, so createImpl fills the vector's own
    // element.
    for (OE::IEntityComponentImpl*& pImpl : impls)
        ASSERT_EQ(pFactory->createImpl(nullptr, &pImpl), 0);
    const OE::CNetworkPropertySet& set = *static_cast<OE::CNetworkPropertySet*>(impls[0]);
    // No defaults were applied here: compared with the 0x2D of a component made from a template,
    // bit 0x20 is missing, and the rate is 0 instead of 200 ms.
    EXPECT_EQ(set.getFlags(), 0x0D);
    EXPECT_EQ(set.getSyncRateMilliseconds(), 0);
    // Memory used counts live objects and not reserved room: two blocks could hold 32 sets, but 17
    // are reported. It must drop to 0 once all are released.
    EXPECT_EQ(pFactory->getMemoryUsed(), 17u * sizeof(OE::CNetworkPropertySet));
    EXPECT_EQ(OE::CNetworkPropertySet::getFactory()->getBlockCount(), 2u) << "blocks of 16";
    EXPECT_EQ(impls[0]->getEntityComponentInfo(), pFactory->getInfo());
    for (OE::IEntityComponentImpl* pImpl : impls)
        pImpl->release();
    EXPECT_EQ(pFactory->getMemoryUsed(), 0u);
}

// Seconds times 1000, truncated toward zero; what no 32-bit count holds is clamped.
TEST_F(NetworkPropertySet, TheSyncRateIsKeptInWholeMilliseconds)
{
    OE::IEntityComponentImpl* pImpl = nullptr;
    ASSERT_EQ(OE::CNetworkPropertySet::getFactory()->createImpl(nullptr, &pImpl), 0);
    OE::CNetworkPropertySet& set = *static_cast<OE::CNetworkPropertySet*>(pImpl);
    // 0.7f is slightly below 0.7, so times 1000 it is about 699.99999 and truncates to 699. The
    // product needs more than float precision, since rounded to a float it would be 700. -0.0015f
    // gives -1 and not -2, because truncation goes toward zero.
    const struct
    {
        float seconds;
        int32_t milliseconds;
        float readBack;
    } cases[] = {
        {0.2f, 200, 0.2f},
        {0.0015f, 1, 0.001f},
        {0.7f, 699, 0.699f},
        {-0.0015f, -1, -0.001f},
        {0.0f, 0, 0.0f},
        {1e10f, INT32_MAX, 2147483.647f},
        {-1e10f, INT32_MIN, -2147483.648f},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0.0f},
    };
    // One set serves all cases, so each rate must fully replace the one before, including a
    // clamped one.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        // Clamped values and NaN are accepted too: the call returns 0, and only the stored count
        // shows the change.
        EXPECT_EQ(set.setSyncRate(c.seconds), 0);
        EXPECT_EQ(set.getSyncRateMilliseconds(), c.milliseconds);
        EXPECT_FLOAT_EQ(set.getSyncRate(), c.readBack);
    }
    pImpl->release();
}

TEST_F(NetworkPropertySet, ItsNetworkWorkIsLeftToPlugIns)
{
    OE::CEntityComponent* const pComponent = makeComponent();
    ASSERT_NE(pComponent, nullptr);
    OE::IEntityComponentImpl* const pImpl = pComponent->getImpl();
    // The literal is unsigned, so it is cast to the result type before the comparison.
    EXPECT_EQ(pImpl->warmUpEntityComponent(), static_cast<oeResult>(0x80000003u));
    EXPECT_EQ(pImpl->updateEntityComponent(nullptr), OE_F_NOT_IMPLEMENTED);
    OE::CSerializeBuffer message;
    EXPECT_EQ(pImpl->handleEntityComponentNetworkMessage(&message), OE_F_NOT_IMPLEMENTED);
    EXPECT_EQ(pImpl->preLoadEntityComponent(), 0);
    EXPECT_EQ(pImpl->postLoadEntityComponent(), 0);
    EXPECT_EQ(pImpl->cache(0, 0.0f), 0);
    EXPECT_EQ(pImpl->activateScene(), 0);
    EXPECT_EQ(pImpl->deactivateScene(), 0);
    EXPECT_EQ(pComponent->warmUp(), OE_F_NOT_IMPLEMENTED);
    // A failed warm-up must not leave the component marked as warmed up.
    EXPECT_FALSE(pComponent->isWarmedUp());

    void* pFace = nullptr;
    EXPECT_EQ(pImpl->getInterface(OE_IID_ENTITY_COMPONENT_IMPL, &pFace), 0);
    // Asking for the implementation's own interface gives back the same address, without an
    // adjusted or wrapped pointer.
    EXPECT_EQ(pFace, pImpl);
    EXPECT_EQ(pImpl->getInterface(OE_IID_NETWORK, &pFace), OE_F_NO_INTERFACE);

    // Shutting down leaves the scene's "NetworkProperties" updater.
    pImpl->shutdownEntityComponent();
    // Comparing the whole vector also proves that the updater is removed exactly once.
    EXPECT_EQ(m_Scene.updaterRemovals, std::vector<std::string>{"NetworkProperties net"});
}
}
