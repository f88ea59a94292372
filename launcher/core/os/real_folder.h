// Folders that are folders: a link standing where the launcher keeps its own folder (for
// example a `backups` link planted in a shared project folder) is never followed.
#pragma once

#include <filesystem>

namespace voran::os {

// True when the path itself (not what a link there points to) is a folder.
bool is_real_folder(const std::filesystem::path& folder);

}  // namespace voran::os
