// The Engine server's one window operation that needs a sizing decision: opening a Game Window.
//
// The Engine server calls it from `/__vl/play` (on the server's ordinary-request path, so the
// next requests of the Engine wait until it returns) with the server's own port, the new game id
// and the requested size and (already cleaned) title. It answers std::nullopt when the window
// was created, otherwise the error text that goes back to the page with status 500.
//
// Setup wires it to the run's window rules (`ProductWindows::game_window_opener`), which close
// earlier game windows, size the new one from the screen and create it through the Shell.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "failure.h"
#include <string>

namespace voran {

struct GameWindowRequest {
  std::uint16_t port = 0;
  std::uint64_t id = 0;
  double width = 1920;
  double height = 1080;
  std::string title;
};

// Opens the window, or answers the shell's failure.
using GameWindowOpener = std::function<Result<void>(const GameWindowRequest&)>;

// Label "game-{id}" and address "http://127.0.0.1:{port}/__game/{id}" of a game window.
std::string game_window_label(std::uint64_t id);
std::string game_window_url(std::uint16_t port, std::uint64_t id);

}  // namespace voran
