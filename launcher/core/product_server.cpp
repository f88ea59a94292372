#include "product_server.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <httplib.h>

#include "engine_routes.h"
#include "loopback_origin.h"
#include "loopback_http_server.h"
#include "os/socket_calls.h"
#include "page_serving.h"
#include "request_body.h"
#include "request_gate.h"
#include "response_writer.h"

namespace voran {

namespace {

constexpr std::string_view kFilePrefix = "/__vl/fs/";
constexpr std::string_view kGamePrefix = "/__game/";

// Methods whose requests reach the library's body-reader routes; every other method is answered
// before routing, without touching a body.
bool uses_body_reader(const std::string& method) {
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

// Watches whether a handler read the whole body. A body left unread would be taken for the
// next request on a kept-alive connection, so such answers close the connection instead.
class TrackedBody {
 public:
  explicit TrackedBody(const httplib::ContentReader* reader)
      : reader_(
            [this, reader](httplib::ContentReceiver receiver) {
              used_ = true;
              bool stopped = false;
              bool ok = reader && (*reader)([&](const char* data, std::size_t size) {
                if (receiver(data, size)) return true;
                stopped = true;
                return false;
              });
              complete_ = ok && !stopped;
              return ok;
            },
            [this](httplib::MultipartContentHeader, httplib::ContentReceiver) {
              used_ = true;  // multipart bodies are not part of any route: never complete
              return false;
            }) {}

  const httplib::ContentReader& reader() const { return reader_; }
  bool fully_read() const { return used_ && complete_; }

 private:
  httplib::ContentReader reader_;
  bool used_ = false;
  bool complete_ = false;
};

// The busy port's description from the operating system, e.g. "Address already in use".
std::string bind_error_text(int error) { return os::sockets::error_text(error); }

}  // namespace

std::string busy_port_message(const CatalogEntry& product, std::uint16_t port,
                              const std::string& error) {
  return "El puerto " + std::to_string(port) + " está ocupado por otro programa, así que " +
         std::string(product.name) +
         " no puede abrirse. Cierra ese programa y vuelve a abrir el Launcher. (" + error + ")";
}

// Routing of one request, shared by both entry points of the library.
class RequestRouter {
 public:
  RequestRouter(const ProductServerConfig& config, std::uint16_t port, std::mutex& lock)
      : config_(config), port_(port), lock_(lock) {}

  void route(const httplib::Request& request, httplib::Response& response,
             const httplib::ContentReader& body) {
    if (!passes_host_check(request, port_)) return ordinary([&] { write_refusal(response, 421); });
    const auto path = request_path(request.target);
    auto* bridge = config_.bridge.get();
    if (bridge == nullptr) return ordinary([&] { serve(request, path, response); });
    if (request.method == "POST" && is_bridge_post(path)) {
      if (!passes_request_gate(request, bridge->token, port_))
        return ordinary([&] { write_refusal(response, 403); });
      if (path.starts_with(kFilePrefix)) return file_api(*bridge, request, path, response, body);
      return ordinary([&] { bridge_post(*bridge, request, path, response, body); });
    }
    if (request.method == "GET" && path == "/__vl/hello")
      return ordinary([&] { answer_hello(*bridge, response); });
    if (request.method == "GET" && path.starts_with(kGamePrefix))
      return ordinary([&] { answer_game_page(*bridge, path.substr(kGamePrefix.size()), response); });
    ordinary([&] { serve(request, path, response); });
  }

 private:
  static bool is_bridge_post(std::string_view path) {
    return path.starts_with(kFilePrefix) || path == "/__vl/title" || path == "/__vl/closed" ||
           path == "/__vl/play";
  }

  // Ordinary requests run one at a time, as on a single server thread.
  template <class Work>
  void ordinary(Work&& work) {
    std::lock_guard hold(lock_);
    work();
  }

  void serve(const httplib::Request& request, std::string_view path, httplib::Response& response) {
    serve_page_or_asset(request.method, path, *config_.product, config_.products_folder, response);
  }

  void bridge_post(EngineBridge& bridge, const httplib::Request& request, std::string_view path,
                   httplib::Response& response, const httplib::ContentReader& body) {
    if (path == "/__vl/title") return answer_title(bridge, request, body, response);
    if (path == "/__vl/closed") return answer_closed(bridge, response);
    answer_play(bridge, port_, request, body, response);
  }

  // Project-file requests leave the ordinary path: a dialog may stay open for minutes.
  void file_api(EngineBridge& bridge, const httplib::Request& request, std::string_view path,
                httplib::Response& response, const httplib::ContentReader& body) {
    if (!bridge.file_api) return write_refusal(response, 404);
    try {
      bridge.file_api->handle(std::string(path.substr(kFilePrefix.size())), request, response,
                              body);
    } catch (...) {
      write_refusal(response, 500);
    }
  }

  const ProductServerConfig& config_;
  std::uint16_t port_;
  std::mutex& lock_;
};

ProductServer::ProductServer(ProductServerConfig config) : config_(std::move(config)) {}

ProductServer::~ProductServer() { stop(); }

void ProductServer::start() {
  {
    std::lock_guard hold(state_mutex_);
    if (state_ != State::Idle) return;
    state_ = State::Starting;
  }
  http_ = std::make_unique<LoopbackHttpServer>();
  thread_ = std::thread([this] { run(); });
}

bool ProductServer::wait_until_started() {
  std::unique_lock hold(state_mutex_);
  state_changed_.wait(hold, [this] { return state_ != State::Starting; });
  return state_ == State::Listening;
}

std::uint16_t ProductServer::port() const { return bound_port_; }

void ProductServer::stop() {
  if (!thread_.joinable()) return;
  // The library ignores stop() until its accept loop runs, so ask until the thread has ended.
  for (;;) {
    http_->stop();
    {
      std::lock_guard hold(state_mutex_);
      if (state_ == State::Ended || state_ == State::Failed) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  thread_.join();
}

void ProductServer::run() {
  auto& http = *http_;
  // Head and body leave in separate writes: without TCP_NODELAY every answer waits for the
  // peer's delayed acknowledgement (about 40 ms on loopback).
  http.set_tcp_nodelay(true);
  // The library's default is SO_REUSEPORT, which would let a second launcher (or any program of
  // the same user doing the same) share our port silently instead of failing to bind. Plain
  // SO_REUSEADDR only allows a restart while old connections linger in TIME_WAIT.
  http.set_socket_options([](socket_t sock) { os::sockets::claim_port(sock); });
  http.set_keep_alive_max_count(100);

  os::sockets::clear_last_error();
  int port = config_.port == 0 ? http.bind_to_any_port(std::string(kLoopbackAddress))
                               : (http.bind_to_port(std::string(kLoopbackAddress), config_.port) ? config_.port : -1);
  const int bind_errno = os::sockets::last_error();
  if (port <= 0) {
    if (config_.errors)
      config_.errors->record(std::string(config_.product->id),
                             busy_port_message(*config_.product, config_.port,
                                               bind_error_text(bind_errno)));
    std::lock_guard hold(state_mutex_);
    state_ = State::Failed;
    state_changed_.notify_all();
    return;
  }
  bound_port_ = static_cast<std::uint16_t>(port);
  http_->widen_accept_queue();
  auto router = std::make_shared<RequestRouter>(config_, bound_port_, request_lock_);

  http.set_pre_routing_handler([router](const httplib::Request& request,
                                        httplib::Response& response) {
    // The library would cut answers to a Range header or compress them on request; our answers
    // are always whole and plain, so those two request headers are dropped before routing.
    auto& own = const_cast<httplib::Request&>(request);  // the library's own, non-const object
    own.ranges.clear();
    own.headers.erase("Accept-Encoding");
    // Every route reads its body as raw bytes. Declared as a multipart form or as compressed,
    // the library would parse or inflate the body itself (failing our plain readers, or handing
    // over other bytes than were sent), so those declarations are dropped.
    if (own.is_multipart_form_data()) own.headers.erase("Content-Type");
    own.headers.erase("Content-Encoding");
    if (uses_body_reader(request.method)) return httplib::Server::HandlerResponse::Unhandled;
    TrackedBody no_body(nullptr);
    router->route(request, response, no_body.reader());
    return httplib::Server::HandlerResponse::Handled;
  });
  auto with_body = [router](const httplib::Request& request, httplib::Response& response,
                            const httplib::ContentReader& reader) {
    TrackedBody body(&reader);
    router->route(request, response, body.reader());
    if (declares_body(request) && !body.fully_read()) response.set_header("Connection", "close");
  };
  http.Post(".*", with_body);
  http.Put(".*", with_body);
  http.Patch(".*", with_body);
  http.Delete(".*", with_body);
  http.set_exception_handler([](const httplib::Request&, httplib::Response& response,
                                std::exception_ptr) { write_refusal(response, 500); });
  http.set_post_routing_handler(
      [](const httplib::Request&, httplib::Response& response) { enforce_response_headers(response); });

  {
    std::lock_guard hold(state_mutex_);
    state_ = State::Listening;
    state_changed_.notify_all();
  }
  http.listen_after_bind();
  std::lock_guard hold(state_mutex_);
  state_ = State::Ended;
}

}  // namespace voran
