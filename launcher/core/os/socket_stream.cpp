/*
 * Feeds the HTTP library from one socket through a buffer, while limiting time and head size. A
 * read drains the buffer and refills it from the socket only once it is empty; bytes taken between
 * begin_head and end_head are also counted against the limits. All waiting goes through wait_for,
 * which watches both a deadline and the running callback. Unread bytes lie in [begin_, end_) of
 * the buffer and can belong to the next request, so they must survive from one request to the
 * next.
 */
#include "os/socket_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "os/socket_calls.h"

namespace voran::os {
namespace {

using Clock = std::chrono::steady_clock;

// Receive in large pieces: a 50 MB body in 4 KB reads costs tens of thousands of system calls.
constexpr std::size_t kReceiveBuffer = 64 * 1024;
// Waits are cut into slices so that a stopping server is noticed quickly.
constexpr std::chrono::milliseconds kWaitSlice{100};

}  // namespace

LimitedSocketStream::LimitedSocketStream(socket_t sock, StreamLimits limits, std::function<bool()> running)
    : sock_(sock), limits_(limits), running_(std::move(running)), buffer_(kReceiveBuffer) {}

// Must run before each request's head is read, or the counts and deadline of the previous head
// would still apply. Buffered bytes are kept, since they may already be part of this head.
void LimitedSocketStream::begin_head() {
  in_head_ = true;
  head_bytes_ = 0;
  line_bytes_ = 0;
  head_deadline_ = Clock::now() + limits_.head_time;
}

bool LimitedSocketStream::wait_for(sockets::Readiness readiness, Clock::time_point deadline) const {
  for (;;) {
    // An empty callback means no stop check at all.
    if (running_ && !running_()) return false;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    const auto slice = std::min<Clock::duration>(deadline - now, kWaitSlice);
    // Rounded up, because 0.4 ms cut down to 0 would make poll return at once and this loop spin
    // until the deadline.
    const int ready = sockets::wait(sock_, readiness,
                                    static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count()));
    if (ready < 0) return false;
    if (ready > 0) return true;  // readable, writable, or an error the next call reports
  }
}

bool LimitedSocketStream::wait_for_next_request(std::chrono::milliseconds idle) {
  // The last receive may have brought this request along with the previous one; the socket could
  // then stay silent while its bytes wait here.
  if (begin_ < end_) return true;
  return wait_for(sockets::Readiness::Readable, Clock::now() + idle);
}

bool LimitedSocketStream::is_readable() const {
  if (begin_ < end_) return true;
  auto deadline = Clock::now() + limits_.read_timeout;
  // The read timeout starts afresh with each wait but the head deadline does not move. With the
  // default limits, a wait that begins 8 s into a head lasts at most 2 s, not 5.
  if (in_head_) deadline = std::min(deadline, head_deadline_);
  return wait_for(sockets::Readiness::Readable, deadline);
}

bool LimitedSocketStream::is_writable() const {
  return wait_for(sockets::Readiness::Writable, Clock::now() + limits_.write_timeout);
}

// Overwrites the buffer from its start, so it may only be called when nothing unread is left, as
// read ensures.
bool LimitedSocketStream::fill_buffer() {
  if (!is_readable()) return false;
  const ssize_t n = sockets::receive(sock_, buffer_.data(), buffer_.size());
  if (n <= 0) return false;
  begin_ = 0;
  end_ = static_cast<std::size_t>(n);
  return true;
}

// Counts the head's bytes as the library takes them; false once a limit is passed.
bool LimitedSocketStream::head_allows(const char* bytes, std::size_t size) {
  // Reads served from the buffer never wait, so the deadline has to be checked here as well.
  if (Clock::now() > head_deadline_) return false;
  head_bytes_ += size;
  if (head_bytes_ > limits_.head_limit) return false;
  for (std::size_t i = 0; i < size; ++i) {
    // The count carries over between reads, so a line split across them is still measured whole.
    // The carriage return counts and the newline resets: "Host: a" with its line ending reaches 8,
    // then 0.
    line_bytes_ = bytes[i] == '\n' ? 0 : line_bytes_ + 1;
    if (line_bytes_ > limits_.line_limit) return false;
  }
  return true;
}

ssize_t LimitedSocketStream::read(char* ptr, size_t size) {
  if (size == 0) return 0;
  // A peer that closed its side is reported as -1 too, the same as a timeout or an error.
  if (begin_ == end_ && !fill_buffer()) return -1;
  const std::size_t n = std::min(size, end_ - begin_);
  if (in_head_ && !head_allows(buffer_.data() + begin_, n)) return -1;
  std::memcpy(ptr, buffer_.data() + begin_, n);
  begin_ += n;
  return static_cast<ssize_t>(n);
}

ssize_t LimitedSocketStream::write(const char* ptr, size_t size) {
  // Sends once and may take fewer than size bytes; the caller gets the count and has to continue
  // from there.
  if (!is_writable()) return -1;
  return sockets::send(sock_, ptr, size);
}

void LimitedSocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockets::peer_address(sock_, ip, port);
}

void LimitedSocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockets::local_address(sock_, ip, port);
}

void widen_accept_queue(socket_t listening, int backlog) {
  // Calling listen again on a socket that already listens replaces its queue length on Linux.
  if (listening != INVALID_SOCKET) sockets::listen(listening, backlog);
}

void close_connection(socket_t sock) {
  sockets::shutdown_and_close(sock);
}

}  // namespace voran::os
