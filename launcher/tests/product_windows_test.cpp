// launch_product, Bring to Front, the Engine Close Handshake, game windows, the return of the
// Launcher Window when the last product window closes, and the Download Prompt.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "download_prompt.h"
#include "launcher_state.h"
#include "product_windows.h"
#include "shell/headless/headless_shell.h"
#include "support/scratch_folder.h"
#include "window_specs.h"

namespace voran {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

// Each test starts with both products recorded at 0.0.1 and a visible launcher window, which the
// shell knows by the label "main". The ProductWindows under test is built on first use, so a test
// can change the shell or pick a grace period beforehand.
class ProductWindowsTest : public ::testing::Test {
 protected:
  // Uses EXPECT rather than ASSERT, because the fatal assertions return from the enclosing
  // function and do not compile in a constructor.
  ProductWindowsTest() {
    folders_ = {scratch_ / "products", scratch_.path()};
    std::filesystem::create_directories(scratch_ / "Descargas");
    shell_.set_downloads_folder(scratch_ / "Descargas");
    EXPECT_TRUE(save_launcher_state(folders_.products, {{"engine", "0.0.1"}, {"mobile", "0.0.1"}}));
    EXPECT_TRUE(shell_.create_window(launcher_window_spec(), nullptr).has_value());
  }

  // The grace period counts only on the first call in a test. Later calls return the object
  // already built and ignore the argument, so windows(100ms) followed by windows() still means 100
  // ms.
  ProductWindows& windows(std::chrono::milliseconds grace = 1500ms) {
    if (!windows_) {
      windows_ = std::make_unique<ProductWindows>(
          shell_, ProductWindowsConfig{folders_, errors_, scratch_ / "data-descargas", grace});
    }
    return *windows_;
  }

  // Operations recorded since the last call.
  std::vector<std::string> new_operations() {
    // The shell's log only grows, and seen_ marks how far it was read. A call whose result is
    // dropped skips the operations of the set-up, so the next comparison covers just the step
    // being tested.
    auto all = shell_.operations();
    std::vector<std::string> fresh(all.begin() + static_cast<long>(seen_), all.end());
    seen_ = all.size();
    return fresh;
  }

  // Members are destroyed in reverse order of declaration: windows_ goes before the shell it was
  // given, and the scratch folder goes last.
  testing::ScratchFolder scratch_;
  HeadlessShell shell_;
  LauncherFolders folders_;
  // Shared with ProductWindows through its config, so an error that a test records later is seen
  // by the next launch.
  std::shared_ptr<ProductErrorTable> errors_ = std::make_shared<ProductErrorTable>();
  std::unique_ptr<ProductWindows> windows_;
  std::size_t seen_ = 0;
};

TEST_F(ProductWindowsTest, LaunchRefusesWithTheMessageOfTheFirstFailingStep) {
  // Ids are matched exactly: "Engine" is unknown although "engine" is installed.
  EXPECT_EQ(windows().launch("Engine").error().message(), "Producto desconocido");
  EXPECT_EQ(windows().launch("").error().message(), "Producto desconocido");

  // A recorded version of "1.2" does not count as installed, while "0.0.1" does.
  ASSERT_TRUE(save_launcher_state(folders_.products, {{"engine", "1.2"}, {"mobile", "0.0.1"}}));
  EXPECT_EQ(windows().launch("engine").error().message(), "Este producto no está instalado");

  // Saving replaces the whole state. Engine now passes the installed check and gets as far as its
  // recorded error, and mobile is no longer installed, which the launch of mobile below relies on.
  ASSERT_TRUE(save_launcher_state(folders_.products, {{"engine", "0.0.1"}}));
  errors_->record("engine", "El puerto 17871 está ocupado por otro programa.");
  EXPECT_EQ(windows().launch("engine").error().message(), "El puerto 17871 está ocupado por otro programa.");

  // The queued failure outlasts the refused launch that follows, because that launch stops at the
  // installed check and creates no window. Once mobile is installed, the next launch reaches
  // window creation and uses it up.
  shell_.fail_next_window("no hay pantalla");
  EXPECT_EQ(windows().launch("mobile").error().message(), "Este producto no está instalado");
  ASSERT_TRUE(save_launcher_state(folders_.products, {{"mobile", "0.0.1"}}));
  EXPECT_EQ(windows().launch("mobile").error().message(), "no hay pantalla");

  EXPECT_FALSE(shell_.window_exists("engine"));
  EXPECT_FALSE(shell_.window_exists("mobile"));
  // No refused launch may hide the launcher, or the user would be left without a window.
  EXPECT_TRUE(shell_.window("main")->visible);
}

TEST_F(ProductWindowsTest, LaunchOpensTheProductWindowAndHidesTheLauncher) {
  new_operations();
  ASSERT_TRUE(windows().launch("engine"));
  // The order matters: the launcher is hidden only after the product window exists, so a failed
  // creation leaves it on screen.
  EXPECT_THAT(new_operations(), ElementsAre("create engine", "hide main"));
  auto engine = shell_.window("engine");
  ASSERT_TRUE(engine);
  EXPECT_EQ(engine->spec.url, "http://127.0.0.1:17871/");
  EXPECT_EQ(engine->title, "VORAN Engine · VORAN");
  EXPECT_EQ(engine->spec.width, 1400);
  EXPECT_EQ(engine->spec.height, 860);
  EXPECT_EQ(engine->spec.min_width, 900);
  EXPECT_EQ(engine->spec.min_height, 560);
  EXPECT_TRUE(engine->spec.centred);
  EXPECT_TRUE(engine->spec.maximised);
  EXPECT_EQ(engine->spec.guard_port, 17871);
  EXPECT_EQ(engine->spec.downloads_folder, scratch_ / "Descargas");

  // A second launch only brings the existing window to the front; the launcher stays hidden.
  ASSERT_TRUE(windows().launch("engine"));
  EXPECT_THAT(new_operations(), ElementsAre("unminimise engine", "show engine", "focus engine"));
  EXPECT_FALSE(shell_.window("main")->visible);
}

// A shell in which another launch of the same product creates its window first, between
// launch's "is it open?" look-up and its own window creation.
class LaunchRaceShell : public HeadlessShell {
 public:
  // Label of the window to create ahead of the caller; empty means no race. It is used once and
  // then cleared.
  std::string racing_label;

 protected:
  // The rival window is made through the base class, so the caller's own creation then meets a
  // label already taken. From outside this looks like losing the race after a look-up that found
  // nothing.
  Result<void> create_window_impl(const WindowSpec& spec, WindowListener listener) override {
    if (spec.label == racing_label) {
      racing_label.clear();
      (void)HeadlessShell::create_window_impl(spec, nullptr);
    }
    return HeadlessShell::create_window_impl(spec, std::move(listener));
  }
};

TEST(LaunchRace, ALaunchThatLosesTheRaceToTheSameWindowBringsItToFront) {
  testing::ScratchFolder scratch;
  LaunchRaceShell shell;
  LauncherFolders folders{scratch / "products", scratch.path()};
  ASSERT_TRUE(save_launcher_state(folders.products, {{"engine", "0.0.1"}, {"mobile", "0.0.1"}}));
  // There is no error table and no launcher window here, and launch still has to succeed without
  // either.
  ProductWindows windows(shell, ProductWindowsConfig{folders, nullptr, scratch.path()});
  for (const char* id : {"engine", "mobile"}) {
    shell.racing_label = id;
    auto before = shell.operations().size();
    EXPECT_TRUE(windows.launch(id)) << id;
    auto ops = shell.operations();
    // A single "create" is logged, the losing attempt. The rest is the Bring to Front sequence, so
    // the lost race ends as a success rather than as the shell's error.
    EXPECT_THAT(std::vector<std::string>(ops.begin() + static_cast<long>(before), ops.end()),
                ElementsAre(std::string("create ") + id, std::string("unminimise ") + id,
                            std::string("show ") + id, std::string("focus ") + id))
        << id;
  }
}

TEST_F(ProductWindowsTest, DownloadsStartInTheSetupFolderWhenTheDesktopHasNoDownloadsFolder) {
  // With no desktop folder to offer, the window spec falls back to the folder given in
  // ProductWindowsConfig.
  shell_.set_downloads_folder(std::nullopt);
  ASSERT_TRUE(windows().launch("mobile"));
  EXPECT_EQ(shell_.window("mobile")->spec.downloads_folder, scratch_ / "data-descargas");
  EXPECT_EQ(shell_.window("mobile")->spec.url, "http://127.0.0.1:17872/");
}

TEST_F(ProductWindowsTest, LauncherReturnsOnlyWhenTheLastProductWindowCloses) {
  ASSERT_TRUE(windows().launch("engine"));
  ASSERT_TRUE(windows().launch("mobile"));
  new_operations();

  // Engine is still open, so closing mobile must not touch the launcher.
  shell_.destroy_window("mobile");
  EXPECT_THAT(new_operations(), ElementsAre("destroy mobile"));
  EXPECT_FALSE(shell_.window("main")->visible);

  shell_.destroy_window("engine");
  // The launcher is brought to the front first, and only then is the update sweep hook run in its
  // page.
  EXPECT_THAT(new_operations(),
              ElementsAre("destroy engine", "unminimise main", "show main", "focus main",
                          std::string("eval main ") + kUpdateSweepHook));
  EXPECT_TRUE(shell_.window("main")->visible);
}

TEST_F(ProductWindowsTest, ClosedHandlingWithoutALauncherWindowDoesNothing) {
  // Without "main" there is nothing to bring back, so the log must show the destroyed window
  // alone, with no show or eval aimed at a missing label.
  shell_.destroy_window("main");
  ASSERT_TRUE(windows().launch("mobile"));
  new_operations();
  shell_.destroy_window("mobile");
  EXPECT_THAT(new_operations(), ElementsAre("destroy mobile"));
}

TEST_F(ProductWindowsTest, EngineCloseAsksThePageFirstAndASecondCloseGoesThrough) {
  ASSERT_TRUE(windows().launch("engine"));
  new_operations();
  // close_window is a request that the listener can hold back, unlike destroy_window. The first
  // request only runs the close hook in the page and sets closing(), and the window stays.
  shell_.close_window("engine");
  EXPECT_THAT(new_operations(),
              ElementsAre("close engine", std::string("eval engine ") + kEngineCloseHook));
  EXPECT_TRUE(shell_.window_exists("engine"));
  EXPECT_TRUE(windows().closing());

  // With closing() already set, the page is not asked again and the close goes through.
  shell_.close_window("engine");
  EXPECT_FALSE(shell_.window_exists("engine"));
  EXPECT_TRUE(windows().closing());  // stays set until the next launch

  // A new launch has to clear the flag, otherwise the first close of the new window would skip the
  // question to the page.
  ASSERT_TRUE(windows().launch("engine"));
  EXPECT_FALSE(windows().closing());
}

TEST_F(ProductWindowsTest, EngineThatNeverAnswersIsDestroyedAfterTheGracePeriod) {
  ASSERT_TRUE(windows(50ms).launch("engine"));
  shell_.close_window("engine");
  // Polls for at most 200 × 10 ms = 2 s, far beyond the 50 ms grace, and stops as soon as the
  // window is gone.
  for (int i = 0; i < 200 && shell_.window_exists("engine"); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(shell_.window_exists("engine"));
  EXPECT_TRUE(shell_.window("main")->visible);
}

TEST_F(ProductWindowsTest, GraceTimerLeavesANewlyLaunchedEngineAlone) {
  ASSERT_TRUE(windows(100ms).launch("engine"));
  shell_.close_window("engine");
  shell_.destroy_window("engine");  // the page answered: /__vl/closed
  ASSERT_TRUE(windows().launch("engine"));
  // Waits three times the 100 ms grace, so the timer started by the first close has run out while
  // a new window carries the same label "engine".
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(shell_.window_exists("engine"));
}

TEST_F(ProductWindowsTest, GameWindowsAreOneAtATimeAndGoWithTheEngine) {
  ASSERT_TRUE(windows().launch("engine"));
  shell_.set_monitor(MonitorInfo{1920, 1080, 1.0});
  // The 320 × 240 game is enlarged to 1122 × 842, which keeps its 4:3 shape, and it opens
  // unmaximised because it fits the monitor easily.
  EXPECT_TRUE(windows().open_game_window({17871, 1, 320, 240, "Mi juego"}));
  auto first = shell_.window("game-1");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->spec.url, "http://127.0.0.1:17871/__game/1");
  EXPECT_EQ(first->title, "Mi juego");
  EXPECT_EQ(first->spec.width, 1122);
  EXPECT_EQ(first->spec.height, 842);
  EXPECT_FALSE(first->spec.maximised);
  EXPECT_EQ(first->spec.min_width, 480);
  EXPECT_EQ(first->spec.min_height, 270);
  EXPECT_EQ(first->spec.guard_port, 17871);

  shell_.set_monitor(MonitorInfo{1366, 768, 1.0});
  // The id is part of the label, so game-2 does not collide with game-1; the older window has to
  // be closed explicitly. The height is 768 - 90 = 678 and the width follows the 16:9 page: 678 ×
  // 16 / 9 = 1205.3, cut to 1205.
  EXPECT_TRUE(windows().open_game_window({17871, 2, 1920, 1080, "Juego · VORAN"}));
  EXPECT_FALSE(shell_.window_exists("game-1"));
  auto second = shell_.window("game-2");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->spec.width, 1205);
  EXPECT_EQ(second->spec.height, 678);
  EXPECT_TRUE(second->spec.maximised);

  shell_.fail_next_window("sin pantalla");
  EXPECT_EQ(windows().open_game_window({17871, 3, 800, 600, "x"}).error().message(), "sin pantalla");

  // Opens a game again so that destroying the engine has a window to take along. With both gone,
  // the launcher returns.
  EXPECT_TRUE(windows().open_game_window({17871, 4, 800, 600, "x"}));
  shell_.destroy_window("engine");
  EXPECT_FALSE(shell_.window_exists("game-4"));
  EXPECT_TRUE(shell_.window("main")->visible);
}

TEST_F(ProductWindowsTest, GameWindowWithoutEngineUsesAFullHdScreen) {
  // The size matches a 1920 × 1080 monitor: 1080 - 90 = 990 high and 990 × 16 / 9 = 1760 wide.
  EXPECT_TRUE(windows().open_game_window({17871, 7, 1280, 720, "x"}));
  EXPECT_EQ(shell_.window("game-7")->spec.width, 1760);
  EXPECT_EQ(shell_.window("game-7")->spec.height, 990);
}

TEST(DownloadPrompt, OffersACleanNameAndRemembersTheLastFolderChosen) {
  testing::ScratchFolder scratch;
  HeadlessShell shell;
  DownloadPrompt prompt(shell);
  auto downloads = scratch / "Descargas";
  auto chosen_folder = scratch / "elegida";
  std::filesystem::create_directories(downloads);
  std::filesystem::create_directories(chosen_folder);

  // Answers are used in the order queued, one per dialog, and an empty one stands for a cancelled
  // dialog, which choose reports as nullopt.
  shell.queue_dialog_answer({});  // cancelled
  EXPECT_EQ(prompt.choose(" . . ", downloads), std::nullopt);
  shell.queue_dialog_answer(chosen_folder / "mapa.png");
  EXPECT_EQ(prompt.choose("ma:pa?.png", downloads), chosen_folder / "mapa.png");
  shell.queue_dialog_answer({});
  // The folder passed in does not exist, but it is not needed: the folder of the last accepted
  // answer takes precedence, and the cancelled dialogs do not change it.
  EXPECT_EQ(prompt.choose("otro.txt", scratch / "no-existe"), std::nullopt);
  shell.queue_dialog_answer({});
  std::filesystem::remove_all(chosen_folder);
  prompt.choose("..  ..", downloads);

  auto dialogs = shell.dialogs();
  ASSERT_EQ(dialogs.size(), 4u);
  for (const auto& d : dialogs) {
    EXPECT_EQ(d.title, "Guardar como…");
    EXPECT_TRUE(d.filters.empty());
  }
  // A name of only dots and spaces leaves nothing usable, so the default name is offered.
  // Characters such as ":" and "?" each become "_" instead.
  EXPECT_EQ(dialogs[0].file_name, "descarga");
  EXPECT_EQ(dialogs[0].start_folder, downloads);
  EXPECT_EQ(dialogs[1].file_name, "ma_pa_.png");
  EXPECT_EQ(dialogs[2].start_folder, chosen_folder);  // remembered, whatever window asks
  EXPECT_EQ(dialogs[3].start_folder, std::nullopt);   // remembered folder vanished
  EXPECT_EQ(dialogs[3].file_name, "descarga");
}

}  // namespace
}  // namespace voran
