#include "dialog_answers.h"

#include <fstream>
#include <iterator>

#include "os/path_text.h"

namespace voran::testhost {

std::vector<std::string> dialog_answer_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool ended = end != std::string::npos;
    if (!ended) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (ended || !line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

DialogAnswerShell::DialogAnswerShell(std::optional<std::filesystem::path> answers_file)
    : answers_file_(std::move(answers_file)) {}

std::optional<std::filesystem::path> DialogAnswerShell::save_dialog_impl(const FileDialogRequest& request) {
  take_next_answer();
  return HeadlessShell::save_dialog_impl(request);
}

std::optional<std::filesystem::path> DialogAnswerShell::open_dialog_impl(const FileDialogRequest& request) {
  take_next_answer();
  return HeadlessShell::open_dialog_impl(request);
}

void DialogAnswerShell::take_next_answer() {
  if (!answers_file_) return;
  std::lock_guard hold(mutex_);
  std::ifstream in(*answers_file_, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto lines = dialog_answer_lines(text);
  // The file is UTF-8 text on every system.
  if (used_ < lines.size()) queue_dialog_answer(os::path_from_utf8(lines[used_++]));
}

}  // namespace voran::testhost
