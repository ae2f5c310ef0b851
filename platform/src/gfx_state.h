// The graphics library's text, viewport, world-window and drawing settings of one context.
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

}  // namespace platform::model
