// The system calls on sockets the core makes itself (the HTTP library makes its own): POSIX
// sockets here, Winsock in windows/socket_calls.cpp.
#pragma once

#include <cstddef>
#include <string>

#include <httplib.h>

namespace voran::os::sockets {

enum class Readiness { Readable, Writable };

// Waits up to `timeout_ms` for the readiness: > 0 ready (or an error the next call reports),
// 0 time out, < 0 failure. An interrupted wait counts as a time out (the caller waits again).
int wait(socket_t sock, Readiness readiness, int timeout_ms);

// recv/send, retried while a signal interrupts them; sending never raises SIGPIPE.
ssize_t receive(socket_t sock, char* bytes, std::size_t size);
ssize_t send(socket_t sock, const char* bytes, std::size_t size);

// The numeric address and port of either end; false when the system cannot tell.
bool local_address(socket_t sock, std::string& ip, int& port);
bool peer_address(socket_t sock, std::string& ip, int& port);

void listen(socket_t listening, int backlog);

// The error of the last socket call on this thread (errno; WSAGetLastError on Windows), cleared
// by clear_last_error, and its description ("Address already in use" on both systems).
int last_error();
void clear_last_error();
std::string error_text(int error);

// No more sends or receives, then the socket is closed.
void shutdown_and_close(socket_t sock);

// Before bind: the port is this socket's alone (no other program can bind it too), and a
// restarted launcher may bind it while old connections linger. POSIX: SO_REUSEADDR (not
// SO_REUSEPORT); Windows: SO_EXCLUSIVEADDRUSE (there SO_REUSEADDR would let others take it).
void claim_port(socket_t sock);

}  // namespace voran::os::sockets
