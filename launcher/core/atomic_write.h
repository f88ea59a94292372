// Atomic Write of project files and the recent list: the bytes go to "{path}.tmp{pid}", are
// flushed to the disk, and the temporary file is renamed over the target (os/atomic_file.h).
// Readers see the old bytes or the new ones, never a mix; a failure leaves the target as it
// was; writers of one path take turns; and leftovers of killed launchers beside the target are
// removed first.
#pragma once

#include <filesystem>
#include <string_view>

#include "failure.h"

namespace voran {

// "{target}.tmp{process id}".
std::filesystem::path atomic_temporary_path(const std::filesystem::path& target);

// The failure's message is the platform's description of the step that failed.
Result<void> atomic_write(const std::filesystem::path& target, std::string_view bytes);

}  // namespace voran
