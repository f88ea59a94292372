// Paths as the text the pages, the recent list and the JSON answers carry (UTF-8), and back.
//
// On POSIX a path is bytes and the text is those bytes. On Windows a path is UTF-16: it must be
// converted as UTF-8 both ways, never through the process's code page, or a name like
// "Niño.vrn" would name another file (or none) once it came back from the page.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace voran::os {

std::filesystem::path path_from_utf8(std::string_view text);

// The path's text: on POSIX its bytes (possibly not valid UTF-8), on Windows its UTF-8 form
// (an unpaired surrogate becomes U+FFFD).
std::string path_bytes(const std::filesystem::path& path);

}  // namespace voran::os
