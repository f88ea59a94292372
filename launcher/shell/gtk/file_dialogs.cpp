// Native open and save dialogs (GtkFileChooserDialog), always run on the main thread.
#include <cctype>
#include <string>

#include "gtk_shell_impl.h"

namespace voran::gtk {
namespace {

// "*.[vV][rR][nN]": GTK 3 filters match patterns with case, project files may have either.
std::string any_case_pattern(const std::string& extension) {
  std::string pattern = "*.";
  // Unsigned because std::isalpha is undefined for negative values, which bytes above 127 would be
  // in a signed char.
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else {
      // Digits and other bytes have no case and go in as they are: "7z" becomes "*.7[zZ]".
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

void add_filters(GtkFileChooser* chooser, const std::vector<DialogFilter>& filters) {
  for (const auto& filter : filters) {
    auto* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions) {
      gtk_file_filter_add_pattern(gtk_filter, any_case_pattern(extension).c_str());
    }
    // The chooser takes over the new filter's floating reference, so it is not released here.
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }
}

}  // namespace

std::optional<std::filesystem::path> run_file_dialog(const FileDialogRequest& request,
                                                     DialogKind kind) {
  // Without a display no dialog can be shown, which counts as a cancel.
  if (!gdk_display_get_default()) return std::nullopt;
  bool save = kind == DialogKind::Save;
  auto* dialog = gtk_file_chooser_dialog_new(
      request.title.c_str(), nullptr,
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancelar",
      GTK_RESPONSE_CANCEL, save ? "_Guardar" : "_Abrir", GTK_RESPONSE_ACCEPT, nullptr);
  if (!dialog) return std::nullopt;
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  add_filters(chooser, request.filters);
  if (request.start_folder) gtk_file_chooser_set_current_folder(chooser, request.start_folder->c_str());
  // GTK accepts a suggested name only in the save action, so an open dialog must skip this.
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, request.file_name.c_str());
  }
  std::optional<std::filesystem::path> chosen;
  // Runs a nested main loop until the user answers. Closing the dialog gives another response than
  // ACCEPT, so it counts as a cancel like the button does.
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    // Null when the choice has no local path; the result then stays empty as well.
    if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
      chosen = std::filesystem::path(name);
      g_free(name);
    }
  }
  // gtk_dialog_run leaves the dialog in existence whatever the answer, so it has to be destroyed
  // on every path from here.
  gtk_widget_destroy(dialog);
  return chosen;
}

}  // namespace voran::gtk
