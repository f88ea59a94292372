/*
 * Wraps Winsock calls behind the socket interface the rest of the core uses. Results pass through
 * mostly as Winsock gives them, and the failure code stays in the thread's last-error slot until
 * last_error reads it, so read it before making another socket call.
 */
#include "os/socket_calls.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace voran::os::sockets {
namespace {

// Fills ip and port for IPv4 and IPv6; for another family it returns false and leaves both
// untouched.
bool address_text(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    // Ports travel high byte first: 8080 is stored as 1F 90, which a little-endian machine would
    // read as 36895 without the swap.
    port = ntohs(in.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
    port = ntohs(in6.sin6_port);
  } else {
    return false;
  }
  ip = text;
  return true;
}

// recv/send take an int length.
int chunk(std::size_t size) { return static_cast<int>(std::min<std::size_t>(size, 1u << 30)); }

}  // namespace

// Positive means ready, 0 means the time ran out, negative means failure; a negative timeout waits
// without end. A hang-up or socket error also counts as ready, so the following receive or send
// has to tell them apart.
int wait(socket_t sock, Readiness readiness, int timeout_ms) {
  WSAPOLLFD watch{};
  watch.fd = sock;
  watch.events = readiness == Readiness::Readable ? POLLRDNORM : POLLWRNORM;
  return ::WSAPoll(&watch, 1, timeout_ms);
}

// One call may move fewer bytes than asked, so callers go by the returned count; 0 for a non-empty
// buffer means the peer has closed its side.
ssize_t receive(socket_t sock, char* bytes, std::size_t size) { return ::recv(sock, bytes, chunk(size), 0); }

ssize_t send(socket_t sock, const char* bytes, std::size_t size) { return ::send(sock, bytes, chunk(size), 0); }

bool local_address(socket_t sock, std::string& ip, int& port) {
  sockaddr_storage address{};
  int length = sizeof address;
  return ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address_text(address, ip, port);
}

bool peer_address(socket_t sock, std::string& ip, int& port) {
  sockaddr_storage address{};
  int length = sizeof address;
  return ::getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address_text(address, ip, port);
}

void listen(socket_t listening, int backlog) { ::listen(listening, backlog); }

int last_error() { return ::WSAGetLastError(); }

// A successful call need not reset the slot; clearing it first keeps an old error from being
// blamed on the next step.
void clear_last_error() { ::WSASetLastError(0); }

// The texts of the POSIX build for the failures a bind meets, so messages read the same.
std::string error_text(int error) {
  switch (error) {
    // Reached when the failure left no socket error behind.
    case 0: return "bind failed";
    case WSAEADDRINUSE: return "Address already in use";
    case WSAEACCES: return "Permission denied";
    case WSAEADDRNOTAVAIL: return "Cannot assign requested address";
    default: return "socket error " + std::to_string(error);
  }
}

void shutdown_and_close(socket_t sock) {
  ::shutdown(sock, SD_BOTH);
  ::closesocket(sock);
}

// Must run before the bind to have effect: it then stops other sockets from sharing the port, even
// with SO_REUSEADDR.
void claim_port(socket_t sock) {
  BOOL yes = TRUE;
  ::setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
}

}  // namespace voran::os::sockets
