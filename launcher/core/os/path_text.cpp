/*
 * Converts by plain copying, with no validation, because a POSIX path's native form is already a
 * std::string.
 */
#include "os/path_text.h"

namespace voran::os {

std::filesystem::path path_from_utf8(std::string_view text) { return std::filesystem::path(std::string(text)); }

std::string path_bytes(const std::filesystem::path& path) { return path.native(); }

}  // namespace voran::os
