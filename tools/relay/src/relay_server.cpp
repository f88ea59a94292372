/*
 * Accepts client connections and runs the whole process around them. run_relay makes one
 * io_context per thread, opens the services and starts a RelayServer, whose acceptor deals each
 * new socket to the next worker. Connections report to the opened and closed callbacks, which keep
 * the open_ registry; mutex_ guards that and stopping_, as connections live on several threads. A
 * signal stops the rooms first, then the connections, and the bus and workers last.
 */
#include "relay_server.h"

#include <malloc.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <openssl/err.h>
#include <openssl/x509.h>

#include "pairing_service.h"
#include "room_service.h"
#include "cluster_bus.h"

namespace voran::relay {

// An unreadable file and one that is too large both give nullopt. A file of exactly max_bytes is
// still accepted.
std::optional<std::string> read_small_file(const std::string& path, std::size_t max_bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Grows with what is read: the limit (256 MB for projects) is never allocated up front.
  std::string data;
  char block[64 * 1024];
  // The last read usually fills only part of the block and fails, so gcount decides whether a tail
  // is left. A 100 KiB file comes as 64 KiB, then 36 KiB, then nothing.
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    data.append(block, static_cast<std::size_t>(in.gcount()));
    if (data.size() > max_bytes) return std::nullopt;
  }
  return data;
}

// The callbacks capture this, and options and router are kept by reference or pointer, so all
// three must outlive the connections.
RelayServer::RelayServer(const Options& options, const std::vector<net::io_context*>& workers,
                         const FrameRouter& router)
    : options_(options), workers_(workers), acceptor_(*workers.front()) {
  context_.router = &router;
  context_.limits = options.limits;
  context_.data_dir = options.data_dir;
  context_.opened = [this](const std::shared_ptr<Peer>& peer) {
    std::lock_guard lock(mutex_);
    open_[peer->serial()] = peer;
    // A connection accepted just before the shutdown may register after shut_down has copied the
    // registry. It would miss that round of closes, so it is closed here.
    if (stopping_) peer->close(1001);
  };
  context_.closed = [this](std::uint64_t serial) {
    std::lock_guard lock(mutex_);
    open_.erase(serial);
  };
}

// Returns the port really bound, which matters when port 0 asked the system to choose one. In the
// chain of socket calls the first error skips the rest and is the one reported.
std::expected<std::uint16_t, std::string> RelayServer::listen() {
  if (!options_.tls_cert.empty()) {
    tls_ = std::make_unique<net::ssl::context>(net::ssl::context::tls_server);
    beast::error_code ec;
    tls_->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                      net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 | net::ssl::context::no_tlsv1_1);
    tls_->use_certificate_chain_file(options_.tls_cert, ec);
    if (ec) return std::unexpected("no se pudo leer el certificado " + options_.tls_cert + ": " + ec.message());
    tls_->use_private_key_file(options_.tls_key, net::ssl::context::pem, ec);
    // OpenSSL compares the key with the certificate already loaded, so the certificate has to be
    // read first for this message to appear.
    if (ec && ec.category() == net::error::get_ssl_category() &&
        ERR_GET_REASON(static_cast<unsigned long>(ec.value())) == X509_R_KEY_VALUES_MISMATCH)
      return std::unexpected("la clave " + options_.tls_key + " no corresponde al certificado " + options_.tls_cert);
    if (ec) return std::unexpected("no se pudo leer la clave " + options_.tls_key + ": " + ec.message());
  }
  beast::error_code ec;
  auto address = net::ip::make_address(options_.bind, ec);
  if (ec) return std::unexpected("dirección de escucha no válida: " + options_.bind);
  tcp::endpoint endpoint(address, options_.port);
  acceptor_.open(endpoint.protocol(), ec);
  // Lets a restarted relay bind again while connections of the previous run are still in
  // TIME_WAIT.
  if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
  if (ec)
    return std::unexpected("no se pudo escuchar en " + options_.bind + ":" + std::to_string(options_.port) + ": " +
                           ec.message());
  accept_next();
  return acceptor_.local_endpoint().port();
}

// One accept is pending at a time and its handler starts the next. The socket is created on the
// chosen worker's executor; with three workers the turns go 0, 1, 2, 0. Only closing the acceptor
// ends the chain, and other errors just try again.
void RelayServer::accept_next() {
  net::io_context& worker = *workers_[next_worker_];
  next_worker_ = (next_worker_ + 1) % workers_.size();
  acceptor_.async_accept(worker.get_executor(), [this](beast::error_code ec, ConnectionSocket socket) {
    if (ec == net::error::operation_aborted) return;
    if (!ec) on_accepted(std::move(socket));
    accept_next();
  });
}

void RelayServer::on_accepted(ConnectionSocket socket) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || open_.size() >= options_.limits.max_connections) return;  // socket closes here
  }
  beast::error_code ec;
  socket.set_option(tcp::no_delay(true), ec);
  // This fails when the client has already gone; the address is then "?".
  auto remote = socket.remote_endpoint(ec);
  std::string address = ec ? std::string("?") : remote.address().to_string();
  const auto executor = socket.get_executor();
  if (tls_) {
    auto connection =
        std::make_shared<Connection<TlsConnectionStream>>(context_, std::move(address), std::move(socket), *tls_);
    // This code runs on the acceptor's thread, so the start is posted to the connection's own
    // worker. The lambda keeps the connection alive until then.
    net::post(executor, [connection] { connection->start(); });
  } else {
    auto connection =
        std::make_shared<Connection<PlainConnectionStream>>(context_, std::move(address), std::move(socket));
    net::post(executor, [connection] { connection->start(); });
  }
}

std::size_t RelayServer::connection_count() {
  std::lock_guard lock(mutex_);
  return open_.size();
}

void RelayServer::shut_down(std::function<void()> done) {
  std::vector<std::shared_ptr<Peer>> peers;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& [serial, weak] : open_)
      if (auto peer = weak.lock()) peers.push_back(std::move(peer));
  }
  beast::error_code ignored;
  // Aborts the pending accept, which ends the accept_next chain.
  acceptor_.close(ignored);
  // Closed from a copy, outside mutex_, because the closed callback takes that mutex too.
  for (auto& peer : peers) peer->close(1001);
  // Wait for the close handshakes, but not for ever: a peer that does not answer is cut off.
  auto timer = std::make_shared<net::steady_timer>(*workers_.front());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [this, timer, deadline, done, poll] {
    if (connection_count() == 0 || std::chrono::steady_clock::now() >= deadline) {
      done();
      *poll = nullptr;  // breaks the self-reference
      return;
    }
    timer->expires_after(std::chrono::milliseconds(20));
    timer->async_wait([poll](beast::error_code) {
      if (*poll) (*poll)();
    });
  };
  (*poll)();
}

int run_relay(const Options& options) {
  // Freed memory stays with the process up to a bound instead of going back to the kernel after
  // every burst: each return (brk or madvise) flushes the page tables of every thread, and the
  // relay frees and reallocates the same frames and SQLite buffers thousands of times a second.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_TOP_PAD, 4 << 20);
  const int thread_count =
      options.threads > 0 ? options.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // One io_context per thread, each run by that thread alone (hence the hint: no locking inside).
  std::vector<std::unique_ptr<net::io_context>> contexts;
  // The contexts are declared before the bus, services and server so that they are destroyed after
  // them; timers and sockets must not outlive their io_context.
  std::vector<net::io_context*> workers;
  for (int i = 0; i < thread_count; ++i) {
    contexts.push_back(std::make_unique<net::io_context>(1));
    workers.push_back(contexts.back().get());
  }
  net::io_context& io = *workers.front();
  std::unique_ptr<ClusterBus> bus;
  if (!options.redis_url.empty()) {
    auto connected = ClusterBus::connect(options.redis_url);
    if (!connected) {
      std::cerr << "voran-relay: " << connected.error() << "\n";
      return 1;
    }
    bus = std::move(*connected);
  }
  auto rooms = RoomService::open(options, io, bus.get());
  if (!rooms) {
    std::cerr << "voran-relay: " << rooms.error() << "\n";
    return 1;
  }
  auto pairing = std::make_shared<PairingService>(options.limits, bus.get());
  FrameRouter router;
  router.add(pairing);
  router.add(*rooms);
  RelayServer server(options, workers, router);
  // This only queues an accept. No client is handled before io.run below, so the rooms and the bus
  // can still be started after it, and a port that cannot be bound starts neither.
  auto port = server.listen();
  if (!port) {
    std::cerr << "voran-relay: " << port.error() << "\n";
    return 1;
  }

  (*rooms)->start();
  if (bus) bus->start(*pairing, **rooms);

  // The other threads wait for work until the shutdown stops their io_context.
  std::vector<net::executor_work_guard<net::io_context::executor_type>> keep_running;
  for (auto* worker : workers) keep_running.push_back(net::make_work_guard(*worker));
  net::signal_set signals(io, SIGTERM, SIGINT);
  signals.async_wait([&](beast::error_code, int) {
    (*rooms)->stop();
    server.shut_down([&] {
      if (bus) bus->stop();
      // The workers stop last because the close handshakes need them running.
      for (auto* worker : workers) worker->stop();
    });
  });
  std::cout << "ready" << std::endl;

  std::vector<std::thread> threads;
  // Worker 0 runs on the calling thread, so the extra threads begin at 1.
  for (std::size_t i = 1; i < workers.size(); ++i) threads.emplace_back([worker = workers[i]] { worker->run(); });
  io.run();
  for (auto& thread : threads) thread.join();
  return 0;
}

}  // namespace voran::relay
