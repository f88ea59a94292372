// One loopback HTTP server per product (127.0.0.1 at the catalog port).
//
// Threads: the HTTP library accepts connections on the server's own thread; each connection is
// read by a thread of its own (LoopbackHttpServer, up to 128 at once) with bounded head lines
// and a time limit for each request head. Ordinary requests (pages, assets, hello, title, closed, play, game pages) are
// handled one at a time under the server's request lock, in arrival order, as if on one server
// thread. Project-file requests (`/__vl/fs/...`) are handed to the FileApiHandler outside that
// lock, each on its own pool thread, so a native dialog never blocks the server.
//
// A server that cannot bind its port records the busy-port sentence in the Product Error Table
// and ends; the other product is not affected.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "catalog.h"
#include "engine_bridge.h"
#include "loopback_http_server.h"
#include "product_error_table.h"

namespace voran {

struct ProductServerConfig {
  const CatalogEntry* product = nullptr;
  std::filesystem::path products_folder;
  std::shared_ptr<ProductErrorTable> errors;
  std::shared_ptr<EngineBridge> bridge;  // set for `engine` only
  // Port to bind; 0 binds any free port (tests). The Host Check and origin use the bound port.
  std::uint16_t port = 0;
};

class ProductServer {
 public:
  explicit ProductServer(ProductServerConfig config);
  ~ProductServer();  // stops and joins
  ProductServer(const ProductServer&) = delete;
  ProductServer& operator=(const ProductServer&) = delete;

  // Starts the server thread and returns at once.
  void start();
  // Blocks until the port is bound or binding failed. True when listening.
  bool wait_until_started();
  // The bound port (valid after wait_until_started() returned true).
  std::uint16_t port() const;
  // Stops accepting and joins the server thread (used by the test host and tests).
  void stop();

  const ProductServerConfig& config() const { return config_; }

 private:
  void run();

  ProductServerConfig config_;
  std::unique_ptr<LoopbackHttpServer> http_;
  std::mutex request_lock_;  // serialises ordinary requests
  std::thread thread_;
  std::mutex state_mutex_;
  std::condition_variable state_changed_;
  enum class State { Idle, Starting, Listening, Failed, Ended } state_ = State::Idle;
  std::uint16_t bound_port_ = 0;
};

// The message recorded when a product's port cannot be bound.
std::string busy_port_message(const CatalogEntry& product, std::uint16_t port,
                              const std::string& error);

}  // namespace voran
