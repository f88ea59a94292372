// voran-launcher: the desktop VORAN Launcher (GTK 3 + WebKitGTK).
//
// One instance per user: the application id `com.voran.launcher` is claimed on the session bus
// before anything else; a second start only activates the running launcher (which brings its
// window to the front) and ends with status 0, without touching any folder, port or window.
// Command-line arguments are ignored.
//
// The program itself links only the core and GIO. The GTK/WebKit side is a module that starts
// loading on a thread of its own as the program starts, while the main thread claims the bus
// name, makes the folders and starts the servers; GTK then runs on GLib's main loop, the
// application's one loop.
#include <gio/gio.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "desktop_launcher.h"
#include "gtk_module_loader.h"

namespace {

struct App {
  GApplication* application = nullptr;
  // The start-up id the last activation brought (see LauncherApplication).
  std::string startup_id;
  std::unique_ptr<voran::GtkModuleLoader> gtk;
  std::unique_ptr<voran::DesktopLauncher> launcher;
  bool starting = false;
  int status = 0;
};

// A GApplication that carries the desktop's start-up id from a second start to the running
// launcher, as GtkApplication does: the second process sends DESKTOP_STARTUP_ID with its
// activation, the running one gets it just before the activation is handled.
struct LauncherApplication {
  GApplication parent;
  App* app;
};
struct LauncherApplicationClass {
  GApplicationClass parent_class;
};
G_DEFINE_TYPE(LauncherApplication, launcher_application, G_TYPE_APPLICATION)

void add_startup_id(GApplication* application, GVariantBuilder* builder) {
  G_APPLICATION_CLASS(launcher_application_parent_class)->add_platform_data(application, builder);
  const char* startup_id = g_getenv("DESKTOP_STARTUP_ID");
  if (startup_id && g_utf8_validate(startup_id, -1, nullptr)) {
    g_variant_builder_add(builder, "{sv}", "desktop-startup-id", g_variant_new_string(startup_id));
  }
}

void keep_startup_id(GApplication* application, GVariant* platform_data) {
  G_APPLICATION_CLASS(launcher_application_parent_class)->before_emit(application, platform_data);
  const char* startup_id = nullptr;
  g_variant_lookup(platform_data, "desktop-startup-id", "&s", &startup_id);
  reinterpret_cast<LauncherApplication*>(application)->app->startup_id = startup_id ? startup_id : "";
}

void launcher_application_class_init(LauncherApplicationClass* type) {
  auto* application = G_APPLICATION_CLASS(type);
  application->add_platform_data = add_startup_id;
  application->before_emit = keep_startup_id;
}

void launcher_application_init(LauncherApplication*) {}

// The process ends here: the loader thread may still be binding libraries, and the product
// servers' threads end with the process; nothing is saved at quit.
[[noreturn]] void end_process(int status) {
  std::fflush(nullptr);
  _exit(status);
}

// On standard error always; in a message box too once the display is open.
void report_fatal(App& app, const std::string& error) {
  std::string message = "error al iniciar VORAN Launcher: " + error;
  std::cerr << message << std::endl;
  if (auto gtk = app.gtk->ready()) (*gtk)->show_fatal_error(message);
}

void on_activate(GApplication* application, gpointer data) {
  auto& app = *static_cast<App*>(data);
  if (app.launcher) {
    app.launcher->second_start(app.startup_id);
    return;
  }
  // A second start while the fatal message is on screen (its dialog runs a nested main loop)
  // must not run the start-up a second time.
  if (app.starting) return;
  app.starting = true;
  auto started = voran::DesktopLauncher::start(*app.gtk, [&app](int status) {
    app.status = status;
    g_application_quit(app.application);
  });
  if (!started) {
    report_fatal(app, started.error());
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
  App app;
  app.gtk = std::make_unique<voran::GtkModuleLoader>();
  app.application = G_APPLICATION(g_object_new(launcher_application_get_type(), "application-id",
                                               "com.voran.launcher", "flags",
                                               G_APPLICATION_DEFAULT_FLAGS, nullptr));
  reinterpret_cast<LauncherApplication*>(app.application)->app = &app;
  g_signal_connect(app.application, "activate", G_CALLBACK(on_activate), &app);

  GError* error = nullptr;
  if (!g_application_register(app.application, nullptr, &error)) {
    std::cerr << "error al iniciar VORAN Launcher: " << (error ? error->message : "") << std::endl;
    if (error) g_error_free(error);
    end_process(1);
  }
  // Asked now: the application is no longer registered once it has run.
  bool second_start = g_application_get_is_remote(app.application);
  // Only the program name is passed on: arguments are ignored, here and in the running instance.
  char* args[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  int status = g_application_run(app.application, argc > 0 ? 1 : 0, args);
  if (second_start) end_process(0);
  end_process(app.status != 0 ? app.status : status);
}
