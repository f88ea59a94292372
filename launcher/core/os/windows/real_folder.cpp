#include "os/real_folder.h"

#include <windows.h>

namespace voran::os {

// A junction or a folder link is a reparse point: not a real folder.
bool is_real_folder(const std::filesystem::path& folder) {
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

}  // namespace voran::os
