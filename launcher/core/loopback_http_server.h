// The HTTP library's server with our own connection handling: each accepted connection is read
// through a LimitedSocketStream (bounded request and header lines, a time limit for each head,
// large receive pieces) by one of the ConnectionWorkers; the library still parses every request
// and calls the routes as before.
#pragma once

#include <httplib.h>

#include "os/socket_stream.h"

namespace voran {

class LoopbackHttpServer final : public httplib::Server {
 public:
  explicit LoopbackHttpServer(os::StreamLimits limits = {});

  // After a successful bind: lets as many connections wait to be accepted as can be served.
  void widen_accept_queue();

 private:
  bool process_and_close_socket(socket_t sock) override;

  os::StreamLimits limits_;
};

// Connections served at once before new ones wait.
inline constexpr std::size_t kMaxConnectionThreads = 128;

}  // namespace voran
