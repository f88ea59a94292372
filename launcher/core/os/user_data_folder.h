// Where per-user application data lives on this system (the launcher adds its own folder name).
#pragma once

#include <filesystem>

#include "failure.h"

namespace voran::os {

// POSIX: $XDG_DATA_HOME when it is absolute, else ~/.local/share.
// Windows: the roaming application-data known folder (%APPDATA%).
Result<std::filesystem::path> user_data_home();

}  // namespace voran::os
