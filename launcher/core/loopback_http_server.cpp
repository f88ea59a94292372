/*
 * Hands accepted connections to a ConnectionWorkers queue and feeds each one to the library's
 * process_request through a limited stream. The constructor sets the queue and the limits that
 * each connection copies. The socket is closed once its requests end.
 */
#include "loopback_http_server.h"

#include <chrono>

#include "connection_workers.h"

namespace voran {

LoopbackHttpServer::LoopbackHttpServer(os::StreamLimits limits) : limits_(limits) {
  new_task_queue = [] { return new ConnectionWorkers(kMaxConnectionThreads); };
}

void LoopbackHttpServer::widen_accept_queue() {
  os::widen_accept_queue(svr_sock_, static_cast<int>(kMaxConnectionThreads));
}

// The library's keep-alive loop, over our stream: up to the keep-alive count of requests, each
// after waiting at most the keep-alive time for it to begin.
bool LoopbackHttpServer::process_and_close_socket(socket_t sock) {
  using std::chrono::duration_cast;
  using std::chrono::microseconds;
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  // A copy, because connections on other threads read limits_ while the timeouts are replaced
  // here.
  os::StreamLimits limits = limits_;
  limits.read_timeout = duration_cast<milliseconds>(seconds(read_timeout_sec_) + microseconds(read_timeout_usec_));
  limits.write_timeout = duration_cast<milliseconds>(seconds(write_timeout_sec_) + microseconds(write_timeout_usec_));
  os::LimitedSocketStream stream(sock, limits, [this] { return svr_sock_ != INVALID_SOCKET; });
  bool served = false;
  for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
    if (!stream.wait_for_next_request(std::chrono::seconds(keep_alive_timeout_sec_))) break;
    stream.begin_head();
    bool connection_closed = false;
    // The last permitted request is announced as such, so the library ends the connection with it;
    // the callback runs once the headers are parsed, before the body is read.
    served = process_request(stream, left == 1, connection_closed,
                             [&stream](httplib::Request&) { stream.end_head(); });
    if (!served || connection_closed) break;
  }
  os::close_connection(sock);
  return served;
}

}  // namespace voran
