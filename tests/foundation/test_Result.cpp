/*
 * Tests how a result code is turned into its name and what a failed assertion reports.
 * GetResultInfo takes the module id from the code and passes both to an installed lookup; a fake
 * registry here records which modules it was asked for. The assertion tests capture the log, or a
 * hook placed in front of it, and check that execution continues. The lookup is global, so the
 * fixture removes it after each test.
 */
#include "oeCore/foundation/ResultInfo.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeResult.h"

#include "AssertCapture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace
{
// Two registered modules, the core (0) and remote control (30), each with its
// records sorted by the code taken as unsigned.
const OE::RESULT_INFO CORE_NAMES[] = {{70, "OE_S_EXIT_SYSTEM"}, {static_cast<oeResult>(0x80000068u), "OE_F_INVALID_PROPERTY"}};
const OE::RESULT_INFO REMOTE_NAMES[] = {{static_cast<oeResult>(0x801E0000u), "OE_F_TIMEOUT"}};

std::vector<oeUInt> g_AskedModules;

const OE::RESULT_INFO* FakeRegistry(oeUInt moduleId, oeResult code)
{
    g_AskedModules.push_back(moduleId);
    const OE::RESULT_INFO* first = nullptr;
    const OE::RESULT_INFO* last = nullptr;
    if (moduleId == 0)
    {
        first = std::begin(CORE_NAMES);
        last = std::end(CORE_NAMES);
    }
    else if (moduleId == 30)
    {
        first = std::begin(REMOTE_NAMES);
        last = std::end(REMOTE_NAMES);
    }
    // For an unknown module both pointers are null, so the loop does not run and the result is
    // null.
    for (; first != last; ++first)
        if (first->code == code)
            return first;
    return nullptr;
}

class ResultNames : public ::testing::Test
{
protected:
    void SetUp() override { g_AskedModules.clear(); }
    void TearDown() override { OE::SetResultInfoLookup(nullptr); }
};
}

TEST_F(ResultNames, AreFoundInTheModuleOfTheCode)
{
    OE::SetResultInfoLookup(&FakeRegistry);
    struct CASE
    {
        oeUInt code;
        oeUInt module;
        const char* name;
    };
    // The module id is bits 16 to 30: 0x801E0000 gives 0x1E, which is 30, and 0xFFFF0001 gives
    // 0x7FFF. The record must match the whole code, so 0x001E0000 reaches module 30 but finds no
    // name.
    const CASE cases[] = {
        {0x80000068u, 0, "OE_F_INVALID_PROPERTY"},
        {70, 0, "OE_S_EXIT_SYSTEM"},
        {0x80000001u, 0, nullptr},
        {0x801E0000u, 30, "OE_F_TIMEOUT"},
        {0x001E0000u, 30, nullptr},
        {0x80050001u, 5, nullptr},
        // Bit 31 is not part of the module id.
        {0xFFFF0001u, 0x7FFF, nullptr},
    };
    for (const CASE& c : cases)
    {
        g_AskedModules.clear();
        const OE::RESULT_INFO* pInfo = GetResultInfo(static_cast<oeResult>(c.code));
        // Exactly one question per code, put to the right module, also when no name is found.
        EXPECT_EQ(g_AskedModules, std::vector<oeUInt>{c.module}) << std::hex << c.code;
        if (c.name)
        {
            ASSERT_NE(pInfo, nullptr) << c.name;
            EXPECT_STREQ(pInfo->szName, c.name);
            EXPECT_EQ(static_cast<oeUInt>(pInfo->code), c.code);
        }
        else
            EXPECT_EQ(pInfo, nullptr) << std::hex << c.code;
    }
}

TEST_F(ResultNames, AreNullWhileNoRegistryExists)
{
    EXPECT_EQ(GetResultInfo(static_cast<oeResult>(0x80000068u)), nullptr);
    OE::SetResultInfoLookup(&FakeRegistry);
    EXPECT_NE(GetResultInfo(70), nullptr);
    // Late shut-down: the registry is gone again.
    EXPECT_EQ(OE::SetResultInfoLookup(nullptr), &FakeRegistry);
    EXPECT_EQ(GetResultInfo(70), nullptr);
    // Only the call made while the registry was installed reached it.
    EXPECT_EQ(g_AskedModules.size(), 1u);
}

namespace
{
int g_AfterAssertion = 0;
int g_AssertLine = 0;

int AssertsAndGoesOn(const char* szValue)
{
    // The assertion must stay on the very next line, or the expected line number is wrong.
    g_AssertLine = __LINE__ + 1;
    OE_ASSERT(szValue);
    g_AfterAssertion = 1;
    return 7;
}
}

TEST(Assertion, ReportsOneCriticalMessageAndTheCodeGoesOn)
{
    OETest::CLogCapture sink;
    EXPECT_EQ(AssertsAndGoesOn(nullptr), 7);
    EXPECT_EQ(g_AfterAssertion, 1);

    // The code prints as unsigned: 2147483658 is 0x8000000A. The message is the text of the
    // asserted expression.
    const OETest::LOG_LINE expected = {
        "_criticalError", "[2147483658::" + std::string(__FILE__) + ":" + std::to_string(g_AssertLine) + "] szValue"};
    EXPECT_EQ(sink.lines(), std::vector<OETest::LOG_LINE>{expected});
}

TEST(Assertion, ATestHookTakesTheReportAndTheLogGetsItBackAfterwards)
{
    OETest::CLogCapture sink;
    {
        OETest::CAssertCapture capture;
        AssertsAndGoesOn(nullptr);
        EXPECT_EQ(capture.count(), 1u);
    }
    // While the hook was in place the log received nothing; the hook goes when its block ends.
    EXPECT_TRUE(sink.lines().empty());
    AssertsAndGoesOn(nullptr);
    EXPECT_EQ(sink.count(), 1u);
}
