// voran-testhost: the launcher's core with the headless shell on loopback.
#include <cstdio>
#include <iostream>

#include "launcher_page_server.h"
#include "launcher_setup.h"
#include "public_key.h"
#include "dialog_answers.h"
#include "file_api.h"
#include "shell/headless/headless_shell.h"
#include "stop_request.h"
#include "testhost_options.h"

int main(int argc, char** argv) {
  auto options = voran::testhost::parse_options({argv + 1, argv + argc});
  if (!options) {
    std::cerr << "voran-testhost: " << options.error() << "\n" << voran::testhost::usage_text();
    return 2;
  }
  if (options->help) {
    std::cout << voran::testhost::usage_text();
    return 0;
  }

  voran::testhost::StopRequest stop;  // before any thread starts

  // No Documents/Downloads: both fall back to the data folder.
  voran::testhost::DialogAnswerShell shell(options->dialog_answers);
  voran::SetupOptions setup;
  setup.shell = &shell;
  setup.data_folder = options->data_folder;
  setup.engine_port = options->engine_port;
  setup.mobile_port = options->mobile_port;
  setup.make_file_api = voran::make_project_file_api;
  auto runtime = voran::run_setup(setup);
  if (!runtime) {
    std::cerr << "error al iniciar VORAN Launcher: " << runtime.error() << "\n";
    return 1;
  }
  (*runtime)->wait_for_servers();
  std::unique_ptr<voran::testhost::LauncherPageServer> launcher_page;
  if (options->launcher_port) {
    launcher_page = std::make_unique<voran::testhost::LauncherPageServer>(
        shell, **runtime, options->public_key.value_or(std::string(voran::compiled_public_key())),
        options->test_windows);
    const int port = launcher_page->start(*options->launcher_port);
    if (port == 0) {
      std::cerr << "voran-testhost: cannot bind the launcher port " << *options->launcher_port << "\n";
      return 1;
    }
    std::cout << "launcher http://127.0.0.1:" << port << "/" << std::endl;
  }
  std::cout << "ready" << std::endl;

  stop.wait();
  launcher_page.reset();
  runtime->reset();  // stops both servers
  return 0;
}
