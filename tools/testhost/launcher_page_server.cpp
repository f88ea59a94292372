#include "launcher_page_server.h"

#include <httplib.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "command_bridge.h"
#include "embedded_pages.h"
#include "launcher_commands.h"
#include "loopback_origin.h"
#include "product_windows.h"
#include "response_writer.h"

namespace voran::testhost {
namespace {

// The desktop runs these commands one at a time on its main thread; the HTTP library calls
// handlers from a pool, so everything but launch_product is serialised here the same way.
std::mutex main_thread;

std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

LauncherPageServer::LauncherPageServer(HeadlessShell& shell, const LauncherRuntime& runtime,
                                       std::string pubkey, bool test_windows)
    : shell_(shell), runtime_(runtime), test_windows_(test_windows) {
  LauncherCommandsConfig commands_config;
  commands_config.folders = runtime.folders;
  commands_config.errors = runtime.errors;
  commands_config.pubkey = std::move(pubkey);
  commands_ = std::make_unique<LauncherCommands>(shell, *runtime.windows, commands_config);
  bridge_ = std::make_unique<CommandBridge>(*commands_);
  server_ = std::make_unique<httplib::Server>();
}

LauncherPageServer::~LauncherPageServer() {
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

// Only this origin may call commands: the Host check keeps DNS-rebinding pages out, the Origin
// check keeps out every other page (the product pages on their own ports included).
bool LauncherPageServer::trusted(const std::string& host, const std::string& origin) const {
  const auto port = static_cast<std::uint16_t>(port_);
  const std::string localhost = "localhost:" + std::to_string(port_);
  const bool host_ok = host == loopback_host(port) || host == localhost;
  const bool origin_ok = origin.empty() || origin == loopback_origin(port) || origin == "http://" + localhost;
  return host_ok && origin_ok;
}

void LauncherPageServer::routes() {
  server_->Get("/", [this](const httplib::Request& req, httplib::Response& res) {
    if (!trusted(req.get_header_value("Host"), "")) return write_refusal(res, 403);
    write_response(res, 200, std::string(embedded::launcher_page()), kTextHtmlUtf8);
  });

  server_->Post(R"(/__ipc/([a-z_]+))", [this](const httplib::Request& req, httplib::Response& res) {
    if (!trusted(req.get_header_value("Host"), req.get_header_value("Origin")))
      return write_refusal(res, 403);
    const std::string command = req.matches[1];
    auto request = CommandRequest::from_http(req.get_header_value("Content-Type"), req.body,
                                             [&req](std::string_view name) -> std::optional<std::string> {
                                               const std::string key(name);
                                               if (!req.has_header(key)) return std::nullopt;
                                               return req.get_header_value(key);
                                             });
    CommandResult result;
    if (CommandBridge::runs_on_worker(command)) {
      result = bridge_->dispatch(command, request);
    } else {
      std::lock_guard lock(main_thread);
      result = bridge_->dispatch(command, request);
    }
    auto answer = command_answer(result);
    write_response(res, answer.status, std::move(answer.body), kApplicationJson);
  });

  if (!test_windows_) return;
  server_->Get(R"(/__test/scripts/([a-z0-9-]+))",
               [this](const httplib::Request& req, httplib::Response& res) {
                 auto window = shell_.window(req.matches[1]);
                 nlohmann::json scripts = window ? nlohmann::json(window->scripts) : nlohmann::json::array();
                 write_response(res, 200, scripts.dump(), kApplicationJson);
               });
  server_->Get(R"(/__test/url/([a-z0-9-]+))", [this](const httplib::Request& req, httplib::Response& res) {
    // The product servers of a test may listen on any free port: the address is the bound one.
    const std::string label = req.matches[1];
    const ProductServer* server = runtime_.server(label);
    const bool open = shell_.window_exists(label);
    std::string url = open && server ? loopback_origin(server->port()) + "/" : "";
    // A window of no product (a game window) answers the address it was opened with.
    if (open && !server) {
      auto window = shell_.window(label);
      if (window) url = window->spec.url;
    }
    write_response(res, 200, url.empty() ? "null" : nlohmann::json(url).dump(), kApplicationJson);
  });
  server_->Post("/__test/fail-next-window", [this](const httplib::Request& req, httplib::Response& res) {
    if (!trusted(req.get_header_value("Host"), req.get_header_value("Origin")))
      return write_refusal(res, 403);
    shell_.fail_next_window(req.body.empty() ? std::string("no se pudo crear la ventana") : req.body);
    write_ok(res);
  });
  server_->Post(R"(/__test/close/([a-z0-9-]+))", [this](const httplib::Request& req, httplib::Response& res) {
    if (!trusted(req.get_header_value("Host"), req.get_header_value("Origin")))
      return write_refusal(res, 403);
    shell_.close_window(lower(req.matches[1]));
    write_ok(res);
  });
}

int LauncherPageServer::start(std::uint16_t port) {
  // The launcher window the page stands for: the product window handling looks it up by label.
  WindowSpec main_window;
  main_window.label = "main";
  main_window.url = loopback_origin(port) + "/";
  shell_.create_window(main_window, [](const std::string&, WindowEvent) { return CloseDecision::Cancel; });

  port_ = port == 0 ? server_->bind_to_any_port(std::string(kLoopbackAddress))
                    : (server_->bind_to_port(std::string(kLoopbackAddress), port) ? port : -1);
  if (port_ <= 0) return 0;
  routes();
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  return port_;
}

}  // namespace voran::testhost
