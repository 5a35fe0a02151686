/*
 * Checks the counter behind the message IDs and the lifetime of the module, using a real system
 * that is built and torn down twice in one process. The first two IDs are drawn during static
 * initialisation, before a test can touch the counter. Running the second test's checks in two
 * passes shows that a destroyed system leaves nothing behind that spoils the next one. The root
 * must be entered before create() and left only after destroy(), which the fixture's SetUp() and
 * TearDown() see to.
 */
#include "oeRemoteControl/CRemoteControlModule.h"

#include "oeCore/Utils/CModule.h"
#include "oeCore/oeCommandLine.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeRemoteControl.h"
#include "oeCore/oeSystem.h"
#include "oeCore/oeUndo.h"
#include "oeCore/system/Config.h"

#include "SystemRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;

// Taken before any test runs: the counter starts at 0 in a new process.
const uint32_t g_FirstMessageID = GetNextRCMessageID();
// Objects of one source file are initialised in the order of their definitions, so this is the
// second draw. A static object elsewhere that drew an ID earlier would shift both values.
const uint32_t g_SecondMessageID = GetNextRCMessageID();

// A whole system in a root folder of the test's own.
class RemoteControlSystem : public ::testing::Test, protected OETest::CSystemRoot
{
protected:
    void SetUp() override
    {
        enterRoot("oeRemoteControl_", {"log"}, false);
    }

    void TearDown() override { leaveRoot(); }

    void create()
    {
        pointSystemAtRoot();
        // A failed ASSERT returns from create() alone; the test goes on and is stopped by its own
        // check of the module pointer.
        ASSERT_EQ(CreateSystem(false), 0);
    }

    void destroy()
    {
        // EXPECT instead of ASSERT, so that DestroySystem() is still called when the first step
        // fails.
        EXPECT_EQ(PreDestroySystem(), 0);
        EXPECT_EQ(DestroySystem(), 0);
    }
};
}

TEST(RemoteControlMessageIDs, CountFromZeroOneByOne)
{
    EXPECT_EQ(g_FirstMessageID, 0u);
    EXPECT_EQ(g_SecondMessageID, 1u);
    // Relative from here on, as other tests may have drawn IDs by now. If next is 5, the following
    // draw gives 6 and SetRCHeader(), which takes its ID from the same counter, gives 7.
    const uint32_t next = GetNextRCMessageID();
    EXPECT_EQ(GetNextRCMessageID(), next + 1);
    OE::RC_MESSAGE_HEADER header;
    OE::SetRCHeader(header, OE::RC_MESSAGE_RECEIPT, 9);
    EXPECT_EQ(uint32_t(header.id), next + 2);
}

// Made by CreateSystem, gone with DestroySystem, new in every system.
TEST_F(RemoteControlSystem, TheModuleLivesWithTheSystem)
{
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        create();
        // The case differs from the name in the module's info, so this lookup has to ignore case.
        OE::CModule* const pModule = GetModule("OERemoteControl");
        ASSERT_NE(pModule, nullptr);
        EXPECT_EQ(pModule, GetModuleFromId(30));
        EXPECT_EQ(pModule, OE::GetRemoteControlModule());
        const OE::MODULE_INFO* const pInfo = pModule->getInfo();
        EXPECT_STREQ(pInfo->szName, "oeRemoteControl");
        EXPECT_STREQ(pInfo->szDescription, "RemoteControl module.");
        EXPECT_STREQ(pInfo->szPackage, "Base");
        EXPECT_NE(std::string(pInfo->szFilename).find("CRemoteControlModule.h"), std::string::npos);
        ASSERT_EQ(pInfo->numComponentFactories, 3u);
        EXPECT_STREQ(pModule->getComponentFactory(0)->getInfo()->szType, "RemoteControlConnection");
        EXPECT_STREQ(pModule->getComponentFactory(1)->getInfo()->szType, "RemoteControlTransmitter");
        EXPECT_STREQ(pModule->getComponentFactory(2)->getInfo()->szType, "RemoteControlReceiver");
        EXPECT_EQ(OE::RegisterRemoteControlModule(), 0) << "nothing when it exists";
        EXPECT_EQ(OE::GetRemoteControlModule(), pModule);

        // Passing the number instead of the constant pins the value: a renumbered OE_F_TIMEOUT
        // would fail here.
        const OE::RESULT_INFO* const pTimeout = GetResultInfo(static_cast<oeResult>(0x801E0000u));
        ASSERT_NE(pTimeout, nullptr);
        EXPECT_STREQ(pTimeout->szName, "OE_F_TIMEOUT");
        const OE::RESULT_INFO* const pClosed = GetResultInfo(OE_F_CONNECTION_CLOSED);
        ASSERT_NE(pClosed, nullptr);
        EXPECT_STREQ(pClosed->szName, "OE_F_CONNECTION_CLOSED");

        void* pFace = nullptr;
        ASSERT_EQ(CreateComponent("RemoteControlConnection", 0x1E0001, &pFace), 0);
        OE::IRemoteControlConnection* const pConnection = static_cast<OE::IRemoteControlConnection*>(pFace);
        EXPECT_EQ(pConnection->getSocket(), OE::RC_NO_SOCKET);
        pConnection->release();

        ASSERT_EQ(CreateComponent("UndoManager", OE_IID_UNDO_MANAGER, &pFace), 0);
        OE::IUndoManager* const pUndo = static_cast<OE::IUndoManager*>(pFace);
        EXPECT_EQ(pUndo->getHistorySize(), 64u);
        pUndo->destroy();

        destroy();
        // pModule must not be used past this point. The lookups still work without a system and
        // give null.
        EXPECT_EQ(GetModule("oeRemoteControl"), nullptr);
        EXPECT_EQ(OE::GetRemoteControlModule(), nullptr);
    }
}
