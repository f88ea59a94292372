// Command-line options of voran-testhost, kept in one table (testhost_options.cpp).
//
// To add an option: add a member here and one row to the table; the row's handler parses the
// value and returns an error text when it is bad. `--help` prints the table.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace voran::testhost {

struct Options {
  std::optional<std::filesystem::path> data_folder;  // --data DIR
  std::optional<std::string> public_key;             // --pubkey FILE (its text)
  std::optional<std::uint16_t> engine_port;          // --engine-port N (tests only)
  std::optional<std::uint16_t> mobile_port;          // --mobile-port N (tests only)
  std::optional<std::filesystem::path> dialog_answers;  // --dialog-answers FILE
  std::optional<std::uint16_t> launcher_port;        // --launcher-port N (launcher page + bridge)
  bool test_windows = false;                         // --test-windows (tests only)
  bool help = false;
};

// The parsed options, or the error text to print before exiting with status 2.
std::expected<Options, std::string> parse_options(const std::vector<std::string>& args);

std::string usage_text();

}  // namespace voran::testhost
