// Starts two Kitehawks with the network application: a listen server on
// port 0, and once its log names the port it got, a client given that port.
// Both must end by themselves with exit code 0, and their logs must show the
// events, the string identifiers and the entity states (as each receiving
// transport read them) that crossed the loopback connection.
//
//   oeNetworkPair <Kitehawk> <work folder>
#include "ProcessPair.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace OETest;

// Spent in steps of 50 ms, so at most 1200 looks at the log.
constexpr uint32_t PORT_WAIT_MILLISECONDS = 60000;
// Longer than a server that only waits needs to give up: an idle frame sleeps about 5 ms in pump,
// so 12000 frames take about 60 s. A server that hears nothing can thus fail by itself and log why
// before this wait runs out.
constexpr uint32_t RUN_WAIT_MILLISECONDS = 180000;

// The port in "NetGame: listening on port <n>", or 0 while it is not there.
unsigned FindPort(const std::string& log)
{
    const std::string mark = "NetGame: listening on port ";
    const size_t at = log.find(mark);
    // strtoul stops at the line's end, and gives 0 when no digit follows the mark yet, which the
    // caller takes as "not there" and looks again.
    return at == std::string::npos ? 0 : static_cast<unsigned>(std::strtoul(log.c_str() + at + mark.size(), nullptr, 10));
}

// Settings go as pairs, "-" and the name, then the value, so whatever is appended must keep that
// order. No "NetGame.port" is among them; the server then falls back to "0".
std::vector<std::string> Arguments(const std::string& log, const char* szMode, const char* szMaxFrames)
{
    return {"-Core.LogFile", log, "-Core.ApplicationFile", "oeNetGame.dll", "-NetGame.mode", szMode,
            "-NetGame.maxFrames", szMaxFrames};
}
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: oeNetworkPair <Kitehawk> <work folder>\n");
        return 2;
    }
    const std::string kitehawk = ProgramPath(argv[1]);
    const std::string work = ProgramPath(argv[2]);
    const std::string serverLog = work + PATH_SEPARATOR + "server.log";
    const std::string clientLog = work + PATH_SEPARATOR + "client.log";
    // A server.log left by an earlier run would yield its old port at once, and old lines could
    // satisfy the checks below.
    std::remove(serverLog.c_str());
    std::remove(clientLog.c_str());

    std::string failures;
    RUN server;
    server.program = kitehawk;
    // Four times the client's frames, since the server's count already runs while the client is
    // still being started.
    server.arguments = Arguments(serverLog, "ListenServer", "12000");
    // False means only that the thread is missing; a program that could not be started shows later
    // in bStarted.
    if (!StartRun(server))
    {
        std::fprintf(stderr, "cannot start the server's thread\n");
        return 1;
    }

    unsigned port = 0;
    for (uint32_t waited = 0; waited < PORT_WAIT_MILLISECONDS && !port; waited += 50)
    {
        // A server that has ended will write no more, so waiting on is pointless.
        if (OE::Platform::WaitForHandle(server.hDone, 50) == OE::Platform::WAIT_RESULT_SIGNALED)
            break;
        port = FindPort(ReadFile(serverLog));
    }
    // The loop may have left before reading what the server wrote last.
    if (!port)
        port = FindPort(ReadFile(serverLog));

    // Declared outside the branch because its bStarted is read below even when no port was found.
    RUN client;
    if (port)
    {
        client.program = kitehawk;
        client.arguments = Arguments(clientLog, "Client", "3000");
        client.arguments.push_back("-NetGame.serverPort");
        client.arguments.push_back(std::to_string(port));
        if (!Run(client))
            failures += "the client did not start\n";
    }
    else
    {
        failures += "the server named no port\n";
    }

    // The server comes second: it is done only after its peer has left.
    if (!EndRun(server, RUN_WAIT_MILLISECONDS))
    {
        failures += "the server did not end\n";
        Leave(failures);
    }

    if (!server.bStarted)
        failures += "the server did not start\n";
    else if (server.exitCode != 0)
        failures += "the server ended with " + std::to_string(server.exitCode) + "\n";
    // A client that never started has been reported above already.
    if (client.bStarted && client.exitCode != 0)
        failures += "the client ended with " + std::to_string(client.exitCode) + "\n";

    // Read only after the server has ended, as the lists close with lines written at shutdown.
    const std::string serverText = ReadFile(serverLog);
    const std::string clientText = ReadFile(clientLog);
    // Greeting's 20 bytes are the 16-byte head and its 4-byte number. The EntitySync sizes differ
    // by one because "Scout" is a letter longer than "Ship"; each side handles both messages, so
    // both logs show the same figures.
    HoldsInOrder(serverText,
                 {"TestNetwork: init", "NetGame: listening on port", "TestNetwork: peer 1 joined",
                  "NetGame: server heard Greeting 1 from peer 1",
                  "NetGame: server heard note \"hello from the client\" from peer 1", "TestNetwork: peer 1 left",
                  "NetGame: server done after", "EntitySync|54|55|1|1", "Greeting|20|20|1|1", "NetGame: released", "TestNetwork: shutdown"},
                 failures, "the server's");
    // Whether the client's state or its leaving comes first is the sockets' business.
    HoldsInOrder(serverText,
                 {"NetGame: server heard Greeting 1 from peer 1",
                  "NetGame: server made string ids Fighter=0 NetworkPropertySet=1",
                  "TestNetwork: entity state from peer 1: Scout #7 of Fighter (id 0), priority 3, flags 0x10, "
                  "1 component: NetworkPropertySet (id 1), priority -2, flags 0x4, active=0 syncRate=0.25",
                  "NetGame: server heard EntitySync from peer 1", "NetGame: server done after"},
                 failures, "the server's");
    // The order follows answer() on the server: Greeting 1 is answered with 2, then the note, then
    // one announcement for each of the two new identifiers, then the table of 2, then the state.
    // All share one TCP connection, which keeps them in order. Changing the order of the sends
    // there means changing this list.
    HoldsInOrder(clientText,
                 {"TestNetwork: init", "NetGame: connected to 127.0.0.1:" + std::to_string(port),
                  "NetGame: client heard Greeting 2 from peer 1",
                  "NetGame: client heard note \"welcome, peer 1\" from peer 1",
                  "TestNetwork: string ids from peer 1: 1 new", "TestNetwork: string ids from peer 1: 1 new",
                  "TestNetwork: string ids from peer 1: a table of 2",
                  "TestNetwork: entity state from peer 1: Ship #42 of Fighter (id 0), priority 5, flags 0x10, "
                  "1 component: NetworkPropertySet (id 1), priority -2, flags 0x4, active=0 syncRate=0.25",
                  "NetGame: client heard EntitySync from peer 1", "NetGame: client knows Fighter=0 NetworkPropertySet=1",
                  "CreateNetworkStringID called in unsupported network mode.", "NetGame: client may not make string ids",
                  "NetGame: client done after", "EntitySync|54|55|1|1", "Greeting|20|20|1|1", "NetGame: released", "TestNetwork: shutdown"},
                 failures, "the client's");

    if (failures.empty())
        return 0;
    // Both logs are printed whole, since the cause of a failure on one side often stands in the
    // other's.
    std::fprintf(stderr, "%s--- server log:\n%s\n--- client log:\n%s\n", failures.c_str(), serverText.c_str(),
                 clientText.c_str());
    return 1;
}
