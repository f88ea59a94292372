// Scripted answers for the native dialogs of voran-testhost (`--dialog-answers FILE`).
//
// Each open or save dialog takes the next line of FILE: a full path means the user chose it, an
// empty line means the user cancelled. The file is read again each time a dialog opens, so a
// test may append answers while the host runs; once the lines run out, dialogs are cancelled.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/headless/headless_shell.h"

namespace voran::testhost {

// The answer lines of the file's text: split at "\n" (a "\r" before it is dropped); a last line
// without "\n" counts when it is not empty.
std::vector<std::string> dialog_answer_lines(const std::string& text);

class DialogAnswerShell : public HeadlessShell {
 public:
  explicit DialogAnswerShell(std::optional<std::filesystem::path> answers_file);

 protected:
  std::optional<std::filesystem::path> save_dialog_impl(const FileDialogRequest& request) override;
  std::optional<std::filesystem::path> open_dialog_impl(const FileDialogRequest& request) override;

 private:
  // Queues the next unused line of the file, if there is one.
  void take_next_answer();

  std::optional<std::filesystem::path> answers_file_;
  std::mutex mutex_;
  size_t used_ = 0;
};

}  // namespace voran::testhost
