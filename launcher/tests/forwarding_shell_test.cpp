// The shell the desktop launcher's servers get before the GTK side is up.
#include "shell/forwarding_shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "shell/headless/headless_shell.h"

namespace voran {
namespace {

using namespace std::chrono_literals;

// These tests check when a call on ForwardingShell waits, when it returns and which shell answers
// it. Calls made from std::async threads stand for server threads, while the test body is the
// thread that builds the shell and later ends the wait with attach or abandon. A HeadlessShell
// serves as the real shell, so a forwarded call shows up in its windows, titles and exit status.
WindowSpec spec(const std::string& label) {
  WindowSpec s;
  s.label = label;
  s.url = "http://127.0.0.1:17871/";
  return s;
}

TEST(ForwardingShell, CallsFromOtherThreadsWaitForTheRealShellAndThenReachIt) {
  ForwardingShell forwarding(KnownFolders{});
  HeadlessShell real;
  auto created = std::async(std::launch::async, [&] { return forwarding.create_window(spec("game-1"), {}); });
  auto exists = std::async(std::launch::async, [&] { return forwarding.window_exists("main"); });
  EXPECT_EQ(created.wait_for(50ms), std::future_status::timeout) << "answered before any shell existed";

  // "main" has to exist before attach: the waiting window_exists call may run first once released,
  // and it must find the window.
  ASSERT_TRUE(real.create_window(spec("main"), {}));
  // A future from std::async blocks in its destructor until its call ends, so the waiting calls
  // must be released before the test leaves this scope.
  forwarding.attach(real);
  EXPECT_TRUE(created.get());
  EXPECT_TRUE(exists.get());
  EXPECT_TRUE(real.window("game-1").has_value());

  // Once attached, everything goes straight through, the shared rules included.
  forwarding.set_window_title("game-1", "Mi juego");
  EXPECT_EQ(real.window("game-1")->title, "Mi juego");
  auto again = forwarding.create_window(spec("game-1"), {});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), Shell::duplicate_label("game-1").message());
  // The answer is queued on the real shell, so getting the same path back through forwarding shows
  // that the dialog call reached it.
  real.queue_dialog_answer("/tmp/a.vrn");
  EXPECT_EQ(forwarding.open_dialog({}), std::filesystem::path("/tmp/a.vrn"));
  forwarding.exit(3);
  EXPECT_EQ(real.exit_status(), 3);
}

TEST(ForwardingShell, AbandonReleasesWaitingCallsWithTheAnswersOfNoWindows) {
  ForwardingShell forwarding(KnownFolders{});
  auto created = std::async(std::launch::async, [&] { return forwarding.create_window(spec("engine"), {}); });
  auto dialog = std::async(std::launch::async, [&] { return forwarding.save_dialog({}); });
  auto labels = std::async(std::launch::async, [&] { return forwarding.window_labels(); });
  // The three threads may reach the shell before or after this call; the expected answers are the
  // same in both orders.
  forwarding.abandon();

  auto result = created.get();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code(), FailureCode::Unavailable);
  EXPECT_EQ(dialog.get(), std::nullopt);
  EXPECT_TRUE(labels.get().empty());
  // Later calls do not wait either.
  EXPECT_FALSE(forwarding.window_exists("engine"));
  EXPECT_EQ(forwarding.monitor_of("engine"), std::nullopt);
}

TEST(ForwardingShell, TheStartingThreadNeverWaitsAndKnownFoldersAreItsOwn) {
  ForwardingShell forwarding(KnownFolders{"/home/ana/Documentos", std::nullopt});
  // The thread that will attach the real shell cannot wait for it: it gets answers at once.
  EXPECT_FALSE(forwarding.window_exists("main"));
  EXPECT_FALSE(forwarding.create_window(spec("main"), {}));
  EXPECT_EQ(forwarding.documents_folder(), std::filesystem::path("/home/ana/Documentos"));
  EXPECT_EQ(forwarding.downloads_folder(), std::nullopt);

  HeadlessShell real;
  // This differs from the nullopt given to the constructor, so an answer taken from the real shell
  // would be noticed below.
  real.set_downloads_folder("/elsewhere");
  forwarding.attach(real);
  EXPECT_EQ(forwarding.downloads_folder(), std::nullopt) << "known folders are answered before and after alike";
  EXPECT_TRUE(forwarding.create_window(spec("main"), {}));
  EXPECT_TRUE(real.window("main").has_value());
}

}  // namespace
}  // namespace voran
