// The project-file API of the Engine server: seven endpoints behind `/__vl/fs/` that let the
// Engine page open, read, save, list and delete real project files, but only files the user
// chose in a native dialog or that the launcher listed itself (FileAccessState).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "file_access_state.h"
#include "file_api_handler.h"

namespace voran {

class Shell;
struct FileApiContext;

// Largest project body or file the API moves, and the most it reserves in advance.
inline constexpr std::uint64_t kProjectSizeLimit = 629'145'600;
inline constexpr std::uint64_t kProjectReserveLimit = 67'108'864;

class ProjectFileApi : public FileApiHandler {
 public:
  ProjectFileApi(Shell& shell, std::shared_ptr<FileAccessState> state);

  void handle(const std::string& endpoint, const httplib::Request& request, httplib::Response& response,
              const httplib::ContentReader& body) override;

  FileAccessState& state() { return *state_; }

 private:
  void save(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& body);
  void save_as(const httplib::Request& request, httplib::Response& response,
               const httplib::ContentReader& body);
  void open(httplib::Response& response);
  void read(const httplib::Request& request, httplib::Response& response);
  void list(httplib::Response& response);
  void list_backups_of(const httplib::Request& request, httplib::Response& response);
  void remove(const httplib::Request& request, httplib::Response& response);

  // Where the next dialog starts: the Last Dialog Folder while it exists, else the Projects
  // Folder (made first when `create_projects_folder`); nothing when neither exists.
  std::optional<std::filesystem::path> dialog_start_folder(bool create_projects_folder);
  void remember_dialog_folder(const std::filesystem::path& chosen);

  Shell& shell_;
  std::shared_ptr<FileAccessState> state_;
  std::mutex dialog_folder_mutex_;
  std::optional<std::filesystem::path> last_dialog_folder_;
};

// The factory the launcher's setup uses: loads the recent list from the data folder and builds
// the API over the shell's dialogs.
std::shared_ptr<FileApiHandler> make_project_file_api(const FileApiContext& context);

}  // namespace voran
