// What one publication is made of, read from the command line and checked the way the launcher
// will check it: a release the launcher would refuse is refused here, before anything is written.
#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace voran::publish {

struct ReleaseInputs {
  std::string product;         // engine | mobile
  std::string version;         // Version Rule
  std::filesystem::path page;  // the product page (entry file content)
  std::int64_t seq = 0;
  std::string expires;  // ISO 8601 date-time
  std::optional<std::string> min_launcher;
  std::optional<std::string> notes;
  std::filesystem::path key;  // Ed25519 private key, PEM
  std::filesystem::path out;  // root of the update server's files
};

// Answers the inputs, or the text to print for the user (usage errors included).
std::expected<ReleaseInputs, std::string> parse_release_args(const std::vector<std::string>& args);

// The entry file name of a product, or empty for an unknown product.
std::string entry_file_of(const std::string& product);

bool follows_version_rule(const std::string& text);

// Checks the page the way the launcher checks an extracted entry file.
std::optional<std::string> page_problem(const std::string& page, const std::string& version);

extern const char* const kUsage;

}  // namespace voran::publish
