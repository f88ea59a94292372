#include "os/user_data_folder.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdlib>

namespace voran::os {

Result<std::filesystem::path> user_data_home() {
  // The roaming application-data folder (%APPDATA%), as the known-folder API reports it even when
  // the variable was changed or removed.
  PWSTR folder = nullptr;
  if (::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK) {
    std::filesystem::path path(folder);
    ::CoTaskMemFree(folder);
    return path;
  }
  ::CoTaskMemFree(folder);
  if (const wchar_t* appdata = ::_wgetenv(L"APPDATA"); appdata != nullptr && appdata[0] != L'\0') {
    std::filesystem::path path(appdata);
    if (path.is_absolute()) return path;
  }
  return fail(FailureCode::NotFound, "no se encuentra la carpeta de datos del usuario");
}

}  // namespace voran::os
