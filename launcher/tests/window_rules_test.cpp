// Pure window rules: which navigations a window may make, and how large a game window opens.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game_window_sizing.h"
#include "navigation_guard.h"

namespace voran {
namespace {

struct GuardCase {
  const char* url;
  int port;
  bool allowed;
};

TEST(NavigationGuard, AdmitsOnlyThePagesOwnLoopbackOriginAndInPageSchemes) {
  const GuardCase cases[] = {
      {"http://127.0.0.1:17871/", 17871, true},
      {"http://127.0.0.1:17871/otro/archivo.html?x=1#y", 17871, true},
      {"HTTP://127.0.0.1:17871/", 17871, true},
      {"blob:http://127.0.0.1:17871/0d1f", 17871, true},
      {"data:text/html,hola", 17871, true},
      {"about:blank", 17871, true},
      {"https://127.0.0.1:17871/", 17871, false},
      {"http://localhost:17871/", 17871, false},
      {"http://127.0.0.1:17872/", 17871, false},  // the other product
      {"http://127.0.0.1:17871/", 17872, false},
      {"http://127.0.0.1/", 17871, false},  // no explicit port
      {"http://127.0.0.1:80/", 80, true},
      {"http://127.0.0.1:017871/", 17871, true},
      {"http://127.0.0.1:17871@evil.example/", 17871, false},  // user information, other host
      {"http://evil.example@127.0.0.1:17871/", 17871, true},
      {"http://127.0.0.1:178710/", 17871, false},
      {"http://127.0.0.1:17871x/", 17871, false},
      {"file:///etc/passwd", 17871, false},
      {"voran://app/", 17871, false},
      {"javascript:alert(1)", 17871, false},
      {"", 17871, false},
      {"127.0.0.1:17871/", 17871, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(navigation_allowed(c.url, c.port), c.allowed) << c.url << " port " << c.port;
  }
}

struct SizeCase {
  double w, h;
  ScreenSize screen;
  GameWindowSize expected;
};

TEST(GameWindowSizing, FitsTheGameToTheUsableScreen) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const ScreenSize full_hd{1920, 1080};
  const SizeCase cases[] = {
      {1280, 720, full_hd, {1760, 990, true}},
      {320, 240, full_hd, {1122, 842, false}},
      {10, 10, full_hd, {1760, 990, true}},       // too small: treated as 1920 × 1080
      {20000, 1080, full_hd, {1760, 990, true}},  // too large: likewise
      {nan, 720, full_hd, {1760, 990, true}},
      {1920, 1080, {1366, 768}, {1205, 678, true}},
      {16, 16384, full_hd, {480, 842, false}},  // extreme portrait: minimum width applies
      {1920, 1080, {600, 380}, {1120, 630, true}},  // tiny screen: 1280 × 630 area assumed
  };
  for (const auto& c : cases) {
    auto size = game_window_size(c.w, c.h, c.screen);
    EXPECT_EQ(size.width, c.expected.width) << c.w << "x" << c.h;
    EXPECT_EQ(size.height, c.expected.height) << c.w << "x" << c.h;
    EXPECT_EQ(size.maximised, c.expected.maximised) << c.w << "x" << c.h;
  }
}

TEST(GameWindowSizing, LogicalScreenComesFromAKnownMonitorOnly) {
  auto scaled = logical_screen(2732, 1536, 2.0);
  EXPECT_DOUBLE_EQ(scaled.width, 1366);
  EXPECT_DOUBLE_EQ(scaled.height, 768);
  for (auto screen : {logical_screen(2732, 1536, 0.0), logical_screen(std::nullopt, 1536, 1.0),
                      logical_screen(2732, 1536, std::nullopt)}) {
    EXPECT_DOUBLE_EQ(screen.width, 1920);
    EXPECT_DOUBLE_EQ(screen.height, 1080);
  }
}

}  // namespace
}  // namespace voran
