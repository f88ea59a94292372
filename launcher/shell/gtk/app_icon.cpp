/*
 * Draws the icon with cairo at whatever size is asked for, so nothing is scaled from a bitmap.
 * install_app_icon renders four sizes for GTK's default window icons, then a 64-pixel one saved as
 * PNG. The window icons are set first, so they stay in place even when the folder or file fails
 * and nothing is returned.
 */
#include "app_icon.h"

#include <gtk/gtk.h>

#include <cmath>
#include <system_error>

namespace voran::gtk {
namespace {

// Four quarter circles, clockwise from the top right; cairo_arc adds the straight edge from the
// previous arc's end.
void rounded_square(cairo_t* cr, double size, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, size - radius, radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, size - radius, size - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, radius, size - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, radius, radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

GdkPixbuf* render_icon(int size) {
  auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  auto* cr = cairo_create(surface);
  double s = size;
  auto* gradient = cairo_pattern_create_linear(0, 0, s, s);
  cairo_pattern_add_color_stop_rgb(gradient, 0, 0.49, 0.36, 0.98);  // violet
  cairo_pattern_add_color_stop_rgb(gradient, 1, 0.18, 0.80, 0.66);  // teal
  rounded_square(cr, s, s * 0.22);
  cairo_set_source(cr, gradient);
  cairo_fill(cr);
  cairo_pattern_destroy(gradient);

  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, s * 0.12);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Every measure is a fraction of the size: at 64 the V runs from (17.92, 17.92) down to (32,
  // 47.36) and up to (46.08, 17.92).
  cairo_move_to(cr, s * 0.28, s * 0.28);
  cairo_line_to(cr, s * 0.5, s * 0.74);
  cairo_line_to(cr, s * 0.72, s * 0.28);
  cairo_stroke(cr);

  cairo_destroy(cr);
  auto* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, size, size);
  cairo_surface_destroy(surface);
  return pixbuf;
}

}  // namespace

std::optional<std::filesystem::path> install_app_icon(const std::filesystem::path& folder) {
  GList* icons = nullptr;
  for (int size : {16, 32, 48, 128}) icons = g_list_append(icons, render_icon(size));
  gtk_window_set_default_icon_list(icons);
  // GTK holds its own references, so ours are dropped with the list.
  g_list_free_full(icons, g_object_unref);

  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return std::nullopt;
  auto* tray_image = render_icon(64);
  auto file = (folder / "voran-launcher.png").string();
  bool saved = tray_image && gdk_pixbuf_save(tray_image, file.c_str(), "png", nullptr, nullptr);
  if (tray_image) g_object_unref(tray_image);
  if (!saved) return std::nullopt;
  return folder;
}

}  // namespace voran::gtk
