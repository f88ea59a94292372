// Timed backups beside each project: "backups/{stem} - {YYYY-MM-DD HH-MM-SS}.vrn", the 20
// newest of each project kept.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "failure.h"
#include "folder_scan.h"

namespace voran {

inline constexpr size_t kBackupsKept = 20;
inline constexpr std::string_view kBackupsFolderName = "backups";

// True for exactly 19 characters: digits, with "-" at the 5th, 8th, 14th and 17th character and
// a space at the 11th ("2024-05-01 10-00-00").
bool is_backup_stamp(std::string_view text);

// The stamp of a moment in UTC.
std::string backup_stamp_utc(std::chrono::system_clock::time_point when);

// True when `file_name` is "{stem} - {stamp}" followed by ".vrn" in any ASCII case.
bool is_backup_of(std::string_view file_name, std::string_view stem);

// Copies the project to its backups folder under the given stamp (or the current UTC time when
// the stamp is not of the stamp form), then keeps only the 20 newest backups of this project.
// A path without a stem, or that is not an existing regular file, makes no backup and succeeds.
// The copy is written like a project (temporary file, flush, rename): a launcher killed during
// it leaves no short backup, and its temporary file is removed by the next backup of the stem.
// A `backups` that is not a real folder (a link planted there) is never followed: no backup.
Result<void> make_backup(const std::filesystem::path& project, std::string_view stamp);

// The project's backups, newest first; none when `backups` is not a real folder.
std::vector<ProjectFileEntry> list_backups(const std::filesystem::path& project);

// Removes the project file and, when asked, its backups (and the backups folder when that is
// then empty). A project file that is already gone is not a failure.
Result<void> delete_with_backups(const std::filesystem::path& project, bool with_backups);

}  // namespace voran
