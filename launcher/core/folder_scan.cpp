#include "folder_scan.h"

#include "fs_paths.h"
#include "fs_text.h"
#include "os/file_info.h"
#include "os/path_text.h"

namespace voran {

std::optional<ProjectFileEntry> read_project_file_entry(const std::filesystem::path& path,
                                                        FollowLinks follow) {
  const auto info =
      os::file_info(path, follow == FollowLinks::Yes ? os::LinkHandling::Follow : os::LinkHandling::Report);
  if (!info || info->kind != os::FileKind::Regular) return std::nullopt;
  ProjectFileEntry entry;
  entry.path = display_text(path);
  entry.name = utf8_lossy(stem_part(os::path_bytes(path.filename())));
  entry.dir = path.has_parent_path() ? display_text(path.parent_path()) : std::string{};
  entry.mtime = info->modified_ms < 0 ? 0 : static_cast<std::uint64_t>(info->modified_ms);
  entry.size = info->size;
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
    if (!has_project_extension(os::path_bytes(path.filename()))) continue;
    // Links are left out: a listed path must be the file the user put there, not whatever a
    // link points at.
    if (auto entry = read_project_file_entry(path, FollowLinks::No)) found.push_back(*entry);
  }
  return found;
}

}  // namespace voran
