// TCP over IPv4, in the shape of Windows Sockets 2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace OE
{
namespace Platform
{
typedef uintptr_t SOCKET_HANDLE;
constexpr SOCKET_HANDLE NO_SOCKET = ~SOCKET_HANDLE(0);

constexpr uint32_t LOOPBACK_ADDRESS = 0x7F000001;
constexpr uint32_t ANY_ADDRESS = 0;

// Address and port in host byte order; the loopback address unless set.
struct SOCKET_ADDRESS
{
    uint32_t address = LOOPBACK_ADDRESS;
    uint16_t port = 0;
};

// Error codes in Windows Sockets numbering on every system.
constexpr int SOCKET_ERROR_WOULD_BLOCK = 10035;
constexpr int SOCKET_ERROR_CONNECTION_RESET = 10054;
constexpr int SOCKET_ERROR_NOT_CONNECTED = 10057;
constexpr int SOCKET_ERROR_TIMED_OUT = 10060;

enum SOCKETS_START
{
    SOCKETS_STARTED,
    SOCKETS_START_FAILED,
    // Started at another version than 2.2, and already stopped again.
    SOCKETS_WRONG_VERSION
};
// Each start that answers SOCKETS_STARTED takes one StopSockets.
SOCKETS_START StartSockets();
void StopSockets();

// A dotted IPv4 address; false for anything else.
bool ParseAddress(const char* szText, uint32_t* pAddress);
// The first IPv4 address of a host name or a dotted address.
bool ResolveHostName(const char* szHost, uint32_t* pAddress);

// A blocking TCP socket, or NO_SOCKET.
SOCKET_HANDLE OpenTcpSocket();
void CloseSocket(SOCKET_HANDLE hSocket);
bool SetSocketBlocking(SOCKET_HANDLE hSocket, bool blocking);
// Time-outs of blocking sends and receives in milliseconds; 0 waits forever.
bool SetSocketTimeouts(SOCKET_HANDLE hSocket, uint32_t sendMilliseconds, uint32_t receiveMilliseconds);

bool BindSocket(SOCKET_HANDLE hSocket, const SOCKET_ADDRESS& address);
bool ListenOnSocket(SOCKET_HANDLE hSocket, int backlog);
// The address the socket is bound to (the port the system chose for port 0).
bool GetSocketAddress(SOCKET_HANDLE hSocket, SOCKET_ADDRESS* pAddress);
bool ConnectSocket(SOCKET_HANDLE hSocket, const SOCKET_ADDRESS& address);
// The next waiting connection and its peer (pPeer may be null), or NO_SOCKET.
// The new socket takes the listening socket's mode, as Windows gives it.
SOCKET_HANDLE AcceptSocket(SOCKET_HANDLE hSocket, SOCKET_ADDRESS* pPeer);

// Bytes sent or received, -1 on failure (see GetLastSocketError). A receive
// of 0 bytes means the peer has closed the connection. A blocking receive
// whose time-out expires fails with SOCKET_ERROR_TIMED_OUT.
long SendOnSocket(SOCKET_HANDLE hSocket, const void* pData, size_t size);
long ReceiveOnSocket(SOCKET_HANDLE hSocket, void* pBuffer, size_t size);
// 1 when a receive would not block, 0 on time-out, -1 on failure;
// 0xFFFFFFFF milliseconds waits forever.
int WaitUntilReadable(SOCKET_HANDLE hSocket, uint32_t milliseconds);
// The same for a send that would not block.
int WaitUntilWritable(SOCKET_HANDLE hSocket, uint32_t milliseconds);

// The calling thread's last socket error, and the system's text for a code.
int GetLastSocketError();
std::string GetSocketErrorText(int code);
}
}
