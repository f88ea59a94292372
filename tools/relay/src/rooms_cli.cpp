/*
 * Turns the arguments after `rooms` into calls on a RoomStore. The arguments are first split into
 * words and flags, then the store in the --data folder is opened, and only then does the first
 * word, together with the exact number of words, choose the command. Project files are read,
 * checked and gzipped here, so the store is handed data that is ready to send. Arguments that fit
 * no command end in the usage text and status 2, while a command that fails returns 1.
 */
#include "rooms_cli.h"

#include <filesystem>
#include <iostream>
#include <map>

#include <nlohmann/json.hpp>

#include "byte_codecs.h"
#include "relay_server.h"
#include "room_store.h"

namespace voran::relay {
namespace {

using nlohmann::json;

// 256 * 2^20 = 268435456 bytes. It is passed as the limit twice, for the file as read and for the
// text inflated from it, since a small gzip can expand to far more.
constexpr std::size_t kMaxProjectBytes = 256u << 20;

struct Parsed {
  std::vector<std::string> words;
  // Keys keep their dashes, as in "--data".
  std::map<std::string, std::string> flags;
};

// A flag takes the next argument as its value whatever that looks like, so `--name --data` sets
// the name to "--data". A repeated flag keeps its last value, and a flag in last place is an
// error. `role R M guest --data D` gives the words role, R, M, guest and one flag.
std::expected<Parsed, std::string> parse(const std::vector<std::string>& args) {
  Parsed parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i].starts_with("--")) {
      if (i + 1 >= args.size()) return std::unexpected("falta el valor de " + args[i]);
      parsed.flags[args[i]] = args[i + 1];
      ++i;
    } else {
      parsed.words.push_back(args[i]);
    }
  }
  return parsed;
}

struct Project {
  std::string name;
  std::string data;  // as stored and sent: gzip
};

// Reads a project file (JSON, or JSON already gzipped), checks that it is a JSON object, and
// keeps it gzipped for the download.
std::expected<Project, std::string> read_project(const std::string& path) {
  auto bytes = read_small_file(path, kMaxProjectBytes);
  if (!bytes) return std::unexpected("no se pudo leer el proyecto " + path + " (¿existe y ocupa menos de 256 MB?)");
  std::string text = *bytes;
  if (looks_gzipped(*bytes)) {
    auto inflated = gzip_decompress(*bytes, kMaxProjectBytes);
    if (!inflated) return std::unexpected("el proyecto " + path + " no es un gzip válido");
    text = std::move(*inflated);
  }
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next check
  // turns into an error.
  json document = json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object())
    return std::unexpected("el proyecto " + path + " no es un documento JSON");
  std::string name = document.value("name", "");
  // A missing or empty name falls back to the file name without its last extension:
  // "/tmp/demo.vrn" gives "demo".
  if (name.empty()) name = std::filesystem::path(path).stem().string();
  // A file that came gzipped is kept byte for byte, so `data` is gzip either way and callers can
  // pass "gzip" as its encoding.
  return Project{name, looks_gzipped(*bytes) ? *bytes : gzip_compress(text)};
}

int fail(const std::string& message) {
  std::cerr << "voran-relay rooms: " << message << "\n";
  return 1;
}

int usage() {
  std::cerr << "uso: voran-relay rooms create --data DIR --name NAME [--project FILE] [--role ROL]\n"
               "     voran-relay rooms list --data DIR\n"
               "     voran-relay rooms members ROOM --data DIR\n"
               "     voran-relay rooms role ROOM MEMBER ROL --data DIR\n"
               "     voran-relay rooms state ROOM active|paused|closed --data DIR\n"
               "     voran-relay rooms project ROOM FILE --data DIR\n"
               "     voran-relay rooms delete ROOM --data DIR\n"
               "roles: owner admin programmer designer audio guest\n";
  return 2;
}

int create(RoomStore& store, const Parsed& p) {
  auto name = p.flags.find("--name");
  if (name == p.flags.end() || name->second.empty()) return fail("falta --name");
  const std::string role = p.flags.contains("--role") ? p.flags.at("--role") : "designer";
  if (!is_room_role(role)) return fail("rol desconocido: " + role);
  // The project is read before the room is made, so an unreadable file leaves no empty room
  // behind.
  std::optional<Project> project;
  if (p.flags.contains("--project")) {
    auto read = read_project(p.flags.at("--project"));
    if (!read) return fail(read.error());
    project = std::move(*read);
  }
  auto room = store.create_room(name->second, role);
  if (!room) return fail(room.error());
  if (project) {
    // The room already exists at this point; if its project can't be stored, the room is deleted
    // again and the storing error is the one reported.
    if (auto stored = store.set_project(room->id, project->name, project->data, "gzip"); !stored) {
      (void)store.delete_room(room->id);
      return fail(stored.error());
    }
  }
  std::cout << json{{"room", room->id}, {"code", room->code}}.dump() << "\n";
  return 0;
}

}  // namespace

int run_rooms_command(const std::vector<std::string>& args) {
  auto parsed = parse(args);
  if (!parsed || parsed->words.empty()) return usage();
  const Parsed& p = *parsed;
  auto data = p.flags.find("--data");
  if (data == p.flags.end()) return fail("falta --data DIR");
  auto opened = RoomStore::open(data->second);
  if (!opened) return fail(opened.error());
  // Borrowed from `opened`, which owns the store until this function returns.
  RoomStore& store = **opened;
  const std::string& command = p.words[0];
  // Both arguments are evaluated before the call, so the answer is built even when the store
  // refused; it is printed only on success.
  auto done = [](const std::expected<void, std::string>& result, const json& answer) {
    if (!result) return fail(result.error());
    std::cout << answer.dump() << "\n";
    return 0;
  };

  if (command == "create" && p.words.size() == 1) return create(store, p);
  if (command == "list" && p.words.size() == 1) {
    json list = json::array();
    for (const auto& room : store.rooms())
      list.push_back({{"room", room.id}, {"name", room.name}, {"code", room.code}, {"state", room.state},
                      {"role", room.default_role}, {"members", store.members(room.id).size()}, {"seq", room.seq}});
    std::cout << list.dump() << "\n";
    return 0;
  }
  if (command == "members" && p.words.size() == 2) {
    // members() returns a plain list and can't report an error, so a missing room is told apart
    // here from a room with no members, which prints [].
    if (!store.room(p.words[1])) return fail("no existe la sala " + p.words[1]);
    json list = json::array();
    for (const auto& m : store.members(p.words[1]))
      list.push_back({{"id", m.id}, {"name", m.name}, {"role", m.role}, {"idx", m.idx}});
    std::cout << list.dump() << "\n";
    return 0;
  }
  if (command == "role" && p.words.size() == 4)
    return done(store.set_role(p.words[1], p.words[2], p.words[3]),
                {{"room", p.words[1]}, {"member", p.words[2]}, {"role", p.words[3]}});
  if (command == "state" && p.words.size() == 3)
    return done(store.set_state(p.words[1], p.words[2]), {{"room", p.words[1]}, {"state", p.words[2]}});
  if (command == "project" && p.words.size() == 3) {
    auto project = read_project(p.words[2]);
    if (!project) return fail(project.error());
    auto result = store.set_project(p.words[1], project->name, project->data, "gzip");
    // Reads the record back without its data, because only the new revision is wanted for the
    // answer.
    auto record = store.project(p.words[1], false);
    return done(result, {{"room", p.words[1]}, {"rev", record ? record->rev : 0}});
  }
  if (command == "delete" && p.words.size() == 2)
    return done(store.delete_room(p.words[1]), {{"room", p.words[1]}, {"deleted", true}});
  return usage();
}

}  // namespace voran::relay
