// The Command Bridge: the one dispatcher of the launcher page's five commands.
//
// Both doors into the launcher's commands go through `CommandBridge::dispatch`:
//   - the desktop shell's `POST voran://app/__ipc/{command}` handler (launcher window only), and
//   - the test host's loopback bridge `POST /__ipc/{command}`.
//
// How to call it from an HTTP-like handler:
//
//   voran::CommandBridge bridge(commands);            // commands: a voran::LauncherCommands
//   auto request = voran::CommandRequest::from_http(content_type, body,
//       [&](std::string_view name) { return header_or_nullopt(name); });
//   voran::CommandAnswer answer = voran::command_answer(bridge.dispatch(command_name, request));
//   // answer.status (200 or 400) with answer.body as application/json.
//
// A body whose Content-Type is application/json carries the JSON object of arguments; any
// other body is the raw byte body of `install_product` (its `x-vl-id` / `x-vl-ver` header values
// are read through the lookup). Unknown commands and missing or mistyped arguments are refused
// here, before any launcher code runs.
//
// `launch_product` is the one command meant to run off the UI thread: `runs_on_worker` tells a
// shell which commands to hand to a worker thread; the others answer on the calling thread.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "failure.h"

namespace voran {

class LauncherCommands;

struct CommandRequest {
  // The JSON object of arguments, when the page sent one (also set to a non-object value when
  // the page sent JSON that is not an object: the dispatcher refuses it).
  std::optional<nlohmann::json> args;
  // The raw byte body, when the page sent bytes instead of JSON arguments.
  std::optional<std::string> body;
  // x-vl-* header values by lower-case name, exactly as received.
  std::map<std::string, std::string> headers;

  using HeaderLookup = std::function<std::optional<std::string>(std::string_view lower_name)>;
  // Builds a request from an HTTP-like call. JSON that does not parse counts as no arguments.
  static CommandRequest from_http(std::string_view content_type, std::string body,
                                  const HeaderLookup& header);
};

// The command's answer (ordered, because answers list their members in a fixed order), or the
// rejection as a Failure whose message is one Spanish sentence.
using CommandResult = Result<nlohmann::ordered_json>;

// What both doors send back: 200 with the answer as JSON, or 400 with the rejection's sentence
// as one JSON string.
struct CommandAnswer {
  int status = 200;
  std::string body;
};
CommandAnswer command_answer(const CommandResult& result);

class CommandBridge {
 public:
  explicit CommandBridge(LauncherCommands& commands) : commands_(commands) {}

  CommandResult dispatch(std::string_view command, const CommandRequest& request);

  // True for the commands a shell runs on a worker thread (`launch_product`).
  static bool runs_on_worker(std::string_view command);

 private:
  LauncherCommands& commands_;
};

}  // namespace voran
