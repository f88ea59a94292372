// A look at one text frame without building it: RapidJSON's SAX reader checks the whole frame as
// strictly as the full parse (nlohmann) would, and we note the top-level "t" and "to" strings and
// where the top-level "d" value lies in the text, so a `d` frame can be forwarded without a
// parse/dump round trip. Anything the scan is unsure of is left to the full parse.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace voran::relay {

struct FrameScan {
  // The frame is well-formed JSON and a JSON object. False also when the scan leaves a frame to
  // the full parse (a name spelled with escapes, say); it never holds for a frame that is not.
  bool valid = false;
  std::optional<std::string> type;  // top-level "t", when it is a string
  std::optional<std::string> to;    // top-level "to", when it is a string
  std::optional<std::string_view> d;  // the text of the top-level "d" value, as sent
};

// Like a full parse, a repeated top-level member counts with its last value.
FrameScan scan_frame(std::string_view text);

}  // namespace voran::relay
