// The map's settings and screen layout, and the operations on them: defaults, window reset, the
// zoom record and the plot-square hit test.
#include <cmath>

#include "map.h"
#include "map_internal.h"

namespace nr {
void map_layout(MapContext& map, const ScreenInfo& screen, const TextRect& rect) {
  MapLayout& m = map.layout;
  m.left = static_cast<int16_t>((rect.left - 1) * screen.cell_width);
  m.top = static_cast<int16_t>((rect.top - 1) * screen.cell_height);
  m.right = static_cast<int16_t>(rect.right * screen.cell_width - 1);
  m.bottom = static_cast<int16_t>(rect.bottom * screen.cell_height - 1);
  m.width = static_cast<int16_t>(m.right - m.left + 1);
  m.height = static_cast<int16_t>(m.bottom - m.top + 1);
  m.u = static_cast<int16_t>(std::min(m.width / 16, m.height / 12));
  m.q = static_cast<int16_t>(m.u / 4);
  m.h2 = static_cast<int16_t>(m.q / 2);
  m.c3 = static_cast<int16_t>((2 * m.q) / 3);
  m.h3 = static_cast<int16_t>(m.c3 / 2);
  m.b = static_cast<int16_t>((10 * m.u) / 15);
}

void map_defaults(MapContext& map) {
  map.settings = MapSettings{};
  map_reset_window(map);
}

void map_reset_window(MapContext& map) {
  MapSettings& s = map.settings;
  s.win_xmin = -500;
  s.win_xmax = 500;
  s.win_ymin = -500;
  s.win_ymax = 500;
}

void map_fill_zoom(const MapContext& map, ZoomArea& zoom) {
  const MapLayout& m = map.layout;
  const MapSettings& s = map.settings;
  zoom.view_left = static_cast<int16_t>(m.left + 3 * m.u);
  zoom.view_top = static_cast<int16_t>(m.top + m.u);
  zoom.view_right = static_cast<int16_t>(m.left + 13 * m.u);
  zoom.view_bottom = static_cast<int16_t>(m.top + 11 * m.u);
  // The record carries the window without the km scale; the map multiplies it when drawing.
  zoom.x_max = s.win_xmax;
  zoom.x_min = s.win_xmin;
  zoom.y_max = s.win_ymax;
  zoom.y_min = s.win_ymin;
}

void map_apply_zoom(MapContext& map, const ZoomArea& zoom) {
  // A window without width or height (or not finite) cannot be drawn: the old one stays.
  const bool usable = std::isfinite(zoom.x_min) && std::isfinite(zoom.x_max) &&
                      std::isfinite(zoom.y_min) && std::isfinite(zoom.y_max) &&
                      zoom.x_min != zoom.x_max && zoom.y_min != zoom.y_max;
  if (!usable) return;
  MapSettings& s = map.settings;
  s.win_xmax = zoom.x_max;
  s.win_xmin = zoom.x_min;
  s.win_ymax = zoom.y_max;
  s.win_ymin = zoom.y_min;
}

int map_hit(const MapContext& map, int16_t x, int16_t y) {
  const MapLayout& m = map.layout;
  const int x1 = m.left + 3 * m.u, x2 = m.left + 13 * m.u;
  const int y1 = m.top + m.u, y2 = m.top + 11 * m.u;
  return (x >= x1 && x <= x2 && y >= y1 && y <= y2) ? 1 : 0;
}

}  // namespace nr
