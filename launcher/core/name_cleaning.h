// Turns a project name suggested by the page into a safe file name for the save dialog.
#pragma once

#include <string>
#include <string_view>

namespace voran {

// Keeps the part after the last "/" or "\", replaces control characters and < > : " | ? * with
// "_", trims white space and then dots at both ends, keeps at most 150 characters, and falls
// back to "descarga" when nothing is left. Input is UTF-8 (invalid bytes become U+FFFD).
std::string clean_file_name(std::string_view text);

}  // namespace voran
