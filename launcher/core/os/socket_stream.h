// The byte stream of one accepted HTTP connection, handed to the HTTP library in place of its
// own socket stream.
//
// Why our own: the library buffers a request line or a header line without any bound (a 1 GiB
// line costs 1 GiB, and the allocator keeps it afterwards), gives a head that arrives one byte
// a second all the time it wants, and reads bodies a few kilobytes per system call, each after a
// poll. This stream keeps the library's parsing untouched and only decides what it may read:
//   - while a request's head is being read, no line may pass `line_limit` bytes and the whole
//     head not `head_limit`, and the head must be complete within `head_time`; past any of
//     these the stream reports an error and the library closes the connection;
//   - bytes come from the socket in large pieces into a buffer the library's small reads drain.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include <httplib.h>

#include "os/socket_calls.h"

namespace voran::os {

struct StreamLimits {
  std::size_t line_limit = 16 * 1024;
  std::size_t head_limit = 64 * 1024;
  std::chrono::milliseconds head_time{10'000};
  std::chrono::milliseconds read_timeout{5'000};
  std::chrono::milliseconds write_timeout{5'000};
};

class LimitedSocketStream final : public httplib::Stream {
 public:
  // `running` is asked while waiting, so a stopping server does not wait for a slow peer.
  LimitedSocketStream(socket_t sock, StreamLimits limits, std::function<bool()> running);

  // A new request begins: its head is counted and timed from now.
  void begin_head();
  // The library has read the head; what follows is a body (or the next request).
  void end_head() { in_head_ = false; }

  // Waits until the peer sends the next request (or has sent it already), for at most `idle`.
  bool wait_for_next_request(std::chrono::milliseconds idle);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return sock_; }

 private:
  // Polls until `events` are ready, the deadline passes (false) or the server stops (false).
  bool wait_for(sockets::Readiness readiness, std::chrono::steady_clock::time_point deadline) const;
  bool fill_buffer();
  bool head_allows(const char* bytes, std::size_t size);

  socket_t sock_;
  StreamLimits limits_;
  std::function<bool()> running_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool in_head_ = false;
  std::size_t head_bytes_ = 0;
  std::size_t line_bytes_ = 0;
  std::chrono::steady_clock::time_point head_deadline_{};
};

// Lets up to `backlog` connections wait to be accepted. The library listens with a queue of 5:
// a page opening many connections at once would see some of them dropped and retried a second
// or more later by the system.
void widen_accept_queue(socket_t listening, int backlog);

// Ends the connection: no more sends or receives, then the descriptor is closed.
void close_connection(socket_t sock);

}  // namespace voran::os
