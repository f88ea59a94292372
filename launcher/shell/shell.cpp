#include "shell/shell.h"

namespace voran {
namespace {

// A dialog that cannot be shown (no display, a backend failure) is a cancelled dialog: the
// caller's "no file chosen" path already handles it.
template <typename Show>
std::optional<std::filesystem::path> shown_or_cancelled(Show show) {
  try {
    return show();
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

Failure Shell::duplicate_label(const std::string& label) {
  return Failure(FailureCode::NotAllowed, "Ya existe una ventana con la etiqueta " + label + ".");
}

Result<void> Shell::create_window(const WindowSpec& spec, WindowListener listener) {
  if (window_exists_impl(spec.label)) return fail(duplicate_label(spec.label));
  return create_window_impl(spec, std::move(listener));
}

std::optional<std::filesystem::path> Shell::save_dialog(const FileDialogRequest& request) {
  return shown_or_cancelled([&] { return save_dialog_impl(request); });
}

std::optional<std::filesystem::path> Shell::open_dialog(const FileDialogRequest& request) {
  return shown_or_cancelled([&] { return open_dialog_impl(request); });
}

}  // namespace voran
