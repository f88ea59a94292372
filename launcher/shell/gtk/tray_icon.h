// The launcher's icon in the notification area (ayatana-appindicator).
//
// The menu holds "Abrir VORAN Launcher" (`vl_open`) and "Salir de VORAN Launcher" (`vl_quit`).
// Item activations arrive on the main thread with the item's id.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/gtk_module.h"

namespace voran::gtk {

// Builds the tray icon `vl_tray`, with the image `voran-launcher.png` from `icon_folder` when there
// is one (empty: no image); it lives until the process ends. Answers an error text when the icon
// or its menu cannot be built.
std::optional<std::string> build_tray_icon(TrayItemHandler on_item,
                                           const std::filesystem::path& icon_folder);

}  // namespace voran::gtk
