// The scene world of the scene tests with the component instance "Core"
// made as start-up makes it, for the tests of completion and of "Core".
#pragma once

#include "scenes/SceneWorld.h"

#include "oeCore/commands/CCommandMatch.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeScriptable.h"
#include "oeCore/scripting/CCoreScripting.h"

#include <string>
#include <vector>

namespace OETest
{
class CoreWorld : public SceneWorld
{
protected:
    void SetUp() override
    {
        SceneWorld::SetUp();
        if (HasFatalFailure())
            return;
        void* pCore = nullptr;
        ASSERT_EQ(CreateComponent("CoreScripting", OE_IID_CORE_SCRIPTING, &pCore), 0);
        m_pCore = static_cast<OE::CCoreScripting*>(static_cast<OE::ICoreScripting*>(pCore));
        makeTemplate("Thing", {{"body", "Probe"}, {"skin", "Plain"}});
    }
    void TearDown() override
    {
        OE::FreeScriptValue(&m_Result);
        if (m_pCore)
            static_cast<OE::ICoreScripting*>(m_pCore)->release();
        m_pCore = nullptr;
        OE::FreeCommandMatchListPool();
        SceneWorld::TearDown();
    }

    OE::IScriptable& core() { return *static_cast<OE::IScriptable*>(m_pCore); }

    // Runs the command of that name with text arguments (BOOL ones as "0"/"1"),
    // the way the command language hands them over; answers its result and
    // leaves its result value in m_Result (freed by the next run).
    oeResult run(oeConstStr szCommand, const std::vector<const char*>& args = {})
    {
        OE::FreeScriptValue(&m_Result);
        const OE::SCRIPTING_INFO* const pInfo = core().getScriptingInfo();
        const int16_t index = OE::FindCommandIndex(szCommand, pInfo);
        EXPECT_GE(index, 0) << szCommand;
        if (index < 0)
            return OE_F_FAIL;
        const OE::COMMAND_INFO& info = pInfo->commands[index];
        std::vector<OE::SCRIPT_VALUE> values(args.size());
        for (size_t i = 0; i < args.size(); ++i)
        {
            values[i] = {};
            const oeConstStr szType = i < info.numArgs ? info.args[i].szType : "STRING";
            EXPECT_EQ(OE::SetScriptValueFromString(&values[i], szType, args[i]), 0) << szCommand << " " << i;
        }
        const oeResult result = core().executeCommand(static_cast<uint16_t>(index), static_cast<oeUInt>(args.size()),
                                                      values.empty() ? nullptr : values.data(), &m_Result);
        for (OE::SCRIPT_VALUE& value : values)
            OE::FreeScriptValue(&value);
        return result;
    }

    // The result value's text, "(null)" for a null text.
    std::string resultText() const
    {
        return m_Result.data.szText ? std::string(m_Result.data.szText) : std::string("(null)");
    }

    OE::CCoreScripting* m_pCore = nullptr;
    OE::SCRIPT_VALUE m_Result = {};
};
}
