// The platform's part of the path rules (fs_paths.h): the one place that tells POSIX and
// Windows apart.
#include "fs_paths.h"
#include "os/path_text.h"
#include "windows_paths.h"

namespace voran {

#ifdef _WIN32

std::filesystem::path native_path_of(std::string_view path) { return os::path_from_utf8(windows_native_text(path)); }

bool is_absolute_path(std::string_view path) { return is_windows_absolute(path); }

bool names_one_file(std::string_view path) { return names_windows_file(path); }

#else

// The native spelling is the comparison key itself: components joined by "/".
std::filesystem::path native_path_of(std::string_view path) { return os::path_from_utf8(path_key(path)); }

bool is_absolute_path(std::string_view path) { return !path.empty() && path.front() == '/'; }

bool names_one_file(std::string_view) { return true; }

#endif

}  // namespace voran
