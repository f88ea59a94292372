// voran-publish: turns a product page into a signed release on the update server's file layout.
#include <chrono>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "gzip_stream.h"
#include "release_inputs.h"
#include "release_signing.h"
#include "os/atomic_file.h"
#include "os/file_read.h"
#include "ustar_writer.h"

namespace fs = std::filesystem;
using namespace voran::publish;

namespace {

// 64 * 1024 * 1024. The limit is inclusive: a package of exactly this size passes.
constexpr std::size_t kMaxPackage = 67108864;

// Written under "{file}.tmp" (created or truncated), flushed and renamed, so a server never
// hands out half a file.
bool write_file(const fs::path& path, const std::string& data) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  // The temporary file sits beside its target, so the rename stays within one file system.
  const fs::path tmp = path.string() + ".tmp";
  return voran::os::replace_file_atomically(path, tmp, data, voran::os::TemporaryOpening::Truncate).has_value();
}

// ordered_json keeps insertion order, so the keys are written in the order assigned here. The
// digest and size describe the compressed package, not the page. An absent min_launcher or notes
// is left out instead of being written as null.
nlohmann::ordered_json manifest_of(const ReleaseInputs& in, const std::string& file,
                                   const std::string& package) {
  nlohmann::ordered_json m;
  m["format"] = 1;
  m["product"] = in.product;
  m["channel"] = "stable";
  m["version"] = in.version;
  m["seq"] = in.seq;
  m["file"] = file;
  m["sha256"] = sha256_hex(package);
  m["size"] = package.size();
  m["expires"] = in.expires;
  if (in.min_launcher) m["min_launcher"] = *in.min_launcher;
  if (in.notes) m["notes"] = *in.notes;
  return m;
}

int fail(const std::string& message) {
  std::cerr << "voran-publish: " << message << "\n";
  return 1;
}

// Checking, packing and signing all come before the first write, so a failure in any of them
// leaves the output directory untouched.
int publish(const ReleaseInputs& in) {
  auto page = voran::os::read_file(in.page);
  if (!page) return fail("cannot read the page " + in.page.string());
  if (auto problem = page_problem(*page, in.version)) return fail(*problem);
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  auto package = gzip_compress(ustar_single_file(entry_file_of(in.product), *page, now));
  if (!package) return fail(package.error());
  if (package->size() > kMaxPackage) return fail("the package is larger than 64 MiB (67108864 bytes)");

  const std::string file = in.product + "-" + in.version + ".tar.gz";
  // Serialized once: this exact string is signed and then embedded in the envelope as a JSON
  // string. Building it a second time, or nesting it as an object, could change the bytes and so
  // break the signature.
  const std::string manifest = manifest_of(in, file, *package).dump();
  auto sig = ed25519_sign(in.key, manifest);
  if (!sig) return fail(sig.error());
  nlohmann::ordered_json envelope{{"manifest", manifest}, {"sig", base64(*sig)}};

  // For engine 1.2.3 the package becomes stable/engine/1.2.3/engine-1.2.3.tar.gz, while
  // latest.json stays at one fixed path per product and is replaced by each release.
  const fs::path dir = in.out / "stable" / in.product;
  // The package goes first: latest.json must never name a package that is not there yet.
  if (!write_file(dir / in.version / file, *package))
    return fail("cannot write " + (dir / in.version / file).string());
  if (!write_file(dir / "latest.json", envelope.dump(2) + "\n"))
    return fail("cannot write " + (dir / "latest.json").string());
  std::cout << "published " << in.product << " " << in.version << " (seq " << in.seq << ", "
            << package->size() << " bytes) to " << dir.string() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::cout << kUsage;
    // Exit codes: 2 for wrong usage, 1 for a failed publication, 0 for success or requested help.
    return args.empty() ? 2 : 0;
  }
  auto inputs = parse_release_args(args);
  if (!inputs) {
    std::cerr << "voran-publish: " << inputs.error() << "\n" << kUsage;
    return 2;
  }
  return publish(*inputs);
}
