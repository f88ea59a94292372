// What a web view may load and save: the navigation guard and the download prompt.
#include <string>

#include "gtk_shell_impl.h"
#include "navigation_guard.h"

namespace voran::gtk {
namespace {

// The launcher window stays on its own page: leaving voran://app/ would hand the Command
// Bridge to whatever page came next.
bool launcher_navigation_allowed(std::string_view url) {
  return url.starts_with("voran://app/") || navigation_allowed(url, -1);
}

bool allowed_for(const WindowRecord& record, std::string_view url) {
  if (record.guard_port == 0) return launcher_navigation_allowed(url);
  return navigation_allowed(url, record.guard_port);
}

std::string request_uri(WebKitNavigationPolicyDecision* decision) {
  auto* action = webkit_navigation_policy_decision_get_navigation_action(decision);
  auto* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "";
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto& impl = *static_cast<GtkShell::Impl*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // WebKit's default
  auto record = impl.windows.find_by_view(view);
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  auto uri = request_uri(navigation);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // Windows are the launcher's to open (by label), never a page's. Nor is the target loaded in
    // place of the page that asked: that would drop the Engine editor with its unsaved work
    // without the close handshake.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // WebKitGTK does not tell the top-level page's navigations from those of its frames, so the
  // guard watches both: a product page has no business framing other origins either.
  if (record && allowed_for(*record, uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto& impl = *static_cast<GtkShell::Impl*>(data);
  std::filesystem::path start;
  if (auto* view = webkit_download_get_web_view(download)) {
    if (auto record = impl.windows.find_by_view(view)) start = record->downloads_folder;
  }
  DownloadChooser chooser;
  {
    std::lock_guard lock(impl.chooser_mutex);
    chooser = impl.chooser;
  }
  auto chosen = chooser ? chooser(suggested ? suggested : "", start) : std::nullopt;
  if (!chosen) {
    webkit_download_cancel(download);
    return TRUE;
  }
  gchar* uri = g_filename_to_uri(chosen->c_str(), nullptr, nullptr);
  if (!uri) {
    webkit_download_cancel(download);
    return TRUE;
  }
  // The save dialog already asked about replacing an existing file.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), data);
}

}  // namespace

void guard_navigation(WebKitWebView* view, GtkShell::Impl& impl) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &impl);
}

void prompt_downloads(WebKitWebContext* context, GtkShell::Impl& impl) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), &impl);
}

}  // namespace voran::gtk
