/*
 * Converts between UTF-8 text and the UTF-16 of Windows paths. Each direction calls the API twice:
 * without a buffer to learn the length, then to fill a string of that length.
 */
#include "os/path_text.h"

#include <windows.h>

namespace voran::os {

std::filesystem::path path_from_utf8(std::string_view text) {
  // The API treats a zero length as an error.
  if (text.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  // The explicit input length keeps a terminator out of the count: "ñ" is 2 bytes in and 1 unit
  // out.
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return std::filesystem::path(std::move(wide));
}

std::string path_bytes(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
  return text;
}

}  // namespace voran::os
