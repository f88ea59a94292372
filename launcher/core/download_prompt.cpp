#include "download_prompt.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "name_cleaning.h"

namespace voran {
namespace {

// The project-name rule trims blanks before dots, so a name like " . . " would keep a blank;
// a download name made only of dots and blanks is offered as "descarga" instead.
std::string download_name(const std::string& proposed) {
  auto name = clean_file_name(proposed);
  bool empty = std::ranges::all_of(name, [](unsigned char c) { return c == '.' || std::isspace(c); });
  return empty ? std::string("descarga") : name;
}

}  // namespace

std::optional<std::filesystem::path> DownloadPrompt::last_folder() const {
  std::lock_guard lock(mutex_);
  return last_folder_;
}

std::optional<std::filesystem::path> DownloadPrompt::choose(
    const std::string& proposed_name, const std::filesystem::path& start_folder) {
  FileDialogRequest request;
  request.title = "Guardar como…";
  request.file_name = download_name(proposed_name);
  auto start = last_folder().value_or(start_folder);
  std::error_code error;
  if (!start.empty() && std::filesystem::is_directory(start, error)) request.start_folder = start;

  // No lock is held while the dialog is open.
  auto chosen = shell_.save_dialog(request);
  if (!chosen) return std::nullopt;
  std::lock_guard lock(mutex_);
  last_folder_ = chosen->parent_path();
  return chosen;
}

}  // namespace voran
