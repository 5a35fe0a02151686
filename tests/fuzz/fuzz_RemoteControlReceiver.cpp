// What a studio sends a running game, received over a loopback connection by
// a receiver of a whole system with a scene and a scratch package folder.
// The input is a script of records, each a byte and what it reads: a message
// of a type (its texts, numbers and file data from the input, its size the
// type's or one the input gives), raw bytes for the stream, or an update.
// However it goes: no file is written, moved or made a folder outside the
// package folder, only files of the content types taken by default are put
// in place (never a command file, script or library, whatever its name),
// one whose target is missing is moved without replacing, every command text the
// receiver builds reads as names and one quoted value (each such command
// fails here, so the log shows it), "Core.exit" never runs, and every wait
// ends.
#include "oeRemoteControl/CRemoteControlReceiver.h"

#include "oeCore/Utils/CEntityComponentImplBase.h"
#include "oeCore/Utils/CModule.h"
#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/Utils/PathUtils.h"
#include "oeCore/Utils/TextCompare.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/files/FilePaths.h"
#include "oeCore/oeCommandLine.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeConfig.h"
#include "oeCore/oeDirectories.h"
#include "oeCore/oeEntityStates.h"
#include "oeCore/oeEntityTemplates.h"
#include "oeCore/oeGraphics.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeModule.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeSystem.h"
#include "oePlatform/FileSystem.h"
#include "oePlatform/Socket.h"

#include "EnvironmentFile.h"
#include "FileManagerStub.h"
#include "FuzzCheck.h"
#include "GraphicsStub.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace OE;
namespace fs = std::filesystem;

// No properties: every set the receiver asks for fails and is logged.
class CBlank final : public CEntityComponentImplBase
{
public:
    typedef CPooledFactory<CBlank, 16> FACTORY;
    CBlank(FACTORY& factory, IEntityComponent* pOwner) : CEntityComponentImplBase(pOwner), m_Factory(factory) {}
    void release() override { m_Factory.releaseObject(this); }
    const ENTITY_COMPONENT_INFO* getEntityComponentInfo() override { return m_Factory.getInfo(); }

private:
    FACTORY& m_Factory;
};

class CBlankModule final : public CModule
{
public:
    CBlankModule()
    {
        m_Info.id = 0x4B2;
        m_Info.szName = "FuzzBlanks";
        m_Info.szDescription = "";
        m_Info.szFilename = __FILE__;
        m_Info.szPackage = "base";
        addEntityComponentImplFactory(&m_Blanks);
    }

private:
    CBlank::FACTORY m_Blanks{ENTITY_COMPONENT_INFO{"Blank", "Nothing.", __FILE__, nullptr, 0, 0}};
};

// The texts of the failed commands.
class CCommandLog final : public ILogListener
{
public:
    oeResult logString(oeConstStr szChannel, oeConstStr szText) override
    {
        static const std::string mark = "Command failed: ";
        if (szChannel && szText && std::strcmp(szChannel, LOG_CHANNEL_WARNING) == 0 &&
            std::strncmp(szText, mark.c_str(), mark.size()) == 0)
            commands.push_back(szText + mark.size());
        return 0;
    }
    std::vector<std::string> commands;
};

// The types the receiver takes by default, as the studio sends them.
bool IsContentType(oeConstStr szExtension)
{
    for (oeConstStr szType : {"scene", "template", "xml", "csv", "png", "tga", "dds", "bmp", "jpg", "wav", "ogg"})
        if (StrICmp(szExtension, szType) == 0)
            return true;
    return false;
}

bool InPackage(oeConstStr szName)
{
    char szPath[PATH_BUFFER_SIZE];
    char szPackage[PATH_BUFFER_SIZE];
    CopyString(szPackage, GetPackageDir());
    NormalizePath(szPackage);
    return ResolveFilePath(szName, szPath) && std::strlen(szPath) > std::strlen(szPackage) &&
           StrNICmp(szPath, szPackage, std::strlen(szPackage)) == 0;
}

// The receiver's file manager: the real one, watched.
class CWatchedFiles final : public OETest::CFileManagerStub
{
public:
    IFileManager* pFiles = nullptr;

    oeResult openFile(oeConstStr szName, oeUInt mode, IFile** ppFile) override
    {
        if (mode & FILE_OPEN_WRITE)
            FUZZ_CHECK(ComparePaths(szName, CRemoteControlReceiver::TEMP_FILE_NAME) == 0 && InPackage(szName));
        return pFiles->openFile(szName, mode, ppFile);
    }
    oeResult moveFile(oeConstStr szExisting, oeConstStr szNew, oeUInt bReplace) override
    {
        FUZZ_CHECK(ComparePaths(szExisting, CRemoteControlReceiver::TEMP_FILE_NAME) == 0);
        FUZZ_CHECK(InPackage(szNew));
        FUZZ_CHECK(IsContentType(GetExtension(GetPathFileName(szNew))));
        char szPath[PATH_BUFFER_SIZE];
        FUZZ_CHECK(ResolveFilePath(szNew, szPath) && (bReplace != 0) == Platform::PathExists(szPath));
        return pFiles->moveFile(szExisting, szNew, bReplace);
    }
    oeResult createDirectory(oeConstStr szPath) override
    {
        FUZZ_CHECK(InPackage(szPath));
        return pFiles->createDirectory(szPath);
    }
    bool isDirectory(oeConstStr szName) override { return pFiles->isDirectory(szName); }
    oeResult deleteFile(oeConstStr szName) override
    {
        FUZZ_CHECK(InPackage(szName));
        return pFiles->deleteFile(szName);
    }
    bool fileExists(oeConstStr szName) override { return pFiles->fileExists(szName); }
};

// Names, a letter, '_' or '\' then letters, digits and '_', joined by dots;
// then one blank and one quoted string that ends the text.
bool IsWellFormedCommand(const std::string& text)
{
    size_t at = 0;
    const auto quotedToEnd = [&text](size_t from) {
        if (from >= text.size() || text[from] != '"')
            return false;
        for (size_t i = from + 1; i < text.size(); ++i)
        {
            if (text[i] == '\\')
            {
                if (++i == text.size() || !std::strchr("tnr\"\\", text[i]))
                    return false;
            }
            else if (text[i] == '"')
                return i + 1 == text.size();
        }
        return false;
    };
    if (text.compare(0, 10, "core.Load ") == 0)
        return quotedToEnd(10);
    if (!text.empty() && text[0] == '/')
        at = 1;
    for (int part = 0; part < 3; ++part)
    {
        const size_t start = at;
        while (at < text.size() && text[at] != '.' && text[at] != ' ')
            ++at;
        if (!CRemoteControlReceiver::IsCommandName(text.substr(start, at - start).c_str()))
            return false;
        if (at == text.size() || text[at] != (part < 2 ? '.' : ' '))
            return false;
        ++at;
    }
    return quotedToEnd(at);
}

// Made once: a system in a root of the process's own.
struct WORLD
{
    WORLD()
    {
        FUZZ_CHECK(Platform::StartSockets() == Platform::SOCKETS_STARTED);
        const auto clock = std::chrono::steady_clock::now().time_since_epoch().count();
        root = fs::temp_directory_path() / ("oeFuzzReceiver_" + std::to_string(clock));
        for (const char* szFolder : {"log", "packages/levels", "packages/textures"})
            fs::create_directories(root / szFolder);
        OETest::WriteEnvironmentFile(root);
        ParseCommandLine("");
        SetBootstrapVariable("Core.RootDir", root.string().c_str());
        FUZZ_CHECK(CreateSystem(false) == 0);
        // A transfer left unfinished by the script is given up at once.
        SetSystemConfigVal("RemoteControl.ReceiptTimeout", "1");
        FUZZ_CHECK(RegisterModule(&module) == 0);
        FUZZ_CHECK(AddComponentInstance("Graphics", &graphics) == 0);
        void* pFace = nullptr;
        FUZZ_CHECK(GetComponentInstance("FileManager", OE_IID_FILE_MANAGER, &pFace) == 0);
        files.pFiles = static_cast<IFileManager*>(pFace);
        for (const auto& entityTemplate : std::vector<std::pair<oeConstStr, std::vector<oeConstStr>>>{
                 {"Camera", {"Transform"}},
                 {"Input", {"GodCameraTransform", "GodCameraInputController"}},
                 {"Rig", {"GodCameraController", "Transform"}},
                 {"Crate", {"body"}}})
        {
            IEntityTemplate* pTemplate = nullptr;
            FUZZ_CHECK(CreateEntityTemplate(entityTemplate.first, &pTemplate) == 0);
            for (oeConstStr szComponent : entityTemplate.second)
            {
                IEntityTemplateComponent* pComponent = nullptr;
                FUZZ_CHECK(pTemplate->createComponent(szComponent, &pComponent) == 0);
                pComponent->setType("Blank");
            }
        }
        RegisterLog(&log);
        std::atexit(&WORLD::end);
    }

    static void end();

    fs::path root;
    CBlankModule module;
    OETest::CGraphicsStub graphics;
    CWatchedFiles files;
    CCommandLog log;
};

WORLD& World()
{
    static WORLD* s_pWorld = new WORLD;
    return *s_pWorld;
}

void WORLD::end()
{
    WORLD& world = World();
    UnregisterLog(&world.log);
    RemoveComponentInstance("Graphics");
    PreDestroySystem();
    DestroySystem();
    UnregisterModule(&world.module);
    std::error_code error;
    fs::remove_all(world.root, error);
    Platform::StopSockets();
}

const char* const NAMES[] = {"levels\\a.scene", "textures\\a.png", "levels\\x.commands", "scripts\\x.lua", "..\\x.txt",
                             "/tmp/oeFuzzOutside.txt", "C:\\x.txt", "\\\\host\\x.txt", "./_RemoteControl_Temp_File_.tmp",
                             "PriCamera", "Transform", "LocalPosition", "GodCameraController", "Crate", "a;Core", "Core",
                             "exit", "x.scene.", "", "scripts\\x.txt", "commands\\Game.cmd", "levels\\",
                             "made\\new\\b.xml", "/tmp/oeFuzzOutside.xml"};

class CScript
{
public:
    CScript(const uint8_t* pData, size_t size) : m_pData(pData), m_Size(size) {}
    bool empty() const { return m_Offset == m_Size; }
    uint8_t byte() { return m_Offset < m_Size ? m_pData[m_Offset++] : 0; }
    uint32_t word() { return uint32_t(byte()) | uint32_t(byte()) << 8 | uint32_t(byte()) << 16 | uint32_t(byte()) << 24; }
    // A name of the list, the package folder's own form of one, or up to
    // 255 bytes of the input (a field may lack its terminator).
    template<size_t N>
    void text(char (&field)[N])
    {
        const uint8_t choice = byte();
        if (choice < 2 * sizeof NAMES / sizeof NAMES[0])
        {
            std::string name = NAMES[choice / 2];
            if (choice % 2)
                name = std::string(GetPackageDir()) + name;
            SetRCText(field, name.c_str());
            return;
        }
        const size_t length = std::min<size_t>(byte(), N);
        std::memset(field, 0, N);
        for (size_t i = 0; i < length; ++i)
            field[i] = static_cast<char>(byte());
    }
    void bytes(uint8_t* pTo, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            pTo[i] = byte();
    }

private:
    const uint8_t* m_pData;
    size_t m_Size;
    size_t m_Offset = 0;
};

// One message of the script's making into the buffer; its size to send.
uint32_t BuildMessage(CScript& script, uint8_t type, uint8_t flags, RC_MESSAGE& message)
{
    std::memset(&message, 0, sizeof message);
    uint32_t size = GetRCMessageSize(type) ? GetRCMessageSize(type) : RC_HEADER_SIZE;
    if (flags & 0x80)
        size = RC_HEADER_SIZE + script.byte() * 5;
    SetRCHeader(message.header, type, size);
    switch (type)
    {
    case RC_MESSAGE_SET_PROPERTY:
    case RC_MESSAGE_CAMERA_POSITION:
    case RC_MESSAGE_LOOK_DIRECTION:
        script.text(message.setProperty.szEntityName);
        script.text(message.setProperty.szComponentName);
        script.text(message.setProperty.szPropertyName);
        script.text(message.setProperty.szValue);
        break;
    case RC_MESSAGE_CREATE_ENTITY:
        script.text(message.createEntity.szEntityName);
        script.text(message.createEntity.szTemplateName);
        message.createEntity.priority = static_cast<uint16_t>(script.word());
        message.createEntity.flags = script.byte();
        break;
    case RC_MESSAGE_DESTROY_ENTITY:
        script.text(message.destroyEntity.szEntityName);
        message.destroyEntity.deferred = script.byte() & 1;
        break;
    case RC_MESSAGE_CLONE_ENTITY:
        script.text(message.cloneEntity.szSourceName);
        script.text(message.cloneEntity.szNewName);
        message.cloneEntity.flag = script.byte() & 1;
        break;
    case RC_MESSAGE_RENAME_ENTITY:
        script.text(message.renameEntity.szOldName);
        script.text(message.renameEntity.szNewName);
        break;
    case RC_MESSAGE_FILE_HEADER:
        script.text(message.fileHeader.szFileName);
        message.fileHeader.fileSize = flags & 0x40 ? script.word() : script.byte() * 17;
        break;
    case RC_MESSAGE_FILE_FRAGMENT:
    {
        script.text(message.fileFragment.szFileName);
        message.fileFragment.lastFragment = flags & 0x20 ? 1 : 0;
        const uint32_t length = flags & 0x40 ? script.word() : script.byte() * 4;
        message.fileFragment.dataLength = length;
        script.bytes(message.fileFragment.data, std::min<uint32_t>(length, 64));
        break;
    }
    default: break;
    }
    return std::min<uint32_t>(std::max<uint32_t>(size, RC_HEADER_SIZE), RC_MAX_MESSAGE_SIZE);
}

bool SendAll(Platform::SOCKET_HANDLE hSocket, const void* pBytes, size_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(pBytes);
    while (count)
    {
        const long sent = Platform::SendOnSocket(hSocket, p, count);
        if (sent <= 0)
            return false;
        p += sent;
        count -= static_cast<size_t>(sent);
    }
    return true;
}

void Drain(Platform::SOCKET_HANDLE hSocket)
{
    uint8_t buffer[4096];
    while (Platform::WaitUntilReadable(hSocket, 0) == 1 && Platform::ReceiveOnSocket(hSocket, buffer, sizeof buffer) > 0)
    {
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WORLD& world = World();
    IScene* const pScene = GetActiveScene();
    FUZZ_CHECK(pScene && pScene->clear() == 0);
    for (const auto& entity : std::vector<std::pair<oeConstStr, oeConstStr>>{
             {"PriCamera", "Camera"}, {"PriInput", "Input"}, {"Rig", "Rig"}})
        pScene->createEntity(entity.first, entity.second, NULL_ENTITY_PRIORITY, 0, true, 0, false, nullptr);
    world.log.commands.clear();

    // The studio: a listener, and the receiver's connection once accepted.
    Platform::SOCKET_HANDLE hListener = Platform::OpenTcpSocket();
    Platform::SOCKET_ADDRESS address;
    FUZZ_CHECK(Platform::BindSocket(hListener, address) && Platform::ListenOnSocket(hListener, 4) &&
               Platform::GetSocketAddress(hListener, &address));
    FUZZ_CHECK(RemoveComponentInstance("FileManager") == 0 && AddComponentInstance("FileManager", &world.files) == 0);
    void* pFace = nullptr;
    FUZZ_CHECK(CreateComponent("RemoteControlReceiver", OE_IID_REMOTE_CONTROL_RECEIVER, &pFace) == 0);
    RemoveComponentInstance("FileManager");
    AddComponentInstance("FileManager", world.files.pFiles);
    IRemoteControlReceiver& receiver = *static_cast<IRemoteControlReceiver*>(pFace);
    // Runs by the thousand a second may use the system's ports up for a
    // while (each closed connection waits before its port is free): such a
    // run tests nothing.
    Platform::SOCKET_HANDLE hStudio = Platform::NO_SOCKET;
    if (receiver.connect("127.0.0.1", address.port) == 0)
        hStudio = Platform::AcceptSocket(hListener, nullptr);
    if (hStudio == Platform::NO_SOCKET)
    {
        receiver.release();
        Platform::CloseSocket(hListener);
        return 0;
    }

    const auto update = [&] {
        receiver.update();
        pScene->threadSynchCreateEntities();
        Drain(hStudio);
        // A receiver that gave a transfer up has joined again.
        if (Platform::WaitUntilReadable(hListener, 0) == 1)
        {
            Platform::CloseSocket(hStudio);
            hStudio = Platform::AcceptSocket(hListener, nullptr);
            FUZZ_CHECK(hStudio != Platform::NO_SOCKET);
        }
    };

    CScript script(data, size);
    size_t pending = 0;
    while (!script.empty())
    {
        const uint8_t record = script.byte();
        const uint8_t kind = record & 0x0F;
        if (kind == 15 || pending > 32768)
        {
            update();
            pending = 0;
            if (kind == 15)
                continue;
        }
        if (kind == 0)
        {
            // Raw bytes: whatever they make of the stream.
            uint8_t raw[64];
            const size_t count = std::min<size_t>(script.byte() % 64, sizeof raw);
            script.bytes(raw, count);
            SendAll(hStudio, raw, count);
            pending += count;
            continue;
        }
        RC_MESSAGE message;
        const uint32_t length = BuildMessage(script, kind, record, message);
        SendAll(hStudio, &message, length);
        pending += length;
    }
    update();
    receiver.release();
    Platform::CloseSocket(hStudio);
    Platform::CloseSocket(hListener);

    for (const std::string& command : world.log.commands)
    {
        if (!IsWellFormedCommand(command))
            std::fprintf(stderr, "built: %s\n", command.c_str());
        FUZZ_CHECK(IsWellFormedCommand(command));
    }
    FUZZ_CHECK(UpdateSystem() != OE_S_EXIT_SYSTEM);
    FUZZ_CHECK(!fs::exists("/tmp/oeFuzzOutside.txt") && !fs::exists("/tmp/oeFuzzOutside.xml"));
    // What was received goes with the run.
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(world.root / "packages", error))
        fs::remove_all(entry.path(), error);
    for (const char* szFolder : {"levels", "textures"})
        fs::create_directories(world.root / "packages" / szFolder, error);
    return 0;
}
