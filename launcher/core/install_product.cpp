#include "install_product.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "catalog.h"
#include "launcher_state.h"
#include "version_rule.h"

namespace voran {
namespace {

// A header value with anything but tabs and visible ASCII counts as empty.
std::string header_text(const std::optional<std::string>& value) {
  if (!value) return {};
  bool clean = std::ranges::all_of(*value, [](unsigned char c) { return c == '\t' || (c >= 32 && c <= 126); });
  return clean ? *value : std::string{};
}

std::string os_error(int code) { return std::error_code(code, std::generic_category()).message(); }

// Writes all of `bytes` to `path` (created or truncated) and flushes it to disk.
std::expected<void, std::string> write_file(const std::filesystem::path& path,
                                            const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(os_error(errno));
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int code = n < 0 ? errno : EIO;
      ::close(fd);
      return std::unexpected(os_error(code));
    }
    written += static_cast<std::size_t>(n);
  }
  // The page becomes active right after: it must be on disk before the state names it.
  if (::fsync(fd) != 0) {
    int code = errno;
    ::close(fd);
    return std::unexpected(os_error(code));
  }
  if (::close(fd) != 0) return std::unexpected(os_error(errno));
  return {};
}

std::expected<void, std::string> store_page(const std::filesystem::path& folder,
                                            const CatalogEntry& product, const std::string& body) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return std::unexpected(error.message());
  auto target = folder / std::string(product.entry_file);
  auto part = target;
  part += ".part";
  if (auto written = write_file(part, body); !written) return written;
  std::filesystem::rename(part, target, error);
  if (error) return std::unexpected(error.message());
  return {};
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
    auto name = entry.path().filename().string();
    if (!is_valid_version(name) || name == fresh || name == previous) continue;
    std::error_code kind_error;
    if (!entry.is_directory(kind_error) || entry.is_symlink(kind_error)) continue;
    std::filesystem::remove_all(entry.path(), kind_error);
  }
}

}  // namespace

std::expected<std::string, std::string> install_product(Shell& shell,
                                                        const std::filesystem::path& products,
                                                        const InstallRequest& request) {
  const CatalogEntry* product = find_product(header_text(request.id_header));
  if (!product) return std::unexpected("Producto desconocido");
  auto version = header_text(request.version_header);
  auto fresh = parse_version(version);
  if (!fresh) return std::unexpected("Versión no válida");
  if (shell.window_exists(std::string(product->id))) {
    return std::unexpected(std::string(product->name) +
                           " está abierto; se actualizará cuando lo cierres.");
  }
  if (!request.body) return std::unexpected("Faltan los datos de la actualización");
  auto size = request.body->size();
  if (size < kMinInstallSize || size > kMaxInstallSize) {
    return std::unexpected("El archivo de la actualización tiene un tamaño no válido");
  }
  auto installed = active_version(products, product->id);
  if (installed && !(*fresh > *parse_version(*installed))) {
    return std::unexpected("La versión " + version + " no es más nueva que la instalada (" +
                           *installed + ")");
  }

  auto product_folder = products / std::string(product->id);
  if (auto stored = store_page(product_folder / version, *product, *request.body); !stored) {
    return std::unexpected("No se pudo guardar la actualización: " + stored.error());
  }
  auto state = load_launcher_state(products);
  state[std::string(product->id)] = version;
  if (auto saved = save_launcher_state(products, state); !saved) {
    return std::unexpected("No se pudo activar la actualización: " + saved.error());
  }
  remove_older_versions(product_folder, version, installed);
  return version;
}

}  // namespace voran
