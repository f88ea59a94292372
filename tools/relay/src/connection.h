// One client connection, plain or TLS: the HTTP request, the WebSocket handshake, the read loop
// with pacing, the write queue and the close. The same type serves every frame family; the
// router hands its frames to the services.
//
// Each connection lives on one io_context that one thread runs, so its own handlers need no
// strand. Frames for it may come from any thread: they go through a small locked outbox, in the
// order they were sent, and the connection's thread drains it — at once when the sender already
// runs on that thread, otherwise after one post for however many frames arrive meanwhile.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/basic_stream_socket.hpp>
#include <boost/asio/basic_waitable_timer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/core/buffered_read_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "frame_router.h"
#include "rate_limiter.h"
#include "relay_options.h"

// The WebSocket close of a buffered plain socket is the socket's own.
namespace boost::beast {
template <class Stream, class Buffer>
void teardown(role_type role, buffered_read_stream<Stream, Buffer>& stream, error_code& ec) {
  using websocket::teardown;
  teardown(role, stream.next_layer(), ec);
}
template <class Stream, class Buffer, class Handler>
void async_teardown(role_type role, buffered_read_stream<Stream, Buffer>& stream, Handler&& handler) {
  using websocket::async_teardown;
  async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}
}  // namespace boost::beast

namespace voran::relay {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

// The concrete executor of a connection's io_context: no type-erased executor to copy per operation.
using ConnectionExecutor = net::io_context::executor_type;
using ConnectionSocket = net::basic_stream_socket<tcp, ConnectionExecutor>;
using TlsConnectionStream = net::ssl::stream<ConnectionSocket>;
// A plain socket read through a small buffer: the WebSocket layer reads at most 1.5 KB at a time,
// so frames that wait together in the socket (a busy peer sends several) come in one system call
// instead of one each. TLS needs none: its records are read whole already.
using PlainConnectionStream = beast::buffered_read_stream<ConnectionSocket, beast::flat_buffer>;
inline constexpr std::size_t kPlainReadAhead = 4096;
using ConnectionTimer =
    net::basic_waitable_timer<std::chrono::steady_clock, net::wait_traits<std::chrono::steady_clock>, ConnectionExecutor>;

// What every connection shares: the router, the limits, a few plain HTTP answers, and the
// registry the server uses to close everyone at shutdown.
struct ConnectionContext {
  const FrameRouter* router = nullptr;
  Limits limits;
  std::string data_dir;
  std::function<void(const std::shared_ptr<Peer>&)> opened;
  std::function<void(std::uint64_t serial)> closed;
  std::atomic<std::uint64_t> next_serial{1};
};

template <class Stream>
class Connection : public Peer, public std::enable_shared_from_this<Connection<Stream>> {
 public:
  template <class... Args>
  Connection(ConnectionContext& context, std::string address, Args&&... args)
      : ws_(std::forward<Args>(args)...),
        executor_(beast::get_lowest_layer(ws_).get_executor()),
        pace_timer_(executor_),
        phase_timer_(executor_),
        context_(context),
        limiter_(context.limits.frames_per_second, context.limits.frame_burst, context.limits.bytes_per_second),
        serial_(context.next_serial++),
        address_(std::move(address)) {}

  // Runs on the connection's own thread.
  void start() {
    if constexpr (!kTls) {
      ws_.next_layer().capacity(kPlainReadAhead);
      ws_.next_layer().buffer().reserve(kPlainReadAhead);  // each read asks for what fits in it
    }
    // The TLS handshake and the HTTP request share one deadline; the WebSocket handshake has its own.
    phase_timer_.expires_after(std::chrono::seconds(10));
    phase_timer_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
      if (ec || self->upgraded_) return;
      beast::error_code ignored;
      beast::get_lowest_layer(self->ws_).close(ignored);
    });
    if constexpr (kTls) {
      ws_.next_layer().async_handshake(net::ssl::stream_base::server,
                                       [self = this->shared_from_this()](beast::error_code ec) {
                                         if (ec) return self->give_up();
                                         self->read_request();
                                       });
    } else {
      read_request();
    }
  }

  void send(Text text) override { post_out(Outgoing{std::move(text), 0}); }

  void close(std::uint16_t code) override { post_out(Outgoing{nullptr, code}); }

  std::uint64_t serial() const override { return serial_; }
  const std::string& address() const override { return address_; }

 private:
  static constexpr bool kTls = std::is_same_v<Stream, TlsConnectionStream>;

  // A frame to write, or (text null) a close with that code once what was sent before is out.
  struct Outgoing {
    Text text;
    std::uint16_t close_code;
  };

  void post_out(Outgoing out) {
    {
      std::lock_guard lock(outbox_mutex_);
      outbox_.push_back(std::move(out));
      if (drain_scheduled_) return;
      drain_scheduled_ = true;
    }
    if (executor_.running_in_this_thread()) return drain();
    net::post(executor_, [self = this->shared_from_this()] { self->drain(); });
  }

  void drain() {
    {
      std::lock_guard lock(outbox_mutex_);
      drain_scheduled_ = false;
      draining_.swap(outbox_);
    }
    for (auto& out : draining_) {
      if (out.text) enqueue(std::move(out.text));
      else request_close(out.close_code);
    }
    draining_.clear();
  }

  // A client that failed before the WebSocket opened: drop its socket now, not at the deadline.
  void give_up() {
    phase_timer_.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).close(ignored);
  }

  void request_close(std::uint16_t code) {
    if (close_requested_ || !open_) return;
    close_requested_ = true;
    close_code_ = code;
    if (!writing_) start_close();
  }

  void read_request() {
    parser_.emplace();
    parser_->header_limit(16 * 1024);
    parser_->body_limit(0);
    http::async_read(ws_.next_layer(), buffer_, *parser_,
                     [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                       if (ec) return self->give_up();
                       self->on_request();
                     });
  }

  void on_request() {
    auto request = parser_->release();
    if (websocket::is_upgrade(request)) return accept(std::move(request));
    answer_plain_http(request);
  }

  // The product pages outside the launcher poll {relay}/version.json; anything else is 404.
  void answer_plain_http(const http::request<http::empty_body>& request) {
    auto response = std::make_shared<http::response<http::string_body>>(http::status::not_found, request.version());
    response->set(http::field::server, "voran-relay");
    response->set(http::field::cache_control, "no-store");
    response->set(http::field::content_type, "text/plain; charset=utf-8");
    if (request.method() == http::verb::get && request.target() == "/version.json") {
      if (auto body = read_version_file()) {
        response->result(http::status::ok);
        response->set(http::field::content_type, "application/json");
        response->set(http::field::access_control_allow_origin, "*");
        response->body() = std::move(*body);
      }
    } else if (request.method() == http::verb::get && request.target() == "/") {
      response->result(http::status::ok);
      response->body() = "voran-relay\n";
    }
    response->keep_alive(false);
    response->prepare_payload();
    http::async_write(ws_.next_layer(), *response,
                      [self = this->shared_from_this(), response](beast::error_code, std::size_t) {
                        self->phase_timer_.cancel();
                        beast::error_code ignored;
                        beast::get_lowest_layer(self->ws_).shutdown(tcp::socket::shutdown_send, ignored);
                      });
  }

  std::optional<std::string> read_version_file() const;

  void accept(http::request<http::empty_body> request) {
    upgraded_ = true;
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = std::chrono::seconds(10);
    timeouts.idle_timeout = std::chrono::seconds(context_.limits.idle_timeout_seconds);
    timeouts.keep_alive_pings = true;
    ws_.set_option(timeouts);
    ws_.read_message_max(context_.limits.max_frame_bytes);
    // Whole messages in one write: no splitting into 4 KiB frames (and one system call for each).
    ws_.auto_fragment(false);
    ws_.text(true);
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(http::field::server, "voran-relay"); }));
    ws_.async_accept(request, [self = this->shared_from_this()](beast::error_code ec) {
      if (ec) return self->give_up();
      self->on_open();
    });
  }

  void on_open() {
    open_ = true;
    buffer_.consume(buffer_.size());
    context_.opened(this->shared_from_this());
    phase_timer_.expires_after(std::chrono::seconds(context_.limits.first_frame_timeout_seconds));
    phase_timer_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
      if (!ec && !self->service_) self->request_close(1008);
    });
    read_frame();
  }

  void read_frame() {
    ws_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code ec, std::size_t size) {
      self->on_frame(ec, size);
    });
  }

  void on_frame(beast::error_code ec, std::size_t size) {
    if (ec) return finish();
    auto self = this->shared_from_this();
    if (!close_requested_) {
      if (ws_.got_text()) {
        // flat_buffer keeps the message in one piece: read it where it lies.
        const auto data = buffer_.data();
        context_.router->on_text(self, std::string_view(static_cast<const char*>(data.data()), data.size()),
                                 service_);
      } else {
        context_.router->on_binary(self, service_);
      }
    }
    buffer_.consume(buffer_.size());
    const auto wait = limiter_.take(size);
    if (wait <= RateLimiter::Clock::duration::zero()) return read_frame();
    pace_timer_.expires_after(wait);
    pace_timer_.async_wait([self](beast::error_code) { self->read_frame(); });
  }

  void enqueue(Text text) {
    if (!open_ || close_requested_) return;
    queued_bytes_ += text->size();
    if (queued_bytes_ > context_.limits.max_queued_bytes) {
      // A reader this far behind would only grow our memory: drop it.
      queue_.clear();
      beast::get_lowest_layer(ws_).close();
      return;
    }
    queue_.push_back(std::move(text));
    if (!writing_) write_next();
  }

  void write_next() {
    writing_ = true;
    ws_.async_write(net::buffer(*queue_.front()),
                    [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->on_written(ec); });
  }

  void on_written(beast::error_code ec) {
    if (!queue_.empty()) {
      queued_bytes_ -= queue_.front()->size();
      queue_.pop_front();
    }
    if (ec) {
      writing_ = false;
      queue_.clear();
      return;
    }
    if (!queue_.empty()) return write_next();
    writing_ = false;
    if (close_requested_) start_close();
  }

  void start_close() {
    ws_.async_close(websocket::close_reason(close_code_), [self = this->shared_from_this()](beast::error_code) {});
  }

  void finish() {
    if (!open_ || finished_) return;
    finished_ = true;
    pace_timer_.cancel();
    phase_timer_.cancel();
    auto self = this->shared_from_this();
    context_.router->on_close(self, service_);
    context_.closed(serial_);
  }

  websocket::stream<Stream> ws_;
  ConnectionExecutor executor_;
  ConnectionTimer pace_timer_;
  ConnectionTimer phase_timer_;  // TLS and HTTP deadline, then the first frame's
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::empty_body>> parser_;
  ConnectionContext& context_;
  RateLimiter limiter_;
  const std::uint64_t serial_;
  const std::string address_;
  FrameService* service_ = nullptr;
  std::mutex outbox_mutex_;
  std::vector<Outgoing> outbox_;
  bool drain_scheduled_ = false;
  std::vector<Outgoing> draining_;  // touched by the connection's thread only
  std::deque<Text> queue_;
  std::size_t queued_bytes_ = 0;
  bool upgraded_ = false;
  bool open_ = false;
  bool writing_ = false;
  bool close_requested_ = false;
  bool finished_ = false;
  std::uint16_t close_code_ = 1000;
};

std::optional<std::string> read_small_file(const std::string& path, std::size_t max_bytes);

template <class Stream>
std::optional<std::string> Connection<Stream>::read_version_file() const {
  return read_small_file(context_.data_dir + "/version.json", 64 * 1024);
}

}  // namespace voran::relay
