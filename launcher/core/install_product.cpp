#include "install_product.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "catalog.h"
#include "launcher_state.h"
#include "os/atomic_file.h"
#include "os/path_text.h"
#include "version_rule.h"

namespace voran {
namespace {

// A header value with anything but tabs and visible ASCII counts as empty.
std::string header_text(const std::optional<std::string>& value) {
  if (!value) return {};
  bool clean = std::ranges::all_of(*value, [](unsigned char c) { return c == '\t' || (c >= 32 && c <= 126); });
  return clean ? *value : std::string{};
}

// The page becomes active right after: it is flushed to the disk under "{entry}.part" (created
// or truncated) and renamed, before the state names it.
Result<void> store_page(const std::filesystem::path& folder, const CatalogEntry& product, const std::string& body) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return fail(FailureCode::System, error.message());
  auto target = folder / std::string(product.entry_file);
  auto part = target;
  part += ".part";
  return os::replace_file_atomically(target, part, body, os::TemporaryOpening::Truncate);
}

// Removes version folders other than the new and the previous one; anything else stays.
void remove_older_versions(const std::filesystem::path& product_folder, const std::string& fresh,
                           const std::optional<std::string>& previous) {
  std::error_code error;
  std::filesystem::directory_iterator it(product_folder, error);
  // The non-throwing increment: the install has already succeeded, and a folder that cannot
  // be read to the end must not turn that into a failure (or end the program).
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const auto& entry = *it;
    auto name = os::path_bytes(entry.path().filename());
    if (!is_valid_version(name) || name == fresh || name == previous) continue;
    std::error_code kind_error;
    if (!entry.is_directory(kind_error) || entry.is_symlink(kind_error)) continue;
    std::filesystem::remove_all(entry.path(), kind_error);
  }
}

}  // namespace

Result<std::string> install_product(Shell& shell, const std::filesystem::path& products,
                                    const InstallRequest& request) {
  const CatalogEntry* product = find_product(header_text(request.id_header));
  if (!product) return fail(FailureCode::NotFound, "Producto desconocido");
  auto version = header_text(request.version_header);
  auto fresh = parse_version(version);
  if (!fresh) return fail(FailureCode::Invalid, "Versión no válida");
  if (shell.window_exists(std::string(product->id))) {
    return fail(FailureCode::Unavailable,
                std::string(product->name) + " está abierto; se actualizará cuando lo cierres.");
  }
  if (!request.body) return fail(FailureCode::Invalid, "Faltan los datos de la actualización");
  auto size = request.body->size();
  if (size < kMinInstallSize || size > kMaxInstallSize) {
    return fail(FailureCode::Invalid, "El archivo de la actualización tiene un tamaño no válido");
  }
  auto installed = active_version(products, product->id);
  if (installed && !(*fresh > *parse_version(*installed))) {
    return fail(FailureCode::Invalid,
                "La versión " + version + " no es más nueva que la instalada (" + *installed + ")");
  }

  auto product_folder = products / std::string(product->id);
  if (auto stored = store_page(product_folder / version, *product, *request.body); !stored) {
    return fail(stored.error().with_prefix("No se pudo guardar la actualización: "));
  }
  auto state = load_launcher_state(products);
  state[std::string(product->id)] = version;
  if (auto saved = save_launcher_state(products, state); !saved) {
    return fail(saved.error().with_prefix("No se pudo activar la actualización: "));
  }
  remove_older_versions(product_folder, version, installed);
  return version;
}

}  // namespace voran
