// The front door of every product server request: Host Check, path cutting and, for the
// Engine's bridge routes, the Request Gate.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <httplib.h>

namespace voran {

// `host` must be exactly "127.0.0.1:{port}". Anything else (a missing header, "localhost:…",
// another port) is answered 421: a page reached through another name must not talk to us.
bool passes_host_check(const httplib::Request& request, std::uint16_t port);

// The request target up to its first "?" or "#"; never percent-decoded.
std::string_view request_path(std::string_view target);

// Bridge routes: `x-vl` equals the token, `sec-fetch-site` is "same-origin" and `origin` is
// "http://127.0.0.1:{port}". All compared byte for byte; the first occurrence of a header counts.
bool passes_request_gate(const httplib::Request& request, std::string_view token,
                         std::uint16_t port);

// The first value of a header (names compared without regard to ASCII case), if present.
const std::string* first_header(const httplib::Request& request, const std::string& name);

}  // namespace voran
