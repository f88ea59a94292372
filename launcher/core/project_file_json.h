// The exact JSON texts of the project-file API. The page and its tests rely on the byte form
// (member order, escaping, unquoted integers), so these are written out here rather than left to
// a general serializer's choices (which would write \b and \f, for instance).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "folder_scan.h"

namespace voran {

// Escapes text for use between JSON quotes: \" \\ \n \r \t, other characters below U+0020 as
// \u00xx (lowercase hex), everything else as itself. The input is expected to be UTF-8.
std::string json_escape(std::string_view text);

std::string project_entry_json(const ProjectFileEntry& entry);
std::string project_list_json(const std::vector<ProjectFileEntry>& entries);
std::string open_result_json(std::string_view path, std::string_view name, std::string_view ext);
std::string save_as_result_json(std::string_view path, std::string_view name);

inline constexpr std::string_view kOkJson = R"({"ok":true})";
inline constexpr std::string_view kCancelJson = R"({"cancel":true})";

}  // namespace voran
