/*
 * Carries out the shell's calls on GTK windows, each holding one WebKit view. create_on_main
 * enters a window in impl.windows under its label, later calls find it again by that label, and
 * its destroy signal takes the entry out. Calls that change a window copy their arguments into a
 * task for on_main; those that need an answer from GTK go through run_on_main. Whether a window
 * exists and which labels there are is read from the registry on the calling thread. The views
 * share one web context, made with the first of them.
 */
#include "gtk_shell.h"

#include "gtk_shell_impl.h"
#include "main_thread.h"

namespace voran::gtk {
namespace {

constexpr const char* kLabelKey = "voran-label";

// Reads the label create_on_main stored on the window. A missing one becomes an empty string,
// since std::string cannot be built from null.
std::string label_of(GtkWidget* window) {
  auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(window), kLabelKey));
  return label ? label : "";
}

// Runs `fn` now on the main thread, or queues it there without waiting.
template <typename Fn>
void on_main(Fn fn) {
  // A call made on the main thread runs ahead of tasks other threads have already queued.
  if (on_main_thread()) {
    fn();
  } else {
    post_to_main(std::move(fn));
  }
}

// TRUE tells GTK the event is dealt with and the window stays; FALSE lets the default handler
// destroy it, which leads to on_destroy. Without a record or listener nobody can object, so the
// window closes.
gboolean on_delete_event(GtkWidget* window, GdkEvent*, gpointer data) {
  auto& impl = *static_cast<GtkShell::Impl*>(data);
  auto label = label_of(window);
  auto record = impl.windows.find(label);
  if (!record || !record->listener) return FALSE;
  bool cancel = record->listener(label, WindowEvent::CloseRequested) == CloseDecision::Cancel;
  return cancel ? TRUE : FALSE;
}

void on_destroy(GtkWidget* window, gpointer data) {
  auto& impl = *static_cast<GtkShell::Impl*>(data);
  // Still readable here: GObject frees attached data when the object is finalised, after the
  // destroy signal.
  auto label = label_of(window);
  // Gone from the registry before anyone hears of it: listeners ask which windows remain.
  auto record = impl.windows.remove(label);
  if (record && record->listener) record->listener(label, WindowEvent::Destroyed);
}

// Answers nullptr for an unknown label, which turns a queued call into a no-op if its window went
// away in the meantime.
GtkWindow* window_of(GtkShell::Impl& impl, const std::string& label) {
  auto record = impl.windows.find(label);
  return record ? record->window : nullptr;
}

Result<void> create_on_main(GtkShell::Impl& impl, const WindowSpec& spec, WindowListener listener) {
  // Tested before any widget exists, so a refusal leaves nothing to clean up. Test and add both
  // happen on the main thread, so two requests for one label cannot both pass.
  if (impl.windows.find(spec.label)) {
    return fail(Shell::duplicate_label(spec.label));
  }
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  if (!window) return fail(FailureCode::Unavailable, "No se pudo crear la ventana " + spec.label + ".");
  // The window gets its own copy of the label, freed with it, because the spec belongs to the
  // caller.
  g_object_set_data_full(G_OBJECT(window), kLabelKey, g_strdup(spec.label.c_str()), g_free);
  gtk_window_set_title(window, spec.title.c_str());
  gtk_window_set_default_size(window, spec.width, spec.height);
  auto* view = impl.new_web_view();
  if (spec.min_width > 0 || spec.min_height > 0) {
    // The minimum is set on the view; GTK does not let the window shrink below what its child
    // requests.
    gtk_widget_set_size_request(GTK_WIDGET(view), spec.min_width, spec.min_height);
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  if (spec.centred) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (spec.maximised) gtk_window_maximize(window);

  // Registered before the signals are connected and the page is loaded: the handlers look the
  // window up by label, and commands from `main` are refused while it has no entry.
  impl.windows.add({spec.label, window, view, std::move(listener), spec.guard_port,
                    spec.downloads_folder});
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), &impl);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &impl);
  guard_navigation(view, impl);
  webkit_web_view_load_uri(view, spec.url.c_str());
  if (spec.visible) {
    gtk_widget_show_all(GTK_WIDGET(window));
    gtk_window_present(window);
  } else {
    // The view is made visible inside the hidden window, because show_window_impl shows only the
    // window itself and would otherwise reveal an empty one.
    gtk_widget_show(GTK_WIDGET(view));
  }
  return {};
}

}  // namespace

WebKitWebContext* GtkShell::Impl::web_context() {
  // Made once and then reused, so the scheme and the download prompt are installed a single time.
  // There is no lock: call it on the main thread only.
  if (context) return context;
  auto data = (options.web_data_folder / "data").string();
  auto cache = (options.web_data_folder / "cache").string();
  auto* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                  "base-cache-directory", cache.c_str(), nullptr);
  context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  register_launcher_scheme(context, *this);
  prompt_downloads(context, *this);
  return context;
}

WebKitWebView* GtkShell::Impl::new_web_view() {
  auto* settings = webkit_settings_new();
  // Games and the engine's audio start without a click first.
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // The context can only be given at construction. The new view has a floating reference, which
  // the window takes when the view is added.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context(),
                                            "settings", settings, nullptr));
  g_object_unref(settings);
  return view;
}

GtkShell::GtkShell(GtkShellOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
}

GtkShell::~GtkShell() = default;

// The bridge is borrowed, not owned. While it is null, handle_command answers 403.
void GtkShell::set_command_bridge(CommandBridge* bridge) { impl_->bridge = bridge; }

void GtkShell::set_download_chooser(DownloadChooser chooser) {
  // Code that reads the chooser has to take the same lock.
  std::lock_guard lock(impl_->chooser_mutex);
  impl_->chooser = std::move(chooser);
}

Result<void> GtkShell::create_window_impl(const WindowSpec& spec, WindowListener listener) {
  // Capturing by reference is fine here because run_on_main does not return before the task has
  // finished.
  return run_on_main([&] { return create_on_main(*impl_, spec, std::move(listener)); });
}

// A destroy queued from another thread counts only once it has run; until then the window is still
// reported.
bool GtkShell::window_exists_impl(const std::string& label) {
  return impl_->windows.find(label).has_value();
}

std::vector<std::string> GtkShell::window_labels_impl() { return impl_->windows.labels(); }

void GtkShell::show_window_impl(const std::string& label) {
  on_main([impl = impl_.get(), label] {
    if (auto* w = window_of(*impl, label)) gtk_widget_show(GTK_WIDGET(w));
  });
}

void GtkShell::hide_window_impl(const std::string& label) {
  on_main([impl = impl_.get(), label] {
    if (auto* w = window_of(*impl, label)) gtk_widget_hide(GTK_WIDGET(w));
  });
}

void GtkShell::focus_window_impl(const std::string& label) {
  on_main([impl = impl_.get(), label] {
    // Presenting also shows a window that was hidden.
    if (auto* w = window_of(*impl, label)) gtk_window_present(w);
  });
}

void GtkShell::unminimise_window_impl(const std::string& label) {
  on_main([impl = impl_.get(), label] {
    if (auto* w = window_of(*impl, label)) gtk_window_deiconify(w);
  });
}

void GtkShell::set_window_title_impl(const std::string& label, const std::string& title) {
  on_main([impl = impl_.get(), label, title] {
    if (auto* w = window_of(*impl, label)) gtk_window_set_title(w, title.c_str());
  });
}

void GtkShell::close_window_impl(const std::string& label) {
  on_main([impl = impl_.get(), label] {
    // Goes through the delete event, so the listener may refuse.
    if (auto* w = window_of(*impl, label)) gtk_window_close(w);
  });
}

void GtkShell::destroy_window_impl(const std::string& label) {
  on_main([impl = impl_.get(), label] {
    // Skips the delete event: the listener is not asked, and hears only that the window is
    // destroyed.
    if (auto* w = window_of(*impl, label)) gtk_widget_destroy(GTK_WIDGET(w));
  });
}

void GtkShell::eval_script_impl(const std::string& label, const std::string& script) {
  on_main([impl = impl_.get(), label, script] {
    auto record = impl->windows.find(label);
    if (!record) return;
    // A length of -1 means the script ends at its first NUL. With no callback, its result and any
    // script error are dropped.
    webkit_web_view_evaluate_javascript(record->view, script.c_str(), -1, nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
}

std::optional<MonitorInfo> GtkShell::monitor_of_impl(const std::string& label) {
  return run_on_main([&]() -> std::optional<MonitorInfo> {
    auto* window = window_of(*impl_, label);
    if (!window) return std::nullopt;
    auto* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    // A window that was never shown may have no GDK window yet, and then there is no monitor to
    // report.
    if (!gdk_window) return std::nullopt;
    auto* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk_window),
                                                      gdk_window);
    if (!monitor) return std::nullopt;
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    // The scale is a whole number: a 1280x720 area at scale 2 is reported as 2560x1440 with 2.0.
    int scale = gdk_monitor_get_scale_factor(monitor);
    // GTK reports the geometry in logical pixels; the device size is that times the scale.
    return MonitorInfo{area.width * scale, area.height * scale, static_cast<double>(scale)};
  });
}

std::optional<std::filesystem::path> GtkShell::save_dialog_impl(const FileDialogRequest& request) {
  // The calling thread waits until the user has answered.
  return run_on_main([&] { return run_file_dialog(request, DialogKind::Save); });
}

std::optional<std::filesystem::path> GtkShell::open_dialog_impl(const FileDialogRequest& request) {
  return run_on_main([&] { return run_file_dialog(request, DialogKind::Open); });
}

namespace {
std::optional<std::filesystem::path> special_dir(GUserDirectory which) {
  const char* dir = g_get_user_special_dir(which);
  // GLib owns this string, so it is copied into the path and not freed.
  if (!dir || !*dir) return std::nullopt;
  return std::filesystem::path(dir);
}
}  // namespace

std::optional<std::filesystem::path> GtkShell::documents_folder_impl() {
  return special_dir(G_USER_DIRECTORY_DOCUMENTS);
}

std::optional<std::filesystem::path> GtkShell::downloads_folder_impl() {
  return special_dir(G_USER_DIRECTORY_DOWNLOAD);
}

void GtkShell::exit_impl(int status) {
  on_main([impl = impl_.get(), status] {
    // Without a handler the request to exit does nothing.
    if (impl->options.on_exit) impl->options.on_exit(status);
  });
}

}  // namespace voran::gtk
