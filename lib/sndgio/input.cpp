// The keyboard and mouse poll: merges a waiting key and a mouse change into one input code, and
// shows, hides, moves and confines the pointer (all doing nothing without a mouse driver).
#include "input.h"

#include "platform/dos.h"

namespace snd {

MouseState mouse;

uint16_t init_mouse() {
  mouse.have_mouse = uint16_t(dos::mouse_reset());
  if (mouse.have_mouse) {
    int x = 0, y = 0, b = 0;
    dos::mouse_get(&x, &y, &b);
    mouse.pointer_x = int16_t(x);
    mouse.pointer_y = int16_t(y);
    mouse.buttons = uint16_t(b);
  }
  return mouse.have_mouse;
}

int poll_mouse() {
  if (!mouse.have_mouse) return 0;
  int x = 0, y = 0, b = 0;
  dos::mouse_get(&x, &y, &b);
  bool changed = false;
  if (uint16_t(b) != mouse.buttons) {
    mouse.buttons = uint16_t(b);
    changed = true;
  }
  if (int16_t(x) != mouse.pointer_x || int16_t(y) != mouse.pointer_y) {
    mouse.pointer_x = int16_t(x);
    mouse.pointer_y = int16_t(y);
    return 1;
  }
  return changed ? 1 : 0;
}

uint16_t poll_input() {
  uint16_t code = 0;
  if (dos::kbhit()) {
    const int c = dos::getch();
    if (c == 0)
      code = uint16_t(kInputKey | kInputExtended | (dos::getch() & 0xFF));
    else
      code = uint16_t(kInputKey | (c & 0xFF));
  }
  if (poll_mouse()) code |= kInputMouse;
  return code;
}

void show_pointer() {
  if (mouse.have_mouse) dos::mouse_show();
}

void hide_pointer() {
  if (mouse.have_mouse) dos::mouse_hide();
}

void set_pointer_position(int16_t x, int16_t y) {
  if (!mouse.have_mouse) return;
  dos::mouse_set_position(x, y);
  mouse.pointer_x = x;
  mouse.pointer_y = y;
}

void set_pointer_limits(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!mouse.have_mouse) return;
  dos::mouse_set_xrange(x1, x2);
  dos::mouse_set_yrange(y1, y2);
}

}  // namespace snd
