/*
 * Serves project-file requests by taking a path from a header or a native dialog, doing the disk
 * work and answering with a message, JSON or the file's bytes. Calls that name a path in a header
 * succeed only if FileAccessState already holds a grant for it; dialogs and listings add such
 * grants, which is how later calls gain access. Requests may run at the same time: the last dialog
 * folder has its own mutex here, and the grants are locked inside FileAccessState.
 */
#include "file_api.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <expected>

#include "atomic_write.h"
#include "fs_paths.h"
#include "fs_text.h"
#include "header_value.h"
#include "launcher_setup.h"
#include "name_cleaning.h"
#include "os/file_info.h"
#include "os/file_read.h"
#include "os/path_text.h"
#include "project_backups.h"
#include "project_file_json.h"
#include "project_save.h"
#include "request_body.h"
#include "request_gate.h"
#include "response_writer.h"
#include "shell/shell.h"

namespace voran {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kSaveDialogTitle = "Guardar proyecto";
constexpr std::string_view kSaveFilterName = "Proyecto VORAN (.vrn)";
constexpr std::string_view kOpenDialogTitle = "Abrir proyecto";
constexpr std::string_view kOpenFilterName = "Proyectos VORAN";

constexpr std::string_view kNoSuchEndpoint = "No existe";
constexpr std::string_view kPathNotAllowed = "Ruta no permitida";
constexpr std::string_view kPathNotValid = "Ruta no válida";
constexpr std::string_view kFileGone = "El archivo ya no existe";
constexpr std::string_view kFileTooLarge = "El archivo es demasiado grande";
constexpr std::string_view kBodyUnusable = "Proyecto demasiado grande o ilegible";
// This prefix and the two below end in a colon and a space because the failure's own message is
// joined straight onto them.
constexpr std::string_view kWriteFailed = "No se pudo escribir el archivo: ";
constexpr std::string_view kDeleteFailed = "No se pudo borrar: ";
constexpr std::string_view kReadFailed = "No se pudo leer el archivo: ";

void answer(httplib::Response& response, int status, std::string_view message) {
  write_message(response, status, std::string(message));
}

void answer_json(httplib::Response& response, std::string body) {
  write_response(response, 200, std::move(body), kApplicationJson);
}

// Gives the header as received, without percent-decoding; save reads its backup stamp this way.
std::string header_text(const httplib::Request& request, const std::string& name) {
  const std::string* value = first_header(request, name);
  return value ? *value : std::string();
}

// Paths and names travel percent-encoded; a missing header is empty text.
std::string decoded_header(const httplib::Request& request, const std::string& name) {
  return decode_header_value(header_text(request, name));
}

// Only the exact text "1" counts: "true", "01" and a missing header all mean no.
bool flag_is_set(const httplib::Request& request, const std::string& name) {
  const std::string* value = first_header(request, name);
  return value != nullptr && *value == "1";
}

// Reads a project body whole: a declared length above the limit is refused before anything is
// read, and at most kProjectReserveLimit bytes are reserved in advance whatever the declaration.
// A body without a declared length that runs past the limit is refused as too large.
std::expected<std::string, BodyReadError> read_project_body(const httplib::Request& request,
                                                            const httplib::ContentReader& reader) {
  return read_body(request, reader, kProjectSizeLimit, kProjectReserveLimit);
}

// Any failure other than TooLarge is answered 400; the text is the same for both statuses.
void answer_body_failure(httplib::Response& response, BodyReadError failure) {
  answer(response, failure == BodyReadError::TooLarge ? 413 : 400, kBodyUnusable);
}

// The error_code form does not throw, so a folder that is missing or cannot be examined simply
// counts as absent.
bool is_existing_folder(const fs::path& folder) {
  std::error_code error;
  return fs::is_directory(folder, error);
}


}  // namespace

ProjectFileApi::ProjectFileApi(Shell& shell, std::shared_ptr<FileAccessState> state)
    : shell_(shell), state_(std::move(state)) {}

void ProjectFileApi::handle(const std::string& endpoint, const httplib::Request& request,
                            httplib::Response& response, const httplib::ContentReader& body) {
  // Names are compared exactly, so "Save" or "save/" falls through to the 404 at the end.
  if (endpoint == "save") return save(request, response, body);
  if (endpoint == "saveas") return save_as(request, response, body);
  if (endpoint == "open") return open(response);
  if (endpoint == "read") return read(request, response);
  if (endpoint == "list") return list(response);
  if (endpoint == "baklist") return list_backups_of(request, response);
  if (endpoint == "delete") return remove(request, response);
  answer(response, 404, kNoSuchEndpoint);
}

void ProjectFileApi::save(const httplib::Request& request, httplib::Response& response,
                          const httplib::ContentReader& reader) {
  const std::string path = decoded_header(request, "x-vl-path");
  // The grant alone is not enough: open grants whatever file the user picked, and the extension
  // test keeps save to project files.
  if (!has_project_extension(path) || !state_->allowed(path)) {
    return answer(response, 403, kPathNotAllowed);
  }
  const bool backup = flag_is_set(request, "x-vl-bk");
  const std::string stamp = header_text(request, "x-vl-stamp");
  const fs::path file = native_path_of(path);
  // The body goes to the temporary file as it arrives; the project itself changes only at the
  // rename below, after the whole body came and the backup of the old bytes was made.
  StreamedSave writer(file);
  auto body = stream_body(request, reader, kProjectSizeLimit, [&](std::string_view piece) { writer.take(piece); });
  if (!body) {
    // A body that broke off or ran past the limit stops here, before the backup and the rename, so
    // the project keeps its old bytes.
    writer.abandon();
    return answer_body_failure(response, body.error());
  }
  // A backup that cannot be made must not cost the user the save itself.
  if (backup) (void)make_backup(file, stamp);
  if (auto written = writer.finish(); !written) {
    return answer(response, 500, std::string(kWriteFailed) + written.error().message());
  }
  // The Recent List keeps the spelling of the file actually written, so that the next start
  // finds the same file whatever separators the page used.
  state_->touch_recent(display_text(file));
  write_ok(response);
}

void ProjectFileApi::save_as(const httplib::Request& request, httplib::Response& response,
                             const httplib::ContentReader& reader) {
  std::string name = clean_file_name(decoded_header(request, "x-vl-name"));
  // Drops an extension already in the name so that adding ".vrn" below does not double it:
  // "nivel.VRN" becomes "nivel" and is offered as "nivel.vrn".
  if (name.size() >= 4 && ascii_lower(std::string_view(name).substr(name.size() - 4)) == ".vrn") {
    name.resize(name.size() - 4);
  }
  // The body is read before the dialog: the page's request must not wait on an open dialog
  // with its body half sent.
  auto body = read_project_body(request, reader);
  if (!body) return answer_body_failure(response, body.error());

  FileDialogRequest dialog;
  dialog.title = kSaveDialogTitle;
  dialog.start_folder = dialog_start_folder(true);
  dialog.file_name = name + ".vrn";
  dialog.filters = {DialogFilter{std::string(kSaveFilterName), {"vrn"}}};
  auto chosen = shell_.save_dialog(dialog);
  // Cancelling is a normal outcome, answered with status 200 and the cancel JSON; the body already
  // read is dropped.
  if (!chosen) return answer_json(response, std::string(kCancelJson));

  fs::path file = *chosen;
  if (!has_project_extension(os::path_bytes(file))) file += ".vrn";  // juego.txt -> juego.txt.vrn
  const std::string path = display_text(file);
  // grant() silently ignores a path with "..", so going on would write a file that the page could
  // not save to afterwards. The test therefore comes before the write.
  if (has_parent_component(path)) return answer(response, 400, kPathNotValid);
  if (auto written = atomic_write(file, *body); !written) {
    return answer(response, 500, std::string(kWriteFailed) + written.error().message());
  }
  // Reached only after a successful write, so a failed one changes neither the next dialog's
  // folder nor the recent list.
  remember_dialog_folder(file);
  state_->touch_recent(path);
  // The name sent back is that of the file chosen in the dialog, which may differ from the one the
  // page proposed.
  answer_json(response, save_as_result_json(path, utf8_lossy(stem_part(os::path_bytes(file.filename())))));
}

// Answers with the path, name and extension of the chosen file but not its content; the page needs
// a separate read call with that path.
void ProjectFileApi::open(httplib::Response& response) {
  FileDialogRequest dialog;
  dialog.title = kOpenDialogTitle;
  dialog.start_folder = dialog_start_folder(false);
  dialog.filters = {DialogFilter{std::string(kOpenFilterName), {"vrn", "vyn", "json"}}};
  auto chosen = shell_.open_dialog(dialog);
  if (!chosen) return answer_json(response, std::string(kCancelJson));

  const std::string path = display_text(*chosen);
  if (has_parent_component(path)) return answer(response, 400, kPathNotValid);
  remember_dialog_folder(*chosen);
  // Every chosen file is granted so that read can serve it, but only a project file enters the
  // recent list. touch_recent grants again, which changes nothing in a set.
  state_->grant(path);
  if (has_project_extension(path)) state_->touch_recent(path);
  // The dialog answers a path of this system: its file name is the native one.
  const std::string name = utf8_lossy(os::path_bytes(chosen->filename()));
  answer_json(response, open_result_json(path, name, ascii_lower(extension_part(name))));
}

void ProjectFileApi::read(const httplib::Request& request, httplib::Response& response) {
  const std::string path = decoded_header(request, "x-vl-path");
  // There is no extension test here, unlike in save: any granted file may be read, including one
  // the user opened that is not a project file.
  if (!state_->allowed(path)) return answer(response, 403, kPathNotAllowed);
  const fs::path file = native_path_of(path);
  // Follows a link so that the kind and size tested below belong to its target, not to the link
  // itself.
  const auto info = os::file_info(file, os::LinkHandling::Follow);
  if (!info) return answer(response, 404, kFileGone);
  // A folder or other special file gets the same 413 as an oversized one. A file of exactly
  // kProjectSizeLimit bytes still passes.
  if (info->kind != os::FileKind::Regular || info->size > kProjectSizeLimit) {
    return answer(response, 413, kFileTooLarge);
  }
  // The file may grow between the look above and the read: the read keeps to the limit itself.
  auto bytes = os::read_file(file, kProjectSizeLimit);
  if (!bytes) {
    // A file that outgrew the limit after the size test is answered like one that was too large
    // from the start.
    if (bytes.error().code() == FailureCode::TooLarge) return answer(response, 413, kFileTooLarge);
    return answer(response, 500, std::string(kReadFailed) + bytes.error().message());
  }
  write_response(response, 200, std::move(*bytes), kTextPlainUtf8);
}

void ProjectFileApi::list(httplib::Response& response) {
  answer_json(response, project_list_json(state_->list_project_files()));
}

void ProjectFileApi::list_backups_of(const httplib::Request& request, httplib::Response& response) {
  const std::string path = decoded_header(request, "x-vl-path");
  if (!has_project_extension(path) || !state_->allowed(path)) {
    return answer(response, 403, kPathNotAllowed);
  }
  const auto backups = list_backups(native_path_of(path));
  // list_backups knows nothing of grants, so they are added here; without them the page could see
  // a backup in the list but not read it. list needs no such step because list_project_files
  // grants its own entries.
  for (const auto& backup : backups) state_->grant(backup.path);
  answer_json(response, project_list_json(backups));
}

void ProjectFileApi::remove(const httplib::Request& request, httplib::Response& response) {
  const std::string path = decoded_header(request, "x-vl-path");
  if (!has_project_extension(path) || !state_->allowed(path)) {
    return answer(response, 403, kPathNotAllowed);
  }
  // The header that asks save to make a backup asks here for the backups to be deleted along with
  // the project.
  const bool with_backups = flag_is_set(request, "x-vl-bk");
  if (auto removed = delete_with_backups(native_path_of(path), with_backups); !removed) {
    return answer(response, 500, std::string(kDeleteFailed) + removed.error().message());
  }
  // The grant and the recent entry go only once the deletion has succeeded, so after a failure the
  // page can still try again.
  state_->forget(path);
  write_ok(response);
}

std::optional<fs::path> ProjectFileApi::dialog_start_folder(bool create_projects_folder) {
  std::optional<fs::path> remembered;
  {
    // The folder is copied under the lock and tested on disk without it, so a slow drive does not
    // hold up other requests.
    std::lock_guard lock(dialog_folder_mutex_);
    remembered = last_dialog_folder_;
  }
  // The remembered folder may have been deleted or unmounted since the last dialog, so it is
  // tested each time.
  if (remembered && is_existing_folder(*remembered)) return remembered;
  const fs::path& projects = state_->projects_folder();
  if (create_projects_folder) {
    std::error_code ignored;
    // The error can be dropped because the test below decides: if the folder could not be made,
    // the dialog gets no start folder.
    fs::create_directories(projects, ignored);
  }
  if (is_existing_folder(projects)) return projects;
  return std::nullopt;
}

void ProjectFileApi::remember_dialog_folder(const fs::path& chosen) {
  // A path without a parent leaves the earlier folder in place instead of replacing it with an
  // empty one.
  if (!chosen.has_parent_path()) return;
  std::lock_guard lock(dialog_folder_mutex_);
  last_dialog_folder_ = chosen.parent_path();
}

// The API keeps a reference to the shell and does not own it, so the shell must outlive the
// returned handler. The recent list is read from disk once, here; later changes go from memory to
// the file.
std::shared_ptr<FileApiHandler> make_project_file_api(const FileApiContext& context) {
  return std::make_shared<ProjectFileApi>(
      context.shell, FileAccessState::load(context.data_folder, context.projects_folder));
}

}  // namespace voran
