// What the project-file code asks the file system about one path, and the removals it makes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "failure.h"

namespace voran::os {

enum class FileKind { Regular, Folder, Link, Other };
enum class LinkHandling { Follow, Report };

struct FileInfo {
  FileKind kind = FileKind::Other;
  std::uint64_t size = 0;
  // Last modification in milliseconds since the Unix epoch; negative before it.
  std::int64_t modified_ms = 0;
};

// Nothing when the information cannot be read (missing file, no access). With
// LinkHandling::Report a link (on Windows: any reparse point) is reported as a Link, not followed.
std::optional<FileInfo> file_info(const std::filesystem::path& path, LinkHandling links);

// Removes a file or a link (never what a link points at).
Result<void> remove_file(const std::filesystem::path& path);

// Removes the folder only when it is empty; the outcome does not matter to callers.
void remove_empty_folder(const std::filesystem::path& folder);

}  // namespace voran::os
