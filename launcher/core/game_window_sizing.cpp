/*
 * Turns a requested game size and the logical screen size into a window size. Out-of-range
 * requests and very small screens are first replaced by fixed defaults. One scale factor then
 * serves both sides, and how much of the area it fills decides between maximised and windowed.
 */
#include "game_window_sizing.h"

#include <algorithm>
#include <cmath>

namespace voran {
namespace {

constexpr double kMinRequest = 16;
constexpr double kMaxRequest = 16384;

bool usable_request(double value) {
  return !std::isnan(value) && value >= kMinRequest && value <= kMaxRequest;
}

// min(a, b) where a non-number b leaves a.
double fit(double a, double b) { return std::isnan(b) ? a : std::min(a, b); }

int rounded(double value) { return static_cast<int>(std::round(value)); }

}  // namespace

ScreenSize logical_screen(std::optional<int> pixel_width, std::optional<int> pixel_height,
                          std::optional<double> scale) {
  // Written as a negation so that a NaN scale is rejected too.
  if (!pixel_width || !pixel_height || !scale || !(*scale > 0)) return {};
  return {*pixel_width / *scale, *pixel_height / *scale};
}

GameWindowSize game_window_size(double w, double h, ScreenSize screen) {
  // One bad side replaces both, so the ratio never mixes a request with a default.
  if (!usable_request(w) || !usable_request(h)) {
    w = 1920;
    h = 1080;
  }
  double area_w = 1280;
  double area_h = 630;
  if (screen.height >= 400 && screen.width >= 640) {
    area_w = screen.width;
    area_h = std::max(screen.height - 90, 300.0);
  }
  double f = fit(area_w / w, area_h / h);
  // On a 1920 × 1080 screen the area is 1920 × 990; a 1920 × 1080 game becomes 1760 × 990,
  // maximised.
  if (w * f >= 0.8 * area_w && h * f >= 0.8 * area_h) {
    return {rounded(w * f), rounded(h * f), true};
  }
  double g = fit(0.85 * area_w / w, 0.85 * area_h / h);
  // The minimums apply to each side separately, so a very narrow game can lose its ratio here.
  return {rounded(std::max(w * g, 480.0)), rounded(std::max(h * g, 270.0)), false};
}

}  // namespace voran
