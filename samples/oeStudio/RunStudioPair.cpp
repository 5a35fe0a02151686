// Starts the sample studio and the sample game, each in a Kitehawk of its
// own: the studio first, on a loopback port that was free a moment before
// (again on another one when it could not listen there), then, once it waits
// for a receiver, the game linked to it, from a root of its own whose package
// folder receives the studio's files. Both must end by themselves with exit
// code 0; the game's log must show the level loaded and each edit applied,
// the camera set, the graphics refreshed and the studio gone.
//
//   oeStudioPair <Kitehawk> <work folder>
#include "ProcessPair.h"

#include "oePlatform/Socket.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace
{
using namespace OETest;
namespace fs = std::filesystem;

constexpr uint32_t LISTEN_WAIT_MILLISECONDS = 60000;
constexpr uint32_t RUN_WAIT_MILLISECONDS = 180000;
constexpr int PORT_TRIES = 3;

uint16_t FreePort()
{
    OE::Platform::SOCKET_HANDLE hProbe = OE::Platform::OpenTcpSocket();
    OE::Platform::SOCKET_ADDRESS address;
    const bool bBound = hProbe != OE::Platform::NO_SOCKET && OE::Platform::BindSocket(hProbe, address) &&
                        OE::Platform::GetSocketAddress(hProbe, &address);
    OE::Platform::CloseSocket(hProbe);
    return bBound ? address.port : 0;
}

// The names of "Game: the studio left A, B, C".
std::vector<std::string> HeldEntities(const std::string& log)
{
    static const std::string mark = "Game: the studio left ";
    std::vector<std::string> names;
    const size_t at = log.find(mark);
    if (at == std::string::npos)
        return names;
    const std::string line = log.substr(at + mark.size(), log.find_first_of("\r\n", at) - at - mark.size());
    for (size_t start = 0; start <= line.size();)
    {
        const size_t end = std::min(line.find(", ", start), line.size());
        names.push_back(line.substr(start, end - start));
        start = end + 2;
    }
    return names;
}
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: oeStudioPair <Kitehawk> <work folder>\n");
        return 2;
    }
    const std::string kitehawk = ProgramPath(argv[1]);
    const fs::path work = ProgramPath(argv[2]);
    // <root>/bin/<arch>/Kitehawk
    const fs::path root = fs::path(kitehawk).parent_path().parent_path().parent_path();
    const fs::path gameRoot = work / "game-root";
    const std::string studioLog = (work / "studio.log").string();
    const std::string gameLog = (work / "game.log").string();
    std::error_code error;
    fs::create_directories(work, error);
    if (!MakeGameRoot(root, gameRoot))
    {
        std::fprintf(stderr, "cannot copy %s for the game\n", root.string().c_str());
        return 1;
    }
    if (OE::Platform::StartSockets() != OE::Platform::SOCKETS_STARTED)
        return 1;

    std::string failures;
    RUN studio;
    uint16_t port = 0;
    for (int tries = 0; tries < PORT_TRIES && !port; ++tries)
    {
        std::remove(studioLog.c_str());
        port = FreePort();
        studio = RUN();
        studio.program = kitehawk;
        studio.arguments = {"-Core.LogFile", studioLog, "-Core.ApplicationFile", "oeStudio.dll",
                            "-RemoteControl.ListenPort", std::to_string(port)};
        if (!port || !StartRun(studio))
            Leave("cannot start the studio\n");
        bool bListening = false;
        for (uint32_t waited = 0; waited < LISTEN_WAIT_MILLISECONDS && !bListening; waited += 50)
        {
            if (OE::Platform::WaitForHandle(studio.hDone, 50) == OE::Platform::WAIT_RESULT_SIGNALED)
                break;
            bListening = ReadFile(studioLog).find("Studio: waiting for a receiver") != std::string::npos;
        }
        if (bListening)
            break;
        // Taken meanwhile: the studio stops at its start; another port.
        if (!EndRun(studio, RUN_WAIT_MILLISECONDS))
            Leave("the studio neither listened nor ended\n");
        if (ReadFile(studioLog).find("Unable to bind socket") == std::string::npos)
            Leave("the studio did not listen:\n" + ReadFile(studioLog));
        port = 0;
    }
    if (!port)
        Leave("the studio found no free port\n");

    RUN game;
    game.program = kitehawk;
    game.arguments = {"-Core.LogFile", gameLog, "-Core.RootDir", gameRoot.string(),
                      "-Game.studio", "127.0.0.1:" + std::to_string(port), "-Game.numFrames", "100000"};
    std::remove(gameLog.c_str());
    if (!Run(game))
        failures += "the game did not start\n";
    if (!EndRun(studio, RUN_WAIT_MILLISECONDS))
        Leave(failures + "the studio did not end\n");
    OE::Platform::StopSockets();

    if (studio.exitCode != 0)
        failures += "the studio ended with " + std::to_string(studio.exitCode) + "\n";
    if (game.bStarted && game.exitCode != 0)
        failures += "the game ended with " + std::to_string(game.exitCode) + "\n";
    const std::string studioText = ReadFile(studioLog);
    const std::string gameText = ReadFile(gameLog);
    HoldsInOrder(studioText,
                 {"Studio: waiting for a receiver", "Receiver connected: 127.0.0.1", "Sent file header",
                  "Sent file fragments", "Studio: opened base/levels/Yard.scene (0x00000000)",
                  "Studio: /Core.createEntity Sign \"Game/Sign\" gives 0x00000000",
                  "Studio: Core.renameEntity Sign Notice gives 0x00000000",
                  "Studio: camera moved 0x00000000, turned 0x00000000, graphics refreshed 0x00000000",
                  "Studio: done", "Studio: released"},
                 failures, "the studio's");
    HoldsInOrder(gameText,
                 {"Game: linked to the studio at 127.0.0.1:" + std::to_string(port),
                  "Loading scene: base\\levels\\Yard.scene", "Load scene succeeded: Yard.scene",
                  "Game: PriCamera created", "Game: PriInput created", "Game: Sign created",
                  "Game: Sign.board picture = textures\\signs\\yard.png", "Game: Sign2 created",
                  "Game: Sign2 to be destroyed", "Game: Sign2 created", "Game: Sign2 to be destroyed",
                  "Game: PriCamera.Transform LocalPosition = 1 2 3",
                  "Game: PriInput.GodCameraTransform LocalPosition = 1 2 3",
                  "Game: PriInput.GodCameraInputController OffsetLookDirection = 0 0 1", "Graphics: refreshed",
                  "Transmitter disconnected", "Game: the studio has gone", "Game: the studio left",
                  "Game: released"},
                 failures, "the game's");
    // The rename reached the game: its scene holds the new name, not the old.
    const std::vector<std::string> held = HeldEntities(gameText);
    const auto holds = [&held](const char* szName) {
        for (const std::string& name : held)
            if (name == szName)
                return true;
        return false;
    };
    if (!holds("Notice") || holds("Sign") || holds("Sign2") || !holds("PriCamera") || !holds("YardCrate"))
        failures += "the game's scene does not hold what the studio left\n";
    // The received level is the studio's, in the game's own package.
    if (ReadFile((gameRoot / "packages" / "base" / "levels" / "Yard.scene").string()) !=
        ReadFile((root / "packages" / "base" / "levels" / "Yard.scene").string()))
        failures += "the game's copy of the yard is not the studio's\n";

    if (failures.empty())
        return 0;
    std::fprintf(stderr, "%s--- studio log:\n%s\n--- game log:\n%s\n", failures.c_str(), studioText.c_str(),
                 gameText.c_str());
    return 1;
}
