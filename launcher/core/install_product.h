// `install_product`: stores a verified product page as a new version and makes it active.
//
// The launcher page has already checked signature and digest; this side checks again what it
// needs to store the page safely: a known product, a valid and strictly newer version, a closed
// product window and a sane size. The page is written as `{entry file}.part` and renamed into
// place, then the Launcher State is switched to it, then older version folders are removed
// (the previous version stays). A product whose window is open is never changed on disk.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "failure.h"

#include "shell/shell.h"

namespace voran {

inline constexpr std::size_t kMinInstallSize = 1024;
inline constexpr std::size_t kMaxInstallSize = 67'108'864;

struct InstallRequest {
  std::optional<std::string> id_header;       // x-vl-id as received
  std::optional<std::string> version_header;  // x-vl-ver as received
  std::optional<std::string> body;            // std::nullopt: JSON arguments came instead
};

// The installed version, or the Spanish message.
Result<std::string> install_product(Shell& shell, const std::filesystem::path& products_folder,
                                    const InstallRequest& request);

}  // namespace voran
