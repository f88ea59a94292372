/*
 * Turns an HTTP-like call into a command, runs it and turns the result back into a status and JSON
 * body. from_http decides by content type whether the body becomes args or raw bytes, dispatch
 * checks the arguments and calls LauncherCommands, and command_answer encodes the outcome.
 * Rejections made here and failures from the commands travel the same way, as a Failure.
 */
#include "command_bridge.h"

#include <algorithm>
#include <cctype>

#include "launcher_commands.h"

namespace voran {
namespace {

bool is_json(std::string_view content_type) {
  // Parameters are cut off first: "Application/JSON ; charset=utf-8" becomes "application/json "
  // and matches once the trailing blank is trimmed. Without a semicolon, find gives npos and the
  // whole text is kept.
  std::string lower(content_type.substr(0, content_type.find(';')));
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
  while (!lower.empty() && std::isspace(static_cast<unsigned char>(lower.back()))) lower.pop_back();
  return lower == "application/json";
}

// The string argument `name`, or nothing when it is missing or not a string.
std::optional<std::string> string_arg(const CommandRequest& request, const char* name) {
  if (!request.args || !request.args->is_object()) return std::nullopt;
  auto found = request.args->find(name);
  if (found == request.args->end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

CommandResult rejection(std::string message) { return fail(FailureCode::Invalid, std::move(message)); }

CommandResult bad_argument(std::string_view command, const char* name) {
  return rejection("La orden " + std::string(command) + " necesita el argumento " + name + " como texto.");
}

std::optional<std::string> header(const CommandRequest& request, const char* name) {
  auto found = request.headers.find(name);
  if (found == request.headers.end()) return std::nullopt;
  return found->second;
}

}  // namespace

CommandRequest CommandRequest::from_http(std::string_view content_type, std::string body,
                                         const HeaderLookup& lookup) {
  CommandRequest request;
  if (is_json(content_type)) {
    auto parsed = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    // Unparseable JSON is stored as a null value, not left unset, so string_arg refuses it as a
    // non-object and install_product still sees that the call was not raw bytes.
    request.args = parsed.is_discarded() ? nlohmann::json(nullptr) : std::move(parsed);
  } else {
    request.body = std::move(body);
  }
  for (const char* name : {"x-vl-id", "x-vl-ver"}) {
    // An empty lookup function is accepted and yields no headers; a header that is absent gets no
    // entry, which keeps it distinct from one sent empty.
    if (auto value = lookup ? lookup(name) : std::nullopt) request.headers[name] = *value;
  }
  return request;
}

CommandAnswer command_answer(const CommandResult& result) {
  if (result) return {200, result->dump()};
  return {400, nlohmann::ordered_json(result.error().message()).dump()};
}

bool CommandBridge::runs_on_worker(std::string_view command) {
  return command == "launch_product";
}

CommandResult CommandBridge::dispatch(std::string_view command, const CommandRequest& request) {
  if (command == "list_products") return CommandResult(commands_.list_products());
  if (command == "app_info") return CommandResult(commands_.app_info());
  if (command == "launch_product") {
    auto id = string_arg(request, "id");
    if (!id) return bad_argument(command, "id");
    auto launched = commands_.launch_product(*id);
    if (!launched) return fail(launched.error());
    // Success carries no data, so the page receives status 200 with the JSON text null.
    return CommandResult(nullptr);
  }
  if (command == "notify_product") {
    auto id = string_arg(request, "id");
    if (!id) return bad_argument(command, "id");
    auto version = string_arg(request, "version");
    if (!version) return bad_argument(command, "version");
    return CommandResult(commands_.notify_product(*id, *version));
  }
  if (command == "install_product") {
    // Once args is set, even to null, the body is passed as absent, so JSON is never taken for the
    // bytes to install.
    InstallRequest install{header(request, "x-vl-id"), header(request, "x-vl-ver"),
                           request.args ? std::nullopt : request.body};
    auto installed = commands_.install_product(install);
    if (!installed) return fail(installed.error());
    return CommandResult(*installed);
  }
  return fail(FailureCode::NotFound, "La orden " + std::string(command) + " no existe.");
}

}  // namespace voran
