// A whole system of a test's own, started from an environment file that
// lists profiles and a watch, with "Diagnostics" at hand, the clock under the
// test's control and time smoothing off; and the command language's text
// results.
#pragma once

#include "oeCore/diagnostics/CDiagnostics.h"
#include "oeCore/foundation/FrameClock.h"
#include "oeCore/foundation/Profiles.h"
#include "oeCore/oeCommands.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeDiagnostics.h"
#include "oeCore/oeSystem.h"
#include "oeCore/oeTime.h"

#include "InjectedClock.h"
#include "SystemRoot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace OETest
{
inline constexpr char DIAGNOSTICS_ENVIRONMENT[] = R"(<Environment><Common>
    <Profiles><Profile name="UpdateSystem"/><Profile name="Render"/></Profiles>
    <Watches><Watch name="Core.commandPrefix"/></Watches>
</Common></Environment>)";

class DiagnosticsSystem : public ::testing::Test, protected CSystemRoot
{
protected:
    void SetUp() override
    {
        enterRoot("oeDiagnostics_", {"packages", "log"});
        pointSystemAtRoot(DIAGNOSTICS_ENVIRONMENT);
    }
    void TearDown() override
    {
        if (m_bStarted)
            stop();
        leaveRoot();
    }

    void start()
    {
        ASSERT_EQ(CreateSystem(false), 0);
        m_bStarted = true;
        void* pInterface = nullptr;
        ASSERT_EQ(GetComponentInstance("Diagnostics", OE_IID_DIAGNOSTICS, &pInterface), 0);
        m_pDiagnostics = static_cast<OE::IDiagnostics*>(pInterface);
        // Frame deltas as the clock moves.
        EnableTimeSmoothing(false);
    }
    void stop()
    {
        m_bStarted = false;
        m_pDiagnostics = nullptr;
        PreDestroySystem();
        DestroySystem();
        OE::RestoreFrameClockDefaults();
        OE::SetProfileInterval(1.0f);
    }

    // The command's text result ("" for none); its answer must be 0.
    static std::string run(const std::string& command)
    {
        char szResult[1024] = {};
        EXPECT_EQ(ExecuteCommand(command.c_str(), sizeof szResult - 1, nullptr, szResult), 0) << command;
        return szResult;
    }

    std::filesystem::path benchmarks() const { return m_Root / "env" / "benchmarks"; }

    static std::string ReadFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // A frame delta of the milliseconds, then Diagnostics' update. Eighths of
    // a second are exact in the frame clock's double seconds.
    void frame(int milliseconds)
    {
        ASSERT_EQ(milliseconds % 125, 0);
        m_Counts += milliseconds * COUNTS_PER_SECOND / 1000;
        m_Clock.setCounter(m_Counts);
        NewFrame(false);
        EXPECT_EQ(m_pDiagnostics->update(), 0);
    }

    static constexpr int64_t COUNTS_PER_SECOND = 1024;
    CInjectedClock m_Clock{COUNTS_PER_SECOND};
    int64_t m_Counts = 0;
    OE::IDiagnostics* m_pDiagnostics = nullptr;
    bool m_bStarted = false;
};
}
