// voran://app/ — the launcher page and its Command Bridge.
//
// The page is answered from the compiled-in bytes. `POST voran://app/__ipc/{command}` runs a
// command through the Command Bridge, but only for the web view of the window labelled `main`:
// product pages and game pages never reach native code this way.
#include <libsoup/soup.h>

#include <string>
#include <thread>

#include "command_bridge.h"
#include "gtk_shell_impl.h"
#include "main_thread.h"

namespace voran::gtk {
namespace {

constexpr std::string_view kIpcPrefix = "/__ipc/";
// The largest body a command can use (an installed page may be 64 MiB); one byte more is
// enough for the size check to refuse it.
constexpr gsize kMaxBody = 67'108'864 + 1;

// Answers the request with a status and body and releases everything made on the way. Each request
// must be finished once, so callers return right after this.
void finish(WebKitURISchemeRequest* request, guint status, std::string body,
            const char* content_type) {
  // Copies the body, which may therefore end with this function while WebKit is still reading the
  // stream.
  auto* bytes = g_bytes_new(body.data(), body.size());
  auto* stream = g_memory_input_stream_new_from_bytes(bytes);
  auto* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type);
  auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  // The response takes ownership of the headers, so they are missing from the releases below.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void finish_command(WebKitURISchemeRequest* request, const CommandResult& result) {
  auto answer = command_answer(result);
  finish(request, static_cast<guint>(answer.status), std::move(answer.body), "application/json; charset=utf-8");
}

// Reads until the end, an error or the limit. A read error is not told apart from the end: what
// had arrived by then is the body. A request without a stream gives an empty one.
std::string read_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  char chunk[65536];
  while (body.size() < kMaxBody) {
    gssize n = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr);
    if (n <= 0) break;
    body.append(chunk, static_cast<size_t>(n));
  }
  g_object_unref(stream);
  // The last chunk can overshoot: from one byte under the limit, a full read of 65536 ends 65535
  // bytes over it. Cutting back to kMaxBody keeps the one byte too many that marks the body as too
  // large.
  if (body.size() > kMaxBody) body.resize(kMaxBody);
  return body;
}

CommandRequest command_request(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  // Looks a header up by name, whatever its case, and keeps an absent one distinct from an empty
  // one. The name is copied because libsoup needs it NUL-terminated.
  auto header = [headers](std::string_view name) -> std::optional<std::string> {
    if (!headers) return std::nullopt;
    const char* value = soup_message_headers_get_one(headers, std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  };
  auto content_type = header("content-type").value_or("");
  return CommandRequest::from_http(content_type, read_body(request), header);
}

// Compares the views themselves, not the page address, so a page opened in another window is
// refused whatever it loads. With no `main` window registered everything is refused.
bool from_launcher_window(GtkShell::Impl& impl, WebKitURISchemeRequest* request) {
  auto main = impl.windows.find("main");
  return main && main->view == webkit_uri_scheme_request_get_web_view(request);
}

void handle_command(GtkShell::Impl& impl, WebKitURISchemeRequest* request, std::string command) {
  // Loaded once, so the pointer tested is also the one used, even if the bridge is changed
  // meanwhile.
  auto* bridge = impl.bridge.load();
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // Where the call comes from is settled before its method and body are looked at.
  if (!bridge || !from_launcher_window(impl, request)) {
    finish(request, 403, "", "text/plain");
    return;
  }
  if (!method || std::string_view(method) != "POST") {
    finish(request, 405, "", "text/plain");
    return;
  }
  // Headers and body are read here in full, so the worker gets plain data and leaves the WebKit
  // object alone.
  auto call = command_request(request);
  if (!CommandBridge::runs_on_worker(command)) {
    // Runs on the main loop, which stands still until the command returns.
    finish_command(request, bridge->dispatch(command, call));
    return;
  }
  // Slow commands run off the main loop; the answer is delivered back on it.
  g_object_ref(request);
  std::thread([bridge, request, command = std::move(command), call = std::move(call)] {
    auto result = bridge->dispatch(command, call);
    post_to_main([request, result = std::move(result)] {
      finish_command(request, result);
      g_object_unref(request);
    });
  }).detach();
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& impl = *static_cast<GtkShell::Impl*>(data);
  std::string_view path = webkit_uri_scheme_request_get_path(request);
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
  // Copied because the host belongs to the GUri, which is released on the next line.
  std::string host = uri && g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  if (uri) g_uri_unref(uri);
  if (host != "app") {
    finish(request, 404, "", "text/plain");
  } else if (path == "/" || path == "/index.html") {
    finish(request, 200, std::string(impl.options.launcher_page), "text/html; charset=utf-8");
  } else if (path.starts_with(kIpcPrefix) && path.size() > kIpcPrefix.size()) {
    handle_command(impl, request, std::string(path.substr(kIpcPrefix.size())));
  } else {
    finish(request, 404, "", "text/plain");
  }
}

}  // namespace

void register_launcher_scheme(WebKitWebContext* context, GtkShell::Impl& impl) {
  // WebKit keeps the pointer to impl for its callbacks, and no destroy function is given, so impl
  // must outlive the context's use of it.
  webkit_web_context_register_uri_scheme(context, "voran", on_scheme_request, &impl, nullptr);
  auto* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "voran");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "voran");
}

}  // namespace voran::gtk
