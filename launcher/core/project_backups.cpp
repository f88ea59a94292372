/*
 * Copies a project into a sibling folder under a time-stamped name, and lists, trims and deletes
 * those copies. The file name is the only record: is_backup_of decides which files belong to a
 * project, and rotation, listing, deletion and the clearing of stale temporaries all rely on it.
 * Because the stamp runs from year to second with fixed widths, comparing names also compares
 * times, and no file date is read.
 */
#include "project_backups.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "fs_paths.h"
#include "fs_text.h"
#include "os/atomic_file.h"
#include "os/file_info.h"
#include "os/path_text.h"
#include "os/real_folder.h"
#include "os/stale_temporaries.h"
#include "os/system_failure.h"

namespace voran {
namespace fs = std::filesystem;
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string native_stem(const fs::path& project) {
  return std::string(stem_part(os::path_bytes(project.filename())));
}

fs::path backups_folder_of(const fs::path& project) {
  return project.parent_path() / std::string(kBackupsFolderName);
}

// Keeps the newest kBackupsKept backups of `stem`; anything else in the folder is left alone.
void rotate_backups(const fs::path& folder, std::string_view stem) {
  std::vector<std::string> names;
  std::error_code error;
  // An unreadable folder, or an error midway, ends the loop without throwing; only names gathered
  // so far are considered for removal.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = os::path_bytes(it->path().filename());
    if (is_backup_of(name, stem)) names.push_back(std::move(name));
  }
  // Byte order of "{stem} - {stamp}.vrn" is time order for one stem.
  std::sort(names.begin(), names.end(), std::greater<>());
  // Names are newest first, so with 23 backups indexes 20 to 22, the three oldest, are removed. A
  // removal that fails is passed over and tried again by the next rotation.
  for (size_t i = kBackupsKept; i < names.size(); ++i) {
    fs::remove(folder / os::path_from_utf8(names[i]), error);
  }
}

}  // namespace

// Tests the shape, not the calendar: "2024-13-40 10-00-00" passes. A stamp that passes holds no
// path separator, so it can be put into a file name as it is.
bool is_backup_stamp(std::string_view text) {
  if (text.size() != 19) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char expected = (i == 4 || i == 7 || i == 13 || i == 16) ? '-' : (i == 10 ? ' ' : 0);
    if (expected != 0 ? text[i] != expected : !is_digit(text[i])) return false;
  }
  return true;
}

std::string backup_stamp_utc(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  // Rounds down, so 10:00:00.900 gives 10-00-00. Taking the whole day off the same value leaves
  // the time of day.
  const auto seconds = floor<std::chrono::seconds>(when);
  const auto day = floor<days>(seconds);
  const year_month_day date(day);
  const hh_mm_ss time(seconds - day);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d-%02d-%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

bool is_backup_of(std::string_view file_name, std::string_view stem) {
  const std::string prefix = std::string(stem) + " - ";
  // The exact length keeps projects with similar names apart. For stem "A" a backup has 4 + 19 + 4
  // = 27 characters, so "A - B - 2024-05-01 10-00-00.vrn", with 31, belongs to "A - B" alone.
  if (file_name.size() != prefix.size() + 19 + 4) return false;
  if (!file_name.starts_with(prefix)) return false;
  if (ascii_lower(file_name.substr(file_name.size() - 4)) != ".vrn") return false;
  return is_backup_stamp(file_name.substr(prefix.size(), 19));
}

Result<void> make_backup(const fs::path& project, std::string_view stamp) {
  const std::string stem = native_stem(project);
  if (stem.empty()) return {};
  const auto info = os::file_info(project, os::LinkHandling::Follow);
  if (!info || info->kind != os::FileKind::Regular) return {};
  if (!project.has_parent_path()) return fail(FailureCode::NotFound, "sin carpeta");

  const fs::path folder = backups_folder_of(project);
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fail(FailureCode::System, error.message());
  // create_directories reports no error for a folder that is already there, so what stands at that
  // path needs this check of its own before anything is written.
  if (!os::is_real_folder(folder)) return fail(os::system_failure(ENOTDIR));

  const std::string used_stamp =
      is_backup_stamp(stamp) ? std::string(stamp) : backup_stamp_utc(std::chrono::system_clock::now());
  // Two backups with the same stamp share one name, and the later replaces the earlier.
  const fs::path backup = folder / os::path_from_utf8(stem + " - " + used_stamp + ".vrn");
  // Copies cut short by a killed launcher are removed before this stem gets a new one.
  os::remove_stale_temporaries(folder, [&](std::string_view base) { return is_backup_of(base, stem); });
  // A file of that name is replaced by the rename, never written through: a link standing there
  // does not carry the copy to wherever it points.
  if (auto copied = os::copy_file_atomically(project, backup, os::process_temporary_path(backup)); !copied) {
    return copied;
  }
  // Runs after the copy has succeeded, so a failed backup never costs an older one.
  rotate_backups(folder, stem);
  return {};
}

std::vector<ProjectFileEntry> list_backups(const fs::path& project) {
  const std::string stem = utf8_lossy(native_stem(project));
  if (stem.empty() || !project.has_parent_path()) return {};
  if (!os::is_real_folder(backups_folder_of(project))) return {};
  std::vector<ProjectFileEntry> backups;
  for (auto& entry : scan_folder(backups_folder_of(project))) {
    // The extension is put back on the scanned name so that the same test serves here and in
    // rotation.
    if (is_backup_of(entry.name + ".vrn", stem)) backups.push_back(std::move(entry));
  }
  std::stable_sort(backups.begin(), backups.end(),
                   [](const auto& a, const auto& b) { return a.name > b.name; });
  return backups;
}

Result<void> delete_with_backups(const fs::path& project, bool with_backups) {
  if (os::file_info(project, os::LinkHandling::Report)) {
    // The project goes first: if it cannot be removed, the backups are left untouched.
    if (auto removed = os::remove_file(project); !removed) return removed;
  }
  if (!with_backups) return {};
  std::error_code error;
  // A backup that cannot be deleted is passed over and the call still succeeds; its folder then
  // stays, as it is not empty.
  for (const auto& backup : list_backups(project)) fs::remove(os::path_from_utf8(backup.path), error);
  // Only an empty folder goes; anything the user keeps there stays.
  os::remove_empty_folder(backups_folder_of(project));
  return {};
}

}  // namespace voran
