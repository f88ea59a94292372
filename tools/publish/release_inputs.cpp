/*
 * Turns command-line words into a ReleaseInputs value and judges the text of a product page.
 * parse_release_args first gathers option and value pairs, then checks them field by field and
 * stops at the first problem, which it answers as text for the user. The page itself is not opened
 * there: page_problem takes content already loaded, together with the version accepted earlier.
 * entry_file_of serves both as the name lookup and as the list of known products.
 */
#include "release_inputs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>

namespace voran::publish {

const char* const kUsage =
    "usage: voran-publish --product engine|mobile --version X.Y.Z --page FILE --seq N\n"
    "                     (--expires ISO-DATE-TIME | --expires-days N) --key PRIVATE.pem --out DIR\n"
    "                     [--min-launcher X.Y.Z] [--notes TEXT]\n"
    "\n"
    "Writes DIR/stable/{product}/latest.json (signed envelope) and\n"
    "DIR/stable/{product}/{version}/{product}-{version}.tar.gz (the page as its entry file).\n"
    "Notes: a '|' separates lines. --expires-days counts from now (UTC).\n";

std::string entry_file_of(const std::string& product) {
  if (product == "engine") return "Voran_Engine.html";
  if (product == "mobile") return "Voran_Mobile.html";
  return {};
}

// regex_match must cover the whole text, so "1.2" and "1.2.3-beta" both fail. Nine digits at most
// keep each part within a 32-bit signed integer.
bool follows_version_rule(const std::string& text) {
  static const std::regex rule("[0-9]{1,9}\\.[0-9]{1,9}\\.[0-9]{1,9}");
  return std::regex_match(text, rule);
}

// Answers nullopt for an acceptable page, otherwise a sentence that can be shown to the user as it
// is.
std::optional<std::string> page_problem(const std::string& page, const std::string& version) {
  if (page.size() < 1024) return "the page is shorter than 1024 bytes";
  // The launcher stores at most 64 MiB per page, however well the package compresses.
  if (page.size() > 67108864) return "the page is larger than 64 MiB (67108864 bytes)";
  // Only this prefix is examined. It is cut before the byte order mark is dropped, so the mark
  // counts towards the 65536 bytes.
  std::string head = page.substr(0, 65536);
  if (head.starts_with("\xEF\xBB\xBF")) head.erase(0, 3);
  const auto first = head.find_first_not_of(" \t\r\n\f\v");
  // 14 is the length of "<!doctype html". Lower-casing the piece lets <!DOCTYPE HTML> pass too.
  std::string start = first == std::string::npos ? "" : head.substr(first, 14);
  std::ranges::transform(start, start.begin(), [](unsigned char c) { return std::tolower(c); });
  if (start != "<!doctype html") return "the page does not begin with <!doctype html";
  // The spelling must match exactly: version 1.2.3 needs window.VVER='1.2.3' with single quotes
  // and no spaces.
  if (head.find("window.VVER='" + version + "'") == std::string::npos) {
    return "the page does not declare window.VVER='" + version + "' within its first 65536 bytes";
  }
  return std::nullopt;
}

namespace {

// The manifest is JSON text, which carries only well-formed UTF-8; the JSON writer is the judge.
bool is_utf8(const std::string& text) {
  // dump() in its default strict mode throws type_error on malformed UTF-8.
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

// The whole text must be one number: from_chars takes no leading space or plus sign, and the ptr
// check refuses a rest as in "12a". Empty and out-of-range text fail through ec, while "-5" is
// accepted.
std::optional<std::int64_t> parse_int(const std::string& text) {
  std::int64_t value = 0;
  const auto* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// The result has the form 2030-01-31T08:00:00Z, which the date pattern in parse_release_args
// accepts. gmtime_r yields UTC, as the literal Z promises.
std::string days_from_now(std::int64_t days) {
  const std::time_t when =
      std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() + std::chrono::days(days));
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::expected<std::map<std::string, std::string>, std::string> option_map(
    const std::vector<std::string>& args) {
  static const std::vector<std::string> known = {"--product",      "--version",      "--page", "--seq",
                                                 "--expires",      "--expires-days", "--key",  "--out",
                                                 "--min-launcher", "--notes"};
  std::map<std::string, std::string> options;
  // Words are taken in pairs, and the second is a value whatever it looks like: "--notes --page"
  // sets the notes to "--page". A repeated option keeps its last value.
  for (std::size_t i = 0; i < args.size(); i += 2) {
    if (std::ranges::find(known, args[i]) == known.end()) return std::unexpected("unknown option " + args[i]);
    if (i + 1 >= args.size()) return std::unexpected("missing value after " + args[i]);
    options[args[i]] = args[i + 1];
  }
  return options;
}

}  // namespace

std::expected<ReleaseInputs, std::string> parse_release_args(const std::vector<std::string>& args) {
  auto options = option_map(args);
  if (!options) return std::unexpected(options.error());
  auto& o = *options;
  // The expiry is not in this list because either of two options can supply it.
  for (const char* required : {"--product", "--version", "--page", "--seq", "--key", "--out"}) {
    if (!o.contains(required)) return std::unexpected(std::string("missing ") + required);
  }
  ReleaseInputs in;
  in.product = o["--product"];
  if (entry_file_of(in.product).empty())
    return std::unexpected("unknown product " + in.product + " (engine or mobile)");
  in.version = o["--version"];
  if (!follows_version_rule(in.version))
    return std::unexpected("version " + in.version + " is not X.Y.Z (1 to 9 digits each)");
  auto seq = parse_int(o["--seq"]);
  if (!seq) return std::unexpected("--seq must be an integer");
  in.seq = *seq;
  // If both forms are given, --expires wins and --expires-days is not even parsed.
  if (o.contains("--expires")) {
    in.expires = o["--expires"];
  } else if (o.contains("--expires-days")) {
    auto days = parse_int(o["--expires-days"]);
    if (!days) return std::unexpected("--expires-days must be an integer");
    in.expires = days_from_now(*days);
  } else {
    return std::unexpected("missing --expires or --expires-days");
  }
  // The time, its seconds and the zone are optional, so "2030-01-31" and "2030-01-31 08:00+02:00"
  // both match.
  static const std::regex iso(
      "[0-9]{4}-[0-9]{2}-[0-9]{2}([T ][0-9]{2}:[0-9]{2}(:[0-9]{2}(\\.[0-9]+)?)?(Z|[+-][0-9]{2}:[0-9]{2})?)?");
  if (!std::regex_match(in.expires, iso)) return std::unexpected("--expires must be an ISO 8601 date-time");
  if (o.contains("--min-launcher")) {
    in.min_launcher = o["--min-launcher"];
    if (!follows_version_rule(*in.min_launcher)) return std::unexpected("--min-launcher must be X.Y.Z");
  }
  if (o.contains("--notes")) {
    in.notes = o["--notes"];
    // Checked here because serializing the manifest would otherwise throw later. The other texts
    // that go into it are already held to ASCII by the checks above.
    if (!is_utf8(*in.notes)) return std::unexpected("--notes must be UTF-8 text");
  }
  in.page = o["--page"];
  in.key = o["--key"];
  in.out = o["--out"];
  return in;
}

}  // namespace voran::publish
