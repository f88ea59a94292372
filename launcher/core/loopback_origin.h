// The one spelling of the loopback addresses the launcher serves and trusts. Every server binds
// 127.0.0.1 (never "localhost", which may resolve elsewhere), and every check of a Host or an
// Origin, every window address and every game address is built from these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

inline constexpr std::string_view kLoopbackAddress = "127.0.0.1";

// "127.0.0.1:{port}" — the Host header our pages send.
std::string loopback_host(std::uint16_t port);

// "http://127.0.0.1:{port}" — the origin of a product page, without a trailing slash.
std::string loopback_origin(std::uint16_t port);

}  // namespace voran
