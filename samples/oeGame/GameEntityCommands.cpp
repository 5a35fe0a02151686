/*
 * Publishes a script object under the name "Game" for the length of one command file, then logs
 * that file's result code. Lines in the file can call its report command, which hands its text
 * argument back to ExecuteCommand and logs the outcome. Publishing must come before the run, and
 * removal follows whatever the run returned.
 */
#include "GameEntityCommands.h"

#include "oeCore/Utils/ScriptableTable.h"
#include "oeCore/oeCommands.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeObject.h"

#include <cstdio>

namespace Game
{
namespace
{
// "Game.report <command>" runs the command and logs its result:
// "Game: <command> gives <text>", or the failure's code.
class CGameCommands final : public OE::CScriptable<CGameCommands>, public OE::IObject
{
public:
    // Built on the first call and shared afterwards. It declares no properties and one command
    // with a single STRING argument, which is why report reads args[0] without checking a count.
    static const OE::CScriptingTable<CGameCommands>& scriptingTable()
    {
        static const OE::COMMAND_ARG_INFO ONE_COMMAND[] = {{"command", "STRING"}};
        static const OE::CScriptingTable<CGameCommands> s_Table(
            "Game::CGameCommands",
            {}, {OE::Command<&CGameCommands::report>("report", "Runs a command and logs its result.", ONE_COMMAND)});
        return s_Table;
    }

    // With two base classes the addresses can differ, so each id needs its own cast. An unknown id
    // leaves the output pointer untouched.
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        if (id == OE_IID_SCRIPTABLE)
            *ppInterface = static_cast<OE::IScriptable*>(this);
        else if (id == OE_IID_OBJECT)
            *ppInterface = static_cast<OE::IObject*>(this);
        else
            return OE_F_NO_INTERFACE;
        return 0;
    }
    // The one instance is a global, so letting go of it must not delete it.
    void release() override {}

private:
    oeResult report(oeUInt, const OE::SCRIPT_VALUE* args, OE::SCRIPT_VALUE*)
    {
        const char* const szCommand = args[0].data.szText ? args[0].data.szText : "";
        char szResult[128];
        oeUInt length = 0;
        const oeResult result = ExecuteCommand(szCommand, sizeof szResult - 1, &length, szResult);
        char szLine[384];
        if (OE_FAILED(result))
            std::snprintf(szLine, sizeof szLine, "Game: %s fails with 0x%08X", szCommand,
                          static_cast<unsigned>(result));
        else
            std::snprintf(szLine, sizeof szLine, "Game: %s gives \"%s\"", szCommand, szResult);
        LogString(OE::LOG_CHANNEL_INFO, szLine);
        // A failed command still returns 0: the failure is reported in the log, and report itself
        // has done its work.
        return 0;
    }
};

CGameCommands g_Commands;
}

void RunEntityCommands()
{
    AddComponentInstance("Game", &g_Commands);
    const oeResult result = ExecuteCommandFile("base\\commands\\Game.cmd");
    RemoveComponentInstance("Game");
    char szLine[96];
    std::snprintf(szLine, sizeof szLine, "Game: command file done (0x%08X)", static_cast<unsigned>(result));
    LogString(OE::LOG_CHANNEL_INFO, szLine);
}
}
