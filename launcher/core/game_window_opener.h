// The Engine server's one window operation that needs a sizing decision: opening a Game Window.
//
// The Engine server calls it from `/__vl/play` (on the server's ordinary-request path, so the
// next requests of the Engine wait until it returns) with the server's own port, the new game id
// and the requested size and (already cleaned) title. It answers std::nullopt when the window
// was created, otherwise the error text that goes back to the page with status 500.
//
// The desktop launcher supplies an opener that closes earlier game windows, sizes the window
// from the screen and creates it through the Shell; `simple_game_window_opener` is the small
// default used by the test host (no screen, requested size clamped to sane bounds).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace voran {

class Shell;

struct GameWindowRequest {
  std::uint16_t port = 0;
  std::uint64_t id = 0;
  double width = 1920;
  double height = 1080;
  std::string title;
};

using GameWindowOpener = std::function<std::optional<std::string>(const GameWindowRequest&)>;

// Label "game-{id}" and address "http://127.0.0.1:{port}/__game/{id}" of a game window.
std::string game_window_label(std::uint64_t id);
std::string game_window_url(std::uint16_t port, std::uint64_t id);

// Closes every "game-" window, then creates the new one with the requested size (out-of-range
// or non-number sizes become 1920 × 1080).
GameWindowOpener simple_game_window_opener(Shell& shell);

}  // namespace voran
