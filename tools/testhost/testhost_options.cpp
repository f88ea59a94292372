/*
 * Turns the argument list into an Options value, driven by one static table that also produces the
 * help text, so parsing and help can't drift apart. parse_options() looks up each argument by
 * exact name, takes the next argument as its value if the row names one, and runs the row's
 * handler, which writes into Options or returns an error text. The first error ends parsing and
 * discards what was collected.
 */
#include "testhost_options.h"

#include <charconv>
#include <functional>
#include <sstream>

#include "os/file_read.h"

namespace voran::testhost {

namespace {

using Handler = std::function<std::optional<std::string>(Options&, const std::string& value)>;

struct OptionRow {
  const char* name;
  const char* value_name;  // nullptr: a flag without a value
  const char* help;
  Handler handle;
};

std::optional<std::uint16_t> parse_port(const std::string& text) {
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check makes the whole text count: "80a" stops at the "a" and is refused, as are an
  // empty text, a sign or a leading space. 65535 passes and 65536 does not; the range check must
  // come before the narrowing cast, which would turn 65536 into 0.
  if (ec != std::errc() || end != text.data() + text.size() || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// The member pointer lets one handler body serve every port option. The field stays empty unless
// the option is given, which keeps an explicit 0 distinct from no option.
Handler port_into(std::optional<std::uint16_t> Options::*member) {
  return [member](Options& options, const std::string& value) -> std::optional<std::string> {
    auto port = parse_port(value);
    if (!port) return "not a port number: " + value;
    options.*member = *port;
    return std::nullopt;
  };
}

// Built on the first call and never changed, so pointers to its rows stay valid between calls.
const std::vector<OptionRow>& option_table() {
  static const std::vector<OptionRow> rows{
      {"--data", "DIR",
       "data folder (products/, recent.txt); Documents and Downloads fall back to it",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         // Resolved against the working directory at parse time, so a later change of directory
         // doesn't move it.
         o.data_folder = std::filesystem::absolute(v);
         return std::nullopt;
       }},
      {"--pubkey", "FILE", "PEM file whose text replaces the compiled-in Ed25519 public key",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         auto text = os::read_file(v);
         if (!text) return v + ": " + text.error().message();
         o.public_key = std::move(*text);
         return std::nullopt;
       }},
      {"--engine-port", "N", "TEST ONLY: port of the Engine server (0 = any free port)",
       port_into(&Options::engine_port)},
      {"--mobile-port", "N", "TEST ONLY: port of the Mobile server (0 = any free port)",
       port_into(&Options::mobile_port)},
      {"--launcher-port", "N",
       "also serve the launcher page at http://127.0.0.1:N/ and the Command Bridge at\n"
       "                      POST /__ipc/{command} (0 = any free port; the port is printed)",
       port_into(&Options::launcher_port)},
      {"--test-windows", nullptr,
       "TEST ONLY, with --launcher-port: GET /__test/scripts/{label} lists the scripts\n"
       "                      evaluated in a window, GET /__test/url/{label} its address;\n"
       "                      POST /__test/close/{label} presses its close button;\n"
       "                      POST /__test/fail-next-window makes the next window fail\n"
       "                      with the body as its error text",
       [](Options& o, const std::string&) -> std::optional<std::string> {
         o.test_windows = true;
         return std::nullopt;
       }},
      {"--dialog-answers", "FILE",
       "answers of the open/save dialogs, one a line, in order: a full\n"
       "                      path (chosen) or an empty line (cancelled); read as each dialog opens,\n"
       "                      so lines may be appended while the host runs; none left: cancelled",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         o.dialog_answers = std::filesystem::absolute(v);
         return std::nullopt;
       }},
      {"--help", nullptr, "print this help",
       [](Options& o, const std::string&) -> std::optional<std::string> {
         // Parsing goes on after this, so a bad argument behind --help still gives an error.
         o.help = true;
         return std::nullopt;
       }},
  };
  return rows;
}

}  // namespace

std::expected<Options, std::string> parse_options(const std::vector<std::string>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const OptionRow* row = nullptr;
    for (const auto& candidate : option_table()) {
      if (args[i] == candidate.name) row = &candidate;
    }
    if (row == nullptr) return std::unexpected("unknown option: " + args[i]);
    std::string value;
    if (row->value_name != nullptr) {
      if (i + 1 >= args.size()) return std::unexpected(args[i] + " needs " + row->value_name);
      // Advancing i keeps the value from being read as an option. Any text is accepted here:
      // "--data --help" makes "--help" the folder.
      value = args[++i];
    }
    // A repeated option runs its handler again, so the last value wins.
    if (auto error = row->handle(options, value)) return std::unexpected(*error);
  }
  return options;
}

std::string usage_text() {
  std::ostringstream out;
  out << "usage: voran-testhost [options]\n\n"
         "Runs the launcher core (seeding, both product servers) with an in-memory window\n"
         "system. Prints \"ready\" once both servers have bound their ports or failed; stops on\n"
         "SIGTERM or SIGINT.\n\noptions:\n";
  for (const auto& row : option_table()) {
    std::string left = std::string(row.name) + (row.value_name ? std::string(" ") + row.value_name : "");
    // Pads the left part to 20 characters: "--data DIR" has 10 and gets 10 spaces, while
    // "--dialog-answers FILE" has 21 and gets just one.
    out << "  " << left << std::string(left.size() < 20 ? 20 - left.size() : 1, ' ') << row.help
        << "\n";
  }
  return out.str();
}

}  // namespace voran::testhost
