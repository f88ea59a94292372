// Size and placement of a Game Window, from the game's requested size and the screen.
//
// A game is shown as large as the usable screen allows while keeping its aspect ratio; when
// that nearly fills the screen the window is simply maximised, otherwise it gets 85 % of the
// fit so the player still sees it as a window.
#pragma once

#include <optional>

namespace voran {

struct ScreenSize {
  double width = 1920;
  double height = 1080;
};

struct GameWindowSize {
  int width = 0;
  int height = 0;
  bool maximised = false;
};

// Logical screen size of a monitor (pixels divided by the scale); 1920 × 1080 when unknown.
ScreenSize logical_screen(std::optional<int> pixel_width, std::optional<int> pixel_height,
                          std::optional<double> scale);

GameWindowSize game_window_size(double requested_width, double requested_height,
                                ScreenSize screen);

}  // namespace voran
