// A look at one text frame without building it: nlohmann's SAX parser checks the whole frame as
// strictly as a full parse would, and we note the top-level "t" and "to" strings and where the
// top-level "d" value lies in the text, so a `d` frame can be forwarded without a parse/dump
// round trip.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace voran::relay {

struct FrameScan {
  bool valid = false;  // the frame is well-formed JSON and a JSON object
  std::optional<std::string> type;  // top-level "t", when it is a string
  std::optional<std::string> to;    // top-level "to", when it is a string
  std::optional<std::string_view> d;  // the text of the top-level "d" value, as sent
};

// Like a full parse, a repeated top-level member counts with its last value.
FrameScan scan_frame(std::string_view text);

}  // namespace voran::relay
