// Finding project files on disk: one folder at a time, with the facts the start screen shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace voran {

// One project file as the page sees it. Texts are valid UTF-8.
struct ProjectFileEntry {
  std::string path;         // display text of the full path
  std::string name;         // file name without its last extension
  std::string dir;          // display text of the containing folder, empty when there is none
  std::uint64_t mtime = 0;  // last modification, ms since the Unix epoch (0 before it)
  std::uint64_t size = 0;   // bytes
};

// How many readable folder entries a scan looks at, at most.
inline constexpr size_t kFolderScanLimit = 5000;

enum class FollowLinks { No, Yes };

// Reads the entry for one file. With FollowLinks::No a link is reported as not regular.
// Returns nothing when the information cannot be read or the path is not a regular file.
std::optional<ProjectFileEntry> read_project_file_entry(const std::filesystem::path& path,
                                                        FollowLinks follow);

// The project files among the first kFolderScanLimit readable entries of `folder`, in listing
// order; folders and links are left out. An unreadable folder gives an empty result.
std::vector<ProjectFileEntry> scan_folder(const std::filesystem::path& folder);

}  // namespace voran
