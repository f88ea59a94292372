// voran-testhost with --dialog-answers: scripted dialogs drive the project-file API of the real
// binary, and the recent list it writes grants the same files at the next start.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/scratch_folder.h"
#include "support/test_host_process.h"

namespace voran {
namespace {

namespace fs = std::filesystem;
using testing::read_text_file;
using testing::ScratchFolder;
using testing::TestHostProcess;
using testing::write_text_file;

// A port that was free a moment ago (the host binds it right after).
std::uint16_t free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

class RunningHost {
 public:
  RunningHost(const ScratchFolder& home, const fs::path& answers)
      : port_(free_port()),
        process_(VORAN_BINARY_DIR,
                 {"--data", (home / "data").string(), "--engine-port", std::to_string(port_), "--mobile-port",
                  "0", "--dialog-answers", answers.string()},
                 home.path()) {
    for (auto line = process_.read_line(); line; line = process_.read_line()) {
      if (*line == "ready") break;
    }
    httplib::Client client("127.0.0.1", port_);
    auto hello = client.Get("/__vl/hello");
    if (hello) token_ = nlohmann::json::parse(hello->body)["tok"];
  }
  ~RunningHost() { process_.stop(SIGTERM); }

  httplib::Result post(const std::string& endpoint, httplib::Headers headers = {},
                       const std::string& body = "") {
    httplib::Client client("127.0.0.1", port_);
    headers.emplace("x-vl", token_);
    headers.emplace("sec-fetch-site", "same-origin");
    headers.emplace("origin", "http://127.0.0.1:" + std::to_string(port_));
    return client.Post(("/__vl/fs/" + endpoint).c_str(), headers, body, "text/plain");
  }
  const std::string& token() const { return token_; }

 private:
  std::uint16_t port_;
  TestHostProcess process_;
  std::string token_;
};

void append_line(const fs::path& file, const std::string& line) {
  std::ofstream out(file, std::ios::app | std::ios::binary);
  out << line << "\n";
}

TEST(TestHostDialogAnswers, ScriptedDialogsDriveTheFileApiAndTheRecentListOutlivesTheRun) {
  ScratchFolder home;
  const auto answers = home / "answers.txt";
  const auto projects = home / "data" / "VORAN" / "Proyectos";
  write_text_file(answers, (projects / "demo").string() + "\n\n");
  {
    RunningHost host(home, answers);
    ASSERT_EQ(host.token().size(), 32u);
    auto saved = host.post("saveas", {{"x-vl-name", "demo"}}, R"({"n":1})");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, 200);
    EXPECT_EQ(saved->body, R"({"path":")" + (projects / "demo.vrn").string() + R"(","name":"demo"})");
    EXPECT_EQ(read_text_file(projects / "demo.vrn"), R"({"n":1})");
    EXPECT_EQ(host.post("saveas", {}, "{}")->body, R"({"cancel":true})");  // the empty line

    // Lines appended while the host runs are used by the next dialog.
    write_text_file(home / "otros" / "viejo.vyn", "legado");
    append_line(answers, (home / "otros" / "viejo.vyn").string());
    EXPECT_EQ(host.post("open")->body, R"({"path":")" + (home / "otros" / "viejo.vyn").string() +
                                           R"(","name":"viejo.vyn","ext":"vyn"})");
    EXPECT_EQ(host.post("open")->body, R"({"cancel":true})");  // no lines left
    auto refused = host.post("save", {{"x-vl-path", (home / "otros" / "x.vrn").string()}}, "x");
    EXPECT_EQ(refused->status, 403);
    EXPECT_EQ(refused->body, "Ruta no permitida");
  }
  EXPECT_EQ(read_text_file(home / "data" / "recent.txt"), (projects / "demo.vrn").string() + "\n");
  {
    // Next start: the recent file is granted again without any dialog.
    RunningHost host(home, answers);
    auto saved = host.post("save", {{"x-vl-path", (projects / "demo.vrn").string()}}, R"({"n":2})");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, 200);
    EXPECT_EQ(read_text_file(projects / "demo.vrn"), R"({"n":2})");
    auto listed = nlohmann::json::parse(host.post("list")->body);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["path"], (projects / "demo.vrn").string());
    // The legacy file was granted only for the run that opened it.
    EXPECT_EQ(host.post("read", {{"x-vl-path", (home / "otros" / "viejo.vyn").string()}})->status, 403);
  }
}

}  // namespace
}  // namespace voran
