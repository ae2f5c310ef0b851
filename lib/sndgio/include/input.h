// The keyboard and mouse poll: one non-blocking call that merges keys and mouse changes into a
// 16-bit input code, and the small routines that show, hide, move and confine the pointer.
#pragma once

#include <cstdint>

#include "platform/keys.h"

namespace snd {

// The input codes poll_input returns (platform/keys.h).
using platform::kInputExtended;
using platform::kInputKey;
using platform::kInputMouse;

struct MouseState {
  uint16_t have_mouse = 0;
  int16_t pointer_x = 0;
  int16_t pointer_y = 0;
  uint16_t buttons = 0;
};
extern MouseState mouse;

uint16_t init_mouse();
int poll_mouse();
uint16_t poll_input();
void show_pointer();
void hide_pointer();
void set_pointer_position(int16_t x, int16_t y);
void set_pointer_limits(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

}  // namespace snd
