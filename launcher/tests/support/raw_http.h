// A loopback HTTP client that sends exactly the bytes a test writes, for requests a polite client
// would never send (wrong Host, missing lengths, a body cut short), and reads the raw answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace voran::testing {

struct RawAnswer {
  int status = 0;  // 0: no answer arrived
  // Header names lowered; one entry per name (a repeated header keeps all values, joined by ", ").
  std::map<std::string, std::string> headers;
  std::multimap<std::string, std::string> all_headers;
  std::string body;
  std::string raw;
  bool has(std::string_view name) const { return headers.contains(std::string(name)); }
  std::string header(std::string_view name) const;
};

struct RawOptions {
  // Stop writing (half-close) after sending, so the server sees the end of the stream.
  bool close_write = false;
  std::chrono::milliseconds timeout{3000};
};

// Opens a TCP connection to 127.0.0.1:port; -1 when nothing accepts it.
int connect_loopback(std::uint16_t port);

// Sends `request` to 127.0.0.1:port and reads one answer (headers plus Content-Length bytes).
RawAnswer raw_request(std::uint16_t port, std::string_view request, RawOptions options = {});

// Builds a request: "{method} {target} HTTP/1.1", the given header lines (each "Name: value"),
// Content-Length when a body is given, then the body.
std::string build_request(std::string_view method, std::string_view target,
                          std::initializer_list<std::string> header_lines,
                          std::optional<std::string_view> body = std::nullopt);

}  // namespace voran::testing
