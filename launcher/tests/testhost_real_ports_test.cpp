// voran-testhost as a whole, on the real ports 17871 and 17872 (run one at a time under CTest's
// `real_ports` lock). If another program holds a port, these tests fail: run them again later.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/raw_http.h"
#include "support/scratch_folder.h"
#include "support/test_host_process.h"

namespace voran {
namespace {

using testing::build_request;
using testing::raw_request;
using testing::read_text_file;
using testing::ScratchFolder;
using testing::TestHostProcess;
using testing::write_text_file;
namespace fs = std::filesystem;

std::string hello_token(std::uint16_t port) {
  auto answer = raw_request(port, build_request("GET", "/__vl/hello",
                                                {"Host: 127.0.0.1:" + std::to_string(port)}));
  const std::string prefix = R"({"vl":1,"tok":")";
  if (answer.status != 200 || !answer.body.starts_with(prefix)) return "";
  return answer.body.substr(prefix.size(), 32);
}

// A non-loopback IPv4 address of this machine, if it has one.
std::optional<in_addr> other_address() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  std::optional<in_addr> found;
  for (auto* a = list; a != nullptr && !found; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    auto address = reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr;
    if ((ntohl(address.s_addr) >> 24) != 127) found = address;
  }
  freeifaddrs(list);
  return found;
}

bool connects(in_addr address, std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  target.sin_addr = address;
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0;
  ::close(fd);
  return ok;
}

// Whether nothing listens on 127.0.0.1:port. Checked first: a launcher left running elsewhere
// would otherwise answer in the test host's place.
bool port_is_free(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return free;
}

TEST(TestHostOnRealPorts, FirstStartSeedsServesAndStopsCleanly) {
  for (std::uint16_t port : {17871, 17872})
    ASSERT_TRUE(port_is_free(port)) << "port " << port << " is in use by another program; run again later";
  ScratchFolder home;
  const auto data = home / "datos";
  std::string token;
  {
    TestHostProcess host(VORAN_BINARY_DIR, {"--data", data.string()}, home.path());
    ASSERT_EQ(host.read_line(), "ready") << host.stderr_text();

    EXPECT_EQ(read_text_file(data / "products" / "state.json"),
              "{\n  \"engine\": \"0.0.1\",\n  \"mobile\": \"0.0.1\"\n}");
    EXPECT_TRUE(fs::exists(data / "products" / "engine" / "0.0.1" / "Voran_Engine.html"));
    EXPECT_TRUE(fs::exists(data / "products" / "mobile" / "0.0.1" / "Voran_Mobile.html"));
    EXPECT_TRUE(fs::is_directory(data / "VORAN" / "Proyectos"));  // Documents fell back to data

    token = hello_token(17871);
    ASSERT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(hello_token(17871), token);
    EXPECT_EQ(raw_request(17872, build_request("GET", "/__vl/hello", {"Host: 127.0.0.1:17872"})).status,
              404);
    EXPECT_EQ(raw_request(17872, build_request("GET", "/", {"Host: 127.0.0.1:17872"})).status, 200);
    EXPECT_EQ(raw_request(17871, build_request("GET", "/", {"Host: localhost:17871"})).status, 421);
    if (auto address = other_address()) {
      EXPECT_FALSE(connects(*address, 17871));
      EXPECT_FALSE(connects(*address, 17872));
    }
    EXPECT_EQ(host.stop(SIGTERM), 0);
  }
  // A second run keeps the state and makes a new token.
  TestHostProcess again(VORAN_BINARY_DIR, {"--data", data.string()}, home.path());
  ASSERT_EQ(again.read_line(), "ready") << again.stderr_text();
  auto second = hello_token(17871);
  EXPECT_EQ(second.size(), 32u);
  EXPECT_NE(second, token);
  EXPECT_EQ(again.stop(SIGINT), 0);
}

TEST(TestHostOnRealPorts, BusyEnginePortLeavesMobileServed) {
  ASSERT_TRUE(port_is_free(17872)) << "port 17872 is in use by another program; run again later";
  int blocker = ::socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  ::setsockopt(blocker, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(17871);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
      << "port 17871 is in use by another program; run again later";
  ASSERT_EQ(::listen(blocker, 1), 0);

  ScratchFolder home;
  TestHostProcess host(VORAN_BINARY_DIR, {"--data", (home / "datos").string()}, home.path());
  EXPECT_EQ(host.read_line(), "ready") << host.stderr_text();
  EXPECT_EQ(raw_request(17872, build_request("GET", "/", {"Host: 127.0.0.1:17872"})).status, 200);
  EXPECT_EQ(host.stop(SIGTERM), 0);
  ::close(blocker);
}

TEST(TestHost, UnusableDataFolderEndsStartUpWithTheFatalMessage) {
  ScratchFolder home;
  write_text_file(home / "datos", "a file, not a folder");
  TestHostProcess host(VORAN_BINARY_DIR, {"--data", (home / "datos").string()}, home.path());
  EXPECT_EQ(host.read_line(), std::nullopt);
  EXPECT_EQ(host.wait(), 1);
  EXPECT_TRUE(host.stderr_text().starts_with("error al iniciar VORAN Launcher: ")) << host.stderr_text();
}

TEST(TestHost, HelpListsTheOptions) {
  ScratchFolder home;
  TestHostProcess host(VORAN_BINARY_DIR, {"--help"}, home.path());
  std::string text;
  while (auto line = host.read_line()) text += *line + "\n";
  EXPECT_EQ(host.wait(), 0);
  for (const char* option : {"--data", "--pubkey", "--engine-port", "--mobile-port"})
    EXPECT_NE(text.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace voran
