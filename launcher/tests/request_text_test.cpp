// Pure rules of the product servers: header decoding, title cleaning, game ids, asset names,
// content types, path cutting and the game store.
#include <gtest/gtest.h>

#include "engine_routes.h"
#include "game_store.h"
#include "header_value.h"
#include "page_serving.h"
#include "request_gate.h"

namespace voran {
namespace {

// A "%" without two hex digits stays as text and decoding goes on behind it, so "%zz%41" gives
// "%zzA". Plus signs are kept. Decoded bytes that are not valid UTF-8 become U+FFFD, and the
// cut-off sequence "%e2%82" gives a single one.
TEST(HeaderValueDecoding, DecodesOnlyPercentWithTwoHexDigits) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"Mi%20juego", "Mi juego"},
      {"a+b", "a+b"},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%zz%41", "%zzA"},
      {"%c3%A9t%C3%a9", "été"},
      {"%25%32%30", "%20"},  // decoded once only
      {"%ff", "\xEF\xBF\xBD"},
      {"a%e2%82", "a\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_header_value(c.in), c.out) << c.in;
}

// Control characters are dropped, not turned into spaces, so a tab between two words joins them.
// If trimming then leaves nothing, the default applies. The limit is 110 characters: 109 letters
// plus "ñé" keep the "ñ" whole and lose the "é", although "ñ" takes two bytes.
TEST(TitleCleaning, RemovesControlsTrimsAndCuts) {
  const std::string letters(200, 'a');
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  Mi juego  ", "Mi juego"},
      {"Mi\tjue\x01go\x7f", "Mijuego"},
      {"a\xC2\x85" "b", "ab"},  // U+0085 is a C1 control
      {" \t\r\n\x02 ", "VORAN Engine"},
      {"", "VORAN Engine"},
      {letters, std::string(110, 'a')},
      {std::string(109, 'x') + "ñé", std::string(109, 'x') + "ñ"},  // counts characters, not bytes
      {"\xE3\x80\x80título\xE3\x80\x80", "título"},               // U+3000 is white space
      {"\xff", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_title(c.in, kDefaultWindowTitle), c.out) << c.in;
  // The fallback comes from the caller, so game windows get a different default from the engine
  // window.
  EXPECT_EQ(clean_title("   ", kDefaultGameTitle), "Juego · VORAN");
}

TEST(GameId, UnsignedDecimalWithOptionalPlus) {
  EXPECT_EQ(parse_game_id("5"), 5u);
  EXPECT_EQ(parse_game_id("+5"), 5u);
  EXPECT_EQ(parse_game_id("007"), 7u);
  // The largest 64-bit value is accepted, and one more, in the list below, is refused instead of
  // wrapping round to 0. The whole text must be a number, so leading spaces and trailing
  // characters are refused too.
  EXPECT_EQ(parse_game_id("18446744073709551615"), 18446744073709551615ull);
  for (const char* bad : {"", "+", "-5", "-", "++5", "5a", " 5", "5/", "18446744073709551616", "0x5"})
    EXPECT_EQ(parse_game_id(bad), std::nullopt) << bad;
}

// A header counts only if all of it is one number with at most one sign, so "320px" and "+-5" give
// the default, as does "nan". Negative values pass unchanged, which leaves range checks to the
// caller.
TEST(PlaySize, HeaderReadAsAFloatingPointNumber) {
  struct Case {
    std::optional<std::string> header;
    double size;
  } cases[] = {
      {std::nullopt, 1920}, {"320", 320},      {"240.5", 240.5}, {"+320", 320},
      {"-5", -5},           {"1e3", 1000},     {"+-5", 1920},    {"ancho", 1920},
      {"", 1920},           {"320px", 1920},   {"nan", 1920},    {"++320", 1920},
  };
  for (const auto& c : cases) {
    httplib::Request request;
    // With no value the header is left out altogether, which is a different case from an empty
    // header, though both give 1920.
    if (c.header) request.headers.emplace("x-vl-w", *c.header);
    EXPECT_EQ(header_number(request, "x-vl-w", 1920), c.size) << c.header.value_or("(none)");
  }
}

TEST(AssetNames, FollowTheFlatFolderRules) {
  // Exactly at the limit of 120 characters; the same name with one more letter is in the refused
  // list.
  const std::string longest(120, 'a');
  for (const std::string& ok : {std::string("a"), std::string("logo.PNG"), std::string("README"),
                                std::string("a-b_c.min.js"), longest})
    EXPECT_TRUE(is_servable_name(ok)) << ok;
  // The name with a NUL byte needs its explicit length of 3, since a string built from the plain
  // literal would end at the NUL and become the valid name "a".
  for (const std::string& bad :
       {std::string(""), std::string(".env"), std::string("a..b.js"), std::string("img/a.png"),
        std::string("a\\b"), std::string("a%20b.png"), std::string("a b.png"), std::string("c:x"),
        std::string("a\0b", 3), std::string("ñ.png"), longest + "a"})
    EXPECT_FALSE(is_servable_name(bad)) << bad;
}

// The type depends on what follows the last dot, so "a.html.gz" is not served as HTML. A name
// without a dot is taken as the extension itself: "html" gives HTML, while "README" matches
// nothing and gets the general binary type.
TEST(ContentTypes, ChosenByLastExtensionWithoutCase) {
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {
      {"Voran_Engine.html", "text/html; charset=utf-8"}, {"a.HTM", "text/html; charset=utf-8"},
      {"x.min.js", "text/javascript; charset=utf-8"},    {"s.css", "text/css; charset=utf-8"},
      {"d.json", "application/json"},                    {"logo.PNG", "image/png"},
      {"p.jpg", "image/jpeg"},                           {"p.Jpeg", "image/jpeg"},
      {"i.svg", "image/svg+xml"},                        {"m.mp3", "audio/mpeg"},
      {"w.wav", "audio/wav"},                            {"o.ogg", "audio/ogg"},
      {"f.woff2", "font/woff2"},                         {"README", "application/octet-stream"},
      {"html", "text/html; charset=utf-8"},              {"a.", "application/octet-stream"},
      {"a.woff", "application/octet-stream"},            {"a.html.gz", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.name), c.type) << c.name;
}

// Whichever of "?" and "#" comes first ends the path: "/a#b?c" gives "/a". Percent escapes stay as
// they are, and is_servable_name refuses names that contain "%".
TEST(RequestPath, CutsAtQueryOrFragmentWithoutDecoding) {
  EXPECT_EQ(request_path("/?v=2"), "/");
  EXPECT_EQ(request_path("/a%20b.png?x#y"), "/a%20b.png");
  EXPECT_EQ(request_path("/a#b?c"), "/a");
  EXPECT_EQ(request_path("/__game/5"), "/__game/5");
}

TEST(GameStore, KeepsTheFourNewestAndNeverReusesIds) {
  GameStore store;
  // Ids count up from 1, and adding the fifth page pushes out the first.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(store.add("page " + std::to_string(i)), std::uint64_t(i));
  EXPECT_EQ(store.find(1), nullptr);
  for (int i = 2; i <= 5; ++i) {
    auto page = store.find(i);
    ASSERT_NE(page, nullptr) << i;
    EXPECT_EQ(*page, "page " + std::to_string(i));
  }
  // The new page gets id 6 rather than the freed 1, so an old address can never show a different
  // game. Page 2 makes room, and 3 is now the oldest kept.
  EXPECT_EQ(store.add("page 6"), 6u);
  EXPECT_EQ(store.find(2), nullptr);
  EXPECT_NE(store.find(3), nullptr);
}

TEST(GameStore, AnAnswerKeepsItsPageAfterEviction) {
  GameStore store;
  store.add("first");
  // The pointer keeps the page alive by itself. Four more pages push "first" out of the store, yet
  // an answer still being sent can go on reading it.
  auto held = store.find(1);
  for (int i = 0; i < 4; ++i) store.add("later");
  EXPECT_EQ(store.find(1), nullptr);
  EXPECT_EQ(*held, "first");
}

}  // namespace
}  // namespace voran
