/*
 * Pairs the per-process temporary name with the atomic replacement, so the path callers can ask
 * for is the one written.
 */
#include "atomic_write.h"

#include "os/atomic_file.h"
#include "os/stale_temporaries.h"

namespace voran {

std::filesystem::path atomic_temporary_path(const std::filesystem::path& target) {
  return os::process_temporary_path(target);
}

Result<void> atomic_write(const std::filesystem::path& target, std::string_view bytes) {
  return os::replace_file_atomically(target, atomic_temporary_path(target), bytes);
}

}  // namespace voran
