/*
 * Judges and rewrites Windows paths as text, without touching the disk. The start of a path is
 * classed as a drive root, a network prefix or neither, and the rest is handled component by
 * component. Being absolute and naming a file are separate questions: "file" passes only the
 * second, "C:\nul" only the first.
 */
#include "windows_paths.h"

#include <array>

#include "fs_paths.h"

namespace voran {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool has_drive_root(std::string_view path) {
  return path.size() >= 3 && is_letter(path[0]) && path[1] == ':' && is_separator(path[2]);
}

bool has_network_prefix(std::string_view path) {
  return path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
}

bool is_allowed_in_name(char c) {
  // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up would be negative and
  // count as control characters.
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20) return false;
  return std::string_view("<>:\"|?*").find(c) == std::string_view::npos;
}

bool is_plain_name(std::string_view name) {
  if (name.empty()) return false;
  if (name.back() == '.' || name.back() == ' ') return false;  // "." and ".." included
  for (char c : name) {
    if (!is_allowed_in_name(c)) return false;
  }
  return !is_windows_device_name(name);
}

}  // namespace

bool is_windows_device_name(std::string_view name) {
  // Only the part before the first dot counts: "Com1 .tar.gz" becomes "com1 ", then "com1", and is
  // a device.
  std::string base = ascii_lower(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static constexpr std::array<std::string_view, 6> kPlain = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  for (auto device : kPlain) {
    if (base == device) return true;
  }
  if (!base.starts_with("com") && !base.starts_with("lpt")) return false;
  // One digit, or a superscript one, two or three (Windows reads those as ports too).
  const std::string_view port = std::string_view(base).substr(3);
  if (port.size() == 1) return port[0] >= '0' && port[0] <= '9';
  // The superscripts take two bytes each in UTF-8, so the one-byte test above misses them. "com10"
  // also has two bytes here, but matches none and is an ordinary name.
  return port == "\xc2\xb9" || port == "\xc2\xb2" || port == "\xc2\xb3";
}

bool is_windows_absolute(std::string_view path) {
  if (has_drive_root(path)) return true;
  if (!has_network_prefix(path)) return false;
  // "\\server\share\…": both names present.
  const auto parts = path_components(path);
  // Splitting collapses repeated separators, so a third leading one has to be caught in the text
  // itself. "\\server" fails for want of a share.
  return parts.size() >= 2 && !is_separator(path.size() > 2 ? path[2] : '\\');
}

bool names_windows_file(std::string_view path) {
  auto parts = path_components(path);
  size_t first = 0;
  if (has_drive_root(path)) {
    // The colon of the drive would fail the name check. "C:x" has no drive root, so its colon is
    // checked and refuses it.
    first = 1;  // "C:" itself
  } else if (has_network_prefix(path)) {
    // "\\.\" and "\\?\" are device and raw namespaces, not servers.
    if (parts.size() < 2 || parts[0] == "." || parts[0] == "?") return false;
  }
  for (size_t i = first; i < parts.size(); ++i) {
    if (!is_plain_name(parts[i])) return false;
  }
  return true;
}

std::string windows_native_text(std::string_view path) {
  std::string text;
  size_t first = 0;
  const auto parts = path_components(path);
  if (has_drive_root(path)) {
    text.append(parts[0]).push_back('\\');
    first = 1;
  } else if (has_network_prefix(path)) {
    text = "\\\\";
  } else if (!path.empty() && is_separator(path[0])) {
    text = "\\";
  }
  for (size_t i = first; i < parts.size(); ++i) {
    // The prefix already ends in its separator, so none goes before the first component: "C:/a//b"
    // gives "C:\a\b" and "//server/share" gives "\\server\share".
    if (i > first) text.push_back('\\');
    text.append(parts[i]);
  }
  return text;
}

}  // namespace voran
