#include "game_window_opener.h"

#include <cmath>

#include "shell/shell.h"

namespace voran {

std::string game_window_label(std::uint64_t id) { return "game-" + std::to_string(id); }

std::string game_window_url(std::uint16_t port, std::uint64_t id) {
  return "http://127.0.0.1:" + std::to_string(port) + "/__game/" + std::to_string(id);
}

GameWindowOpener simple_game_window_opener(Shell& shell) {
  return [&shell](const GameWindowRequest& request) -> std::optional<std::string> {
    for (const auto& label : shell.window_labels()) {
      if (label.starts_with("game-")) shell.close_window(label);
    }
    double width = request.width;
    double height = request.height;
    auto in_range = [](double v) { return std::isfinite(v) && v >= 16 && v <= 16384; };
    if (!in_range(width) || !in_range(height)) {
      width = 1920;
      height = 1080;
    }
    WindowSpec spec;
    spec.label = game_window_label(request.id);
    spec.url = game_window_url(request.port, request.id);
    spec.title = request.title;
    spec.width = static_cast<int>(std::lround(width));
    spec.height = static_cast<int>(std::lround(height));
    spec.min_width = 480;
    spec.min_height = 270;
    spec.guard_port = request.port;
    auto created = shell.create_window(spec, nullptr);
    if (!created.ok) return created.error;
    return std::nullopt;
  };
}

}  // namespace voran
