// voran-launcher without a usable GTK/WebKit module ends its start with one sentence on standard
// error and status 1. The program starts its servers before it needs the module, so these run
// under CTest's `real_ports` lock, each on a private session bus.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "support/scratch_folder.h"

namespace voran {
namespace {

namespace fs = std::filesystem;
using testing::read_text_file;
using testing::ScratchFolder;
using testing::write_text_file;

struct Ending {
  int status = -1;
  std::string error;
};

// Runs a copy of the program alone in `folder`/bin, as a fresh user of `folder`/home.
Ending run_copy(const fs::path& folder) {
  auto home = folder / "home";
  fs::create_directories(home);
  auto command = "HOME='" + home.string() + "' XDG_DATA_HOME='" + home.string() +
                 "/.local/share' XDG_CONFIG_HOME='" + home.string() + "/.config' " +
                 "dbus-run-session -- sh -c 'exec \"$0\" 2>\"$1\"' '" + (folder / "bin/voran-launcher").string() +
                 "' '" + (folder / "stderr.txt").string() + "' >/dev/null 2>&1";
  int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_text_file(folder / "stderr.txt")};
}

TEST(LauncherModuleOnRealPorts, AMissingOrBrokenModuleEndsTheStartWithOneSentenceAndStatusOne) {
  const fs::path program = fs::path(VORAN_BINARY_DIR) / "launcher/app/voran-launcher";
  if (!fs::exists(program)) GTEST_SKIP() << "this build has no desktop launcher";
  if (std::system("command -v dbus-run-session >/dev/null 2>&1") != 0) GTEST_SKIP() << "no dbus-run-session";

  struct Case {
    const char* what;
    std::function<void(const fs::path& bin)> prepare;
    std::function<std::string(const fs::path& folder)> expected;
  };
  const Case cases[] = {
      {"no module anywhere", [](const fs::path&) {},
       [](const fs::path& folder) {
         return "error al iniciar VORAN Launcher: falta el módulo de ventanas voran-launcher-gtk.so "
                "(ni junto al programa ni en " + (folder / "lib/voran-launcher").string() + ")\n";
       }},
      {"a file that is no library", [](const fs::path& bin) { write_text_file(bin / "voran-launcher-gtk.so", "nonsense"); },
       [](const fs::path& folder) {
         return "error al iniciar VORAN Launcher: no se pudo cargar el módulo de ventanas (" +
                (folder / "bin/voran-launcher-gtk.so").string() + ": file too short)\n";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    fs::create_directories(folder / "bin");
    fs::copy_file(program, folder / "bin/voran-launcher");
    c.prepare(folder / "bin");
    auto ending = run_copy(folder.path());
    EXPECT_EQ(ending.status, 1);
    EXPECT_EQ(ending.error, c.expected(folder.path()));
  }
}

}  // namespace
}  // namespace voran
