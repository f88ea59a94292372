#include "folder_scan.h"

#include <sys/stat.h>

#include "fs_paths.h"
#include "fs_text.h"

namespace voran {
namespace {

std::uint64_t epoch_millis(const struct stat& info) {
  if (info.st_mtim.tv_sec < 0) return 0;
  return static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1000u +
         static_cast<std::uint64_t>(info.st_mtim.tv_nsec) / 1000000u;
}

}  // namespace

std::optional<ProjectFileEntry> read_project_file_entry(const std::filesystem::path& path,
                                                        FollowLinks follow) {
  struct stat info {};
  const int rc = follow == FollowLinks::Yes ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
  if (rc != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  ProjectFileEntry entry;
  entry.path = display_text(path);
  entry.name = utf8_lossy(stem_part(path.filename().native()));
  entry.dir = path.has_parent_path() ? display_text(path.parent_path()) : std::string{};
  entry.mtime = epoch_millis(info);
  entry.size = static_cast<std::uint64_t>(info.st_size);
  return entry;
}

std::vector<ProjectFileEntry> scan_folder(const std::filesystem::path& folder) {
  std::vector<ProjectFileEntry> found;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return found;
  size_t looked_at = 0;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) break;  // the listing itself failed; keep what was found
    if (looked_at == kFolderScanLimit) break;
    ++looked_at;
    const auto& path = it->path();
    if (!has_project_extension(path.filename().native())) continue;
    // Links are left out: a listed path must be the file the user put there, not whatever a
    // link points at.
    if (auto entry = read_project_file_entry(path, FollowLinks::No)) found.push_back(*entry);
  }
  return found;
}

}  // namespace voran
