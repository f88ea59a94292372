/*
 * Decides which paths the page may use by looking up path keys in a granted set, and keeps the
 * ordered recent list that fills that set at start-up. The two are locked one after the other, so
 * another thread can see a path granted before it shows up in the recent list. Listing works on a
 * copy of the recent list, which leaves both locks free during the disk scan.
 */
#include "file_access_state.h"

#include <algorithm>

#include "atomic_write.h"
#include "fs_paths.h"
#include "os/path_text.h"
#include "recent_list.h"

namespace voran {
namespace fs = std::filesystem;
namespace {

// Compares keys, not spellings, so one file written in two ways that share a key keeps a single
// place in the list.
void remove_equal(std::vector<std::string>& list, std::string_view path) {
  const std::string key = path_key(path);
  std::erase_if(list, [&](const std::string& entry) { return path_key(entry) == key; });
}

}  // namespace

FileAccessState::FileAccessState(fs::path recent_file, fs::path projects_folder,
                                 std::vector<std::string> recent)
    : recent_file_(std::move(recent_file)),
      projects_folder_(std::move(projects_folder)),
      recent_(std::move(recent)) {
  // An entry that fails this test stays in the recent list but gets no grant. No lock is taken
  // because no other thread can hold the object yet.
  for (const auto& entry : recent_) {
    if (has_project_extension(entry) && !has_parent_component(entry)) {
      granted_.insert(path_key(entry));
    }
  }
}

std::shared_ptr<FileAccessState> FileAccessState::load(const fs::path& data_folder,
                                                       const fs::path& projects_folder) {
  fs::path file = data_folder / "recent.txt";
  auto recent = load_recent_list(file);
  return std::make_shared<FileAccessState>(std::move(file), projects_folder, std::move(recent));
}

bool FileAccessState::allowed(std::string_view path) const {
  // These tests come before the lookup, so a path that fails one is refused even if its key was
  // granted.
  if (has_parent_component(path) || !is_absolute_path(path) || !names_one_file(path)) return false;
  const std::string key = path_key(path);
  std::lock_guard lock(granted_mutex_);
  return granted_.contains(key);
}

void FileAccessState::grant(std::string_view path) {
  if (has_parent_component(path)) return;
  std::string key = path_key(path);
  std::lock_guard lock(granted_mutex_);
  granted_.insert(std::move(key));
}

void FileAccessState::touch_recent(std::string_view path) {
  grant(path);
  std::lock_guard lock(recent_mutex_);
  // Removing first makes this a move to the front: touching B in [A, B, C] gives [B, A, C]. An
  // entry that drops off the end keeps its grant for this run.
  remove_equal(recent_, path);
  recent_.insert(recent_.begin(), std::string(path));
  if (recent_.size() > kRecentListLimit) recent_.resize(kRecentListLimit);
  write_recent_file_locked();
}

void FileAccessState::forget(std::string_view path) {
  {
    const std::string key = path_key(path);
    std::lock_guard lock(granted_mutex_);
    granted_.erase(key);
  }
  std::lock_guard lock(recent_mutex_);
  remove_equal(recent_, path);
  write_recent_file_locked();
}

std::vector<std::string> FileAccessState::recent() const {
  std::lock_guard lock(recent_mutex_);
  return recent_;
}

// The caller must hold recent_mutex_, which also keeps two rewrites of the file from overlapping.
void FileAccessState::write_recent_file_locked() const {
  // The in-memory list has already changed; a file that cannot be written only means the
  // change does not outlive this run.
  (void)atomic_write(recent_file_, format_recent_list(recent_));
}

std::vector<ProjectFileEntry> FileAccessState::list_project_files() {
  const std::vector<std::string> recent_paths = recent();

  std::vector<fs::path> roots{projects_folder_};
  for (const auto& entry : recent_paths) {
    fs::path folder = os::path_from_utf8(entry).parent_path();
    if (folder.empty()) continue;
    const bool seen = std::any_of(roots.begin(), roots.end(), [&](const fs::path& root) {
      return same_path(os::path_bytes(root), os::path_bytes(folder));
    });
    if (!seen) roots.push_back(std::move(folder));
  }

  std::vector<ProjectFileEntry> result;
  std::set<std::string> listed;  // path keys of `result`
  for (const auto& root : roots) {
    for (auto& entry : scan_folder(root)) {
      if (listed.insert(path_key(entry.path)).second) result.push_back(std::move(entry));
    }
  }
  // Adds recent files the scans did not return. One that cannot be read is left out of the result
  // but stays in the recent list.
  for (const auto& path : recent_paths) {
    if (!has_project_extension(path) || listed.contains(path_key(path))) continue;
    if (auto entry = read_project_file_entry(os::path_from_utf8(path), FollowLinks::Yes)) {
      listed.insert(path_key(path));
      result.push_back(std::move(*entry));
    }
  }

  std::stable_sort(result.begin(), result.end(),
                   [](const auto& a, const auto& b) { return a.mtime > b.mtime; });
  // Cutting after the sort keeps the newest, and granting after the cut covers only what is
  // returned: of 250 files found, the 200 newest are granted here.
  if (result.size() > kProjectListLimit) result.resize(kProjectListLimit);
  for (const auto& entry : result) grant(entry.path);
  return result;
}

}  // namespace voran
