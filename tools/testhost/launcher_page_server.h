// The test host's stand-in for the Launcher Window: the launcher page at http://127.0.0.1:N/ and
// the Command Bridge at POST /__ipc/{command}, answered through the same dispatcher as the
// desktop's voran://app/__ipc/ handler, so the page runs unchanged in a browser under test.
//
// With `test_windows` the server also lets a test drive the in-memory windows (TEST ONLY):
//   GET  /__test/scripts/{label}  scripts the launcher evaluated in that window, as a JSON array
//   GET  /__test/url/{label}      the address of an open product window's server (or null)
//   POST /__test/close/{label}    the user's close button on that window
// A browser test relays the scripts into the pages it shows (main = the launcher page).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "launcher_setup.h"
#include "shell/headless/headless_shell.h"

namespace httplib {
class Server;
}

namespace voran {

class CommandBridge;
class LauncherCommands;

namespace testhost {

class LauncherPageServer {
 public:
  LauncherPageServer(HeadlessShell& shell, const LauncherRuntime& runtime, std::string pubkey,
                     bool test_windows);
  ~LauncherPageServer();

  // Binds 127.0.0.1:port (0 = any free port); answers the bound port, or 0 when binding failed.
  int start(std::uint16_t port);

 private:
  void routes();
  bool trusted(const std::string& host, const std::string& origin) const;

  HeadlessShell& shell_;
  const LauncherRuntime& runtime_;
  bool test_windows_;
  int port_ = 0;
  std::unique_ptr<LauncherCommands> commands_;
  std::unique_ptr<CommandBridge> bridge_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
};

}  // namespace testhost
}  // namespace voran
