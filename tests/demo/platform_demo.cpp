// A small program over the platform and the text windows: framed windows in text mode that echo
// the input codes of keys, then graphics mode with lines, rectangles and a world window, and a
// window that logs keys and mouse events. Enter switches to graphics, Esc ends.
#include <cstdio>

#include "input.h"
#include "platform/gfx.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "sndgio.h"

namespace {

snd::winspec window(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t frame,
                    int16_t text, int32_t background, const char* title) {
  return {top, left, bottom, right, frame, text, background, title};
}

uint16_t next_input() {
  for (;;)
    if (const uint16_t code = snd::poll_input()) return code;
}

void draw_picture() {
  gfx::setcolor(14);
  gfx::moveto(20, 40);
  gfx::lineto(619, 40);
  gfx::setlinestyle(0xAAAA);
  gfx::moveto(20, 60);
  gfx::lineto(619, 60);
  gfx::setlinestyle(0xFFFF);
  gfx::setcolor(12);
  gfx::rectangle(gfx::kBorder, 100, 100, 300, 200);
  gfx::setcolor(2);
  gfx::rectangle(gfx::kFillInterior, 320, 100, 520, 200);
  // A diagonal in a world window of 0..10 both ways, y growing upward.
  gfx::setviewport(100, 220, 299, 319);
  gfx::setwindow(true, 0, 0, 10, 10);
  gfx::setcolor(11);
  gfx::moveto_w(0, 0);
  gfx::lineto_w(10, 10);
  gfx::setviewport(0, 0, 639, 479);
}

}  // namespace

int main() {
  platform::init("platform_demo", platform::Preference::WindowFirst);
  platform::at_exit([] { gfx::setvideomode(gfx::kDefaultMode); });
  snd::init_mouse();

  snd::winspec head = window(2, 5, 8, 44, 14, 15, 1, "Demo");
  snd::winspec log = window(10, 5, 14, 44, 7, 0, 7, "");  // unframed: frame colour = background
  snd::wopen(1, &head);
  snd::wprintf("Keys are echoed below.\nEnter: graphics, Esc: end.");
  snd::wopen(2, &log);
  for (;;) {
    const uint16_t code = next_input();
    if (code & snd::kInputKey) snd::wprintf("%04X ", code);
    if (code == platform::kInputEsc) platform::exit(0);
    if (code == platform::kInputEnter) break;
  }

  if (gfx::setvideomoderows(gfx::kMaxResMode, 30) == 0) platform::exit(1);
  snd::wcloseall();
  draw_picture();
  snd::winspec events = window(23, 2, 29, 60, 15, 14, 0x2A0000, "Events");
  snd::wopen(3, &events);
  snd::show_pointer();
  for (;;) {
    const uint16_t code = next_input();
    if (code & snd::kInputMouse)
      snd::wprintf("\nmouse %d,%d buttons %u", snd::mouse.pointer_x, snd::mouse.pointer_y,
                   snd::mouse.buttons);
    if (code & snd::kInputKey) snd::wprintf("\nkey %04X", code);
    if (code == platform::kInputEsc) platform::exit(0);
  }
}
