// The seven /__vl/fs/ endpoints over HTTP, through the Engine server and its Request Gate, with
// scripted dialogs in place of the user.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <nlohmann/json.hpp>

#include "file_api.h"
#include "launcher_setup.h"
#include "shell/headless/headless_shell.h"
#include "support/raw_http.h"
#include "support/scratch_folder.h"

namespace voran {
namespace {

namespace fs = std::filesystem;
using testing::read_text_file;
using testing::ScratchFolder;
using testing::write_text_file;

// A headless shell whose next save dialog can be held open until the test lets it go.
class HoldingShell : public HeadlessShell {
 public:
  // Set this before the request that opens the dialog; it applies to one dialog. The two promises
  // can be fulfilled once, so a HoldingShell can hold a single dialog in its lifetime.
  void hold_next_save_dialog() { hold_next_ = true; }
  void wait_until_open() { opened_.get_future().wait(); }
  void release() { release_.set_value(); }

 protected:
  std::optional<fs::path> save_dialog_impl(const FileDialogRequest& request) override {
    // The dialog runs on a server thread while the test sets the flag on its own, hence the
    // atomic. exchange clears it in the same step, so later dialogs pass straight through.
    if (hold_next_.exchange(false)) {
      // Signal first, then wait: the other way round, wait_until_open() and this thread would wait
      // for each other forever.
      opened_.set_value();
      release_.get_future().wait();
    }
    // Once released, the dialog answers from the queue like any other, or cancels if the queue is
    // empty.
    return HeadlessShell::save_dialog_impl(request);
  }

 private:
  std::atomic<bool> hold_next_{false};
  std::promise<void> opened_;
  std::promise<void> release_;
};

// How the page sends paths: every byte outside the unreserved set as "%XX".
std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // unsigned char matters: a negative char is not valid for isalnum, and its shift would index
  // kHex out of range. The two bytes of "é" become "%C3%A9".
  for (unsigned char c : text) {
    // The slash also passes unescaped, so paths stay readable in the header.
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out.push_back(static_cast<char>(c));
    } else {
      out += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return out;
}

struct Answer {
  int status = 0;
  std::string body;
  std::string content_type;
};

// Runs the whole launcher setup for each test, with both servers on free ports and HoldingShell
// answering the dialogs. Tests talk to the engine server through post() and its helpers, and check
// the answers, the files on disk and the dialogs the shell recorded.
class FileApiHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetupOptions options;
    options.shell = &shell;
    options.data_folder = root / "data";
    options.make_file_api = make_project_file_api;
    // Port 0 lets the system choose, so tests do not collide with a running launcher; the real
    // port is read back once the servers are up.
    options.engine_port = 0;
    options.mobile_port = 0;
    auto setup = run_setup(options);
    ASSERT_TRUE(setup.has_value()) << setup.error();
    runtime = std::move(*setup);
    // The port is known only after the server has bound, so this wait must come before port is
    // read.
    runtime->wait_for_servers();
    port = runtime->server("engine")->port();
    projects = runtime->projects_folder;
  }

  Answer post(const std::string& endpoint, httplib::Headers headers = {}, const std::string& body = "") {
    // A fresh client per call lets several threads use post() at once.
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    // The token, the fetch site and the origin go with each request to get it through the Request
    // Gate. emplace adds to a multimap and replaces nothing, so a caller must not pass these names
    // itself.
    headers.emplace("x-vl", runtime->token);
    headers.emplace("sec-fetch-site", "same-origin");
    headers.emplace("origin", "http://127.0.0.1:" + std::to_string(port));
    auto result = client.Post(("/__vl/fs/" + endpoint).c_str(), headers, body, "application/octet-stream");
    // A transport failure becomes status -1 with the error text as the body, so a failed
    // expectation prints the cause.
    if (!result) return {-1, httplib::to_string(result.error()), ""};
    return {result->status, result->body, result->get_header_value("Content-Type")};
  }

  Answer post_path(const std::string& endpoint, const std::string& path, httplib::Headers extra = {},
                   const std::string& body = "") {
    extra.emplace("x-vl-path", percent_encode(path));
    return post(endpoint, extra, body);
  }

  // Grants a path the way the user does: through the open dialog.
  void open_through_dialog(const fs::path& file) {
    // The answer must be queued before the request, because the dialog takes it while the request
    // is being served.
    shell.queue_dialog_answer(file);
    // ASSERT leaves only this helper, so the test goes on after a failure here.
    ASSERT_EQ(post("open").status, 200);
  }

  // Sends the head of a request that declares `length` bytes plus `partial` bytes of body, and
  // returns the answer's head (for a body that stops short, after the server's read timeout).
  std::string send_declared_length_only(const std::string& endpoint, const std::string& path,
                                        std::uint64_t length,
                                        std::optional<std::string> partial = std::nullopt) {
    // A plain socket is needed because the HTTP client would declare the length of the body it
    // really sends.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return "";
    const std::string origin = "http://127.0.0.1:" + std::to_string(port);
    // The path goes in without percent-encoding, so this helper suits plain paths like those of
    // the scratch folder.
    const std::string head =
        "POST /__vl/fs/" + endpoint + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nx-vl: " + runtime->token + "\r\nsec-fetch-site: same-origin\r\norigin: " + origin +
        "\r\nx-vl-path: " + path + "\r\nx-vl-name: grande\r\n" + "Content-Length: " + std::to_string(length) +
        "\r\n\r\n";
    (void)::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    if (partial) {
      (void)::send(fd, partial->data(), partial->size(), MSG_NOSIGNAL);
    }
    std::string received;
    char buffer[4096];
    // Reads up to the blank line that ends the head, or until the server closes. The socket stays
    // open for sending meanwhile, so the server is not told that no more body is coming.
    while (received.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return received;
  }

  // Members are destroyed in reverse order, so runtime goes first, while the shell it points to
  // and the folder it works in still exist.
  ScratchFolder root;
  HoldingShell shell;
  std::unique_ptr<LauncherRuntime> runtime;
  std::uint16_t port = 0;
  fs::path projects;
};

constexpr const char* kMessageType = "text/plain; charset=utf-8";

// Failures are plain text for the user, so status, exact wording and content type are checked
// together.
void expect_message(const Answer& answer, int status, const std::string& text) {
  EXPECT_EQ(answer.status, status);
  EXPECT_EQ(answer.body, text);
  EXPECT_EQ(answer.content_type, kMessageType);
}

TEST_F(FileApiHttpTest, UnknownEndpointsAndTheGate) {
  // Endpoint names match exactly: a trailing slash or capitals make an unknown endpoint.
  expect_message(post("rename"), 404, "No existe");
  expect_message(post("save/"), 404, "No existe");
  expect_message(post("SAVE"), 404, "No existe");
  httplib::Client client("127.0.0.1", port);
  // The token alone is not enough without the origin and fetch-site headers. The empty body shows
  // that the gate refused the request, since the file API's own refusals carry a message.
  auto refused = client.Post("/__vl/fs/list", httplib::Headers{{"x-vl", runtime->token}}, "", "text/plain");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
  EXPECT_EQ(refused->body, "");
}

TEST_F(FileApiHttpTest, SaveAsProposesACleanNameAndSavesWhereTheUserChose) {
  // The chosen name has no extension, so ".vrn" is added to the file, while the name in the answer
  // goes without it.
  shell.queue_dialog_answer(projects / "demo");
  auto saved = post("saveas", {{"x-vl-name", "Mi%20juego.VRN"}}, R"({"v":1})");
  EXPECT_EQ(saved.status, 200);
  EXPECT_EQ(saved.content_type, "application/json");
  EXPECT_EQ(saved.body, R"({"path":")" + (projects / "demo.vrn").string() + R"(","name":"demo"})");
  EXPECT_EQ(read_text_file(projects / "demo.vrn"), R"({"v":1})");

  const auto dialog = shell.dialogs().back();
  EXPECT_EQ(dialog.title, "Guardar proyecto");
  // The proposal is the header decoded, with its ".VRN" replaced by the lower-case extension. It
  // only fills in the dialog; the file goes where the user chose.
  EXPECT_EQ(dialog.file_name, "Mi juego.vrn");
  EXPECT_EQ(dialog.start_folder, projects);
  ASSERT_EQ(dialog.filters.size(), 1u);
  EXPECT_EQ(dialog.filters[0].name, "Proyecto VORAN (.vrn)");
  EXPECT_EQ(dialog.filters[0].extensions, std::vector<std::string>{"vrn"});

  // Saved files are granted and recent.
  EXPECT_EQ(post_path("read", (projects / "demo.vrn").string()).body, R"({"v":1})");
  EXPECT_EQ(read_text_file(root / "data" / "recent.txt"), (projects / "demo.vrn").string() + "\n");

  struct NameCase {
    const char* header;  // nullptr: no header
    const char* proposed;
  };
  // "a/b:c" keeps the part after the slash and turns the colon into "_". "%2E%2E%2F.." decodes to
  // "../..", whose last part is no usable name, so the default appears, as it does for an empty or
  // absent header. A broken escape such as "%zz" stays as text, and "+" is not read as a space.
  for (auto c :
       {NameCase{"a/b:c", "b_c.vrn"}, NameCase{"", "descarga.vrn"}, NameCase{nullptr, "descarga.vrn"},
        NameCase{"%2E%2E%2F..", "descarga.vrn"}, NameCase{"caf%C3%A9%zz+", "café%zz+.vrn"}}) {
    httplib::Headers headers;
    if (c.header) headers.emplace("x-vl-name", c.header);
    // With no answer queued the dialog cancels, but the shell still records what was proposed.
    EXPECT_EQ(post("saveas", headers, "{}").body, R"({"cancel":true})");
    EXPECT_EQ(shell.dialogs().back().file_name, c.proposed) << (c.header ? c.header : "none");
  }
}

TEST_F(FileApiHttpTest, SaveAsAddsTheExtensionRemembersTheFolderAndRefusesParentComponents) {
  fs::create_directories(root / "otra");
  // Another extension is kept and ".vrn" is added after it, so juego.txt becomes juego.txt.vrn and
  // its project name is juego.txt.
  shell.queue_dialog_answer(root / "otra" / "juego.txt");
  auto saved = post("saveas", {{"x-vl-name", "x"}}, "uno");
  EXPECT_EQ(saved.body,
            R"({"path":")" + (root / "otra" / "juego.txt.vrn").string() + R"(","name":"juego.txt"})");
  EXPECT_EQ(read_text_file(root / "otra" / "juego.txt.vrn"), "uno");

  // The path would resolve to an existing folder, but a ".." component is refused as it stands and
  // nothing is written.
  shell.queue_dialog_answer(root / "otra" / ".." / "malo.vrn");
  expect_message(post("saveas", {}, "dos"), 400, "Ruta no válida");
  EXPECT_FALSE(fs::exists(root / "malo.vrn"));
  EXPECT_EQ(shell.dialogs().back().start_folder, root / "otra");  // the Last Dialog Folder

  // A missing folder is not created for the save; the system's error text is passed on to the
  // user.
  shell.queue_dialog_answer(root / "no-existe" / "x.vrn");
  expect_message(post("saveas", {}, "tres"), 500,
                 "No se pudo escribir el archivo: No such file or directory");

  // A remembered folder that has gone is not used.
  fs::remove_all(root / "otra");
  EXPECT_EQ(post("open").body, R"({"cancel":true})");
  // The dialog falls back to the projects folder.
  EXPECT_EQ(shell.dialogs().back().start_folder, projects);
}

TEST_F(FileApiHttpTest, SaveChecksThePathKeepsBackupsAndReportsWriteFailures) {
  const auto file = projects / "juego.vrn";
  write_text_file(file, "v0");
  write_text_file(projects / "notas.vyn", "n");
  // The file exists in the projects folder, but being there is not a grant.
  expect_message(post_path("save", file.string(), {}, "v1"), 403, "Ruta no permitida");
  open_through_dialog(file);
  open_through_dialog(projects / "notas.vyn");
  // The open dialog has granted this path, yet save still refuses it, since only ".vrn" files may
  // be written.
  expect_message(post_path("save", (projects / "notas.vyn").string(), {}, "x"), 403, "Ruta no permitida");
  // A relative path, a path with ".." that leads to the granted file, and the same name in other
  // capitals are all refused: a grant holds for the absolute path and minds case.
  expect_message(post_path("save", "juego.vrn", {}, "x"), 403, "Ruta no permitida");
  expect_message(post_path("save", (projects / "x" / ".." / "juego.vrn").string(), {}, "x"), 403,
                 "Ruta no permitida");
  expect_message(post_path("save", (projects / "JUEGO.vrn").string(), {}, "x"), 403, "Ruta no permitida");
  EXPECT_EQ(read_text_file(file), "v0");

  // Only the value "1" asks for a backup; "true" saves without one.
  auto plain = post_path("save", file.string(), {{"x-vl-bk", "true"}}, "v1");
  EXPECT_EQ(plain.status, 200);
  EXPECT_EQ(plain.body, R"({"ok":true})");
  EXPECT_EQ(plain.content_type, "application/json");
  EXPECT_FALSE(fs::exists(projects / "backups"));

  EXPECT_EQ(post_path("save", file.string(), {{"x-vl-bk", "1"}, {"x-vl-stamp", "2024-05-01 10-00-00"}}, "v2")
                .status,
            200);
  // The months and days lack their zeros, so this stamp is not used as given. The backup is still
  // made, under another name that begins with "juego - ".
  EXPECT_EQ(
      post_path("save", file.string(), {{"x-vl-bk", "1"}, {"x-vl-stamp", "2024-5-1 10-00-00"}}, "v3").status,
      200);
  EXPECT_EQ(read_text_file(file), "v3");
  // A backup holds what the file contained before the save: the save of "v2" put "v1" here.
  EXPECT_EQ(read_text_file(projects / "backups" / "juego - 2024-05-01 10-00-00.vrn"), "v1");
  int backups = 0;
  for (const auto& e : fs::directory_iterator(projects / "backups")) {
    EXPECT_TRUE(e.path().filename().string().starts_with("juego - ")) << e.path();
    ++backups;
  }
  EXPECT_EQ(backups, 2);

  // "/" and "\" spell the same path; the file written is the real one.
  EXPECT_EQ(post_path("save", projects.string() + "\\juego.vrn", {}, "v4").status, 200);
  EXPECT_EQ(read_text_file(file), "v4");
  EXPECT_TRUE(read_text_file(root / "data" / "recent.txt").starts_with(file.string() + "\n"));

  // Saving to a granted path whose file has gone makes no backup and still saves.
  const auto gone = projects / "nuevo.vrn";
  write_text_file(gone, "n");
  open_through_dialog(gone);
  fs::remove(gone);
  EXPECT_EQ(post_path("save", gone.string(), {{"x-vl-bk", "1"}}, "n2").status, 200);
  EXPECT_EQ(read_text_file(gone), "n2");

  // A granted path that became a folder cannot be written.
  fs::remove(gone);
  // The inner folder keeps the directory from being empty, and finding it afterwards shows that
  // the failed save replaced nothing.
  fs::create_directories(gone / "dentro");
  expect_message(post_path("save", gone.string(), {}, "n3"), 500,
                 "No se pudo escribir el archivo: Is a directory");
  EXPECT_TRUE(fs::is_directory(gone / "dentro"));
}

TEST_F(FileApiHttpTest, BodiesOverTheLimitAreRefusedBeforeReading) {
  const auto file = projects / "juego.vrn";
  write_text_file(file, "v0");
  open_through_dialog(file);
  // One byte over 600 MiB (600 × 1,048,576 = 629,145,600). No body follows the head, so a 413 can
  // arrive only if the server decides from the declared length.
  const auto head = send_declared_length_only("save", file.string(), 629'145'601);
  EXPECT_TRUE(head.starts_with("HTTP/1.1 413")) << head;
  EXPECT_NE(head.find("text/plain; charset=utf-8"), std::string::npos);
  EXPECT_EQ(read_text_file(file), "v0");

  const size_t dialogs_before = shell.dialogs().size();
  EXPECT_TRUE(send_declared_length_only("saveas", "", 629'145'601).starts_with("HTTP/1.1 413"));
  EXPECT_EQ(shell.dialogs().size(), dialogs_before);  // no dialog for a refused body

  // A body that stops short of its declared length is unreadable.
  const auto cut = send_declared_length_only("save", file.string(), 1000, std::string(10, 'x'));
  EXPECT_TRUE(cut.starts_with("HTTP/1.1 400")) << "[" << cut << "]";
  EXPECT_EQ(read_text_file(file), "v0");
  // "{}" looks complete, but it is still shorter than declared, so no dialog may open for it.
  EXPECT_TRUE(send_declared_length_only("saveas", "", 1000, "{}").starts_with("HTTP/1.1 400"));
  EXPECT_EQ(shell.dialogs().size(), dialogs_before);
}

TEST_F(FileApiHttpTest, SavesOfOnePathAtOnceAllLandWholeAndOkMeansOnDisk) {
  const auto file = projects / "juego.vrn";
  write_text_file(file, "v0");
  open_through_dialog(file);
  for (int round = 0; round < 10; ++round) {
    std::vector<std::future<Answer>> saves;
    for (int w = 0; w < 4; ++w) {
      saves.push_back(std::async(std::launch::async, [&, w] {
        // Length and letter both name the writer: worker 2 sends 200,002 times "c". A file mixed
        // from two saves would not match either.
        return post_path("save", file.string(), {{"x-vl-bk", "1"}}, std::string(200'000 + w, char('a' + w)));
      }));
    }
    // get() waits for all four saves, so the file is read when none is in progress.
    for (auto& save : saves) EXPECT_EQ(save.get().status, 200) << "round " << round;
    const std::string now = read_text_file(file);
    // Must be an ASSERT: with a shorter file the unsigned subtraction below would wrap to a huge
    // number.
    ASSERT_GE(now.size(), 200'000u);
    // Recovers the worker from the size, for example 200,003 bytes gives 3, so the whole file must
    // be "d". Any of the four may win.
    const std::size_t w = now.size() - 200'000;
    EXPECT_EQ(now, std::string(200'000 + w, char('a' + w))) << "round " << round;
  }
  for (const auto& entry : fs::directory_iterator(projects)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
  // A body cut short leaves neither a changed project nor a temporary file behind.
  const std::string before = read_text_file(file);
  // Of the declared 1,048,576 bytes 70,000 are sent, so the save breaks off after part of its body
  // has come in.
  EXPECT_TRUE(send_declared_length_only("save", file.string(), 1 << 20, std::string(70'000, 'z'))
                  .starts_with("HTTP/1.1 400"));
  EXPECT_EQ(read_text_file(file), before);
  // The server runs inside this process, so getpid() gives the number used in its temporary file's
  // name.
  EXPECT_FALSE(fs::exists(file.string() + ".tmp" + std::to_string(::getpid())));
}

TEST_F(FileApiHttpTest, ASaveReadsTheLengthLikeTheLibraryAndNeverTakesAnUnreadableOneAsEmpty) {
  const auto file = projects / "juego.vrn";
  write_text_file(file, "v0");
  open_through_dialog(file);
  struct LengthCase {
    const char* length;
    int status;
    const char* content_after;
  };
  // "+5" is read as 5 and saves "hello". The other two are refused, and the file must still hold
  // that text: a length taken as zero would have left it empty.
  for (auto c : {LengthCase{"+5", 200, "hello"}, LengthCase{"abc", 400, "hello"}, LengthCase{"5x", 400, "hello"}}) {
    const std::string origin = "http://127.0.0.1:" + std::to_string(port);
    // Written by hand because the HTTP client sets Content-Length on its own.
    const auto request = "POST /__vl/fs/save HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                         "\r\nx-vl: " + runtime->token + "\r\nsec-fetch-site: same-origin\r\norigin: " + origin +
                         "\r\nx-vl-path: " + file.string() + "\r\nContent-Length: " + c.length +
                         "\r\nConnection: close\r\n\r\nhello";
    const auto answer = voran::testing::raw_request(port, request);
    EXPECT_EQ(answer.status, c.status) << c.length;
    EXPECT_EQ(read_text_file(file), c.content_after) << c.length;
  }
}

TEST_F(FileApiHttpTest, OpenGrantsAnyChosenFileButOnlyProjectsBecomeRecent) {
  write_text_file(root / "Juegos" / "viejo.vyn", "legado");
  shell.queue_dialog_answer(root / "Juegos" / "viejo.vyn");
  auto opened = post("open");
  EXPECT_EQ(opened.status, 200);
  // Unlike the answer to saveas, name keeps its extension here, and ext repeats it in lower case.
  EXPECT_EQ(opened.body, R"({"path":")" + (root / "Juegos" / "viejo.vyn").string() +
                             R"(","name":"viejo.vyn","ext":"vyn"})");
  const auto dialog = shell.dialogs().back();
  EXPECT_EQ(dialog.title, "Abrir proyecto");
  EXPECT_EQ(dialog.start_folder, projects);
  ASSERT_EQ(dialog.filters.size(), 1u);
  EXPECT_EQ(dialog.filters[0].name, "Proyectos VORAN");
  EXPECT_EQ(dialog.filters[0].extensions, (std::vector<std::string>{"vrn", "vyn", "json"}));
  // The chosen .vyn file is granted for reading, as the next request shows, but it is not a
  // project and so not recent.
  EXPECT_FALSE(fs::exists(root / "data" / "recent.txt"));
  auto read = post_path("read", (root / "Juegos" / "viejo.vyn").string());
  EXPECT_EQ(read.status, 200);
  EXPECT_EQ(read.body, "legado");
  EXPECT_EQ(read.content_type, kMessageType);

  write_text_file(root / "Juegos" / "GRANDE.VRN", "{}");
  // Capitals in the extension still make it a project: it enters the recent list as spelled, while
  // ext is lower case.
  shell.queue_dialog_answer(root / "Juegos" / "GRANDE.VRN");
  EXPECT_EQ(post("open").body, R"({"path":")" + (root / "Juegos" / "GRANDE.VRN").string() +
                                   R"(","name":"GRANDE.VRN","ext":"vrn"})");
  EXPECT_EQ(read_text_file(root / "data" / "recent.txt"), (root / "Juegos" / "GRANDE.VRN").string() + "\n");
  EXPECT_EQ(shell.dialogs().size(), 2u);

  // This file was never created; open answers with the chosen path without needing the file, and
  // ext is empty.
  shell.queue_dialog_answer(root / "Juegos" / "sin_extension");
  EXPECT_EQ(post("open").body, R"({"path":")" + (root / "Juegos" / "sin_extension").string() +
                                   R"(","name":"sin_extension","ext":""})");

  shell.queue_dialog_answer(root / "Juegos" / ".." / "x.vrn");
  expect_message(post("open"), 400, "Ruta no válida");
  // An empty path from the dialog counts as a cancel, not as an invalid path.
  shell.queue_dialog_answer("");
  EXPECT_EQ(post("open").body, R"({"cancel":true})");
  EXPECT_EQ(post("open").body, R"({"cancel":true})");  // no answers left
}

TEST_F(FileApiHttpTest, ReadAnswersEachFailureWithItsMessage) {
  const auto file = projects / "juego.vrn";
  write_text_file(file, "contenido");
  expect_message(post_path("read", file.string()), 403, "Ruta no permitida");
  open_through_dialog(file);
  EXPECT_EQ(post_path("read", file.string()).body, "contenido");

  fs::remove(file);
  // The grant outlasts the file, so the answer is 404 and not 403.
  expect_message(post_path("read", file.string()), 404, "El archivo ya no existe");
  fs::create_directories(file);
  // A folder in the file's place gets the same answer as a file that is too large.
  expect_message(post_path("read", file.string()), 413, "El archivo es demasiado grande");

  // A file whose reading fails: the kernel refuses to read address 0 of a process's memory.
  const auto broken = root / "roto.vrn";
  // The link has an ordinary project name, so it is granted like any file, and the failure shows
  // only when its contents are read.
  fs::create_symlink("/proc/self/mem", broken);
  open_through_dialog(broken);
  expect_message(post_path("read", broken.string()), 500, "No se pudo leer el archivo: Input/output error");
}

TEST_F(FileApiHttpTest, ListAndBackupListAnswerExactEntriesAndGrantThem) {
  write_text_file(projects / "uno.vrn", "1");
  fs::create_directories(projects / "carpeta.vrn");
  // 1714557600 s must appear as 1714557600000 ms in the answer. The folder carpeta.vrn must not
  // appear at all.
  fs::last_write_time(projects / "uno.vrn", std::chrono::file_clock::from_sys(
                                                std::chrono::sys_seconds{std::chrono::seconds{1714557600}}));
  auto listed = post("list");
  EXPECT_EQ(listed.status, 200);
  EXPECT_EQ(listed.content_type, "application/json");
  EXPECT_EQ(listed.body, R"([{"path":")" + (projects / "uno.vrn").string() + R"(","name":"uno","dir":")" +
                             projects.string() + R"(","mtime":1714557600000,"size":1}])");
  // This file was never opened, so the listing must have granted it.
  EXPECT_EQ(post_path("read", (projects / "uno.vrn").string()).body, "1");

  const auto file = (projects / "uno.vrn").string();
  expect_message(post_path("baklist", (projects / "dos.vrn").string()), 403, "Ruta no permitida");
  // No backup has been made yet, which gives an empty list and not an error.
  EXPECT_EQ(post_path("baklist", file).body, "[]");
  // The stamp serves as the new content too. The first save backs up the original "1", the second
  // backs up the text of the first stamp.
  for (const char* stamp : {"2024-05-01 10-00-00", "2024-05-02 10-00-00"}) {
    ASSERT_EQ(post_path("save", file, {{"x-vl-bk", "1"}, {"x-vl-stamp", stamp}}, stamp).status, 200);
  }
  // Neither a stray text file nor another project's backup may appear in the list for uno.vrn.
  write_text_file(projects / "backups" / "leeme.txt", "x");
  write_text_file(projects / "backups" / "otro - 2024-05-03 10-00-00.vrn", "x");
  const auto backups = nlohmann::json::parse(post_path("baklist", file).body);
  ASSERT_EQ(backups.size(), 2u);
  EXPECT_EQ(backups[0]["name"], "uno - 2024-05-02 10-00-00");  // newest first
  EXPECT_EQ(backups[1]["name"], "uno - 2024-05-01 10-00-00");
  EXPECT_EQ(backups[0]["dir"], (projects / "backups").string());
  // Backups become readable once listed.
  EXPECT_EQ(post_path("read", backups[1]["path"].get<std::string>()).body, "1");
}

TEST_F(FileApiHttpTest, DeleteRemovesTheFileItsBackupsAndTheGrant) {
  const auto file = projects / "juego.vrn";
  write_text_file(file, "v0");
  expect_message(post_path("delete", file.string()), 403, "Ruta no permitida");
  open_through_dialog(file);
  // No stamp is sent, yet a backup is made under a name the server picks, and the delete must find
  // that one as well.
  ASSERT_EQ(post_path("save", file.string(), {{"x-vl-bk", "1"}}, "v1").status, 200);
  write_text_file(projects / "backups" / "otro - 2024-05-03 10-00-00.vrn", "x");

  // For delete, "1" in this header asks for the project's backups to be removed too.
  auto deleted = post_path("delete", file.string(), {{"x-vl-bk", "1"}});
  EXPECT_EQ(deleted.status, 200);
  EXPECT_EQ(deleted.body, R"({"ok":true})");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(fs::exists(projects / "backups" / "otro - 2024-05-03 10-00-00.vrn"));
  // One entry is left in the folder: the backup of the other project.
  EXPECT_EQ(std::distance(fs::directory_iterator(projects / "backups"), fs::directory_iterator()), 1);
  // The list is rewritten as an empty file, not removed.
  EXPECT_EQ(read_text_file(root / "data" / "recent.txt"), "");
  // The delete also withdrew the grant, so the page cannot bring the file back by saving to the
  // old path.
  expect_message(post_path("save", file.string(), {}, "v2"), 403, "Ruta no permitida");

  // A file that no longer exists deletes fine, with or without backups; with them, its
  // backups go too.
  write_text_file(projects / "b.vrn", "b");
  open_through_dialog(projects / "b.vrn");
  fs::remove(projects / "b.vrn");
  EXPECT_EQ(post_path("delete", (projects / "b.vrn").string()).status, 200);
  write_text_file(projects / "b.vrn", "b");
  // The delete above withdrew the grant, so the new file has to be opened again before it can be
  // saved.
  open_through_dialog(projects / "b.vrn");
  ASSERT_EQ(post_path("save", (projects / "b.vrn").string(), {{"x-vl-bk", "1"}}, "b2").status, 200);
  fs::remove(projects / "b.vrn");
  EXPECT_EQ(post_path("delete", (projects / "b.vrn").string(), {{"x-vl-bk", "1"}}).body, R"({"ok":true})");
  // The backup of b.vrn went although the project file was already missing; otro's is still the
  // only one left.
  EXPECT_EQ(std::distance(fs::directory_iterator(projects / "backups"), fs::directory_iterator()), 1);

  // A granted path that became a folder cannot be deleted.
  const auto folder = projects / "c.vrn";
  write_text_file(folder, "c");
  open_through_dialog(folder);
  fs::remove(folder);
  fs::create_directories(folder / "dentro");
  // The system's error text is passed on, as it is for a failed save.
  expect_message(post_path("delete", folder.string(), {{"x-vl-bk", "1"}}), 500,
                 "No se pudo borrar: Is a directory");
}

TEST_F(FileApiHttpTest, JsonAnswersEscapeQuotesAndBackslashes) {
  // The name is a"b\c.vrn; both characters are legal in a Linux file name but need escaping in
  // JSON.
  const auto odd = projects / "a\"b\\c.vrn";
  shell.queue_dialog_answer(odd);
  auto saved = post("saveas", {}, "x");
  // The escapes must appear in path and name alike. Parsing the answer must then give back the
  // exact path, with the backslash not turned into a separator.
  EXPECT_EQ(saved.body, R"({"path":")" + projects.string() + R"(/a\"b\\c.vrn","name":"a\"b\\c"})");
  EXPECT_EQ(nlohmann::json::parse(saved.body)["path"], odd.string());
}

TEST_F(FileApiHttpTest, AnOpenDialogDoesNotHoldUpTheServer) {
  // The hold and the answer must both be in place before the request starts, or the dialog could
  // pass without stopping.
  shell.hold_next_save_dialog();
  shell.queue_dialog_answer(projects / "lento.vrn");
  auto pending = std::async(std::launch::async, [&] { return post("saveas", {}, "lento"); });
  // Returns once the dialog is open, so the two requests below are surely made while saveas is
  // still waiting.
  shell.wait_until_open();
  httplib::Client client("127.0.0.1", port);
  auto hello = client.Get("/__vl/hello");
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->status, 200);
  // A second file request is answered too, so the waiting dialog blocks neither the server nor the
  // file API.
  EXPECT_EQ(post("list").status, 200);
  // The held request must be released before its answer is awaited; it then finishes with the body
  // it was sent at the start.
  shell.release();
  EXPECT_EQ(pending.get().status, 200);
  EXPECT_EQ(read_text_file(projects / "lento.vrn"), "lento");
}

}  // namespace
}  // namespace voran
