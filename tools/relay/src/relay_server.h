// The listening server: one io_context per thread, the acceptor (plain or TLS) handing new
// connections to them in turn, the registry of open connections, and the clean stop on
// SIGTERM/SIGINT.
#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl/context.hpp>

#include "connection.h"
#include "frame_router.h"
#include "relay_options.h"

namespace voran::relay {

class RelayServer {
 public:
  // `workers` run the connections; the acceptor and the shutdown run on the first.
  RelayServer(const Options& options, const std::vector<net::io_context*>& workers, const FrameRouter& router);

  // Binds and listens; the error is one sentence for the operator.
  std::expected<std::uint16_t, std::string> listen();
  // Closes every connection (going away), then stops accepting. `done` runs when all have closed
  // or the grace period has passed.
  void shut_down(std::function<void()> done);

  std::size_t connection_count();

 private:
  void accept_next();
  void on_accepted(ConnectionSocket socket);

  const Options& options_;
  std::vector<net::io_context*> workers_;
  std::size_t next_worker_ = 0;
  tcp::acceptor acceptor_;
  std::unique_ptr<net::ssl::context> tls_;
  ConnectionContext context_;
  std::mutex mutex_;
  std::unordered_map<std::uint64_t, std::weak_ptr<Peer>> open_;
  bool stopping_ = false;
};

// Runs the relay until SIGTERM or SIGINT; prints "ready" once listening. Returns the exit status.
int run_relay(const Options& options);

}  // namespace voran::relay
