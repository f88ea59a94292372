// The fixed look of the launcher's windows, and Bring to Front.
#pragma once

#include <filesystem>
#include <string>

#include "catalog.h"
#include "shell/shell.h"

namespace voran {

inline constexpr const char* kLauncherWindowLabel = "main";
inline constexpr const char* kLauncherPageUrl = "voran://app/";
inline constexpr const char* kGameLabelPrefix = "game-";

// The Launcher Window: 1040 × 660, at least 860 × 540, centred, "VORAN Launcher".
WindowSpec launcher_window_spec();

// A product's window: "http://127.0.0.1:{port}/", "{name} · VORAN", 1400 × 860 (at least
// 900 × 560), centred and maximised, guarded to the product's port.
WindowSpec product_window_spec(const CatalogEntry& product,
                               const std::filesystem::path& downloads_folder);

// Leave the minimised state, show, take the focus — each asked even if an earlier one fails.
void bring_to_front(Shell& shell, const std::string& label);

bool is_game_window(const std::string& label);

}  // namespace voran
