/*
 * Turns the command line into an Options value. parse_options looks each flag up in one table of
 * setters, and a setter both checks its value and stores it. The first problem ends the parse with
 * a sentence for the operator, so a caller gets either complete options or an error. Flags may
 * come in any order, and a repeated one keeps its last value.
 */
#include "relay_options.h"

#include <charconv>
#include <functional>
#include <map>

namespace voran::relay {
namespace {

// Takes the value only if the whole text is a number within min and max, both included. "80x", an
// empty text and an overflowing number are refused, and out then keeps what it had.
template <class T>
bool parse_number(const std::string& text, T& out, T min, T max) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) return false;
  out = value;
  return true;
}

using Setter = std::function<bool(Options&, const std::string&)>;

// Makes the setter for one field of Limits. The field pointer and bounds are captured by value
// because the setter stays in the static table long after this call has returned.
template <class T>
Setter number(T Limits::*field, T min, T max) {
  return [=](Options& o, const std::string& v) { return parse_number(v, o.limits.*field, min, max); };
}

// The table is built on the first call and shared from then on. A new flag needs a row here and a
// line in usage_text.
const std::map<std::string, Setter>& setters() {
  static const std::map<std::string, Setter> table = {
      {"--bind", [](Options& o, const std::string& v) { o.bind = v; return !v.empty(); }},
      {"--port", [](Options& o, const std::string& v) {
         return parse_number<std::uint16_t>(v, o.port, 0, 65535);
       }},
      {"--data", [](Options& o, const std::string& v) { o.data_dir = v; return !v.empty(); }},
      {"--redis", [](Options& o, const std::string& v) { o.redis_url = v; return !v.empty(); }},
      {"--tls-cert", [](Options& o, const std::string& v) { o.tls_cert = v; return !v.empty(); }},
      {"--tls-key", [](Options& o, const std::string& v) { o.tls_key = v; return !v.empty(); }},
      {"--threads", [](Options& o, const std::string& v) { return parse_number(v, o.threads, 1, 256); }},
      {"--max-frame", number<std::size_t>(&Limits::max_frame_bytes, 1024, 1u << 30)},
      {"--rate", number<double>(&Limits::frames_per_second, 1, 1e9)},
      {"--burst", number<double>(&Limits::frame_burst, 1, 1e9)},
      {"--rate-bytes", number<double>(&Limits::bytes_per_second, 1024, 1e12)},
      {"--idle-timeout", number<int>(&Limits::idle_timeout_seconds, 2, 86400)},
      {"--first-frame-timeout", number<int>(&Limits::first_frame_timeout_seconds, 1, 3600)},
      {"--max-connections", number<std::size_t>(&Limits::max_connections, 1, 10000000)},
      {"--max-queue", number<std::size_t>(&Limits::max_queued_bytes, 65536, std::size_t(1) << 34)},
      {"--guess-limit", number<int>(&Limits::guess_limit, 1, 1000000)},
      {"--guess-window", number<int>(&Limits::guess_window_seconds, 1, 86400)},
      {"--max-op-bytes", number<std::size_t>(&Limits::max_op_bytes, 1024, std::size_t(1) << 32)},
      {"--max-op-pieces", number<std::size_t>(&Limits::max_op_pieces, 1, 100000)},
      {"--op-piece-timeout", number<int>(&Limits::op_piece_timeout_seconds, 1, 86400)},
      {"--max-catchup", number<std::size_t>(&Limits::max_catchup_ops, 1, 100000000)},
  };
  return table;
}

}  // namespace

std::expected<Options, std::string> parse_options(const std::vector<std::string>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    // Help takes no value and does not stop the parse, so a mistake later in the line is still
    // reported.
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    auto it = setters().find(name);
    if (it == setters().end()) return std::unexpected("opción desconocida: " + name);
    if (i + 1 >= args.size()) return std::unexpected("falta el valor de " + name);
    // ++i consumes the value here, so the loop goes on with the next flag name.
    if (!it->second(options, args[++i])) return std::unexpected("valor no válido para " + name + ": " + args[i]);
  }
  // True when exactly one of the two is set. It waits for the end of the loop so that either may
  // come first.
  if (options.tls_cert.empty() != options.tls_key.empty())
    return std::unexpected("--tls-cert y --tls-key van juntos");
  return options;
}

// Only the port is taken from the code. The other defaults are written out, so a change in Limits
// or Options has to be repeated here.
std::string usage_text() {
  return "uso: voran-relay [--bind ADDR] [--port N] [--data DIR] [--redis URL]\n"
         "                 [--tls-cert FILE --tls-key FILE] [--threads N] [límites]\n"
         "     voran-relay rooms create|list|members|role|state|project|delete … --data DIR\n"
         "\n"
         "  --bind ADDR             dirección de escucha (127.0.0.1)\n"
         "  --port N                puerto (" + std::to_string(kDefaultPort) + "; 0 = uno libre)\n"
         "  --data DIR              carpeta de datos de las salas (voran-relay-data)\n"
         "  --redis URL             redis://HOST:PORT para compartir sesiones entre relays\n"
         "  --tls-cert/--tls-key    certificado y clave PEM para wss://\n"
         "límites:\n"
         "  --max-frame BYTES (1048576)  --rate FRAMES/S (200)  --burst FRAMES (400)\n"
         "  --rate-bytes BYTES/S (8388608)  --idle-timeout S (60)  --first-frame-timeout S (15)\n"
         "  --max-connections N (20000)  --max-queue BYTES (67108864)\n"
         "  --guess-limit N (10)  --guess-window S (60)\n"
         "  --max-op-bytes BYTES (16777216)  --max-op-pieces N (32)  --op-piece-timeout S (120)\n"
         "  --max-catchup N (20000)\n";
}

}  // namespace voran::relay
