#include "download_prompt.h"

#include <system_error>

#include "name_cleaning.h"

namespace voran {

std::optional<std::filesystem::path> DownloadPrompt::last_folder() const {
  std::lock_guard lock(mutex_);
  return last_folder_;
}

std::optional<std::filesystem::path> DownloadPrompt::choose(
    const std::string& proposed_name, const std::filesystem::path& start_folder) {
  FileDialogRequest request;
  request.title = "Guardar como…";
  request.file_name = clean_file_name(proposed_name);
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
