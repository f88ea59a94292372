// The product servers over real loopback sockets (ephemeral ports): front door, bridge routes,
// page serving and the fixed answer headers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "catalog.h"
#include "page_seeding.h"
#include "product_server.h"
#include "response_writer.h"
#include "shell/headless/headless_shell.h"
#include "support/raw_http.h"
#include "support/scratch_folder.h"

namespace voran {
namespace {

using testing::build_request;
using testing::raw_request;
using testing::RawAnswer;
using testing::RawOptions;
using testing::ScratchFolder;
using testing::write_text_file;
namespace fs = std::filesystem;

// A fixed token of 32 lower-case hex digits, so that tests can write out the expected answers and
// headers in full.
const std::string kToken = "0123456789abcdef0123456789abcdef";

// A file API that records its calls and can be held open like a dialog.
class StubFileApi : public FileApiHandler {
 public:
  void handle(const std::string& endpoint, const httplib::Request&, httplib::Response& response,
              const httplib::ContentReader& body) override {
    std::string read;
    // The body arrives in pieces, and returning true asks for the next one. The call is recorded
    // only once the whole body has been read.
    body([&](const char* data, std::size_t size) {
      read.append(data, size);
      return true;
    });
    calls.push_back(endpoint + ":" + read);
    // Reports that the handler has been entered, then blocks until the test releases it. A promise
    // can be fulfilled only once, so a test can hold just one call.
    if (hold) entered.set_value(), release.get_future().wait();
    write_message(response, 200, "hecho");
  }
  std::vector<std::string> calls;
  bool hold = false;
  std::promise<void> entered;
  std::promise<void> release;
};

class ProductServers : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pages must be on disk before the servers are asked for them, and the bridge is filled in
    // completely before the Engine server receives it.
    ASSERT_TRUE(seed_built_in_pages(products()));
    bridge_ = std::make_shared<EngineBridge>();
    bridge_->shell = &shell_;
    bridge_->token = kToken;
    bridge_->file_api = file_api_;
    bridge_->open_game_window = [this](const GameWindowRequest& request) -> Result<void> {
      // The request is recorded before the simulated failure is looked at, so even a play that
      // opens no window appears in the list.
      games_opened_.push_back(request);
      if (game_window_error_) return fail(FailureCode::Unavailable, *game_window_error_);
      return {};
    };
    engine_ = start(*find_product("engine"), bridge_);
    // Without a bridge the Mobile server has no bridge routes. Several tests rely on this
    // difference between the two servers.
    mobile_ = start(*find_product("mobile"), nullptr);
  }

  std::unique_ptr<ProductServer> start(const CatalogEntry& product,
                                       std::shared_ptr<EngineBridge> bridge, std::uint16_t port = 0) {
    auto server = std::make_unique<ProductServer>(
        ProductServerConfig{&product, products(), errors_, std::move(bridge), port});
    server->start();
    // The port is known only once the server is bound, so the wait keeps tests from reading it too
    // early.
    server->wait_until_started();
    return server;
  }

  fs::path products() const { return folder_ / "products"; }
  std::uint16_t engine_port() const { return engine_->port(); }
  std::string host(std::uint16_t port) const { return "Host: 127.0.0.1:" + std::to_string(port); }
  std::string origin(std::uint16_t port) const {
    return "Origin: http://127.0.0.1:" + std::to_string(port);
  }

  RawAnswer get(std::uint16_t port, std::string_view target, std::string_view method = "GET") {
    // The right Host header is sent because a request without it is answered with 421 before its
    // target matters.
    return raw_request(port, build_request(method, target, {host(port)}));
  }

  // A bridge POST to the Engine with every gate header right, plus `extra` header lines.
  RawAnswer bridge_post(std::string_view path, std::optional<std::string_view> body,
                        std::initializer_list<std::string> extra = {}) {
    std::string request = "POST " + std::string(path) + " HTTP/1.1\r\n" + host(engine_port()) +
                          "\r\nx-vl: " + kToken + "\r\nSec-Fetch-Site: same-origin\r\n" +
                          origin(engine_port()) + "\r\n";
    for (const auto& line : extra) request += line + "\r\n";
    // No body means no Content-Length line at all, whereas an empty body would send a length of 0.
    // The routes can treat the two differently, so callers must choose.
    if (body) request += "Content-Length: " + std::to_string(body->size()) + "\r\n";
    request += "\r\n";
    if (body) request += *body;
    return raw_request(engine_port(), request);
  }

  void open_engine_window() {
    WindowSpec spec;
    // This label is the name under which the title and closed tests look the window up.
    spec.label = "engine";
    spec.title = "VORAN Engine · VORAN";
    ASSERT_TRUE(shell_.create_window(spec, nullptr).has_value());
  }

  // Members are destroyed in reverse order, so the two servers go first, while the bridge, the
  // shell and the folder that their requests use still exist. Keep the servers last when adding
  // members.
  ScratchFolder folder_;
  HeadlessShell shell_;
  std::shared_ptr<ProductErrorTable> errors_ = std::make_shared<ProductErrorTable>();
  std::shared_ptr<StubFileApi> file_api_ = std::make_shared<StubFileApi>();
  std::shared_ptr<EngineBridge> bridge_;
  std::vector<GameWindowRequest> games_opened_;
  std::optional<std::string> game_window_error_;
  std::unique_ptr<ProductServer> engine_;
  std::unique_ptr<ProductServer> mobile_;
};

// `policy`: the answer is a game page, which also carries its Content-Security-Policy.
void expect_fixed_headers(const RawAnswer& answer, const std::string& what, bool policy = false) {
  SCOPED_TRACE(what);
  // Counting instead of just looking the header up also catches a policy that was sent twice.
  EXPECT_EQ(answer.all_headers.count("content-security-policy"), policy ? 1u : 0u);
  ASSERT_NE(answer.status, 0) << "no answer";
  EXPECT_EQ(answer.all_headers.count("content-type"), 1u);
  EXPECT_EQ(answer.header("cache-control"), "no-store");
  EXPECT_EQ(answer.header("x-content-type-options"), "nosniff");
  // This is a closed list: a header that is not named here fails the test, even if it is harmless,
  // so a new fixed header must be added to it.
  for (const auto& [name, value] : answer.all_headers) {
    EXPECT_TRUE(name == "content-type" || name == "cache-control" ||
                name == "x-content-type-options" || name == "content-length" ||
                name == "connection" || name == "keep-alive" ||
                (policy && name == "content-security-policy"))
        << "unexpected header " << name << ": " << value;
  }
}

void expect_refusal(const RawAnswer& answer, int status, const std::string& what) {
  EXPECT_EQ(answer.status, status) << what;
  // A refusal carries no text, so the status is all that the client learns.
  EXPECT_EQ(answer.body, "") << what;
  EXPECT_EQ(answer.header("content-type"), "text/plain") << what;
  expect_fixed_headers(answer, what);
}

TEST_F(ProductServers, HostCheckRefusesEveryOtherHostOnBothServers) {
  for (auto port : {engine_port(), mobile_->port()}) {
    const auto p = std::to_string(port);
    // The four variants are another name for the same machine, a port with an extra leading 1
    // (5000 would become 15000), no port, and no Host header at all. Trying each on a page and on
    // a bridge route shows that the check does not depend on the target.
    for (const std::string& line : {std::string("Host: localhost:") + p, "Host: 127.0.0.1:1" + p,
                                    std::string("Host: 127.0.0.1"), std::string("X-None: 1")}) {
      for (const char* target : {"/", "/__vl/hello"}) {
        expect_refusal(raw_request(port, build_request("GET", target, {line})), 421,
                       line + " " + target);
      }
    }
    EXPECT_EQ(get(port, "/").status, 200);
  }
  // The first Host header counts.
  EXPECT_EQ(raw_request(engine_port(), build_request("GET", "/", {"Host: localhost", host(engine_port())}))
                .status,
            421);
}

TEST_F(ProductServers, HelloAnswersTheTokenOnlyOnTheEngine) {
  auto hello = get(engine_port(), "/__vl/hello");
  EXPECT_EQ(hello.status, 200);
  // Hello is the route that hands out the token, so it needs only the right Host header and not
  // the token itself.
  EXPECT_EQ(hello.body, R"({"vl":1,"tok":")" + kToken + R"("})");
  EXPECT_EQ(hello.header("content-type"), "application/json");
  expect_fixed_headers(hello, "hello");
  expect_refusal(get(mobile_->port(), "/__vl/hello"), 404, "mobile hello");
  // The headers that the Engine's gate asks for are all present, so the 405 comes from the missing
  // route and not from a failed gate.
  EXPECT_EQ(raw_request(mobile_->port(),
                        build_request("POST", "/__vl/title",
                                      {host(mobile_->port()), "x-vl: " + kToken,
                                       "Sec-Fetch-Site: same-origin", origin(mobile_->port())},
                                      "x"))
                .status,
            405);
}

TEST_F(ProductServers, RequestGateRefusesEachMissingOrWrongHeader) {
  open_engine_window();
  const auto port = engine_port();
  const std::string good_token = "x-vl: " + kToken;
  struct Case {
    const char* what;
    std::vector<std::string> lines;
  } cases[] = {
      {"no token", {"Sec-Fetch-Site: same-origin", origin(port)}},
      {"wrong token", {"x-vl: " + std::string(32, '0'), "Sec-Fetch-Site: same-origin", origin(port)}},
      {"token with another case", {"x-vl: 0123456789ABCDEF0123456789abcdef", "Sec-Fetch-Site: same-origin", origin(port)}},
      {"same-site", {good_token, "Sec-Fetch-Site: same-site", origin(port)}},
      {"no fetch site", {good_token, origin(port)}},
      {"origin localhost", {good_token, "Sec-Fetch-Site: same-origin", "Origin: http://localhost:" + std::to_string(port)}},
      {"origin other port", {good_token, "Sec-Fetch-Site: same-origin", origin(port + 1)}},
      {"no origin", {good_token, "Sec-Fetch-Site: same-origin"}},
  };
  for (const auto& c : cases) {
    // The four paths cover the title, closed, play and file API routes, since each of them has to
    // apply the gate.
    for (const char* path : {"/__vl/title", "/__vl/closed", "/__vl/play", "/__vl/fs/save"}) {
      std::string request = "POST " + std::string(path) + " HTTP/1.1\r\n" + host(port) + "\r\n";
      for (const auto& line : c.lines) request += line + "\r\n";
      request += "Content-Length: 4\r\n\r\nbody";
      expect_refusal(raw_request(port, request), 403, std::string(c.what) + " " + path);
    }
  }
  // The status alone would not show that a refused request had no effect. The window is still open
  // and keeps its title although closing and renaming were both requested.
  EXPECT_TRUE(file_api_->calls.empty());
  EXPECT_TRUE(games_opened_.empty());
  EXPECT_TRUE(shell_.window_exists("engine"));
  EXPECT_EQ(shell_.window("engine")->title, "VORAN Engine · VORAN");
}

TEST_F(ProductServers, TitleUsesTheFirst400BytesCleaned) {
  open_engine_window();
  // The cut to 400 bytes comes before the trimming: 390 spaces and 26 letters leave only the first
  // ten letters. Trimming first would have kept all 26. Text with nothing printable gives the
  // product name, and a long title ends at 110 characters.
  struct Case {
    std::string body, title;
    std::string header = "Content-Type: text/plain";
  } cases[] = {
      {"Mi juego — nivel 1", "Mi juego — nivel 1"},
      {std::string(390, ' ') + "abcdefghijklmnopqrstuvwxyz", "abcdefghij"},
      {" \t\x01\x02  ", "VORAN Engine"},
      {std::string(200, 'b'), std::string(110, 'b')},
      // read as raw bytes, whatever the body claims to be
      {"--x\r\n\r\nMi juego", "--xMi juego", "Content-Type: multipart/form-data; boundary=x"},
      {"Mi juego", "Mi juego", "Content-Encoding: gzip"},
  };
  // The multipart case loses its line breaks but keeps the boundary text, which shows that the
  // body is not parsed as a form. Likewise, the gzip label does not cause any decompression.
  for (const auto& c : cases) {
    auto answer = bridge_post("/__vl/title", c.body, {c.header});
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, R"({"ok":true})");
    EXPECT_EQ(answer.header("content-type"), "application/json");
    EXPECT_EQ(shell_.window("engine")->title, c.title);
  }
  // The page may report a title after its window has gone, so the route answers 200 even then.
  shell_.destroy_window("engine");
  EXPECT_EQ(bridge_post("/__vl/title", "sin ventana").status, 200);
}

TEST_F(ProductServers, ClosedDestroysTheEngineWindow) {
  open_engine_window();
  auto answer = bridge_post("/__vl/closed", std::nullopt);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, R"({"ok":true})");
  EXPECT_FALSE(shell_.window_exists("engine"));
  // Closing a second time, with no window left, is also a success, so the page can repeat the
  // call.
  EXPECT_EQ(bridge_post("/__vl/closed", std::nullopt).status, 200);
}

TEST_F(ProductServers, PlayStoresTheFourNewestGames) {
  // Ids count up from 1 and four games are kept, so the fifth play pushes out game 1 and leaves 2
  // to 5.
  for (int i = 1; i <= 5; ++i) {
    auto answer = bridge_post("/__vl/play", "<p>juego " + std::to_string(i) + "</p>");
    ASSERT_EQ(answer.status, 200) << i;
    EXPECT_EQ(answer.body, R"({"ok":true})");
  }
  ASSERT_EQ(games_opened_.size(), 5u);
  EXPECT_EQ(games_opened_.back().id, 5u);
  EXPECT_EQ(games_opened_.back().port, engine_port());
  // No size or title headers were sent, so these are the default values.
  EXPECT_EQ(games_opened_.back().width, 1920);
  EXPECT_EQ(games_opened_.back().height, 1080);
  EXPECT_EQ(games_opened_.back().title, "Juego · VORAN");

  expect_refusal(get(engine_port(), "/__game/1"), 404, "evicted");
  // The id is read as a number, which allows a leading plus sign, and the query is ignored.
  for (const char* target : {"/__game/5", "/__game/+5", "/__game/5?x=1"}) {
    auto page = get(engine_port(), target);
    EXPECT_EQ(page.status, 200) << target;
    EXPECT_EQ(page.body, "<p>juego 5</p>") << target;
    EXPECT_EQ(page.header("content-type"), "text/html; charset=utf-8");
    expect_fixed_headers(page, target, true);
  }
  // These fail as a negative number, an empty id, trailing text, an id that was never given out,
  // and an encoded "5", which shows that the path is not decoded before the id is read.
  for (const char* target : {"/__game/-5", "/__game/", "/__game/2x", "/__game/99", "/__game/%35"})
    expect_refusal(get(engine_port(), target), 404, target);
}

// A game may come from anyone, yet its page shares the origin that hands out the Session Token:
// the policy lets it run its inline code and show embedded media, and forbids every request.
TEST_F(ProductServers, GamePagesForbidEveryRequestOfTheirOwn) {
  ASSERT_EQ(bridge_post("/__vl/play", "<p>juego</p>").status, 200);
  auto page = get(engine_port(), "/__game/1");
  ASSERT_EQ(page.status, 200);
  const std::string policy = page.header("content-security-policy");
  // Splitting the policy into a map makes the comparison independent of the order and spacing of
  // the directives. An added or missing directive still fails, because the whole maps are
  // compared.
  std::map<std::string, std::string> directives;
  std::istringstream parts(policy);
  for (std::string part; std::getline(parts, part, ';');) {
    std::istringstream words(part);
    std::string name;
    words >> name;
    std::string rest, word;
    while (words >> word) rest += (rest.empty() ? "" : " ") + word;
    directives[name] = rest;
  }
  // default-src 'none' closes whatever is not listed. The image, media and font entries name only
  // data: and blob: sources, whose content is already in the page and needs no request.
  const std::map<std::string, std::string> expected{
      {"default-src", "'none'"},   {"connect-src", "'none'"},         {"script-src", "'unsafe-inline'"},
      {"style-src", "'unsafe-inline'"}, {"img-src", "data: blob:"},   {"media-src", "data: blob:"},
      {"font-src", "data:"},       {"base-uri", "'none'"},            {"form-action", "'none'"},
      {"frame-ancestors", "'none'"}};
  EXPECT_EQ(directives, expected) << policy;
  // Only game pages carry it: the Engine page itself and every refusal keep the three headers.
  expect_fixed_headers(get(engine_port(), "/"), "engine page");
  expect_refusal(get(engine_port(), "/__game/7"), 404, "missing game");
}

TEST_F(ProductServers, PlayReadsSizeAndTitleHeaders) {
  // The title is percent-decoded and then trimmed: %20 at the start disappears, %C3%B1 becomes ñ,
  // the plus sign stays a plus sign, and the malformed %zz is kept as written.
  ASSERT_EQ(bridge_post("/__vl/play", "<p>x</p>",
                        {"x-vl-w: 320", "x-vl-h: 240.5", "x-vl-title: %20Mi%20juego%C3%B1+%zz "})
                .status,
            200);
  // A size that is not a number or is blank falls back to its default and does not refuse the
  // game. The form and gzip labels must not change the stored page, which is read back below.
  ASSERT_EQ(bridge_post("/__vl/play", "<p>x</p>",
                        {"x-vl-w: ancho", "x-vl-h: ", "Content-Type: multipart/form-data; boundary=x",
                         "Content-Encoding: gzip"})
                .status,
            200);
  EXPECT_EQ(get(engine_port(), "/__game/2").body, "<p>x</p>");
  ASSERT_EQ(games_opened_.size(), 2u);
  EXPECT_EQ(games_opened_[0].width, 320);
  EXPECT_EQ(games_opened_[0].height, 240.5);
  EXPECT_EQ(games_opened_[0].title, "Mi juegoñ+%zz");
  EXPECT_EQ(games_opened_[1].width, 1920);
  EXPECT_EQ(games_opened_[1].height, 1080);
}

TEST_F(ProductServers, PlayRefusesBadLengthsBeforeReadingAnyBody) {
  const auto port = engine_port();
  // This head stops before the length line and the blank line, so that each case can add its own.
  const std::string head = "POST /__vl/play HTTP/1.1\r\n" + host(port) + "\r\nx-vl: " + kToken +
                           "\r\nSec-Fetch-Site: same-origin\r\n" + origin(port) + "\r\n";
  // Only the head is sent: an answer can only come if the server did not wait for the body.
  for (const std::string& length : {std::string(""), std::string("Content-Length: 0\r\n"),
                                    std::string("Content-Length: 100663297\r\n"),
                                    std::string("Transfer-Encoding: chunked\r\n")}) {
    auto answer = raw_request(port, head + length + "\r\n", RawOptions{false, std::chrono::milliseconds(2000)});
    expect_refusal(answer, 413, "length line: " + length);
  }
  // A body that stops coming is a read error once the server's read times out.
  auto cut = raw_request(port, head + "Content-Length: 100\r\n\r\nonly ten..",
                         RawOptions{false, std::chrono::milliseconds(15000)});
  // Ten of the 100 announced bytes arrive. The answer is 400 and not 413, because the length was
  // acceptable and only the reading failed. The client waits up to 15 seconds so that the server's
  // own timeout can run out first.
  expect_refusal(cut, 400, "cut body");
  // A body that was refused or cut short must not open a game.
  EXPECT_TRUE(games_opened_.empty());
}

TEST_F(ProductServers, PlayAnswersTheShellErrorWhenNoWindowOpens) {
  // The bridge callback looks at this member when it is called, so setting it after SetUp takes
  // effect on the next play.
  game_window_error_ = "URL inválida";
  auto answer = bridge_post("/__vl/play", "<p>x</p>");
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.body, "URL inválida");
  EXPECT_EQ(answer.header("content-type"), "text/plain");
  expect_fixed_headers(answer, "play 500");
}

TEST_F(ProductServers, ServesTheActiveVersionsEntryPageUnderItsNames) {
  const std::string page(find_product("engine")->page);
  // The query and the fragment are dropped before the name is looked up, so these five targets
  // lead to one page.
  for (const char* target : {"/", "/index.html", "/?v=2", "/Voran_Engine.html", "/#top"}) {
    auto answer = get(engine_port(), target);
    EXPECT_EQ(answer.status, 200) << target;
    EXPECT_EQ(answer.body, page) << target;
    EXPECT_EQ(answer.header("content-type"), "text/html; charset=utf-8") << target;
  }
  auto head = get(engine_port(), "/", "HEAD");
  EXPECT_EQ(head.status, 200);
  // HEAD announces the length of the full page while sending no body.
  EXPECT_EQ(head.header("content-length"), std::to_string(page.size()));
  EXPECT_EQ(head.body, "");
  expect_fixed_headers(head, "HEAD");
  EXPECT_EQ(get(mobile_->port(), "/").body, std::string(find_product("mobile")->page));
}

TEST_F(ProductServers, ServesAssetsAndRefusesNamesThatCouldLeaveTheFolder) {
  const auto version_folder = products() / "engine" / "0.0.1";
  // The hidden file, the double-dot name, the file in the subfolder and the name with a space
  // exist on disk, so their 404 answers below come from the naming rule and not from a missing
  // file.
  for (const char* name : {"logo.PNG", "README", ".env", "a..b.js"})
    write_text_file(version_folder / name, std::string("contenido de ") + name);
  fs::create_directories(version_folder / "img");
  write_text_file(version_folder / "img" / "a.png", "png");
  write_text_file(version_folder / "a b.png", "png");
  // A name of 120 characters is still served, while the target that is one character longer is
  // refused.
  const std::string longest(120, 'n');
  write_text_file(version_folder / longest, "largo");

  auto logo = get(engine_port(), "/logo.PNG");
  EXPECT_EQ(logo.status, 200);
  EXPECT_EQ(logo.body, "contenido de logo.PNG");
  // The extension is matched without regard to case. A name with no extension gets the generic
  // binary type.
  EXPECT_EQ(logo.header("content-type"), "image/png");
  EXPECT_EQ(get(engine_port(), "/README").header("content-type"), "application/octet-stream");
  EXPECT_EQ(get(engine_port(), "/" + longest).status, 200);
  // The encoded slash and the encoded space are tried as well, since decoding must not open a way
  // around the rule. /img is a folder, not a file.
  for (const std::string& target :
       {std::string("/.env"), std::string("/a..b.js"), std::string("/img/a.png"),
        std::string("/a%20b.png"), std::string("/img%2Fa.png"), "/" + longest + "n",
        std::string("/missing.js"), std::string("/img"), std::string("/__vl/title")})
    expect_refusal(get(engine_port(), target), 404, target);
}

TEST_F(ProductServers, MethodsOtherThanGetAndHeadAreRefused) {
  for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
    auto answer = raw_request(engine_port(), build_request(method, "/", {host(engine_port())}, "x"));
    expect_refusal(answer, 405, method);
  }
  // Not a bridge route either: a GET to the title route goes to page serving.
  expect_refusal(get(engine_port(), "/__vl/title"), 404, "GET title");
  // A request line the library cannot parse still leaves with the fixed headers.
  auto odd = raw_request(engine_port(), build_request("BREW", "/", {host(engine_port())}));
  EXPECT_EQ(odd.status, 400);
  expect_fixed_headers(odd, "unknown method");
  // A malformed range is refused with 416 and still has to carry the fixed headers. The next test
  // shows that a well-formed range is ignored.
  auto range = raw_request(engine_port(),
                           build_request("GET", "/", {host(engine_port()), "Range: bytes=z"}));
  EXPECT_EQ(range.status, 416);
  expect_fixed_headers(range, "unparsable range");
}

TEST_F(ProductServers, RangeAndCompressionRequestsStillGetTheWholePlainPage) {
  // Honouring this range would give a 206 answer with ten bytes, and honouring the encoding would
  // give a compressed body. Both are ignored, so the page arrives whole with status 200.
  auto answer = raw_request(engine_port(), build_request("GET", "/", {host(engine_port()),
                                                                      "Range: bytes=0-9",
                                                                      "Accept-Encoding: gzip"}));
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, std::string(find_product("engine")->page));
  expect_fixed_headers(answer, "range");
}

TEST_F(ProductServers, NoActiveVersionMeansEveryPathIsNotFound) {
  // "1.2" is not a three-part version, so the Engine has no active version, although the page for
  // 0.0.1 is still on disk. Mobile has a valid entry and is not affected.
  write_text_file(products() / "state.json", R"({"mobile":"0.0.1","engine":"1.2"})");
  for (const char* target : {"/", "/index.html", "/Voran_Engine.html"})
    expect_refusal(get(engine_port(), target), 404, target);
  EXPECT_EQ(get(mobile_->port(), "/").status, 200);
}

TEST_F(ProductServers, AnUpdatedStateIsServedAtTheNextLoad) {
  fs::create_directories(products() / "engine" / "0.0.2");
  write_text_file(products() / "engine" / "0.0.2" / "Voran_Engine.html", "<p>nueva</p>");
  // The servers have been running since SetUp, so the new version can only appear if the state is
  // read again for the request.
  write_text_file(products() / "state.json", R"({"engine":"0.0.2","mobile":"0.0.1"})");
  EXPECT_EQ(get(engine_port(), "/").body, "<p>nueva</p>");
}

TEST_F(ProductServers, FileApiRunsOutsideTheOrdinaryPath) {
  // Set before the request is sent, because the handler reads it on a server thread.
  file_api_->hold = true;
  auto entered = file_api_->entered.get_future();
  // The post does not return until the handler is released, so it needs a thread of its own while
  // this one sends the ordinary requests.
  auto pending = std::async(std::launch::async,
                            [this] { return bridge_post("/__vl/fs/saveas", "{\"p\":1}"); });
  ASSERT_EQ(entered.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // While the "dialog" is open, ordinary requests are answered.
  EXPECT_EQ(get(engine_port(), "/__vl/hello").status, 200);
  EXPECT_EQ(get(engine_port(), "/").status, 200);
  // The release must come before the get below, which would otherwise wait for an answer that
  // cannot arrive.
  file_api_->release.set_value();
  auto answer = pending.get();
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, "hecho");
  expect_fixed_headers(answer, "file api");
  ASSERT_EQ(file_api_->calls.size(), 1u);
  // The endpoint is the part of the path after /__vl/fs/, and the body reaches the handler
  // unchanged.
  EXPECT_EQ(file_api_->calls[0], "saveas:{\"p\":1}");
  // Only POST reaches the file API.
  expect_refusal(get(engine_port(), "/__vl/fs/list"), 404, "GET fs");
}

TEST_F(ProductServers, UnreadBodiesCloseTheConnection) {
  // The request has no token, so it is refused before its body is read. On a connection that
  // stayed open, the unread bytes would be taken for the start of the next request.
  auto answer = raw_request(engine_port(),
                            build_request("POST", "/__vl/title", {host(engine_port())}, "cuerpo"));
  EXPECT_EQ(answer.status, 403);
  EXPECT_EQ(answer.header("connection"), "close");
  EXPECT_FALSE(answer.has("keep-alive"));
}

TEST_F(ProductServers, ASecondServerCannotShareABoundPort) {
  // This server asks for the very port that the fixture's Engine server already holds, and it
  // shares the error table with that server.
  ProductServer second({find_product("engine"), products(), errors_, bridge_, engine_port()});
  second.start();
  EXPECT_FALSE(second.wait_until_started());
  // Asserted first, because the next line dereferences the entry. Errors are filed under the
  // product id.
  ASSERT_TRUE(errors_->find("engine"));
  EXPECT_NE(errors_->find("engine")->find("El puerto " + std::to_string(engine_port())),
            std::string::npos);
  EXPECT_EQ(get(engine_port(), "/__vl/hello").status, 200);
}

TEST_F(ProductServers, BusyPortIsRecordedInTheErrorTable) {
  // A plain listening socket plays the other program. It lets the system choose the port, asks
  // which one it got, and stays open until the checks are done, so the port remains busy.
  int blocker = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(blocker, 1), 0);
  socklen_t size = sizeof address;
  ::getsockname(blocker, reinterpret_cast<sockaddr*>(&address), &size);
  const auto port = ntohs(address.sin_port);

  ProductServer server({find_product("engine"), products(), errors_, bridge_, port});
  server.start();
  EXPECT_FALSE(server.wait_until_started());
  // The whole text is compared, because it names the port and the product to the user. The part in
  // brackets is the system's own message for the failed bind.
  EXPECT_EQ(errors_->find("engine"),
            "El puerto " + std::to_string(port) +
                " está ocupado por otro programa, así que VORAN Engine no puede abrirse. Cierra ese "
                "programa y vuelve a abrir el Launcher. (Address already in use)");
  // The failure belongs to one product: Mobile has no entry in the table and goes on serving.
  EXPECT_EQ(errors_->find("mobile"), std::nullopt);
  EXPECT_EQ(get(mobile_->port(), "/").status, 200);
  ::close(blocker);
}

}  // namespace
}  // namespace voran
