// A blocking WebSocket client for the relay tests (Boost.Beast), with a receive time-out.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

namespace voran::relay::testing {

using nlohmann::json;

class WsClient {
 public:
  explicit WsClient(std::uint16_t port, std::chrono::milliseconds timeout = std::chrono::seconds(10));

  void send(const json& frame);
  void send_text(const std::string& text);
  void send_binary(const std::string& bytes);

  // The next frame; throws on time-out or close.
  json read();
  // The next frame, which must have type `type` (throws with what came instead).
  json expect(const std::string& type);
  // Sends a ping and reads up to its pong: everything the relay did for our earlier frames is
  // done. Frames that arrive in between are returned.
  std::vector<json> sync();
  // True when the relay closes the connection (frames before the close are skipped).
  bool closed_by_relay();
  std::optional<std::uint16_t> close_code() const { return close_code_; }
  void close();
  boost::asio::ip::tcp::socket& socket() { return ws_.next_layer(); }

 private:
  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
  boost::beast::flat_buffer buffer_;
  std::optional<std::uint16_t> close_code_;
};

}  // namespace voran::relay::testing
