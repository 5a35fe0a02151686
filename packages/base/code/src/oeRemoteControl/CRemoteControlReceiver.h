// The "RemoteControlReceiver" component: the game's side of the remote-control
// link. A client of a studio's transmitter that reads the waiting messages
// once an update, applies each to the active scene or through the command
// language, acknowledges it, installs the files it is sent (and loads a
// received scene), keeps the link alive and has the graphics refreshed.
#pragma once

#include "oeCore/Utils/ComponentFactories.h"
#include "oeCore/Utils/PathUtils.h"
#include "oeCore/oeRemoteControl.h"

namespace OE
{
class IFileManager;
class IGraphics;

class CRemoteControlReceiver final : public IRemoteControlReceiver
{
public:
    typedef CSingletonComponentFactory<CRemoteControlReceiver> FACTORY;
    static const COMPONENT_FACTORY_INFO FACTORY_INFO;
    static constexpr oeConstStr SOURCE_FILE = __FILE__;

    static constexpr uint16_t DEFAULT_PORT = 5000;
    // With nothing acknowledged for longer, a keep-alive goes out.
    static constexpr oeUInt KEEP_ALIVE_MILLISECONDS = 60000;
    // Where a file is received before it is put in place (under the package
    // folder, as every relative name is).
    static constexpr oeConstStr TEMP_FILE_NAME = "./_RemoteControl_Temp_File_.tmp";
    // Command texts are cut to this many characters.
    static constexpr oeUInt MAX_COMMAND_LENGTH = 1022;
    // The extensions of the files taken from the studio: the content it
    // sends. Command files, scripts and libraries run whatever their
    // extension, so none of their kinds is named.
    static constexpr oeConstStr ALLOWED_FILE_TYPES_SETTING = "RemoteControl.AllowedFileTypes";
    static constexpr oeConstStr DEFAULT_ALLOWED_FILE_TYPES = "scene;template;xml;csv;png;tga;dds;bmp;jpg;wav;ogg";

    explicit CRemoteControlReceiver(FACTORY& factory);
    CRemoteControlReceiver(const CRemoteControlReceiver&) = delete;
    CRemoteControlReceiver& operator=(const CRemoteControlReceiver&) = delete;
    // The file manager, the instance "RemoteControlReceiver" and the
    // "Graphics" component; a failure is answered and the factory releases
    // the object.
    oeResult setUp();

    oeResult getInterface(oeUInt id, void** ppInterface) override;
    void release() override;
    oeConstStr getHost() override;
    uint16_t getPort() override;
    IRemoteControlConnection* getConnection() override;
    oeResult connect(oeConstStr szHost, uint16_t port) override;
    oeResult update() override;
    ~CRemoteControlReceiver() override;

    bool isConnected() const { return m_bConnected != 0; }

    // The name a received file is put under: a relative name, or a name
    // under the package folder made relative to it. False for any other
    // absolute name, a name holding "..", a name ending in '.', ' ' or a
    // separator, the temporary file's own name, an extension that is not
    // on ALLOWED_FILE_TYPES_SETTING and the files the system runs by itself
    // ("*.commands", "*.lua") whatever the setting says.
    static bool ConfineReceivedFileName(oeConstStr szName, char (&szTarget)[PATH_BUFFER_SIZE]);
    // Whether the extension is an item of ALLOWED_FILE_TYPES_SETTING
    // (ignoring case; an item may be written "xml", ".xml" or "*.xml").
    static bool IsAllowedFileType(oeConstStr szExtension);
    // What the command language takes as a name: a letter, '_' or '\', then
    // letters, digits and '_'.
    static bool IsCommandName(oeConstStr szName);

private:
    enum TRANSFER_STATE
    {
        TRANSFER_NONE,
        // After a header whose temporary file was made: fragments are written.
        TRANSFER_RECEIVING,
        // After a refused header or a failed fragment: the rest of that
        // file's fragments are acknowledged and dropped.
        TRANSFER_DISCARDING,
    };
    struct TRANSFER
    {
        TRANSFER_STATE state;
        // As the header named it; every fragment must carry it.
        char szSentName[sizeof(RC_FILE_FRAGMENT_MESSAGE::szFileName)];
        char szTarget[PATH_BUFFER_SIZE];
        uint32_t size;
        uint32_t written;
    };

    // The reading, applying and keeping alive of an update.
    oeResult readAndApply();
    oeResult dispatch();
    void sendReceipt(uint32_t id);
    void disconnect();
    oeResult sendLeaving();

    oeResult receiveFileHeader();
    oeResult receiveFileFragment();
    oeResult installFile();
    // The folders of the resolved name that are missing, made.
    void makeFoldersOf(char* szPath);
    // Drops the temporary file, goes back to non-blocking reads; the rest of
    // the file's fragments are dropped when bDiscardRest.
    void failTransfer(bool bDiscardRest);
    void endTransfer();

    oeResult setProperty();
    oeResult createEntity();
    oeResult destroyEntity();
    // Types 6 and 7.
    oeResult cloneOrRenameEntity(bool bClone);
    // Types 12 and 13: the value set on the matching components of the
    // active scene.
    oeResult moveCamera(bool bLookDirection);

    FACTORY& m_Factory;
    char m_szHost[256];
    uint16_t m_Port = DEFAULT_PORT;
    IRemoteControlConnection* m_pConnection = nullptr;
    RC_SOCKET_ADDRESS m_ServerAddress;
    RC_MESSAGE m_Buffer;
    IFileManager* m_pFileManager = nullptr;
    // Run time of the last receipt or keep-alive.
    oeUInt m_LastReceiptTime = 0;
    uint8_t m_bConnected = 0;
    IGraphics* m_pGraphics = nullptr;
    TRANSFER m_Transfer;
    bool m_bPublished = false;
    bool m_bUpdating = false;
};
}
