/*
 * Implements TCP over IPv4 on POSIX sockets while answering with Windows Sockets error numbers.
 * Callers see addresses and ports in host byte order; they are swapped on the way to and from the
 * system. Calls that end in Fail leave the translated errno in a per-thread variable, which
 * GetLastSocketError must read on the same thread. GetSocketErrorText goes the other way, from
 * such a number to the system's text.
 */
#include "oePlatform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace OE
{
namespace Platform
{
namespace
{
// Success does not clear it, so it has a meaning only right after a call that failed.
thread_local int t_LastError = 0;

// The core classifies errors by their Windows Sockets numbers.
int ToSocketError(int error)
{
    // EWOULDBLOCK has no label of its own: on Linux it equals EAGAIN, and a duplicate case would
    // not compile.
    switch (error)
    {
    case EINTR: return 10004;
    case EACCES: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    // Windows answers a non-blocking connect that has begun with "would block".
    case EAGAIN: case EINPROGRESS: return SOCKET_ERROR_WOULD_BLOCK;
    case EALREADY: return 10037;
    case EBADF: case ENOTSOCK: return 10038;
    case EMSGSIZE: return 10040;
    case EOPNOTSUPP: return 10045;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: case EPIPE: return SOCKET_ERROR_CONNECTION_RESET;
    case ENOBUFS: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return SOCKET_ERROR_NOT_CONNECTED;
    case ESHUTDOWN: return 10058;
    case ETIMEDOUT: return SOCKET_ERROR_TIMED_OUT;
    case ECONNREFUSED: return 10061;
    case EHOSTUNREACH: return 10065;
    // Other errors keep the system's number, which GetSocketErrorText passes on unchanged.
    default: return error;
    }
}

// Must come straight after the failed call, before anything else can change errno. Returning false
// lets callers chain it behind the success test with ||.
bool Fail()
{
    t_LastError = ToSocketError(errno);
    return false;
}

int Fd(SOCKET_HANDLE hSocket)
{
    // -1 is never an open descriptor, so calls such as bind or send fail with EBADF, reported as
    // 10038.
    return hSocket == NO_SOCKET ? -1 : int(hSocket);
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

bool SetTimeout(int fd, int option, uint32_t milliseconds)
{
    // 1500 ms becomes 1 s and 500000 us. Zero gives an empty timeval, which the system takes as no
    // time-out at all.
    timeval value{time_t(milliseconds / 1000), suseconds_t(milliseconds % 1000) * 1000};
    return setsockopt(fd, SOL_SOCKET, option, &value, sizeof(value)) == 0 || Fail();
}
}

SOCKETS_START StartSockets()
{
    // POSIX sockets need no start for the process, so StopSockets has nothing to undo either.
    return SOCKETS_STARTED;
}

void StopSockets()
{
}

bool ParseAddress(const char* szText, uint32_t* pAddress)
{
    in_addr parsed{};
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
    // Only IPv4 answers are wanted, which makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* pFound = nullptr;
    // getaddrinfo has error codes of its own and they are not stored: GetLastSocketError tells
    // nothing about a failed lookup. When several addresses are found, the first is taken.
    if (getaddrinfo(szHost, nullptr, &hints, &pFound) != 0 || !pFound)
        return false;
    *pAddress = ntohl(reinterpret_cast<const sockaddr_in*>(pFound->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(pFound);
    return true;
}

SOCKET_HANDLE OpenTcpSocket()
{
    // SOCK_CLOEXEC keeps the descriptor from being inherited by programs this process starts.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
    {
        Fail();
        return NO_SOCKET;
    }
    return SOCKET_HANDLE(fd);
}

void CloseSocket(SOCKET_HANDLE hSocket)
{
    if (hSocket != NO_SOCKET)
        close(Fd(hSocket));
}

bool SetSocketBlocking(SOCKET_HANDLE hSocket, bool blocking)
{
    // One call, as ioctlsocket is: the remote-control link switches around
    // every receipt.
    int nonBlocking = blocking ? 0 : 1;
    return ioctl(Fd(hSocket), FIONBIO, &nonBlocking) == 0 || Fail();
}

bool SetSocketTimeouts(SOCKET_HANDLE hSocket, uint32_t sendMilliseconds, uint32_t receiveMilliseconds)
{
    // Stops at the first failure; if the receive limit is refused, the send limit stays set.
    return SetTimeout(Fd(hSocket), SO_SNDTIMEO, sendMilliseconds) &&
           SetTimeout(Fd(hSocket), SO_RCVTIMEO, receiveMilliseconds);
}

bool BindSocket(SOCKET_HANDLE hSocket, const SOCKET_ADDRESS& address)
{
    // Windows binds a port whose old connections still linger; here that
    // takes this option. It does not let two listeners share a port.
    const int reuse = 1;
    setsockopt(Fd(hSocket), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    const sockaddr_in system = ToSystem(address);
    return bind(Fd(hSocket), reinterpret_cast<const sockaddr*>(&system), sizeof(system)) == 0 || Fail();
}

bool ListenOnSocket(SOCKET_HANDLE hSocket, int backlog)
{
    return listen(Fd(hSocket), backlog) == 0 || Fail();
}

// Gives the local address. After a bind to port 0 this is how to learn which port the system
// chose.
bool GetSocketAddress(SOCKET_HANDLE hSocket, SOCKET_ADDRESS* pAddress)
{
    sockaddr_in system{};
    socklen_t size = sizeof(system);
    // A null pAddress fails without touching the stored error; a failed getsockname stores its
    // own.
    if (!pAddress || getsockname(Fd(hSocket), reinterpret_cast<sockaddr*>(&system), &size) != 0)
        return pAddress && Fail();
    *pAddress = FromSystem(system);
    return true;
}

// On a non-blocking socket a connect that has only begun returns false with
// SOCKET_ERROR_WOULD_BLOCK. WaitUntilWritable then shows when the attempt is over, not whether it
// succeeded.
bool ConnectSocket(SOCKET_HANDLE hSocket, const SOCKET_ADDRESS& address)
{
    const sockaddr_in system = ToSystem(address);
    return connect(Fd(hSocket), reinterpret_cast<const sockaddr*>(&system), sizeof(system)) == 0 || Fail();
}

SOCKET_HANDLE AcceptSocket(SOCKET_HANDLE hSocket, SOCKET_ADDRESS* pPeer)
{
    sockaddr_in system{};
    socklen_t size = sizeof(system);
    // Windows hands out the listener's mode; here an accepted socket would
    // otherwise always block.
    const int listenerFlags = fcntl(Fd(hSocket), F_GETFL);
    const int mode = listenerFlags >= 0 && (listenerFlags & O_NONBLOCK) ? SOCK_NONBLOCK : 0;
    // accept4 sets both flags as it creates the descriptor, so another thread cannot start a
    // program in between and pass it on.
    const int fd = accept4(Fd(hSocket), reinterpret_cast<sockaddr*>(&system), &size, SOCK_CLOEXEC | mode);
    if (fd < 0)
    {
        Fail();
        return NO_SOCKET;
    }
    if (pPeer)
        *pPeer = FromSystem(system);
    return SOCKET_HANDLE(fd);
}

long SendOnSocket(SOCKET_HANDLE hSocket, const void* pData, size_t size)
{
    // A peer that has gone must fail the send, not end the process.
    const ssize_t sent = send(Fd(hSocket), pData, size, MSG_NOSIGNAL);
    if (sent < 0)
        Fail();
    // May be less than size; a caller that needs everything sent must send the rest.
    return long(sent);
}

// Returns the bytes read, 0 once the peer has closed its side, or -1 with the error stored.
long ReceiveOnSocket(SOCKET_HANDLE hSocket, void* pBuffer, size_t size)
{
    const ssize_t received = recv(Fd(hSocket), pBuffer, size, 0);
    if (received < 0)
    {
        // Saved first, because the fcntl below may change errno.
        const int error = errno;
        // Here an expired receive time-out reads as "would block"; Windows
        // tells it apart as a time-out, and callers rely on that.
        const int flags = fcntl(Fd(hSocket), F_GETFL);
        const bool timedOut = (error == EAGAIN || error == EWOULDBLOCK) && flags >= 0 && !(flags & O_NONBLOCK);
        t_LastError = timedOut ? SOCKET_ERROR_TIMED_OUT : ToSocketError(error);
    }
    return long(received);
}

namespace
{
// Returns 1 when ready, 0 when the time is up and -1 on failure. An error or hang-up on the socket
// counts as ready too, so the next call on it meets the error.
int WaitFor(SOCKET_HANDLE hSocket, short events, uint32_t milliseconds)
{
    pollfd entry{Fd(hSocket), events, 0};
    // 0xFFFFFFFF waits without end, which poll writes as -1. Larger values than an int holds are
    // capped, since they would turn negative and wait without end as well: 3000000000 becomes
    // 2147483647 ms, nearly 25 days.
    const int limit = milliseconds == 0xFFFFFFFF ? -1 : int(milliseconds > 0x7FFFFFFF ? 0x7FFFFFFF : milliseconds);
    const int ready = poll(&entry, 1, limit);
    // A signal handled during the wait also ends it here, with 10004; the wait is not resumed.
    if (ready < 0)
    {
        Fail();
        return -1;
    }
    // poll reports a closed descriptor as a ready entry, not as a failure, so it is turned into
    // the number EBADF would give.
    if (ready > 0 && (entry.revents & POLLNVAL))
    {
        t_LastError = 10038;
        return -1;
    }
    return ready > 0 ? 1 : 0;
}
}

int WaitUntilReadable(SOCKET_HANDLE hSocket, uint32_t milliseconds)
{
    return WaitFor(hSocket, POLLIN, milliseconds);
}

int WaitUntilWritable(SOCKET_HANDLE hSocket, uint32_t milliseconds)
{
    return WaitFor(hSocket, POLLOUT, milliseconds);
}

int GetLastSocketError()
{
    return t_LastError;
}

std::string GetSocketErrorText(int code)
{
    // Our numbers are Windows Sockets numbers; the system's text needs its own.
    static const struct
    {
        int code;
        int error;
    } s_Errors[] = {{10004, EINTR}, {10013, EACCES}, {10014, EFAULT}, {10022, EINVAL},
                    {10035, EAGAIN}, {10037, EALREADY}, {10038, ENOTSOCK}, {10040, EMSGSIZE},
                    {10045, EOPNOTSUPP}, {10047, EAFNOSUPPORT}, {10048, EADDRINUSE}, {10049, EADDRNOTAVAIL},
                    {10050, ENETDOWN}, {10051, ENETUNREACH}, {10052, ENETRESET}, {10053, ECONNABORTED},
                    {10054, ECONNRESET}, {10055, ENOBUFS}, {10056, EISCONN}, {10057, ENOTCONN},
                    {10058, ESHUTDOWN}, {10060, ETIMEDOUT}, {10061, ECONNREFUSED}, {10065, EHOSTUNREACH}};
    // A code missing from the table is looked up as it is, matching the default of ToSocketError;
    // a new case there needs its row here. Errors merged there do not come back apart: EBADF
    // became 10038 and now reads as ENOTSOCK.
    int error = code;
    for (const auto& entry : s_Errors)
        if (entry.code == code)
            error = entry.error;
    char text[256];
    text[0] = '\0';
    // The GNU strerror_r may answer its own text rather than fill ours.
    const char* szText = strerror_r(error, text, sizeof(text));
    return szText ? szText : text;
}
}
}
