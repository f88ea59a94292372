// The Engine's bridge routes handled on the server's ordinary-request path: hello probe, window
// title, window closed, play and game pages. The Request Gate has already been applied by the
// caller where the route needs it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <httplib.h>

#include "engine_bridge.h"

namespace voran {

inline constexpr std::size_t kMaxGamePageBytes = 100'663'296;  // 96 MiB
inline constexpr std::size_t kTitleBodyBytes = 400;

// Game pages are posted by the editor but may hold a game someone else made, and they are served
// from the Engine's own origin, where the hello probe hands out the Session Token and the file API
// answers. So a game page may run its own inline code and show embedded media, and nothing more:
// no request of any kind (fetch, images or media from elsewhere, forms, frames, workers).
inline constexpr std::string_view kGamePagePolicy =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
    "img-src data: blob:; media-src data: blob:; font-src data:; connect-src 'none'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// GET /__vl/hello: {"vl":1,"tok":"{token}"}.
void answer_hello(const EngineBridge& bridge, httplib::Response& response);

// POST /__vl/title: first 400 bytes of the body, cleaned, become the `engine` window's title.
void answer_title(EngineBridge& bridge, const httplib::Request& request,
                  const httplib::ContentReader& body, httplib::Response& response);

// POST /__vl/closed: destroys the `engine` window (the page's side of the close handshake).
void answer_closed(EngineBridge& bridge, httplib::Response& response);

// POST /__vl/play: stores the posted game page and opens its Game Window. The declared length
// is checked before any of the body is read.
void answer_play(EngineBridge& bridge, std::uint16_t port, const httplib::Request& request,
                 const httplib::ContentReader& body, httplib::Response& response);

// GET /__game/{n}: `rest` is the text after "/__game/". A page found is sent with the
// Content-Security-Policy `kGamePagePolicy` besides the fixed headers.
void answer_game_page(const EngineBridge& bridge, std::string_view rest,
                      httplib::Response& response);

// Unsigned 64-bit decimal with an optional leading "+"; nothing else.
std::optional<std::uint64_t> parse_game_id(std::string_view text);

// A header read as a floating-point number; `fallback` when missing or not a number.
double header_number(const httplib::Request& request, const std::string& name, double fallback);

}  // namespace voran
