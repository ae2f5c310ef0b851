// Internal state of the screen model shared by the graphics services: the mutable screen and
// the library's text, viewport, world-window and drawing settings.
#pragma once

#include <cstdint>

#include "platform/screen.h"

namespace platform::model {

struct Rect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // inclusive
};

struct GfxState {
  // Text window in screen cells, from 1, and the cursor relative to it (from 1). The cursor
  // column may stand one past the window's right edge: the next character then wraps or is cut.
  int win_top = 1, win_left = 1, win_bottom = 25, win_right = 80;
  int cur_row = 1, cur_col = 1;
  int text_colour = 7;      // 0-31
  int text_bk = 0;          // text mode background index 0-7
  int32_t graphics_bk = 0;  // graphics mode background, 0x00BBGGRR
  bool wrap = true;
  bool cursor_on = true;
  uint16_t cursor_shape = 0x0707;
  // Drawing, in screen pixels.
  Rect viewport{0, 0, kGraphicsWidth - 1, kGraphicsHeight - 1};
  Rect clip{0, 0, kGraphicsWidth - 1, kGraphicsHeight - 1};
  int org_x = 0, org_y = 0;
  // World window over the viewport.
  double wx1 = 0, wy1 = 0, wx2 = kGraphicsWidth - 1, wy2 = kGraphicsHeight - 1;
  bool w_invert = false;
  int pos_x = 0, pos_y = 0;  // current position, view coordinates
  int colour = 15;
  uint16_t line_style = 0xFFFF;
  int write_mode = 3;  // gfx::kGPset
};

Screen& screen();
// The library's settings; constant-initialised, so reading them costs no guard.
inline GfxState& state() {
  static GfxState g;
  return g;
}
// Marks the screen changed for the presenters and refreshes the cursor fields.
void touch();
// Marks the pixels changed: drawing leaves the text cursor where the last text call put it.
inline void touch_pixels(Screen& s) {
  ++s.generation;
}
// Puts the model in a mode: text (rows 25/43/50 or the presenter's) or graphics (30/60 rows).
void set_mode(bool graphics, int rows);
// The standard VGA palette.
void reset_palette();

}  // namespace platform::model
