// The Download Prompt shared by every product and game window.
//
// The proposed name is cleaned like a project file name, the save dialog "Guardar como…" opens
// in the folder the user last chose (any window), or else in the window's own start folder, and
// a cancelled dialog refuses the download. The Last Download Folder lives for the run only.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "shell/shell.h"

namespace voran {

class DownloadPrompt {
 public:
  explicit DownloadPrompt(Shell& shell) : shell_(shell) {}

  // The chosen destination, or std::nullopt when the download is refused.
  std::optional<std::filesystem::path> choose(const std::string& proposed_name,
                                              const std::filesystem::path& start_folder);

  std::optional<std::filesystem::path> last_folder() const;

 private:
  Shell& shell_;
  mutable std::mutex mutex_;
  std::optional<std::filesystem::path> last_folder_;
};

}  // namespace voran
