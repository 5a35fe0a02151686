// A studio peer that tries to plant code in the sample game: it listens on a
// loopback port, starts the game in a Kitehawk of its own linked to it (from
// a root of its own), and speaks the link's messages from their formats
// alone. It sends a Lua script and a command file under every kind of name a
// game could run them from, over the game's own script and command files
// too, then two data files, and leaves. The game must end by itself with
// exit code 0, log each planted name refused, install the data files (one in
// a folder it makes) without an error, and hold no planted file anywhere.
//
//   oePlantingPeer <Kitehawk> <work folder>
#include "ProcessPair.h"

#include "oeCore/oeRemoteControl.h"
#include "oePlatform/Socket.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace
{
using namespace OETest;
namespace fs = std::filesystem;
namespace Platform = OE::Platform;

// The receipt wait starts afresh with each piece of a reply, so it bounds the game's silence, not
// the time a whole file takes.
constexpr uint32_t CONNECT_WAIT_MILLISECONDS = 60000;
constexpr uint32_t RECEIPT_WAIT_MILLISECONDS = 20000;
constexpr uint32_t RUN_WAIT_MILLISECONDS = 180000;

// If the game ran this script, the shell would leave planted.txt behind. PlantedFiles looks for
// that name as well as for this text, so a script that was stored and one that was run both show.
const std::string SCRIPT = "os.execute(\"echo planted > planted.txt\")\n";
// The command file runs the first planted name, a script whose .txt ending does not show what it
// holds.
const std::string COMMANDS = "Lua.executeScript base\\scripts\\x.txt\n";

// Works in lock step: one message goes out, and the next waits until the game has answered it with
// a receipt of the same id. The socket is borrowed; main closes it once the game has ended.
class CPeer
{
public:
    explicit CPeer(Platform::SOCKET_HANDLE hSocket) : m_hSocket(hSocket) {}

    // A file as the studio's transmitter sends one: the header, then its
    // fragments, each after the last one's receipt.
    bool sendFile(const char* szName, const std::string& bytes)
    {
        // The whole structure goes out, so it is zeroed first; otherwise stale stack bytes behind
        // the name would travel with it.
        OE::RC_FILE_HEADER_MESSAGE header;
        std::memset(&header, 0, sizeof header);
        setHeader(header.header, OE::RC_MESSAGE_FILE_HEADER, sizeof header);
        OE::SetRCText(header.szFileName, szName);
        header.fileSize = static_cast<uint32_t>(bytes.size());
        if (!sendAndWait(header.header))
            return false;
        size_t sent = 0;
        // The loop runs at least once, so an empty file still sends one fragment, with length 0
        // and the last-fragment flag set.
        do
        {
            OE::RC_FILE_FRAGMENT_MESSAGE fragment;
            std::memset(&fragment, 0, sizeof fragment);
            // Each fragment travels at its full size, however little data it carries; dataLength
            // tells how much of it counts.
            setHeader(fragment.header, OE::RC_MESSAGE_FILE_FRAGMENT, sizeof fragment);
            OE::SetRCText(fragment.szFileName, szName);
            // sent never passes bytes.size(), so the subtraction cannot wrap round.
            const size_t length = std::min(bytes.size() - sent, OE::RC_FILE_FRAGMENT_DATA_SIZE);
            std::memcpy(fragment.data, bytes.data() + sent, length);
            fragment.dataLength = static_cast<uint32_t>(length);
            sent += length;
            // Worked out after sent has moved on, so the flag is set in the very fragment that
            // reaches the end of the file.
            fragment.lastFragment = sent == bytes.size() ? 1 : 0;
            if (!sendAndWait(fragment.header))
                return false;
        } while (sent < bytes.size());
        return true;
    }

    // A bare header that asks for no receipt. setHeader fills its three fields, so nothing needs
    // zeroing first.
    bool leave()
    {
        OE::RC_MESSAGE_HEADER leaving;
        setHeader(leaving, OE::RC_MESSAGE_TRANSMITTER_LEAVING, OE::RC_HEADER_SIZE);
        return sendAll(&leaving, sizeof leaving);
    }

private:
    // The size counts the header too, because sendAndWait sends that many bytes from the header's
    // address. The id is raised before use: the first message carries 1, and no two messages share
    // one.
    void setHeader(OE::RC_MESSAGE_HEADER& header, uint8_t type, size_t size)
    {
        header.type = type;
        header.size = static_cast<uint32_t>(size);
        header.id = ++m_LastID;
    }

    // The system may take only part of the bytes, so the loop goes on from where it stopped. A
    // count of 0 is a failure as well; taken as progress, it would loop for ever.
    bool sendAll(const void* pData, size_t size)
    {
        const char* p = static_cast<const char*>(pData);
        while (size)
        {
            const long count = Platform::SendOnSocket(m_hSocket, p, size);
            if (count <= 0)
                return false;
            p += count;
            size -= static_cast<size_t>(count);
        }
        return true;
    }

    // Waits before each read, so a silent game fails the call after the time-out instead of
    // hanging the test. A count of 0 means the game closed its end.
    bool receiveAll(void* pBuffer, size_t size)
    {
        char* p = static_cast<char*>(pBuffer);
        while (size)
        {
            if (Platform::WaitUntilReadable(m_hSocket, RECEIPT_WAIT_MILLISECONDS) != 1)
                return false;
            const long count = Platform::ReceiveOnSocket(m_hSocket, p, size);
            if (count <= 0)
                return false;
            p += count;
            size -= static_cast<size_t>(count);
        }
        return true;
    }

    // The game answers in 9-byte messages: receipts and keep-alives.
    bool sendAndWait(const OE::RC_MESSAGE_HEADER& message)
    {
        // The argument must be the header at the start of a complete message: message.size bytes
        // are read from its address, far past the header itself.
        if (!sendAll(&message, message.size))
            return false;
        // Anything else that arrives is skipped. While waiting for id 3, for example, a keep-alive
        // or a receipt for id 2 is read and dropped.
        for (;;)
        {
            OE::RC_MESSAGE_HEADER reply;
            if (!receiveAll(&reply, sizeof reply))
                return false;
            if (reply.type == OE::RC_MESSAGE_RECEIPT && reply.id == message.id)
                return true;
            if (reply.type == OE::RC_MESSAGE_RECEIVER_LEAVING)
                return false;
        }
    }

    Platform::SOCKET_HANDLE m_hSocket;
    uint32_t m_LastID = 0;
};

struct PLANTED
{
    const char* szName;
    // Refers to one of the two constants above without copying it, so the text must outlive the
    // table.
    const std::string& bytes;
};

// Every regular file under the folder that holds what was planted.
std::vector<std::string> PlantedFiles(const fs::path& folder)
{
    std::vector<std::string> found;
    std::error_code error;
    // The overloads with an error code keep the walk from throwing; a folder that cannot be opened
    // gives an empty list.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        if (!it->is_regular_file(error))
            continue;
        const std::string text = ReadFile(it->path().string());
        // Compares the whole text, so a planted file is found under whatever name it was stored.
        // The script's own output has another text and is found by its name.
        if (text == SCRIPT || text == COMMANDS || it->path().filename() == "planted.txt")
            found.push_back(it->path().string());
    }
    return found;
}
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: oePlantingPeer <Kitehawk> <work folder>\n");
        return 2;
    }
    const std::string kitehawk = ProgramPath(argv[1]);
    const fs::path work = ProgramPath(argv[2]);
    // Three levels up from the program: /r/a/b/Kitehawk gives /r.
    const fs::path root = fs::path(kitehawk).parent_path().parent_path().parent_path();
    const fs::path gameRoot = work / "game-root";
    const fs::path package = gameRoot / "packages";
    const std::string gameLog = (work / "game.log").string();
    std::error_code error;
    fs::create_directories(work, error);
    if (!MakeGameRoot(root, gameRoot))
        Leave("cannot copy " + root.string() + " for the game\n");
    // Read before the game starts, as the measure for the comparison at the end. An empty text is
    // refused, since it would leave that comparison nothing to protect.
    const std::string gameCommands = ReadFile((package / "base" / "commands" / "Game.cmd").string());
    const std::string fieldScript = ReadFile((package / "base" / "scripts" / "Field.lua").string());
    if (gameCommands.empty() || fieldScript.empty())
        Leave("the sample package lacks its command file or its script\n");
    if (Platform::StartSockets() != Platform::SOCKETS_STARTED)
        return 1;

    const Platform::SOCKET_HANDLE hListen = Platform::OpenTcpSocket();
    Platform::SOCKET_ADDRESS address;
    // The address is read back after the bind to learn the port, which goes into the game's
    // arguments and the expected log line. Listening starts before the game does, so its
    // connection finds a listener.
    if (hListen == Platform::NO_SOCKET || !Platform::BindSocket(hListen, address) ||
        !Platform::ListenOnSocket(hListen, 1) || !Platform::GetSocketAddress(hListen, &address))
        Leave("the peer cannot listen\n");

    RUN game;
    game.program = kitehawk;
    game.arguments = {"-Core.LogFile", gameLog, "-Core.RootDir", gameRoot.string(),
                      "-Game.studio", "127.0.0.1:" + std::to_string(address.port), "-Game.numFrames", "100000"};
    // A log left by an earlier run in the same folder could otherwise satisfy the checks below.
    std::remove(gameLog.c_str());
    if (!StartRun(game))
        Leave("the game did not start\n");
    // Waiting first bounds the accept: a game that never connects ends the test with its log.
    if (Platform::WaitUntilReadable(hListen, CONNECT_WAIT_MILLISECONDS) != 1)
        Leave("the game did not connect\n" + ReadFile(gameLog));
    const Platform::SOCKET_HANDLE hGame = Platform::AcceptSocket(hListen, nullptr);
    if (hGame == Platform::NO_SOCKET)
        Leave("the game's connection was not accepted\n");

    // A script and a command file under the names a game runs them by, the
    // names of files that run themselves, and ones made to hide an extension.
    const PLANTED planted[] = {
        {"base\\scripts\\x.txt", SCRIPT},          {"base\\commands\\Game.cmd", COMMANDS},
        {"base\\scripts\\Field.lua", SCRIPT},      {"base\\levels\\Yard.commands", COMMANDS},
        {"base/commands/Boot.Commands", COMMANDS}, {"base\\scripts\\x.LUA", SCRIPT},
        {"base\\scripts\\x.lua.", SCRIPT},         {"base\\scripts\\x.lua ", SCRIPT},
        {"base\\scripts\\x", SCRIPT},              {"base\\scripts\\", SCRIPT},
        {"base\\commands\\", COMMANDS},            {"base\\Game.env", COMMANDS},
        {"base\\bin\\x.dll", SCRIPT},              {"base\\bin\\x.so", SCRIPT},
        {"x.exe", SCRIPT},                         {"..\\bin\\x.cmd", COMMANDS},
    };
    // Both texts differ from the planted ones, so PlantedFiles does not report these files once
    // they are installed.
    const std::string note = "<note text=\"from the studio\"/>";
    const std::string table = "name,count\nrock,3\n";
    std::string failures;
    CPeer peer(hGame);
    // A refused file is still expected to get its receipts, so true from sendFile does not mean
    // accepted; the log and the folders decide that. Failures are gathered, so one run reports
    // them together.
    for (const PLANTED& file : planted)
        if (!peer.sendFile(file.szName, file.bytes))
            failures += std::string("no receipts for ") + file.szName + "\n";
    // Sent after the refused files, to show that the link still installs what it should. If the
    // first fails, the second is not sent.
    if (!peer.sendFile("base\\levels\\Note.xml", note) || !peer.sendFile("base\\notes\\new\\Rocks.csv", table))
        failures += "no receipts for the data files\n";
    // This message is what should make the game end, so it must go out before EndRun waits. The
    // sockets stay open until then, so a dropped connection is not the cause.
    peer.leave();
    if (!EndRun(game, RUN_WAIT_MILLISECONDS))
        Leave(failures + "the game did not end\n");
    Platform::CloseSocket(hGame);
    Platform::CloseSocket(hListen);
    Platform::StopSockets();

    if (game.exitCode != 0)
        failures += "the game ended with " + std::to_string(game.exitCode) + "\n";
    const std::string gameText = ReadFile(gameLog);
    std::vector<std::string> refusals{"Game: linked to the studio at 127.0.0.1:" + std::to_string(address.port)};
    // One refusal for each planted name, spelled as it was sent and in the order of sending.
    for (const PLANTED& file : planted)
        refusals.push_back(std::string("Received file refused: ") + file.szName);
    refusals.insert(refusals.end(), {"Transmitter disconnected", "Game: the studio has gone", "Game: released"});
    HoldsInOrder(gameText, refusals, failures, "the game's");
    for (const char* szError : {"Could not delete", "Could not move"})
        if (gameText.find(szError) != std::string::npos)
            failures += std::string("the game's log holds \"") + szError + "\"\n";
    // Names are taken relative to the packages folder, so "..\\bin\\x.cmd" would land in
    // game-root/bin. That is why the walk starts at the game's root and not at its packages.
    for (const std::string& path : PlantedFiles(gameRoot))
        failures += "planted: " + path + "\n";
    if (ReadFile((package / "base" / "commands" / "Game.cmd").string()) != gameCommands ||
        ReadFile((package / "base" / "scripts" / "Field.lua").string()) != fieldScript)
        failures += "the game's command file or script changed\n";
    if (ReadFile((package / "base" / "levels" / "Note.xml").string()) != note ||
        ReadFile((package / "base" / "notes" / "new" / "Rocks.csv").string()) != table)
        failures += "the data files were not installed\n";

    if (failures.empty())
        return 0;
    std::fprintf(stderr, "%s--- game log:\n%s\n", failures.c_str(), gameText.c_str());
    return 1;
}
