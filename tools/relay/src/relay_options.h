// Command-line settings of the relay server: address, data folder, Redis, TLS and the limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace voran::relay {

// The port the relay listens on when --port is not given.
inline constexpr std::uint16_t kDefaultPort = 17890;

struct Limits {
  std::size_t max_frame_bytes = 1 << 20;          // one WebSocket message, after reassembly
  double frames_per_second = 200;                  // sustained rate per connection
  double frame_burst = 400;                        // frames allowed at once before pacing starts
  double bytes_per_second = 8.0 * (1 << 20);       // sustained bytes per connection
  int idle_timeout_seconds = 60;                   // no traffic and no answer to our pings
  int first_frame_timeout_seconds = 15;            // a socket that never says who it is
  std::size_t max_connections = 20000;
  std::size_t max_queued_bytes = 64u << 20;        // unsent bytes to one slow reader
  int guess_limit = 10;                            // wrong keys or codes per address …
  int guess_window_seconds = 60;                   // … within this window
  std::size_t max_op_bytes = 16u << 20;            // a reassembled piecewise operation
  std::size_t max_op_pieces = 32;
  int op_piece_timeout_seconds = 120;              // pieces of one operation must all arrive within
  std::size_t max_catchup_ops = 20000;             // longer gaps reload the project instead
};

struct Options {
  std::string bind = "127.0.0.1";
  std::uint16_t port = kDefaultPort;
  std::string data_dir = "voran-relay-data";
  std::string redis_url;  // empty: one process, everything in memory
  std::string tls_cert;
  std::string tls_key;
  int threads = 0;  // 0: one per processor
  Limits limits;
  bool help = false;
};

std::expected<Options, std::string> parse_options(const std::vector<std::string>& args);
std::string usage_text();

}  // namespace voran::relay
