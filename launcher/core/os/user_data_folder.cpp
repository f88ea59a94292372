/*
 * Picks the user's data folder from the environment without checking that it exists or creating
 * it.
 */
#include "os/user_data_folder.h"

#include <cstdlib>

namespace voran::os {

Result<std::filesystem::path> user_data_home() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // An empty or relative value is ignored; HOME must be absolute too, so a successful result never
  // depends on the working directory.
  if (data_home != nullptr && data_home[0] == '/') return std::filesystem::path(data_home);
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/')
    return fail(FailureCode::NotFound, "no se encuentra la carpeta de datos del usuario");
  return std::filesystem::path(home) / ".local" / "share";
}

}  // namespace voran::os
