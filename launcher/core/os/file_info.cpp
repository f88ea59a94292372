/*
 * Looks up one path's kind, size and modification time with a single stat or lstat call, and
 * removes a file or an empty folder.
 */
#include "os/file_info.h"

#include <sys/stat.h>
#include <unistd.h>

#include "os/system_failure.h"

namespace voran::os {

std::optional<FileInfo> file_info(const std::filesystem::path& path, LinkHandling links) {
  struct stat info {};
  const int rc = links == LinkHandling::Follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
  if (rc != 0) return std::nullopt;
  FileInfo result;
  // stat has already resolved links, so Link can only come out of lstat. Sockets, devices and
  // pipes match no branch and stay Other.
  if (S_ISREG(info.st_mode)) result.kind = FileKind::Regular;
  else if (S_ISDIR(info.st_mode)) result.kind = FileKind::Folder;
  else if (S_ISLNK(info.st_mode)) result.kind = FileKind::Link;
  result.size = static_cast<std::uint64_t>(info.st_size);
  // Nanoseconds count forward from tv_sec even before the epoch: -1 s with 500000000 ns gives
  // -1000 + 500 = -500.
  result.modified_ms = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
  return result;
}

Result<void> remove_file(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0) return fail(last_system_failure());
  return {};
}

void remove_empty_folder(const std::filesystem::path& folder) { ::rmdir(folder.c_str()); }

}  // namespace voran::os
