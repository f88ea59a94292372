// Limits and failures of a real voran-relay: size, pacing, silent or vanishing clients, shutdown.
#include <gtest/gtest.h>

#include <boost/asio/write.hpp>
#include <boost/beast/http.hpp>

#include <fstream>

#include "relay_process.h"
#include "ws_client.h"

namespace voran::relay::testing {
namespace {

// Drives a real relay over loopback sockets to check what it does when a client sends too much,
// sends too fast, vanishes, stays silent or speaks plain HTTP, and when it's told to stop. Each
// test starts its own relay, so options and keys don't carry over. Sessions come from pair_up,
// which reads `hosted`, `joined` and the host's `peer` before it returns, so the next frame the
// host reads was caused by the test itself.
std::pair<std::unique_ptr<WsClient>, std::unique_ptr<WsClient>> pair_up(const RelayProcess& relay,
                                                                        const std::string& key) {
  auto host = std::make_unique<WsClient>(relay.port());
  host->send({{"t", "host"}, {"key", key}});
  host->expect("hosted");
  auto guest = std::make_unique<WsClient>(relay.port());
  guest->send({{"t", "join"}, {"key", key}});
  guest->expect("joined");
  host->expect("peer");
  return {std::move(host), std::move(guest)};
}

TEST(Limits, FrameAboveTheLimitClosesOnlyThatConnection) {
  RelayProcess relay({"--max-frame", "4096"});
  auto [host, guest] = pair_up(relay, "121212");
  // The JSON around the payload adds only a few characters, so this frame stays under 4096 bytes
  // and the 5000-character one goes over.
  guest->send({{"t", "d"}, {"d", std::string(3000, 'a')}});
  EXPECT_EQ(host->expect("d")["d"].get<std::string>().size(), 3000u);

  guest->send({{"t", "d"}, {"d", std::string(5000, 'a')}});
  EXPECT_TRUE(guest->closed_by_relay());
  EXPECT_EQ(guest->close_code(), 1009);  // message too big
  EXPECT_EQ(host->expect("peer")["ev"], "close");
  // Nothing of the refused frame reached the host, and the relay goes on serving.
  EXPECT_TRUE(host->sync().empty());
  WsClient next(relay.port());
  // The host's session outlives the guest that was cut off, so its key still takes a guest.
  next.send({{"t", "join"}, {"key", "121212"}});
  next.expect("joined");
}

TEST(Limits, FastSenderIsPacedAndLosesNothing) {
  RelayProcess relay({"--rate", "20", "--burst", "5"});
  auto [host, guest] = pair_up(relay, "343434");
  const int count = 45;
  auto start = std::chrono::steady_clock::now();
  // All 45 frames are sent before one is read, so the pacing can't come from the test waiting for
  // replies. The payload is the index, which makes the read loop check order as well as loss.
  for (int i = 0; i < count; ++i) guest->send({{"t", "d"}, {"d", i}});
  for (int i = 0; i < count; ++i) ASSERT_EQ(host->expect("d")["d"], i);
  // 40 frames beyond the burst at 20 per second cannot arrive in much less than two seconds.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

TEST(Limits, ClientDroppingMidFrameIsTreatedAsGone) {
  RelayProcess relay({});
  auto [host, guest] = pair_up(relay, "565656");
  // A masked text frame announcing 1000 bytes, then only 10 of them, then the socket goes.
  std::string partial = {'\x81', '\xFE', '\x03', '\xE8', '\x01', '\x02', '\x03', '\x04'};
  // In the header, 0xFE sets the mask bit and announces a 16-bit length, 0x03E8 = 1000, and the
  // last four bytes are the mask. After these ten bytes the frame is still 990 short.
  partial += std::string(10, 'x');
  boost::asio::write(guest->socket(), boost::asio::buffer(partial));
  guest->socket().close();
  EXPECT_EQ(host->expect("peer")["ev"], "close");
  EXPECT_TRUE(host->sync().empty());
  auto [host2, guest2] = pair_up(relay, "787878");
  guest2->send({{"t", "d"}, {"d", "still here"}});
  EXPECT_EQ(host2->expect("d")["d"], "still here");
}

TEST(Limits, SilentConnectionIsClosedAfterTheFirstFrameTimeout) {
  RelayProcess relay({"--first-frame-timeout", "1"});
  WsClient silent(relay.port());
  EXPECT_TRUE(silent.closed_by_relay());
  EXPECT_EQ(silent.close_code(), 1008);
}

TEST(Limits, SigtermClosesEveryConnectionAndExitsCleanly) {
  RelayProcess relay({});
  auto [host, guest] = pair_up(relay, "909090");
  EXPECT_EQ(relay.stop(), 0);
  EXPECT_TRUE(host->closed_by_relay());
  EXPECT_TRUE(guest->closed_by_relay());
}

// Product pages opened outside the launcher poll {relay}/version.json.
TEST(Limits, PlainHttpGetsTheVersionFileOrNotFound) {
  TempDir data;
  {
    // The inner scope closes the file, and so flushes it, before the relay starts.
    std::ofstream file(data.path() + "/version.json");
    file << R"({"mobile":{"ver":"0.0.2"}})";
  }
  RelayProcess relay({"--data", data.path()});
  auto get = [&](const std::string& target) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), relay.port()});
    namespace http = boost::beast::http;
    // The target goes out as written, so `/../etc/passwd` reaches the relay with its dots in
    // place.
    http::request<http::empty_body> request(http::verb::get, target, 11);
    request.set(http::field::host, "127.0.0.1");
    http::write(socket, request);
    boost::beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    return response;
  };
  auto found = get("/version.json");
  EXPECT_EQ(found.result_int(), 200);
  EXPECT_EQ(json::parse(found.body())["mobile"]["ver"], "0.0.2");
  EXPECT_EQ(found[boost::beast::http::field::access_control_allow_origin], "*");
  EXPECT_EQ(get("/../etc/passwd").result_int(), 404);
}

}  // namespace
}  // namespace voran::relay::testing
