/*
 * Runs run_setup from start to finish on a headless shell and a scratch data folder, then checks
 * the folders it chose, the token it made and the two servers it started. options_for builds the
 * shared input, and the tests differ in which known folders the shell reports and in what already
 * sits on disk. The final test, one per platform, calls default_data_folder directly and changes
 * environment variables of the whole test process.
 */
#include <gtest/gtest.h>

#include "launcher_setup.h"
#include "shell/headless/headless_shell.h"
#include "support/scratch_folder.h"

namespace voran {
namespace {

using testing::ScratchFolder;
namespace fs = std::filesystem;

// Port 0 lets the system pick a free port for each server, so a test run cannot collide with a
// port already in use. The options hold only the address of the shell, so callers declare the
// shell first and keep it alive.
SetupOptions options_for(HeadlessShell& shell, const fs::path& data) {
  SetupOptions options;
  options.shell = &shell;
  options.data_folder = data;
  options.engine_port = 0;
  options.mobile_port = 0;
  return options;
}

TEST(LauncherSetup, UsesKnownFoldersAndStartsBothServers) {
  ScratchFolder root;
  HeadlessShell shell;
  shell.set_documents_folder(root / "Documentos");
  shell.set_downloads_folder(root / "Descargas");
  std::optional<FileApiContext> seen;
  auto options = options_for(shell, root / "data");
  options.make_file_api = [&](const FileApiContext& context) -> std::shared_ptr<FileApiHandler> {
    // The context is copied, because the reference need not outlive this call. Returning null also
    // shows that setup succeeds without a file API.
    seen.emplace(context);
    return nullptr;
  };
  auto runtime = run_setup(options);
  ASSERT_TRUE(runtime) << runtime.error();
  auto& run = **runtime;
  EXPECT_EQ(run.folders.products, root / "data" / "products");
  EXPECT_EQ(run.projects_folder, root / "Documentos" / "VORAN" / "Proyectos");
  EXPECT_TRUE(fs::is_directory(run.projects_folder));
  EXPECT_EQ(run.downloads_folder, root / "Descargas");
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->data_folder, root / "data");
  EXPECT_EQ(seen->projects_folder, run.projects_folder);
  EXPECT_EQ(run.token.size(), 32u);
  EXPECT_EQ(run.token.find_first_not_of("0123456789abcdef"), std::string::npos);
  ASSERT_EQ(run.servers.size(), 2u);
  run.wait_for_servers();
  // Since port 0 was requested, the real number is known only once a server is bound, so the wait
  // above must come first.
  EXPECT_NE(run.server("engine")->port(), 0);
  EXPECT_NE(run.server("mobile")->port(), 0);
  EXPECT_TRUE(run.errors->snapshot().empty());
}

TEST(LauncherSetup, MissingKnownFoldersFallBackToTheDataFolder) {
  ScratchFolder root;
  HeadlessShell shell;
  auto runtime = run_setup(options_for(shell, root / "data"));
  ASSERT_TRUE(runtime) << runtime.error();
  // The data folder takes the place of Documents, so the VORAN/Proyectos suffix is still added,
  // while downloads use the data folder itself.
  EXPECT_EQ((*runtime)->projects_folder, root / "data" / "VORAN" / "Proyectos");
  EXPECT_EQ((*runtime)->downloads_folder, root / "data");
  EXPECT_TRUE(fs::is_directory(root / "data" / "VORAN" / "Proyectos"));
}

TEST(LauncherSetup, UnmakeableProjectsFolderIsIgnored) {
  ScratchFolder root;
  // A plain file where Documents should be makes it impossible to create folders below it. Setup
  // still succeeds and keeps the path it could not create.
  testing::write_text_file(root / "Documentos", "a file");
  HeadlessShell shell;
  shell.set_documents_folder(root / "Documentos");
  auto runtime = run_setup(options_for(shell, root / "data"));
  ASSERT_TRUE(runtime) << runtime.error();
  EXPECT_FALSE(fs::exists((*runtime)->projects_folder));
}

TEST(LauncherSetup, UnusableDataFolderFails) {
  ScratchFolder root;
  // The same obstacle at the data folder is fatal, unlike the one at the projects folder.
  testing::write_text_file(root / "data", "a file");
  HeadlessShell shell;
  auto runtime = run_setup(options_for(shell, root / "data"));
  ASSERT_FALSE(runtime);
  EXPECT_FALSE(runtime.error().message().empty());
}

#ifdef _WIN32
// On Windows the data folder is in the roaming application data, whatever APPDATA says now.
TEST(LauncherSetup, DataFolderIsInRoamingAppData) {
  // Copied into a path before the variable is overwritten, since the returned pointer may not
  // survive the change.
  const fs::path appdata = ::_wgetenv(L"APPDATA");
  ::_wputenv(L"APPDATA=C:\\somewhere-else");
  auto folder = default_data_folder();
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, appdata / "com.voran.launcher");
}
#else
TEST(LauncherSetup, DataFolderFollowsXdgDataHome) {
  ::setenv("XDG_DATA_HOME", "/tmp/xdg-test-data", 1);
  EXPECT_EQ(default_data_folder(), fs::path("/tmp/xdg-test-data/com.voran.launcher"));
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", "/tmp/home-test", 1);
  EXPECT_EQ(default_data_folder(), fs::path("/tmp/home-test/.local/share/com.voran.launcher"));
}
#endif

}  // namespace
}  // namespace voran
