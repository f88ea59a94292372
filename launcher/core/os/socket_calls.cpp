/*
 * Wraps the POSIX socket calls behind functions that also have a Winsock form, so callers need no
 * platform types or flags. Sends and receives repeat after a signal, while an interrupted wait
 * returns early instead. Both address lookups share one conversion from the system's structure to
 * text and a port. Errors stay in errno, to be read before another call overwrites it.
 */
#include "os/socket_calls.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace voran::os::sockets {
namespace {

// Handles IPv4 and IPv6; for another family it returns false and leaves ip and port as they were.
bool address_text(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    // Ports travel in network byte order: the bytes 0x1F 0x90 become 8080 on any host.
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

}  // namespace

int wait(socket_t sock, Readiness readiness, int timeout_ms) {
  pollfd watch{sock, static_cast<short>(readiness == Readiness::Readable ? POLLIN : POLLOUT), 0};
  const int ready = ::poll(&watch, 1, timeout_ms);
  // Less than timeout_ms may have passed here, so a caller with a deadline must consult its own
  // clock, as LimitedSocketStream::wait_for does.
  if (ready < 0 && errno == EINTR) return 0;
  return ready;
}

ssize_t receive(socket_t sock, char* bytes, std::size_t size) {
  for (;;) {
    const ssize_t n = ::recv(sock, bytes, size, 0);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

ssize_t send(socket_t sock, const char* bytes, std::size_t size) {
  for (;;) {
    // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE, which by
    // default ends the process. With it the call fails with EPIPE.
    const ssize_t n = ::send(sock, bytes, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

bool local_address(socket_t sock, std::string& ip, int& port) {
  sockaddr_storage address{};
  // getsockname reads this as the room available and overwrites it with the address's length, so
  // it must be set before each call.
  socklen_t length = sizeof address;
  return ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address_text(address, ip, port);
}

bool peer_address(socket_t sock, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  return ::getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address_text(address, ip, port);
}

void listen(socket_t listening, int backlog) { ::listen(listening, backlog); }

int last_error() { return errno; }

void clear_last_error() { errno = 0; }

// Zero means no error was recorded, for which strerror would describe a success; a fixed text
// stands in.
std::string error_text(int error) { return error != 0 ? std::strerror(error) : "bind failed"; }

// Shutdown comes first because it ends the connection itself, even if another descriptor still
// refers to the socket; close only gives up this one.
void shutdown_and_close(socket_t sock) {
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
}

void claim_port(socket_t sock) {
  int yes = 1;
  ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace voran::os::sockets
