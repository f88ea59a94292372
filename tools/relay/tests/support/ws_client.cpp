#include "ws_client.h"

#include <sys/socket.h>

#include <boost/asio/connect.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <stdexcept>

namespace voran::relay::testing {

namespace net = boost::asio;
namespace beast = boost::beast;

WsClient::WsClient(std::uint16_t port, std::chrono::milliseconds timeout) : ws_(io_) {
  net::ip::tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), port);
  ws_.next_layer().connect(endpoint);
  timeval tv{};
  tv.tv_sec = timeout.count() / 1000;
  tv.tv_usec = (timeout.count() % 1000) * 1000;
  setsockopt(ws_.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ws_.read_message_max(64u << 20);
  ws_.handshake("127.0.0.1:" + std::to_string(port), "/");
}

void WsClient::send(const json& frame) { send_text(frame.dump()); }

void WsClient::send_text(const std::string& text) {
  ws_.text(true);
  ws_.write(net::buffer(text));
}

void WsClient::send_binary(const std::string& bytes) {
  ws_.binary(true);
  ws_.write(net::buffer(bytes));
}

json WsClient::read() {
  buffer_.consume(buffer_.size());
  beast::error_code ec;
  ws_.read(buffer_, ec);
  if (ec == beast::websocket::error::closed) {
    close_code_ = ws_.reason().code;
    throw std::runtime_error("closed by the relay");
  }
  if (ec) throw std::runtime_error("read failed: " + ec.message());
  return json::parse(beast::buffers_to_string(buffer_.data()));
}

json WsClient::expect(const std::string& type) {
  json frame = read();
  if (frame.value("t", "") != type) throw std::runtime_error("expected " + type + ", got " + frame.dump());
  return frame;
}

std::vector<json> WsClient::sync() {
  send(json{{"t", "ping"}});
  std::vector<json> others;
  for (;;) {
    json frame = read();
    if (frame.value("t", "") == "pong") return others;
    others.push_back(std::move(frame));
  }
}

bool WsClient::closed_by_relay() {
  for (int i = 0; i < 100000; ++i) {
    buffer_.consume(buffer_.size());
    beast::error_code ec;
    ws_.read(buffer_, ec);
    if (ec == beast::websocket::error::closed) {
      close_code_ = ws_.reason().code;
      return true;
    }
    // A time-out means the relay kept the connection; any other failure means it is gone.
    if (ec == net::error::would_block || ec == net::error::try_again || ec == net::error::timed_out) return false;
    if (ec) return true;
  }
  return false;
}

void WsClient::close() {
  beast::error_code ignored;
  ws_.close(beast::websocket::close_code::normal, ignored);
}

}  // namespace voran::relay::testing
