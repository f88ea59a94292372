// Path rules of the project-file API. Paths arrive from the page as text; they are compared by
// their components so that "/" and "\" spellings of one path are the same path, while letters
// keep their case.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace voran {

// The extension of project files, compared without regard to ASCII case.
inline constexpr std::string_view kProjectExtension = "vrn";

// Components of a path text: "/" and "\" both separate, empty components (repeated or
// trailing separators) do not count.
std::vector<std::string_view> path_components(std::string_view path);

// A key that is equal for two paths exactly when they have the same components. A leading
// separator is kept as part of the key so that "/a" and "a" stay different.
std::string path_key(std::string_view path);
bool same_path(std::string_view a, std::string_view b);

// The file a page-supplied path text names on this system: its components joined with the
// native separator. Because "/" and "\" spellings count as one path when access is checked, the
// file touched must be the one both spellings mean, never a file whose name holds a "\".
std::filesystem::path native_path_of(std::string_view path);

// True when any component is "..".
bool has_parent_component(std::string_view path);

// True when the text after the last "." of the file name is "vrn" in any ASCII case.
bool has_project_extension(std::string_view path);

// Absolute in the platform's sense (on POSIX: starts at the root; on Windows: a drive or
// network prefix followed by a root).
bool is_absolute_path(std::string_view path);

// True when this system reads the path as the file it names: always on POSIX; on Windows not
// for device names, names ending in "." or " ", streams and raw prefixes (windows_paths.h).
bool names_one_file(std::string_view path);

// The last component (after the last "/" or "\"), empty when the text ends in a separator.
std::string_view file_name_part(std::string_view path);

// The file name without its last extension ("juego.vrn" -> "juego", ".vrn" -> "").
std::string_view stem_part(std::string_view file_name);

// The last extension without the dot, empty when there is none.
std::string_view extension_part(std::string_view file_name);

// Display text of a path for the page: the path's bytes as UTF-8, invalid bytes as U+FFFD.
std::string display_text(const std::filesystem::path& path);

// ASCII lower case.
std::string ascii_lower(std::string_view text);

}  // namespace voran
