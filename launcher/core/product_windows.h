// Product Windows and Game Windows: opening them, their close and destroy handling, and the
// return of the Launcher Window when the last product window has gone.
//
// A product is running exactly while a window labelled with its id exists. Launching hides the
// Launcher Window; when the last product window is destroyed the Launcher Window comes back and
// its page is asked to check for updates (which installs anything that waited for the window).
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "close_handshake.h"
#include "game_window_opener.h"
#include "launcher_setup.h"
#include "product_error_table.h"
#include "shell/shell.h"

namespace voran {

inline constexpr const char* kUpdateSweepHook = "try{window.__VL&&window.__VL.checkAll()}catch(e){}";

struct ProductWindowsConfig {
  LauncherFolders folders;
  std::shared_ptr<ProductErrorTable> errors;
  // The Downloads folder resolved at setup (the data folder when there is none).
  std::filesystem::path downloads_folder;
  // How long the engine page gets to answer its close hook.
  std::chrono::milliseconds close_grace{1500};
};

class ProductWindows {
 public:
  ProductWindows(Shell& shell, ProductWindowsConfig config);

  // `launch_product`: null on success, otherwise the Spanish message.
  Result<void> launch(std::string_view id);

  // Opens a Game Window for the Engine server (closing the one before). std::nullopt when
  // created, otherwise the error text.
  Result<void> open_game_window(const GameWindowRequest& request);
  GameWindowOpener game_window_opener();

  // Run when a product window has been destroyed.
  void product_window_closed(std::string_view id);

  bool closing() const { return handshake_.closing(); }

 private:
  CloseDecision on_engine_event(const std::string& label, WindowEvent event);
  CloseDecision on_product_event(const std::string& label, WindowEvent event);
  std::filesystem::path downloads_folder();

  Shell& shell_;
  ProductWindowsConfig config_;
  EngineCloseHandshake handshake_;
};

}  // namespace voran
