// What hostile local clients can do to a product server's connections: lines without end,
// heads without end, and many connections that send a byte now and then. The server must keep
// its memory and keep answering everyone else.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "catalog.h"
#include "loopback_http_server.h"
#include "page_seeding.h"
#include "product_server.h"
#include "shell/headless/headless_shell.h"
#include "support/raw_http.h"
#include "support/scratch_folder.h"

namespace voran {
namespace {

using testing::connect_loopback;
using testing::raw_request;
using testing::ScratchFolder;

// Resident memory of this process (the server runs inside it), in bytes.
std::size_t resident_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

// Sends `head`, then `filler` bytes in pieces until the server stops taking them. Returns how
// many filler bytes were taken.
std::size_t send_until_refused(std::uint16_t port, const std::string& head, std::size_t filler) {
  const int fd = connect_loopback(port);
  if (fd < 0) return 0;
  (void)::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  const std::string piece(1 << 20, 'a');
  std::size_t sent = 0;
  while (sent < filler) {
    const ssize_t n = ::send(fd, piece.data(), std::min(piece.size(), filler - sent), MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return sent;
}

class ConnectionLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(seed_built_in_pages(folder_ / "products"));
    auto bridge = std::make_shared<EngineBridge>();
    bridge->shell = &shell_;
    bridge->token = "0123456789abcdef0123456789abcdef";
    server_ = std::make_unique<ProductServer>(ProductServerConfig{
        find_product("engine"), folder_ / "products", std::make_shared<ProductErrorTable>(), bridge, 0});
    server_->start();
    ASSERT_TRUE(server_->wait_until_started());
    port_ = server_->port();
  }

  std::string host_line() const { return "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n"; }

  int hello_status(int timeout_seconds = 3) {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(timeout_seconds, 0);
    client.set_read_timeout(timeout_seconds, 0);
    auto answer = client.Get("/__vl/hello");
    return answer ? answer->status : -1;
  }

  ScratchFolder folder_;
  HeadlessShell shell_;
  std::unique_ptr<ProductServer> server_;
  std::uint16_t port_ = 0;
};

TEST_F(ConnectionLimits, OverlongHeadsAreCutOffAndTheirMemoryComesBack) {
  constexpr std::size_t kFlood = 96u << 20;
  const std::size_t before = resident_bytes();
  struct Case {
    const char* what;
    std::string head;
  };
  const Case floods[] = {
      {"request line", "GET /"},
      {"header line", "GET / HTTP/1.1\r\n" + host_line() + "X-Long: "},
      {"many headers", "GET / HTTP/1.1\r\n" + host_line()},
  };
  for (const auto& c : floods) {
    std::size_t taken = 0;
    if (std::string_view(c.what) == "many headers") {
      std::string headers;
      for (int i = 0; headers.size() < kFlood; ++i) headers += "X-" + std::to_string(i) + ": a\r\n";
      taken = send_until_refused(port_, c.head + headers, 0);
      // The whole head went into the socket at once; the server must still not keep it.
    } else {
      taken = send_until_refused(port_, c.head, kFlood);
      EXPECT_LT(taken, kFlood) << c.what << ": the server kept reading a line without end";
    }
    EXPECT_EQ(hello_status(), 200) << c.what;
  }
  // Bounded lines never grow a buffer, so nothing is left to give back.
  EXPECT_LT(resident_bytes(), before + (24u << 20));

  // A request line just past the library's own limit still gets its proper answer.
  const auto long_target = raw_request(port_, "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n" + host_line() + "\r\n");
  EXPECT_EQ(long_target.status, 414);
}

TEST_F(ConnectionLimits, HelloKeepsAnsweringWhileSixtyFourConnectionsTrickle) {
  std::vector<int> slow;
  for (int i = 0; i < 64; ++i) {
    const int fd = connect_loopback(port_);
    ASSERT_GE(fd, 0);
    const std::string start = "GET /__vl/hello HTTP/1.1\r\n" + host_line() + "X-Slow: ";
    (void)::send(fd, start.data(), start.size(), MSG_NOSIGNAL);
    slow.push_back(fd);
  }
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    while (!done) {
      for (int fd : slow) (void)::send(fd, "a", 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  for (int i = 0; i < 5; ++i) EXPECT_EQ(hello_status(), 200) << "hello " << i;
  done = true;
  trickle.join();
  for (int fd : slow) ::close(fd);
}

TEST(LoopbackHttpServer, AHeadThatTakesTooLongIsDropped) {
  os::StreamLimits limits;
  limits.head_time = std::chrono::milliseconds(300);
  LoopbackHttpServer server(limits);
  server.Get("/", [](const httplib::Request&, httplib::Response& response) { response.set_content("ok", "text/plain"); });
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread listening([&] { server.listen_after_bind(); });

  const int fd = connect_loopback(static_cast<std::uint16_t>(port));
  ASSERT_GE(fd, 0);
  const std::string start = "GET / HTTP/1.1\r\nHost: x\r\nX-Slow: ";
  (void)::send(fd, start.data(), start.size(), MSG_NOSIGNAL);
  // Keep sending a byte now and then: only the head's own time limit can end this.
  bool closed = false;
  for (int i = 0; i < 40 && !closed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (::send(fd, "a", 1, MSG_NOSIGNAL) < 0) closed = true;
    char byte;
    if (::recv(fd, &byte, 1, MSG_DONTWAIT) == 0) closed = true;
  }
  ::close(fd);
  EXPECT_TRUE(closed);

  // An ordinary request on a fresh connection is served as ever.
  const auto answer = raw_request(static_cast<std::uint16_t>(port), "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, "ok");
  server.stop();
  listening.join();
}

}  // namespace
}  // namespace voran
