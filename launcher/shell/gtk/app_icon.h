// The launcher's own application icon, drawn at run time (a violet-to-teal rounded square with a
// white "V", like the launcher page's logo), so no image file has to be installed beside the
// program. It is the default icon of every window and the tray icon's image.
#pragma once

#include <filesystem>
#include <optional>

namespace voran::gtk {

// Makes the icon the default window icon and writes it as `{folder}/voran-launcher.png` for
// the tray, which takes icons by file. Answers the folder holding it, or nothing on failure.
std::optional<std::filesystem::path> install_app_icon(const std::filesystem::path& folder);

}  // namespace voran::gtk
