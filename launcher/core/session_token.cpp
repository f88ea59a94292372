#include "session_token.h"

#include <array>
#include <cstdint>

#include "os/random_bytes.h"

namespace voran {

std::string make_session_token() {
  std::array<std::uint8_t, 16> bytes{};
  // Without the system's random source there is no safe token: it throws (a platform fault).
  os::fill_random(bytes);
  static constexpr char digits[] = "0123456789abcdef";
  std::string token;
  token.reserve(32);
  for (auto byte : bytes) {
    token.push_back(digits[byte >> 4]);
    token.push_back(digits[byte & 0x0f]);
  }
  return token;
}

}  // namespace voran
