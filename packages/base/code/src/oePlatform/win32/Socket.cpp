/*
 * Wraps Winsock TCP over IPv4 behind the platform's own handle and address types. Addresses and
 * ports are in host byte order on the caller's side; ToSystem and FromSystem swap them at the
 * boundary. StartSockets must succeed before the other calls work, and StopSockets balances it.
 * Most calls answer only success or failure, and the reason is then read with GetLastSocketError
 * on the same thread before another socket call replaces it.
 */
#include "oePlatform/Socket.h"

#include "oePlatform/win32/SystemErrorText.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

namespace OE
{
namespace Platform
{
// Handles are cast between the two types without translating this value, so the numbers must
// match.
static_assert(NO_SOCKET == INVALID_SOCKET, "no-socket values differ");
static_assert(SOCKET_ERROR_WOULD_BLOCK == WSAEWOULDBLOCK && SOCKET_ERROR_CONNECTION_RESET == WSAECONNRESET &&
                  SOCKET_ERROR_NOT_CONNECTED == WSAENOTCONN && SOCKET_ERROR_TIMED_OUT == WSAETIMEDOUT,
              "socket error numbers differ");

namespace
{
SOCKET Os(SOCKET_HANDLE hSocket)
{
    return SOCKET(hSocket);
}

sockaddr_in ToSystem(const SOCKET_ADDRESS& address)
{
    sockaddr_in system{};
    system.sin_family = AF_INET;
    system.sin_addr.s_addr = htonl(address.address);
    system.sin_port = htons(address.port);
    return system;
}

SOCKET_ADDRESS FromSystem(const sockaddr_in& system)
{
    SOCKET_ADDRESS address;
    address.address = ntohl(system.sin_addr.s_addr);
    address.port = ntohs(system.sin_port);
    return address;
}

bool SetTimeout(SOCKET hSocket, int option, uint32_t milliseconds)
{
    // Winsock takes these time-outs as a DWORD of milliseconds, not as a timeval; 0 means no
    // limit.
    const DWORD value = milliseconds;
    return setsockopt(hSocket, SOL_SOCKET, option, reinterpret_cast<const char*>(&value), sizeof(value)) == 0;
}
}

SOCKETS_START StartSockets()
{
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return SOCKETS_START_FAILED;
    if (data.wVersion != MAKEWORD(2, 2))
    {
        // The start itself succeeded, so it must be balanced here: a caller told of the wrong
        // version has nothing to stop.
        WSACleanup();
        return SOCKETS_WRONG_VERSION;
    }
    return SOCKETS_STARTED;
}

void StopSockets()
{
    WSACleanup();
}

bool ParseAddress(const char* szText, uint32_t* pAddress)
{
    in_addr parsed{};
    // inet_pton returns 1 only for a complete dotted address; 0 is malformed text and -1 an error.
    // The caller's value is left alone on failure.
    if (!szText || !pAddress || inet_pton(AF_INET, szText, &parsed) != 1)
        return false;
    *pAddress = ntohl(parsed.s_addr);
    return true;
}

bool ResolveHostName(const char* szHost, uint32_t* pAddress)
{
    if (!szHost || !pAddress)
        return false;
    addrinfo hints{};
    // IPv4 only, which is what makes the cast to sockaddr_in below valid. The first address of the
    // list is taken.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* pFound = nullptr;
    if (getaddrinfo(szHost, nullptr, &hints, &pFound) != 0 || !pFound)
        return false;
    *pAddress = ntohl(reinterpret_cast<const sockaddr_in*>(pFound->ai_addr)->sin_addr.s_addr);
    // The list belongs to the caller of getaddrinfo; the address has been copied out by now.
    freeaddrinfo(pFound);
    return true;
}

SOCKET_HANDLE OpenTcpSocket()
{
    return SOCKET_HANDLE(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
}

void CloseSocket(SOCKET_HANDLE hSocket)
{
    if (hSocket != NO_SOCKET)
        closesocket(Os(hSocket));
}

bool SetSocketBlocking(SOCKET_HANDLE hSocket, bool blocking)
{
    // FIONBIO switches non-blocking mode on, so the flag is the reverse of the parameter.
    u_long nonBlocking = blocking ? 0 : 1;
    return ioctlsocket(Os(hSocket), FIONBIO, &nonBlocking) == 0;
}

bool SetSocketTimeouts(SOCKET_HANDLE hSocket, uint32_t sendMilliseconds, uint32_t receiveMilliseconds)
{
    return SetTimeout(Os(hSocket), SO_SNDTIMEO, sendMilliseconds) &&
           SetTimeout(Os(hSocket), SO_RCVTIMEO, receiveMilliseconds);
}

bool BindSocket(SOCKET_HANDLE hSocket, const SOCKET_ADDRESS& address)
{
    const sockaddr_in system = ToSystem(address);
    return bind(Os(hSocket), reinterpret_cast<const sockaddr*>(&system), sizeof(system)) == 0;
}

bool ListenOnSocket(SOCKET_HANDLE hSocket, int backlog)
{
    return listen(Os(hSocket), backlog) == 0;
}

bool GetSocketAddress(SOCKET_HANDLE hSocket, SOCKET_ADDRESS* pAddress)
{
    sockaddr_in system{};
    // In and out: the room available before the call, the size written after it.
    int size = sizeof(system);
    if (!pAddress || getsockname(Os(hSocket), reinterpret_cast<sockaddr*>(&system), &size) != 0)
        return false;
    *pAddress = FromSystem(system);
    return true;
}

bool ConnectSocket(SOCKET_HANDLE hSocket, const SOCKET_ADDRESS& address)
{
    const sockaddr_in system = ToSystem(address);
    return connect(Os(hSocket), reinterpret_cast<const sockaddr*>(&system), sizeof(system)) == 0;
}

SOCKET_HANDLE AcceptSocket(SOCKET_HANDLE hSocket, SOCKET_ADDRESS* pPeer)
{
    sockaddr_in system{};
    int size = sizeof(system);
    const SOCKET hAccepted = accept(Os(hSocket), reinterpret_cast<sockaddr*>(&system), &size);
    // The peer is written only for an accepted connection, and a caller that doesn't want it may
    // pass null.
    if (hAccepted != INVALID_SOCKET && pPeer)
        *pPeer = FromSystem(system);
    return SOCKET_HANDLE(hAccepted);
}

long SendOnSocket(SOCKET_HANDLE hSocket, const void* pData, size_t size)
{
    // The count may be less than the size asked for; the caller has to send the rest.
    return send(Os(hSocket), static_cast<const char*>(pData), int(size), 0);
}

long ReceiveOnSocket(SOCKET_HANDLE hSocket, void* pBuffer, size_t size)
{
    // 0 means that the peer closed its side in order, a negative count that the call failed.
    return recv(Os(hSocket), static_cast<char*>(pBuffer), int(size), 0);
}

namespace
{
// Waits for one socket in one direction: 1 when ready, 0 when the time ran out, -1 on an error.
int WaitFor(SOCKET_HANDLE hSocket, bool bWrite, uint32_t milliseconds)
{
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(Os(hSocket), &ready);
    // Whole seconds and the rest in microseconds: 1500 ms becomes 1 s and 500000 us.
    timeval limit{long(milliseconds / 1000), long(milliseconds % 1000) * 1000};
    // Winsock ignores the first argument. A null limit, used for 0xFFFFFFFF, waits without end,
    // while a limit of 0 only polls.
    const int count = select(0, bWrite ? nullptr : &ready, bWrite ? &ready : nullptr, nullptr,
                             milliseconds == 0xFFFFFFFF ? nullptr : &limit);
    return count == SOCKET_ERROR ? -1 : (count > 0 ? 1 : 0);
}
}

int WaitUntilReadable(SOCKET_HANDLE hSocket, uint32_t milliseconds)
{
    return WaitFor(hSocket, false, milliseconds);
}

int WaitUntilWritable(SOCKET_HANDLE hSocket, uint32_t milliseconds)
{
    return WaitFor(hSocket, true, milliseconds);
}

int GetLastSocketError()
{
    return WSAGetLastError();
}

std::string GetSocketErrorText(int code)
{
    return SystemErrorText(static_cast<unsigned long>(code));
}
}
}
