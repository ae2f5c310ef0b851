// Placing text in its direction: (1,0) horizontal, (0,1) reading upward (a quarter turn
// anticlockwise), (0,-1) reading downward, (-1,0) upside down. The text's own upper left corner
// is at the origin.
#pragma once

namespace fonts {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// Screen position of the text's pixel u along the text and v down from its top.
constexpr Point text_pixel(Point origin, Point direction, int u, int v) {
  if (direction.x > 0) return {origin.x + u, origin.y + v};
  if (direction.x < 0) return {origin.x - u, origin.y - v};
  if (direction.y > 0) return {origin.x + v, origin.y - u};
  return {origin.x - v, origin.y + u};
}

// The position after a text of the given width: moved along the text by its width.
constexpr Point after_text(Point origin, Point direction, int width) {
  return text_pixel(origin, direction, width, 0);
}

}  // namespace fonts
