/*
 * Decides with lstat, so a link to a folder gives false, as does a path that cannot be examined.
 */
#include "os/real_folder.h"

#include <sys/stat.h>

namespace voran::os {

bool is_real_folder(const std::filesystem::path& folder) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace voran::os
