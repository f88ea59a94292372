// The listening server: io_context with its threads, the acceptor (plain or TLS), the registry of
// open connections, and the clean stop on SIGTERM/SIGINT.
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
  RelayServer(const Options& options, boost::asio::io_context& io, const FrameRouter& router);

  // Binds and listens; the error is one sentence for the operator.
  std::expected<std::uint16_t, std::string> listen();
  // Closes every connection (going away), then stops accepting. `done` runs when all have closed
  // or the grace period has passed.
  void shut_down(std::function<void()> done);

  std::size_t connection_count();

 private:
  void accept_next();
  void on_accepted(tcp::socket socket);

  const Options& options_;
  net::io_context& io_;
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
