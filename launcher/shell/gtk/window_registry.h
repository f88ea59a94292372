// The desktop shell's windows, found by label.
//
// Written only on the main thread (windows are created and destroyed there) and read from any
// thread (`window_exists`, `window_labels`), so every access holds the registry lock for one
// lookup or update.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/shell.h"

namespace voran::gtk {

struct WindowRecord {
  std::string label;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  WindowListener listener;
  int guard_port = 0;
  std::filesystem::path downloads_folder;
};

class WindowRegistry {
 public:
  void add(WindowRecord record);
  std::optional<WindowRecord> remove(const std::string& label);
  std::optional<WindowRecord> find(const std::string& label) const;
  std::optional<WindowRecord> find_by_view(const WebKitWebView* view) const;
  std::vector<std::string> labels() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, WindowRecord> windows_;
};

}  // namespace voran::gtk
