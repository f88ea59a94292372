// The entry point of voran-launcher-gtk.so: the GTK/WebKit side of the desktop launcher behind
// the interfaces of shell/gtk_module.h.
#include "shell/gtk_module.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "app_icon.h"
#include "gtk_shell.h"
#include "main_thread.h"
#include "tray_icon.h"

namespace voran::gtk {
namespace {

// Owns the GtkShell, so the reference from shell() is valid only as long as this object.
// GtkShellOptions keeps the launcher page as a string_view, and the page's bytes must outlive it
// too.
class GtkDesktopUi final : public DesktopUi {
 public:
  explicit GtkDesktopUi(DesktopUiOptions options)
      : shell_(GtkShellOptions{std::move(options.web_data_folder), options.launcher_page,
                               std::move(options.on_exit)}) {}

  Shell& shell() override { return shell_; }
  void set_command_bridge(CommandBridge* bridge) override { shell_.set_command_bridge(bridge); }
  void set_download_chooser(DownloadChooser chooser) override {
    shell_.set_download_chooser(std::move(chooser));
  }
  std::optional<std::filesystem::path> install_app_icon(const std::filesystem::path& folder) override {
    // The namespace is needed: the bare name would find this method and call itself.
    return gtk::install_app_icon(folder);
  }
  std::optional<std::string> build_tray_icon(TrayItemHandler on_item,
                                             const std::filesystem::path& icon_folder) override {
    return gtk::build_tray_icon(std::move(on_item), icon_folder);
  }
  void set_startup_id(const std::string& startup_id) override {
    // One build can contain both backends, so the display's type is tested at run time. With no
    // display both tests fail and the id is ignored.
    auto* display = gdk_display_get_default();
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) gdk_x11_display_set_startup_notification_id(display, startup_id.c_str());
#endif
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display)) {
      gdk_wayland_display_set_startup_notification_id(display, startup_id.c_str());
    }
#endif
  }

 private:
  GtkShell shell_;
};

class Module final : public GtkModule {
 public:
  bool open_display() override {
    // Comes before any window work: until the thread is recorded, run_on_main called here would
    // queue its task and wait for itself.
    adopt_main_thread();
    // Without a display GTK would end the process with its own message; the caller says it.
    return gtk_init_check(nullptr, nullptr);
  }

  void show_fatal_error(const std::string& message) override {
    if (!gdk_display_get_default()) return;
    // The message goes through "%s" so that a percent sign in it is printed and not read as a
    // format.
    auto* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                          GTK_BUTTONS_NONE, "%s", message.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Aceptar", GTK_RESPONSE_OK);
    gtk_window_set_title(GTK_WINDOW(dialog), "VORAN Launcher");
    // Runs its own loop, so the error can be shown before the main loop has started.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  }

  std::unique_ptr<DesktopUi> make_ui(DesktopUiOptions options) override {
    return std::make_unique<GtkDesktopUi>(std::move(options));
  }
};

}  // namespace
}  // namespace voran::gtk

// C linkage and default visibility keep the symbol findable by its plain name. A caller built for
// another interface version gets nullptr before it can touch the classes.
extern "C" __attribute__((visibility("default"))) voran::GtkModule* voran_gtk_module_open(
    int interface_version) {
  if (interface_version != voran::kGtkModuleInterface) return nullptr;
  // One module for the process, made at the first matching call; callers share it and must not
  // delete it.
  static voran::gtk::Module module;
  return &module;
}
