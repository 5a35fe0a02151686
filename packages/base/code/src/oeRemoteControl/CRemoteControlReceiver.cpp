/*
 * Plays the client end of a link over which a peer edits the active scene and sends files. An
 * update receives messages one after another into m_Buffer; dispatch checks the size, picks a
 * handler by type and sends the receipt, and the handlers read their fields from that same buffer.
 * A file comes as a header and then fragments, gathered in one temporary file that m_Transfer
 * tracks and moved to its target after the last. setUp has to succeed before connect, because the
 * transfer code uses m_pFileManager without testing it.
 */
#include "oeRemoteControl/CRemoteControlReceiver.h"

#include "oeCore/Utils/CArray.h"
#include "oeCore/Utils/CString.h"
#include "oeCore/Utils/TextCompare.h"
#include "oeCore/Utils/TextUtils.h"
#include "oeCore/foundation/LogTexts.h"
#include "oeCore/files/FilePaths.h"
#include "oeCore/foundation/PackageDirForPaths.h"
#include "oeCore/oeAssert.h"
#include "oeCore/oeCommands.h"
#include "oeCore/oeComponents.h"
#include "oeCore/oeEntity.h"
#include "oeCore/oeFileManager.h"
#include "oeCore/oeGraphics.h"
#include "oeCore/oeLog.h"
#include "oeCore/oeScene.h"
#include "oeCore/oeTime.h"
#include "oeCore/system/Components.h"
#include "oePlatform/Socket.h"
#include "oeRemoteControl/CConnection.h"
#include "oeRemoteControl/RCSettings.h"

#include <cstring>
#include <initializer_list>
#include <new>

namespace OE
{
const COMPONENT_FACTORY_INFO CRemoteControlReceiver::FACTORY_INFO = {"RemoteControlReceiver", "RemoteControlReceiver",
                                                                     SOURCE_FILE, nullptr};

namespace
{
constexpr oeConstStr INSTANCE_NAME = "RemoteControlReceiver";
// Passed by reference as an array type, so sizeof in BuildCommand still gives the whole buffer,
// 1022 characters and a terminator.
typedef char COMMAND_TEXT[CRemoteControlReceiver::MAX_COMMAND_LENGTH + 1];

// Written out for plain ASCII: the answer does not depend on the locale, and bytes above 127 are
// never letters.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The pieces of the prefix, then the value as one quoted string: no received
// text can end the string and start another statement. Appended directly, not
// through printf: every received property edit builds one.
void BuildCommand(COMMAND_TEXT& szCommand, std::initializer_list<oeConstStr> prefix, oeConstStr szValue)
{
    // pLast is the buffer's last byte, index 1022 of 1023. The prefix stops there, so the
    // terminator written after it always fits; a prefix that is too long is cut without notice.
    char* pOut = szCommand;
    char* const pLast = szCommand + sizeof szCommand - 1;
    for (oeConstStr szPiece : prefix)
        for (; *szPiece && pOut < pLast; ++szPiece)
            *pOut++ = *szPiece;
    *pOut = 0;
    // The quoted value starts on the prefix's terminator and overwrites it. The last argument is
    // one past the end of the buffer, not the space left.
    QuoteString(pOut, szValue, szCommand + sizeof szCommand);
}

// A matched component of the camera messages, copied out before any command
// runs: a command may change what the scene holds.
struct CAMERA_TARGET
{
    CString entity;
    CString component;
};
}

// Only puts the fields into a known state; the steps that can fail are in setUp. Zeroing
// m_Transfer makes its state TRANSFER_NONE, so a destructor run after a failed setUp has no
// temporary file to delete.
CRemoteControlReceiver::CRemoteControlReceiver(FACTORY& factory) : m_Factory(factory)
{
    CopyString(m_szHost, "localhost");
    std::memset(&m_ServerAddress, 0, sizeof m_ServerAddress);
    std::memset(&m_Buffer, 0, sizeof m_Buffer);
    std::memset(&m_Transfer, 0, sizeof m_Transfer);
}

oeResult CRemoteControlReceiver::setUp()
{
    void* pInterface = nullptr;
    oeResult result = GetComponentInstance("FileManager", OE_IID_FILE_MANAGER, &pInterface);
    if (OE_FAILED(result))
        return result;
    m_pFileManager = static_cast<IFileManager*>(pInterface);
    result = AddComponentInstance(INSTANCE_NAME, this);
    if (OE_FAILED(result))
        return result;
    // Set only once the instance is registered, so the destructor takes out the entry only when
    // this object made it, also when the graphics lookup below fails.
    m_bPublished = true;
    pInterface = nullptr;
    result = GetComponentInstance("Graphics", OE_IID_GRAPHICS, &pInterface);
    m_pGraphics = OE_SUCCEEDED(result) ? static_cast<IGraphics*>(pInterface) : nullptr;
    return result;
}

CRemoteControlReceiver::~CRemoteControlReceiver()
{
    // A set m_bConnected implies a non-null m_pConnection; the reverse does not hold, since a
    // failed open leaves the connection object in place. The message has to go out before the
    // release below.
    if (m_bConnected)
        sendLeaving();
    // Only TRANSFER_RECEIVING owns a temporary file; while discarding, it was either never made or
    // already deleted.
    if (m_Transfer.state == TRANSFER_RECEIVING)
        m_pFileManager->deleteFile(TEMP_FILE_NAME);
    if (m_pConnection)
        m_pConnection->release();
    if (m_bPublished)
        RemoveComponentInstanceOf(INSTANCE_NAME, this);
}

oeResult CRemoteControlReceiver::getInterface(oeUInt id, void** ppInterface)
{
    if (!OE_VERIFY_TEXT(ppInterface, "ppInterface"))
        return OE_F_INVALID_ARG;
    // Both ids answer the same pointer. For another id *ppInterface is left as it was, so callers
    // go by the result.
    if (id != OE_IID_REMOTE_CONTROL_RECEIVER && id != OE_IID_OBJECT)
        return OE_F_NO_INTERFACE;
    *ppInterface = static_cast<IRemoteControlReceiver*>(this);
    return 0;
}

void CRemoteControlReceiver::release() { m_Factory.releaseInstance(this); }

oeConstStr CRemoteControlReceiver::getHost() { return m_szHost; }

uint16_t CRemoteControlReceiver::getPort() { return m_Port; }

IRemoteControlConnection* CRemoteControlReceiver::getConnection() { return m_pConnection; }

// Each failing step returns with m_bConnected still 0, so updates read nothing. A connection
// object left by a failed step is released by the next connect or the destructor.
oeResult CRemoteControlReceiver::connect(oeConstStr szHost, uint16_t port)
{
    // A connection made before, closed or not, goes first.
    if (m_pConnection)
    {
        if (m_bConnected)
            sendLeaving();
        m_bConnected = 0;
        if (m_Transfer.state == TRANSFER_RECEIVING)
            m_pFileManager->deleteFile(TEMP_FILE_NAME);
        // Reset directly rather than through endTransfer: the blocking mode and timeouts of a
        // connection about to be released no longer matter.
        m_Transfer.state = TRANSFER_NONE;
        m_pConnection->release();
        m_pConnection = nullptr;
    }
    oeResult result = CreateComponentAs("RemoteControlConnection", OE_IID_REMOTE_CONTROL_CONNECTION, &m_pConnection);
    if (OE_FAILED(result))
        return result;
    result = m_pConnection->resolveAddress(szHost, port, RC_MODE_CLIENT, &m_ServerAddress);
    if (OE_FAILED(result))
        return result;
    result = m_pConnection->open(m_ServerAddress, RC_MODE_CLIENT);
    if (OE_FAILED(result))
        return result;
    // Stored only after open succeeded, so getHost and getPort keep naming the last link that was
    // opened, or localhost and the default port before the first.
    CopyString(m_szHost, szHost);
    m_Port = port;
    m_bConnected = 1;
    // Starts the keep-alive clock at the connection, not at run time zero.
    m_LastReceiptTime = GetRunTime();
    return 0;
}

oeResult CRemoteControlReceiver::update()
{
    // Commands and the graphics run game code, which may call back: an update
    // inside one reads nothing, and a release of the last reference waits for
    // the end of this one.
    if (m_bUpdating)
        return OE_F_FAIL;
    IObject* pKeep = nullptr;
    m_Factory.createInstance(&pKeep);
    m_bUpdating = true;
    // Kept in a local because releasing pKeep below may delete this object; no member may be
    // touched after that. m_bUpdating is cleared before it for the same reason.
    const oeResult result = readAndApply();
    m_bUpdating = false;
    if (pKeep)
        pKeep->release();
    return result;
}

// Reads until a receive or a handler fails or the link ends. Running out of waiting messages also
// shows as a failed receive, so a failure code is the usual end of an update; success comes back
// only when the link ended while a message was handled successfully.
oeResult CRemoteControlReceiver::readAndApply()
{
    const bool bWasBlocking = m_pConnection && m_pConnection->isBlocking();
    oeResult result = OE_F_FAIL;
    bool bReceiveFailed = false;
    if (m_bConnected)
    {
        for (;;)
        {
            // Clears the header only, so the body still holds bytes of the message before. That is
            // why dispatch compares the size with the type's before a handler reads any field.
            std::memset(&m_Buffer.header, 0, sizeof m_Buffer.header);
            result = m_pConnection->receive(&m_Buffer, m_pConnection->getSocket());
            if (OE_FAILED(result))
            {
                bReceiveFailed = true;
                break;
            }
            result = dispatch();
            // A failing dispatch stops the reading for this update; so does
            // a transmitter that left.
            if (OE_FAILED(result) || !m_bConnected)
                break;
        }
    }
    // bReceiveFailed keeps a handler's failure apart from the socket's. It also guards the
    // m_pConnection call in the next branch: a handler may have released the connection, but a
    // failed receive leaves it in place.
    if (bReceiveFailed && result == OE_F_CONNECTION_CLOSED)
        disconnect();
    else if (bReceiveFailed && m_pConnection->isBlocking())
    {
        // Only a file transfer reads blocking: the transmitter stalled.
        LogString(LOG_CHANNEL_DEBUG, "Server timed out while sending file");
        // The order matters: the leaving message needs the old socket, and with m_bConnected at 0
        // failTransfer deletes the temporary file without setting options on a socket about to be
        // replaced. If open fails, the flag stays 0 and nothing is read until the next connect.
        sendLeaving();
        m_bConnected = 0;
        failTransfer(false);
        // open closes the old socket first.
        if (OE_SUCCEEDED(m_pConnection->open(m_ServerAddress, RC_MODE_CLIENT)))
            m_bConnected = 1;
    }

    // Receipts move m_LastReceiptTime too, so only a quiet link sends keep-alives. With the last
    // receipt at 10000, the first update at 70001 or later sends one.
    const oeUInt now = GetRunTime();
    if (m_bConnected && now - m_LastReceiptTime > KEEP_ALIVE_MILLISECONDS)
    {
        RC_MESSAGE_HEADER keepAlive;
        SetRCHeader(keepAlive, RC_MESSAGE_KEEP_ALIVE, RC_HEADER_SIZE);
        m_LastReceiptTime = now;
        if (OE_FAILED(m_pConnection->send(&keepAlive, m_pConnection->getSocket())))
            disconnect();
    }
    // A disconnect above has set m_pConnection to null, hence the test. Restoring the mode also
    // covers a socket that was just reopened.
    if (m_bConnected)
        m_pConnection->setBlocking(bWasBlocking);
    return result;
}

// A failure returned from here ends the reading for this update, so messages that are merely
// ignored answer 0 and let the next one be read.
oeResult CRemoteControlReceiver::dispatch()
{
    if (!m_bConnected)
        return OE_F_FAIL;
    const uint8_t type = m_Buffer.header.type;
    // A message shorter than its type's is not that message.
    const uint32_t typeSize = GetRCMessageSize(type);
    // No receipt goes out for a message dropped here.
    if (m_Buffer.header.size < typeSize)
    {
        char szType[8];
        FormatString(szType, "%u", unsigned(type));
        LogLine(LOG_CHANNEL_WARNING, {"Remote control message too short, ignored: type ", szType});
        return 0;
    }
    const uint32_t id = m_Buffer.header.id;
    switch (type)
    {
    case RC_MESSAGE_FILE_HEADER:
    {
        // For files the receipt follows the work, so the next fragment is not invited before this
        // one is written. It goes out whether the handler succeeded or not: it confirms the
        // handling, not the success.
        const oeResult result = receiveFileHeader();
        sendReceipt(id);
        return result;
    }
    case RC_MESSAGE_FILE_FRAGMENT:
    {
        const oeResult result = receiveFileFragment();
        sendReceipt(id);
        return result;
    }
    // From here on the receipt goes first and says only that the message arrived. If sending it
    // ends the link, the handler still runs, as it needs m_Buffer and not the connection; the read
    // loop stops afterwards.
    case RC_MESSAGE_SET_PROPERTY: sendReceipt(id); return setProperty();
    case RC_MESSAGE_CREATE_ENTITY: sendReceipt(id); return createEntity();
    case RC_MESSAGE_DESTROY_ENTITY: sendReceipt(id); return destroyEntity();
    case RC_MESSAGE_CLONE_ENTITY: sendReceipt(id); return cloneOrRenameEntity(true);
    case RC_MESSAGE_RENAME_ENTITY: sendReceipt(id); return cloneOrRenameEntity(false);
    case RC_MESSAGE_CAMERA_POSITION: sendReceipt(id); return moveCamera(false);
    case RC_MESSAGE_LOOK_DIRECTION: sendReceipt(id); return moveCamera(true);
    case RC_MESSAGE_GRAPHICS_REFRESH:
        sendReceipt(id);
        if (m_pGraphics)
            m_pGraphics->refresh();
        return 0;
    // Gets no receipt, as the connection is released here; the read loop notices the cleared
    // m_bConnected.
    case RC_MESSAGE_TRANSMITTER_LEAVING: disconnect(); return 0;
    default: return 0;
    }
}

// Sends in blocking mode so that a full send buffer does not lose the receipt. The earlier mode is
// put back rather than plain non-blocking, because during a file transfer the socket has to stay
// blocking.
void CRemoteControlReceiver::sendReceipt(uint32_t id)
{
    if (!m_bConnected)
        return;
    const bool bWasBlocking = m_pConnection->isBlocking();
    m_pConnection->setBlocking(true);
    RC_MESSAGE_HEADER receipt;
    SetRCHeader(receipt, RC_MESSAGE_RECEIPT, RC_HEADER_SIZE);
    receipt.id = id;
    const oeResult result = m_pConnection->send(&receipt, m_pConnection->getSocket());
    m_pConnection->setBlocking(bWasBlocking);
    // Counts as activity even when the send failed. Failures other than a closed connection are
    // passed over.
    m_LastReceiptTime = GetRunTime();
    // Part of it went out: the stream cannot be followed any more.
    if (result == OE_F_CONNECTION_CLOSED)
        disconnect();
}

// failTransfer comes first because it still needs the connection to reset the socket. m_bConnected
// is cleared last, so the log line appears only when a live link ends. With no connection each
// step finds nothing to do.
void CRemoteControlReceiver::disconnect()
{
    failTransfer(false);
    if (m_pConnection)
        m_pConnection->release();
    m_pConnection = nullptr;
    if (m_bConnected)
        LogString(LOG_CHANNEL_INFO, "Transmitter disconnected");
    m_bConnected = 0;
}

// Needs a connection, which the callers make sure of. They ignore the result, since they give up
// the link either way.
oeResult CRemoteControlReceiver::sendLeaving()
{
    RC_MESSAGE_HEADER leaving;
    SetRCHeader(leaving, RC_MESSAGE_RECEIVER_LEAVING, RC_HEADER_SIZE);
    return m_pConnection->send(&leaving, m_pConnection->getSocket());
}

// Names go into commands unquoted, so a blank, quote or dot in one would change the statement.
// "PriCamera" and "\a" pass; "3D", "a.b", "a\b" and the empty name do not.
bool CRemoteControlReceiver::IsCommandName(oeConstStr szName)
{
    if (!szName || !(IsLetter(*szName) || *szName == '_' || *szName == '\\'))
        return false;
    for (++szName; *szName; ++szName)
        if (!IsLetter(*szName) && !IsDigit(*szName) && *szName != '_')
            return false;
    return true;
}

bool CRemoteControlReceiver::ConfineReceivedFileName(oeConstStr szName, char (&szTarget)[PATH_BUFFER_SIZE])
{
    // Makes a name refused at once read as empty. Later refusals can leave text in szTarget, so
    // callers go by the result alone.
    szTarget[0] = 0;
    // Too long a name is refused, not cut: a cut name could mean another file or lose its
    // extension.
    if (!szName || !*szName || std::strlen(szName) > MAX_PATH_LENGTH)
        return false;
    // Normalising makes one separator of a network name's two: asked first.
    const bool bAbsolute = !IsRelativePath(szName) || (IsSeparator(szName[0]) && IsSeparator(szName[1]));
    CopyString(szTarget, szName);
    NormalizePath(szTarget);
    if (bAbsolute)
    {
        // Only a name inside the package folder, made relative to it.
        MakeRelativePath(szTarget, GetPackageDirForPaths());
        if (szTarget[0] != '.' || szTarget[1] != '\\')
            return false;
        // Drops the leading ".\", so ".\maps\a.scene" becomes "maps\a.scene". The ranges overlap,
        // hence memmove, and the added 1 carries the terminator along.
        std::memmove(szTarget, szTarget + 2, std::strlen(szTarget + 2) + 1);
        if (!IsRelativePath(szTarget) || szTarget[0] == '\\')
            return false;
    }
    // The search for ".." below looks at the text, not at path parts, so a harmless-looking name
    // like "a..b.png" is refused too.
    const size_t length = std::strlen(szTarget);
    // Windows drops a trailing dot or blank, which would hide the extension.
    if (!length || std::strstr(szTarget, "..") || szTarget[length - 1] == '.' || szTarget[length - 1] == ' ')
        return false;
    const oeConstStr szFileName = GetPathFileName(szTarget);
    const oeConstStr szExtension = GetExtension(szFileName);
    if (!*szFileName || !IsAllowedFileType(szExtension) || StrICmp(szExtension, "commands") == 0 ||
        StrICmp(szExtension, "lua") == 0)
        return false;
    // What the file layer makes of it: a file inside the package folder, and
    // not the one a transfer is received into.
    char szResolved[PATH_BUFFER_SIZE];
    char szTemporary[PATH_BUFFER_SIZE];
    const oeConstStr szPackage = GetPackageDirForPaths();
    const size_t packageLength = std::strlen(szPackage);
    // Case is ignored, as Windows file names do, so the temporary file's name is recognised in
    // other letter cases too.
    return ResolveFilePath(szTarget, szResolved) && ResolveFilePath(TEMP_FILE_NAME, szTemporary) &&
           std::strlen(szResolved) > packageLength && StrNICmp(szResolved, szPackage, packageLength) == 0 &&
           StrICmp(szResolved, szTemporary) != 0;
}

bool CRemoteControlReceiver::IsAllowedFileType(oeConstStr szExtension)
{
    const size_t length = szExtension ? std::strlen(szExtension) : 0;
    if (!length)
        return false;
    const oeConstStr szTypes = GetSystemConfigString(ALLOWED_FILE_TYPES_SETTING, DEFAULT_ALLOWED_FILE_TYPES);
    // The walk stops at the item that names the extension.
    return !ForEachSettingItem(szTypes, [szExtension, length](oeConstStr pItem, size_t itemLength) {
        // Strips the pattern characters: "*.xml" of length 5 becomes "xml" of length 3, which
        // matches "XML".
        while (itemLength && (*pItem == '*' || *pItem == '.'))
        {
            ++pItem;
            --itemLength;
        }
        // True means go on to the next item. Lengths are compared first, so "sce" does not match
        // the item "scene".
        return itemLength != length || StrNICmp(pItem, szExtension, length) != 0;
    });
}

oeResult CRemoteControlReceiver::receiveFileHeader()
{
    const RC_FILE_HEADER_MESSAGE& header = m_Buffer.fileHeader;
    // An unfinished transfer before it is given up.
    if (m_Transfer.state == TRANSFER_RECEIVING)
        failTransfer(false);
    // Stored before the name is checked: fragments are matched against it even when the file is
    // refused, so they can be recognised and dropped.
    CopyRCText(m_Transfer.szSentName, header.szFileName);
    m_Transfer.size = header.fileSize;
    m_Transfer.written = 0;
    if (!ConfineReceivedFileName(m_Transfer.szSentName, m_Transfer.szTarget))
    {
        LogLine(LOG_CHANNEL_WARNING, {"Received file refused: ", m_Transfer.szSentName});
        m_Transfer.state = TRANSFER_DISCARDING;
        return OE_F_FAIL;
    }
    IFile* pFile = nullptr;
    if (OE_FAILED(m_pFileManager->openFile(TEMP_FILE_NAME, FILE_OPEN_WRITE, &pFile)) || !pFile)
    {
        LogString(LOG_CHANNEL_DEBUG, "Unable to create temporary transfer file");
        m_Transfer.state = TRANSFER_DISCARDING;
        return OE_F_FAIL;
    }
    // Closed at once. Each fragment opens the file again to append, so no open file is held
    // between messages or has to be closed when a transfer is given up.
    pFile->close();
    m_Transfer.state = TRANSFER_RECEIVING;
    // The fragments follow at once, each after the last one's receipt.
    m_pConnection->setBlocking(true);
    // Limits how long a blocking read waits for the next fragment. When it runs out, readAndApply
    // takes the transmitter as stalled and reopens the link.
    const uint32_t wait = GetRCWaitMilliseconds();
    Platform::SetSocketTimeouts(m_pConnection->getSocket(), wait, wait);
    return 0;
}

oeResult CRemoteControlReceiver::receiveFileFragment()
{
    const RC_FILE_FRAGMENT_MESSAGE& fragment = m_Buffer.fileFragment;
    char szName[sizeof fragment.szFileName];
    CopyRCText(szName, fragment.szFileName);
    const bool bLast = fragment.lastFragment != 0;
    // written never exceeds size, so the subtraction below cannot wrap, and the sum is formed only
    // after the length has passed. With size 1000 and 900 written, 100 bytes fit, 101 are refused,
    // and 60 marked as last are refused because 960 is not 1000.
    const uint32_t length = fragment.dataLength;
    if (m_Transfer.state == TRANSFER_NONE || std::strcmp(szName, m_Transfer.szSentName) != 0)
    {
        LogLine(LOG_CHANNEL_WARNING, {"File fragment without its header refused: ", szName});
        failTransfer(false);
        return OE_F_FAIL;
    }
    if (m_Transfer.state == TRANSFER_DISCARDING)
    {
        // The last fragment ends the discarding; fragments after it need a new header.
        if (bLast)
            m_Transfer.state = TRANSFER_NONE;
        return 0;
    }
    // The length is the peer's word: checked against the data it can hold
    // and against what the header announced.
    if (length > RC_FILE_FRAGMENT_DATA_SIZE || length > m_Transfer.size - m_Transfer.written ||
        (bLast && m_Transfer.written + length != m_Transfer.size))
    {
        LogLine(LOG_CHANNEL_WARNING, {"File fragment does not fit its file, transfer dropped: ", szName});
        // After a bad last fragment nothing more of this file is expected, so the state returns to
        // TRANSFER_NONE; otherwise the rest is discarded.
        failTransfer(!bLast);
        return OE_F_FAIL;
    }
    // An empty fragment writes nothing. A file of size 0 is installed from the empty temporary
    // file by one empty last fragment.
    if (length)
    {
        IFile* pFile = nullptr;
        if (OE_FAILED(m_pFileManager->openFile(TEMP_FILE_NAME, FILE_OPEN_WRITE | FILE_OPEN_APPEND, &pFile)) ||
            !pFile)
        {
            LogString(LOG_CHANNEL_DEBUG, "Unable to append to temporary transfer file");
            failTransfer(!bLast);
            return OE_F_FAIL;
        }
        const oeResult written = pFile->write(fragment.data, length);
        // Closed before the result is looked at, so that failTransfer does not try to delete a
        // file still open.
        pFile->close();
        if (OE_FAILED(written))
        {
            LogString(LOG_CHANNEL_DEBUG, "Unable to write to temporary transfer file");
            failTransfer(!bLast);
            return OE_F_FAIL;
        }
        m_Transfer.written += length;
    }
    return bLast ? installFile() : 0;
}

// Cuts szPath at each separator in turn and puts the separator back, so the text ends unchanged.
// With the package folder "C:\Game", "C:\Game\maps\town\a.scene" tests "C:\Game", "C:\Game\maps"
// and "C:\Game\maps\town"; the file name has no separator after it and is not made a folder. A
// folder that cannot be made shows up when installFile moves the file.
void CRemoteControlReceiver::makeFoldersOf(char* szPath)
{
    // The package folder is there; the folders inside it, from the top down.
    const oeConstStr szPackage = GetPackageDirForPaths();
    const size_t packageLength = std::strlen(szPackage);
    // As the transfer's header was checked; the path is resolved again here.
    if (std::strlen(szPath) <= packageLength || StrNICmp(szPath, szPackage, packageLength) != 0)
        return;
    for (char* p = szPath + packageLength; *p; ++p)
    {
        if (!IsSeparator(*p))
            continue;
        const char separator = *p;
        *p = 0;
        if (!m_pFileManager->isDirectory(szPath))
            m_pFileManager->createDirectory(szPath);
        *p = separator;
    }
}

oeResult CRemoteControlReceiver::installFile()
{
    // Done before the move and a scene load, so the socket is non-blocking again by then. It
    // changes only the state and leaves szTarget usable, but from here on this method itself has
    // to move or delete the temporary file.
    endTransfer();
    // A first install replaces nothing, and its folder may be new. The
    // resolved name asks the disk, not the open archives.
    char szPath[PATH_BUFFER_SIZE];
    oeUInt bReplace = 1;
    if (ResolveFilePath(m_Transfer.szTarget, szPath))
    {
        makeFoldersOf(szPath);
        bReplace = m_pFileManager->fileExists(szPath) ? 1 : 0;
    }
    if (OE_FAILED(m_pFileManager->moveFile(TEMP_FILE_NAME, m_Transfer.szTarget, bReplace)))
    {
        // The file manager has put the old file back and logged why.
        m_pFileManager->deleteFile(TEMP_FILE_NAME);
        return OE_F_FAIL;
    }
    // Other kinds of file are only put in place. The load's result is not looked at: 0 means that
    // the file was installed.
    if (StrICmp(GetExtension(GetPathFileName(m_Transfer.szTarget)), "scene") == 0)
    {
        COMMAND_TEXT szCommand;
        BuildCommand(szCommand, {"core.Load "}, m_Transfer.szTarget);
        ExecuteCommand(szCommand, 0, nullptr, nullptr);
    }
    return 0;
}

void CRemoteControlReceiver::failTransfer(bool bDiscardRest)
{
    // Remembered first, because endTransfer resets the state that tells whether there is a
    // temporary file.
    const bool bWasReceiving = m_Transfer.state == TRANSFER_RECEIVING;
    endTransfer();
    if (bWasReceiving)
        m_pFileManager->deleteFile(TEMP_FILE_NAME);
    // Has to follow endTransfer, which would overwrite it. szSentName is kept, so the remaining
    // fragments still match.
    if (bDiscardRest)
        m_Transfer.state = TRANSFER_DISCARDING;
}

void CRemoteControlReceiver::endTransfer()
{
    // Socket mode and timeouts were changed only for a transfer being received, so only then are
    // they put back.
    const bool bWasReceiving = m_Transfer.state == TRANSFER_RECEIVING;
    m_Transfer.state = TRANSFER_NONE;
    // Straight back to reading what is waiting without blocking.
    if (bWasReceiving && m_pConnection && m_bConnected)
    {
        m_pConnection->setBlocking(false);
        Platform::SetSocketTimeouts(m_pConnection->getSocket(), CConnection::OPEN_TIMEOUT_MILLISECONDS,
                                    CConnection::OPEN_TIMEOUT_MILLISECONDS);
    }
}

oeResult CRemoteControlReceiver::setProperty()
{
    const RC_SET_PROPERTY_MESSAGE& message = m_Buffer.setProperty;
    // The copies are one byte longer than the fields, leaving room for a terminator after a field
    // filled to its end.
    char szEntity[sizeof message.szEntityName + 1];
    char szComponent[sizeof message.szComponentName + 1];
    char szProperty[sizeof message.szPropertyName + 1];
    char szValue[sizeof message.szValue + 1];
    CopyRCText(szEntity, message.szEntityName);
    CopyRCText(szComponent, message.szComponentName);
    CopyRCText(szProperty, message.szPropertyName);
    CopyRCText(szValue, message.szValue);
    if (!IsCommandName(szEntity) || !IsCommandName(szComponent) || !IsCommandName(szProperty))
    {
        LogLine(LOG_CHANNEL_WARNING,
                {"Remote property edit refused, not a name: ", szEntity, ".", szComponent, ".", szProperty});
        // Answers 0, so one refused edit does not hold up the messages waiting behind it.
        return 0;
    }
    // Through the active studio scene, or the active scene.
    COMMAND_TEXT szCommand;
    // Entity Lamp, component Light, property Color and value 1 0 0 give /Lamp.Light.Color and then
    // the value as one quoted string.
    BuildCommand(szCommand, {"/", szEntity, ".", szComponent, ".", szProperty, " "}, szValue);
    ExecuteCommand(szCommand, 0, nullptr, nullptr);
    return 0;
}

oeResult CRemoteControlReceiver::createEntity()
{
    IScene* const pScene = GetActiveScene();
    if (!pScene)
        return OE_F_NO_ACTIVE_SCENE;
    const RC_CREATE_ENTITY_MESSAGE& message = m_Buffer.createEntity;
    // These names are not put through IsCommandName: they are passed as arguments and never become
    // command text. The cast of the priority below makes it signed, so 65535 arrives as -1.
    char szName[sizeof message.szEntityName];
    char szTemplate[sizeof message.szTemplateName];
    CopyRCText(szName, message.szEntityName);
    CopyRCText(szTemplate, message.szTemplateName);
    // Queued: made by the scene's next threadSynchCreateEntities.
    return pScene->createEntity(szName, szTemplate, static_cast<int16_t>(message.priority), message.flags, true, 0,
                                true, nullptr);
}

oeResult CRemoteControlReceiver::destroyEntity()
{
    IScene* const pScene = GetActiveScene();
    if (!pScene)
        return OE_F_NO_ACTIVE_SCENE;
    const RC_DESTROY_ENTITY_MESSAGE& message = m_Buffer.destroyEntity;
    char szName[sizeof message.szEntityName];
    CopyRCText(szName, message.szEntityName);
    return pScene->destroyEntity(szName, message.deferred != 0);
}

oeResult CRemoteControlReceiver::cloneOrRenameEntity(bool bClone)
{
    IScene* const pScene = GetActiveScene();
    if (!pScene)
        return OE_F_NO_ACTIVE_SCENE;
    // Both messages hold the entity's name, then the new one.
    char szName[sizeof m_Buffer.cloneEntity.szSourceName];
    char szNewName[sizeof m_Buffer.cloneEntity.szNewName];
    if (bClone)
    {
        CopyRCText(szName, m_Buffer.cloneEntity.szSourceName);
        CopyRCText(szNewName, m_Buffer.cloneEntity.szNewName);
    }
    else
    {
        CopyRCText(szName, m_Buffer.renameEntity.szOldName);
        CopyRCText(szNewName, m_Buffer.renameEntity.szNewName);
    }
    IEntity* pEntity = nullptr;
    oeResult result = pScene->acquireEntity(szName, &pEntity, false);
    // Success without an entity counts as a failure too. Past this point the acquired entity has
    // to be released whatever the clone or rename answers.
    if (OE_FAILED(result) || !pEntity)
        return OE_FAILED(result) ? result : OE_F_FAIL;
    result = bClone ? pScene->cloneEntity(pEntity, szNewName, m_Buffer.cloneEntity.flag != 0, nullptr)
                    : pScene->renameEntity(pEntity, szNewName, nullptr);
    pEntity->release();
    return result;
}

// Collects its targets first and runs the commands afterwards, when the entities have been
// released. The look direction goes to matching components of any entity, the position only to two
// fixed pairs of entity and component.
oeResult CRemoteControlReceiver::moveCamera(bool bLookDirection)
{
    IScene* const pScene = GetActiveScene();
    // Answers 0, unlike the entity handlers, so the update goes on reading when no scene is
    // active.
    if (!pScene)
        return 0;
    char szValue[sizeof m_Buffer.setProperty.szValue + 1];
    // Camera messages are read with the set-property layout; only the value is used, as the names
    // come from the scene.
    CopyRCText(szValue, m_Buffer.setProperty.szValue);
    const oeConstStr szProperty = bLookDirection ? "OffsetLookDirection" : "LocalPosition";

    // The first matching component of each entity, names compared exactly.
    CArray<CAMERA_TARGET> targets;
    const auto addFirstMatch = [&targets](const IEntity& entity, oeConstStr szFirst, oeConstStr szSecond) {
        for (uint16_t i = 0; i < entity.getNumEntityComponents(); ++i)
        {
            const oeConstStr szComponent = entity.getEntityComponentName(i);
            if (szComponent && (std::strcmp(szComponent, szFirst) == 0 || std::strcmp(szComponent, szSecond) == 0))
            {
                targets.pushBack(CAMERA_TARGET{CString(entity.getName()), CString(szComponent)});
                return;
            }
        }
    };
    try
    {
        if (bLookDirection)
        {
            ENTITY_LIST list = {0, nullptr, nullptr};
            if (OE_SUCCEEDED(pScene->matchEntities("", &list, 0, ENTITY_FILTER_ALL)))
            {
                for (oeUInt i = 0; i < list.count; ++i)
                    addFirstMatch(*list.entities[i], "GodCameraInputController", "GodCameraController");
                pScene->releaseEntityList(&list);
            }
        }
        else
            for (const auto& camera : {CAMERA_TARGET{"PriCamera", "Transform"}, CAMERA_TARGET{"PriInput", "GodCameraTransform"}})
            {
                IEntity* pEntity = nullptr;
                if (OE_FAILED(pScene->acquireEntity(camera.entity.c_str(), &pEntity, false)) || !pEntity)
                    continue;
                // Whatever acquireEntity accepts as a match, only the exact name counts. The same
                // component name is passed twice because there is just one candidate here.
                if (std::strcmp(pEntity->getName(), camera.entity.c_str()) == 0)
                    addFirstMatch(*pEntity, camera.component.c_str(), camera.component.c_str());
                pEntity->release();
            }
    }
    catch (const std::bad_alloc&)
    {
        return OE_F_OUT_OF_MEMORY;
    }
    for (const CAMERA_TARGET& target : targets)
    {
        // Scene names join a command only when the language reads them as names.
        if (!IsCommandName(target.entity.c_str()) || !IsCommandName(target.component.c_str()))
            continue;
        COMMAND_TEXT szCommand;
        // Gives, for example, PriCamera.Transform.LocalPosition and then the quoted value.
        BuildCommand(szCommand, {target.entity.c_str(), ".", target.component.c_str(), ".", szProperty, " "}, szValue);
        ExecuteCommand(szCommand, 0, nullptr, nullptr);
    }
    return 0;
}
}
