/*
 * Builds the tray menu from kItems and attaches it to an app indicator. Each menu item carries its
 * id, which on_activate passes to the one handler kept for the process. A returned string is the
 * error text; nothing returned means success.
 */
#include "tray_icon.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

namespace voran::gtk {
namespace {

struct TrayItem {
  const char* id;
  const char* text;
};
constexpr TrayItem kItems[] = {
    {"vl_open", "Abrir VORAN Launcher"},
    {"vl_quit", "Salir de VORAN Launcher"},
};

TrayItemHandler* handler = nullptr;

void on_activate(GtkMenuItem* item, gpointer) {
  auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "voran-item"));
  if (handler && id) (*handler)(id);
}

}  // namespace

std::optional<std::string> build_tray_icon(TrayItemHandler on_item,
                                           const std::filesystem::path& icon_folder) {
  // On the heap and never replaced by the callbacks, since items can be activated long after this
  // function has returned.
  handler = new TrayItemHandler(std::move(on_item));
  auto* menu = gtk_menu_new();
  if (!menu) return "no se pudo crear el menú de la bandeja";
  for (const auto& item : kItems) {
    auto* widget = gtk_menu_item_new_with_label(item.text);
    // The id is a string literal, so the item keeps the bare pointer and needs no function to free
    // it.
    g_object_set_data(G_OBJECT(widget), "voran-item", const_cast<char*>(item.id));
    g_signal_connect(widget, "activate", G_CALLBACK(on_activate), nullptr);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
  }
  // Menu items start hidden, and the menu would open without them.
  gtk_widget_show_all(menu);
  // The name is the saved image's file name without ".png"; the indicator looks it up in
  // icon_folder.
  const char* icon = icon_folder.empty() ? "" : "voran-launcher";
  auto* indicator = icon_folder.empty()
                        ? app_indicator_new("vl_tray", icon, APP_INDICATOR_CATEGORY_APPLICATION_STATUS)
                        : app_indicator_new_with_path("vl_tray", icon,
                                                      APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                      icon_folder.c_str());
  if (!indicator) return "no se pudo crear el icono de la bandeja";
  app_indicator_set_title(indicator, "VORAN Launcher");
  app_indicator_set_menu(indicator, GTK_MENU(menu));
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  return std::nullopt;  // the indicator lives as long as the process
}

}  // namespace voran::gtk
