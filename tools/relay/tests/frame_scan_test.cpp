// scan_frame: the well-formedness verdict must match a full parse, and the `d` text must be
// exactly the payload as sent, whatever its kind and spacing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "frame_scan.h"

namespace voran::relay {
namespace {

TEST(FrameScan, FindsTypeRecipientAndTheExactPayloadText) {
  struct Case {
    const char* frame;
    const char* type;  // null: no string "t"
    const char* to;    // null: no string "to"
    const char* d;     // null: no "d"
  };
  const std::vector<Case> cases = {
      {R"({"t":"d","to":"g1","d":{"a":[1,{"t":"x","d":2}],"p":"}"}})", "d", "g1", R"({"a":[1,{"t":"x","d":2}],"p":"}"})"},
      {R"({"d":[1,2,[]],"t":"d"})", "d", nullptr, "[1,2,[]]"},
      {R"({ "t" : "d" , "d" :  "a \"quoted\" \u00e9 }" , "x":1 })", "d", nullptr, R"("a \"quoted\" \u00e9 }")"},
      {R"({"t":"d","d":12})", "d", nullptr, "12"},
      {R"({"t":"d","d":-1.5e+3 })", "d", nullptr, "-1.5e+3"},
      {R"({"t":"d","d":18446744073709551615,"z":0})", "d", nullptr, "18446744073709551615"},
      {R"({"t":"d","d":true})", "d", nullptr, "true"},
      {R"({"t":"d","d":null})", "d", nullptr, "null"},
      {"{\"t\":\"d\",\"d\":\n\t{}\r\n}", "d", nullptr, "{}"},
      // A repeated member counts with its last value, as in a full parse.
      {R"({"t":"d","d":1,"d":[2],"to":"g1","to":5})", "d", nullptr, "[2]"},
      {R"({"t":"d","t":7,"d":0})", nullptr, nullptr, "0"},
      // Members of nested objects are not the frame's own.
      {R"({"x":{"t":"d","to":"g","d":1}})", nullptr, nullptr, nullptr},
      {R"({})", nullptr, nullptr, nullptr},
      {"{\"t\":\"d\",\"d\":12 ,\n \"z\":0}", "d", nullptr, "12"},
      {R"({"t":"d","d":"x\"}" ,"to":"g2"})", "d", "g2", R"("x\"}")"},
      // Raw non-ASCII text takes the strict UTF-8 path: the same answers.
      {R"({"t":"d","d":"é","x":"ñ"})", "d", nullptr, R"("é")"},
      {R"({"nombre":"José","d":[1,"ü"] ,"t":"d","to":"g€"})", "d", "g€", R"([1,"ü"])"},
      {R"({"t":"d","d":-7 ,"ß":1})", "d", nullptr, "-7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    const FrameScan scan = scan_frame(c.frame);
    ASSERT_TRUE(scan.valid);
    EXPECT_EQ(scan.type, c.type ? std::optional<std::string>(c.type) : std::nullopt);
    EXPECT_EQ(scan.to, c.to ? std::optional<std::string>(c.to) : std::nullopt);
    EXPECT_EQ(scan.d, c.d ? std::optional<std::string_view>(c.d) : std::nullopt);
  }
  // A name spelled with escapes may be left to the full parse, but never mislocated.
  for (const char* frame : {R"({"t":"d","\u0064":[1]})", R"({"t":"d","\u0064":[1],"é":0})"}) {
    const FrameScan scan = scan_frame(frame);
    if (scan.valid) EXPECT_EQ(scan.d, std::optional<std::string_view>("[1]")) << frame;
  }
}

TEST(FrameScan, AcceptsExactlyTheObjectsAFullParseAccepts) {
  const std::vector<std::string> frames = {
      "", "   ", "{nope", "[1,2]", "\"d\"", "12", "null", R"({"t":"d","d":[1,,2]})", R"({"t":"d","d":{"a":1})",
      R"({"t":"d","d":1} {})", R"({"t":"d","d":1}})", R"({"t":"d","d":01})", R"({"t":"d","d":tru})",
      "{\"t\":\"d\",\"d\":\"\xff\"}", R"({"t":"d","d":"\ud800"})", "{\"t\":\"d\",\"d\":\"a\nb\"}",
      R"({"t":"d","d":1,})", R"({"t":"d" "d":1})", R"({"t":"d","d":1 /* note */})",
      // Lone or reversed surrogates, escaped or raw; overlong and out-of-range UTF-8.
      R"({"t":"d","d":"\udc00"})", R"({"t":"d","d":"\udc00\ud800"})", R"({"t":"d","\udfff":1})",
      R"({"t":"d","d":"\ud83d\ude00"})", "{\"t\":\"d\",\"d\":\"\xed\xa0\x80\"}",
      "{\"t\":\"d\",\"d\":\"\xc0\xaf\"}", "{\"t\":\"d\",\"d\":\"\xf4\x90\x80\x80\"}",
      "{\"t\":\"d\",\"d\":\"\xf0\x9f\x98\x80\"}",
      // Numbers beyond a double, and spellings JSON does not have.
      R"({"t":"d","d":1e400})", R"({"t":"d","d":-0.0e-0})", R"({"t":"d","d":1.})", R"({"t":"d","d":.5})",
      R"({"t":"d","d":+1})", R"({"t":"d","d":NaN})", R"({"t":"d","d":0x10})",
      // A byte-order mark, and nesting far deeper than any real frame.
      "\xef\xbb\xbf{\"t\":\"d\",\"d\":1}", R"({"t":"d","d":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
      R"({"t":"d","d":)" + std::string(100000, '[') + "}",

      // A full parse takes a NUL as the end of the text; so must the scan.
      std::string("{\"t\":\"d\",\"d\":1}\0", 16), std::string("{\"t\":\"d\",\"d\":\0}", 15)};
  for (const auto& frame : frames) {
    SCOPED_TRACE(frame);
    const bool parses = !nlohmann::json::parse(frame, nullptr, false).is_discarded();
    const bool object = parses && nlohmann::json::parse(frame).is_object();
    EXPECT_EQ(scan_frame(frame).valid, object);
  }
}

}  // namespace
}  // namespace voran::relay
