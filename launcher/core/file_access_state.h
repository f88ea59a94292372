// What the Engine page may touch on disk, and the list of recent projects.
//
// Granted Paths is the set of files the user chose in a dialog or that the launcher listed
// itself; the page can read, save, delete and list backups only of those. The Recent List (at
// most 60 paths, newest first) is kept in `recent.txt` in the data folder and seeds Granted
// Paths at every start. Each of the two has its own lock and no operation holds both: many
// file-API requests use this state at once.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "folder_scan.h"

namespace voran {

// At most this many entries in a list of the user's project files.
inline constexpr size_t kProjectListLimit = 200;

class FileAccessState {
 public:
  // Builds the state from a Recent List already read; Granted Paths start with every entry
  // that is a project file path without "..".
  FileAccessState(std::filesystem::path recent_file, std::filesystem::path projects_folder,
                  std::vector<std::string> recent);

  // Start-up: reads `{data folder}/recent.txt` (missing, unreadable or not UTF-8: empty).
  static std::shared_ptr<FileAccessState> load(const std::filesystem::path& data_folder,
                                               const std::filesystem::path& projects_folder);

  const std::filesystem::path& recent_file() const { return recent_file_; }
  const std::filesystem::path& projects_folder() const { return projects_folder_; }

  // No for a path with "..", for a path that is not absolute, and for any path not granted.
  bool allowed(std::string_view path) const;
  // Adds the path unless it has a ".." component.
  void grant(std::string_view path);
  // grant, then put the path at the front of the Recent List and rewrite the file.
  void touch_recent(std::string_view path);
  // Withdraws the grant and removes the path from the Recent List (rewriting the file).
  void forget(std::string_view path);

  std::vector<std::string> recent() const;

  // The user's project files: the Projects Folder and the folders of recent files, plus the
  // recent files themselves; newest first, at most 200, each one granted.
  std::vector<ProjectFileEntry> list_project_files();

 private:
  void write_recent_file_locked() const;

  const std::filesystem::path recent_file_;
  const std::filesystem::path projects_folder_;

  mutable std::mutex granted_mutex_;
  std::set<std::string> granted_;  // path keys (see path_key)

  mutable std::mutex recent_mutex_;
  std::vector<std::string> recent_;
};

}  // namespace voran
