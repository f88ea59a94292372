/*
 * Builds the JSON replies by joining fixed text with escaped values. Every string value passes
 * through json_escape, while the member names and punctuation are literals, so a quote or
 * backslash in a path cannot end its string early.
 */
#include "project_file_json.h"

#include <cstdio>

#include "fs_text.h"

namespace voran {

std::string json_escape(std::string_view text) {
  // Made valid UTF-8 first, so the loop can work byte by byte and copy multi-byte characters
  // unchanged.
  const std::string valid = utf8_lossy(text);
  std::string out;
  out.reserve(valid.size() + 8);
  for (char ch : valid) {
    // Where char is signed, bytes from 0x80 up would be negative and wrongly count as below 0x20.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out.push_back(ch);
        }
    }
  }
  return out;
}

std::string project_entry_json(const ProjectFileEntry& entry) {
  return R"({"path":")" + json_escape(entry.path) + R"(","name":")" + json_escape(entry.name) +
         R"(","dir":")" + json_escape(entry.dir) + R"(","mtime":)" + std::to_string(entry.mtime) +
         R"(,"size":)" + std::to_string(entry.size) + "}";
}

// An empty list gives "[]".
std::string project_list_json(const std::vector<ProjectFileEntry>& entries) {
  std::string out = "[";
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += project_entry_json(entries[i]);
  }
  out.push_back(']');
  return out;
}

std::string open_result_json(std::string_view path, std::string_view name, std::string_view ext) {
  return R"({"path":")" + json_escape(path) + R"(","name":")" + json_escape(name) + R"(","ext":")" +
         json_escape(ext) + R"("})";
}

std::string save_as_result_json(std::string_view path, std::string_view name) {
  return R"({"path":")" + json_escape(path) + R"(","name":")" + json_escape(name) + R"("})";
}

}  // namespace voran
