/*
 * Answers the Engine page's bridge requests by turning headers and body into calls on the shell
 * window, the game store and the window opener. Playing a game takes two requests: answer_play
 * stores the posted page under an id and passes that id to the opener, and answer_game_page later
 * parses the id from the path and serves the stored page. Refusals return early, so a handler
 * writes only one response.
 */
#include "engine_routes.h"

#include <charconv>
#include <cmath>

#include "header_value.h"
#include "request_body.h"
#include "request_gate.h"
#include "response_writer.h"
#include "shell/shell.h"

namespace voran {

namespace {

constexpr const char* kEngineLabel = "engine";

}  // namespace

void answer_hello(const EngineBridge& bridge, httplib::Response& response) {
  write_response(response, 200, R"({"vl":1,"tok":")" + bridge.token + R"("})", kApplicationJson);
}

void answer_title(EngineBridge& bridge, const httplib::Request& request,
                  const httplib::ContentReader& body, httplib::Response& response) {
  const auto title =
      clean_title(read_body_prefix(request, body, kTitleBodyBytes), kDefaultWindowTitle);
  // The window may already be gone when the request arrives; the page still gets an ok answer.
  if (bridge.shell && bridge.shell->window_exists(kEngineLabel))
    bridge.shell->set_window_title(kEngineLabel, title);
  write_ok(response);
}

void answer_closed(EngineBridge& bridge, httplib::Response& response) {
  if (bridge.shell && bridge.shell->window_exists(kEngineLabel))
    bridge.shell->destroy_window(kEngineLabel);
  write_ok(response);
}

double header_number(const httplib::Request& request, const std::string& name, double fallback) {
  const auto* text = first_header(request, name);
  if (text == nullptr) return fallback;
  // from_chars takes no plus sign, but "+320" is as much a number as "320"; "+-320" is not.
  std::string_view digits(*text);
  if (digits.starts_with('+') && !digits.starts_with("+-")) digits.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must be used up, so "320px" falls back, and so does an out-of-range "1e999".
  // NaN needs its own test because from_chars accepts the word "nan".
  if (ec != std::errc() || end != digits.data() + digits.size() || std::isnan(value))
    return fallback;
  return value;
}

void answer_play(EngineBridge& bridge, std::uint16_t port, const httplib::Request& request,
                 const httplib::ContentReader& body, httplib::Response& response) {
  GameWindowRequest game;
  game.port = port;
  game.width = header_number(request, "x-vl-w", 1920);
  game.height = header_number(request, "x-vl-h", 1080);
  const auto* title = first_header(request, "x-vl-title");
  game.title = clean_title(decode_header_value(title ? *title : std::string()), kDefaultGameTitle);

  auto length = declared_length(request);
  // A missing or zero length gets the same 413 as one over the limit, so a page sent without a
  // declared length is not read at all.
  if (!length || *length == 0 || *length > kMaxGamePageBytes) return write_refusal(response, 413);
  auto page = read_body(request, body, kMaxGamePageBytes, kMaxGamePageBytes);
  if (!page || page->empty()) return write_refusal(response, 400);

  game.id = bridge.games.add(std::move(*page));
  // An unset opener leaves this failure in place and ends in the 500 answer below.
  Result<void> opened = fail(FailureCode::Unavailable, "no game window opener");
  if (bridge.open_game_window) opened = bridge.open_game_window(game);
  if (!opened) return write_response(response, 500, opened.error().message(), kTextPlain);
  write_ok(response);
}

std::optional<std::uint64_t> parse_game_id(std::string_view text) {
  // No "+-" test is needed here, unlike in header_number: from_chars takes no minus sign for an
  // unsigned type. "+7" gives 7, while "7/", "+" and numbers past 64 bits give nothing.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t id = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

void answer_game_page(const EngineBridge& bridge, std::string_view rest,
                      httplib::Response& response) {
  auto id = parse_game_id(rest);
  if (!id) return write_refusal(response, 404);
  auto page = bridge.games.find(*id);
  if (!page) return write_refusal(response, 404);
  write_shared_response(response, 200, std::move(page), kTextHtmlUtf8);
  response.set_header("Content-Security-Policy", std::string(kGamePagePolicy));
}

}  // namespace voran
