/*
 * Decides from the address text alone whether a window may navigate. The lower-cased scheme is
 * taken first: in-page schemes pass, others except http fail, and for http the authority must be
 * the loopback address with exactly the given port. Text that cannot be split yields an empty
 * scheme or authority, which is refused.
 */
#include "navigation_guard.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace voran {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Splits "scheme:" off the address; empty when the address has no valid scheme.
std::string scheme_of(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  auto scheme = url.substr(0, colon);
  bool valid = std::isalpha(static_cast<unsigned char>(scheme[0])) &&
               std::ranges::all_of(scheme, [](unsigned char c) {
                 return std::isalnum(c) || c == '+' || c == '-' || c == '.';
               });
  return valid ? lower(scheme) : std::string{};
}

// The authority of "http://authority/…" without user information.
std::string_view authority_of(std::string_view url) {
  auto rest = url.substr(url.find(':') + 1);
  if (!rest.starts_with("//")) return {};
  rest.remove_prefix(2);
  auto end = rest.find_first_of("/?#\\");
  auto authority = rest.substr(0, end);
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  return authority;
}

bool loopback_with_port(std::string_view authority, int port) {
  constexpr std::string_view host = "127.0.0.1:";
  if (!authority.starts_with(host)) return false;
  auto digits = authority.substr(host.size());
  if (digits.empty()) return false;
  int value = -1;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars stops at the first non-digit, so for port 5000 the text "5000x" parses as 5000 and
  // only the end check refuses it.
  return error == std::errc{} && end == digits.data() + digits.size() && value == port;
}

}  // namespace

bool navigation_allowed(std::string_view url, int port) {
  auto scheme = scheme_of(url);
  if (scheme == "blob" || scheme == "data" || scheme == "about") return true;
  if (scheme != "http") return false;
  return loopback_with_port(authority_of(url), port);
}

}  // namespace voran
