/*
 * Derives a game window's label and its loopback page address from the same game id.
 */
#include "game_window_opener.h"

#include "loopback_origin.h"

namespace voran {

std::string game_window_label(std::uint64_t id) { return "game-" + std::to_string(id); }

std::string game_window_url(std::uint16_t port, std::uint64_t id) {
  return loopback_origin(port) + "/__game/" + std::to_string(id);
}

}  // namespace voran
