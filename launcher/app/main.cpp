// voran-launcher: the desktop VORAN Launcher (GTK 3 + WebKitGTK).
//
// One instance per user: the GtkApplication id `com.voran.launcher` is claimed on the session
// bus before anything else; a second start only activates the running launcher (which brings
// its window to the front) and ends with status 0, without touching any folder, port or window.
// Command-line arguments are ignored.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "desktop_launcher.h"
#include "shell/gtk/main_thread.h"

namespace {

struct App {
  GtkApplication* gtk = nullptr;
  std::unique_ptr<voran::DesktopLauncher> launcher;
  bool starting = false;
  int status = 0;
};

void report_fatal(const std::string& error) {
  std::string message = "error al iniciar VORAN Launcher: " + error;
  std::cerr << message << std::endl;
  if (!gdk_display_get_default()) return;
  auto* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                        GTK_BUTTONS_NONE, "%s", message.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), "Aceptar", GTK_RESPONSE_OK);
  gtk_window_set_title(GTK_WINDOW(dialog), "VORAN Launcher");
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

void on_startup(GApplication*, gpointer) { voran::gtk::adopt_main_thread(); }

void on_activate(GApplication* application, gpointer data) {
  auto& app = *static_cast<App*>(data);
  if (app.launcher) {
    app.launcher->second_start();
    return;
  }
  // A second start while the fatal message is on screen (its dialog runs a nested main loop)
  // must not run the start-up a second time.
  if (app.starting) return;
  app.starting = true;
  auto started = voran::DesktopLauncher::start([&app](int status) {
    app.status = status;
    g_application_quit(G_APPLICATION(app.gtk));
  });
  if (!started) {
    report_fatal(started.error());
    app.status = 1;
    g_application_quit(application);
    return;
  }
  app.launcher = std::move(*started);
  // The launcher lives on in the tray with every window hidden.
  g_application_hold(application);
}

}  // namespace

int main(int argc, char** argv) {
  // Without a display GTK would end the process with its own message; say it our way instead.
  if (!gtk_init_check(nullptr, nullptr)) {
    std::cerr << "error al iniciar VORAN Launcher: no se pudo abrir la pantalla" << std::endl;
    return 1;
  }
  App app;
  app.gtk = gtk_application_new("com.voran.launcher", G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app.gtk, "startup", G_CALLBACK(on_startup), &app);
  g_signal_connect(app.gtk, "activate", G_CALLBACK(on_activate), &app);

  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(app.gtk), nullptr, &error)) {
    std::cerr << "error al iniciar VORAN Launcher: " << (error ? error->message : "") << std::endl;
    if (error) g_error_free(error);
    return 1;
  }
  // Only the program name is passed on: arguments are ignored, here and in the running instance.
  char* args[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  int status = g_application_run(G_APPLICATION(app.gtk), argc > 0 ? 1 : 0, args);
  if (g_application_get_is_remote(G_APPLICATION(app.gtk))) return 0;
  std::fflush(nullptr);
  // The product servers' threads end with the process; nothing is saved at quit.
  _exit(app.status != 0 ? app.status : status);
}
