// A small interactive program for trying the presenters by hand and from the end-to-end tests:
// a framed text screen that lists the DOS codes of the keys typed and the mouse state, and a
// graphics screen on which a left drag draws a line and a right click a filled square.
// Keys: g graphics, t text, h hides/shows the mouse pointer, Esc ends (status 0). Its exit
// routine reports on standard error that it ran.
#include <cstdio>
#include <string>

#include "platform/dos.h"
#include "platform/gfx.h"
#include "platform/platform.h"

namespace {

std::string keys_seen;
bool graphics = false;

void text_screen() {
  graphics = false;
  gfx::setvideomode(gfx::kTextC80);
  gfx::setbkcolor(1);
  gfx::clearscreen(gfx::kClearScreen);
  gfx::displaycursor(gfx::kCursorOn);
  gfx::settextcolor(14);
  gfx::settextposition(1, 1);
  std::string top = "\xC9", bottom = "\xC8";
  for (int i = 0; i < 78; ++i) {
    top += '\xCD';
    bottom += '\xCD';
  }
  gfx::outtext((top + "\xBB").c_str());
  for (int r = 2; r < 25; ++r) {
    gfx::settextposition(r, 1);
    gfx::outtext("\xBA");
    gfx::settextposition(r, 80);
    gfx::outtext("\xBA");
  }
  gfx::settextposition(25, 1);
  gfx::wrapon(gfx::kWrapOff);
  gfx::outtext((bottom + "\xBC").c_str());
  gfx::settextcolor(15);
  gfx::settextposition(2, 3);
  gfx::outtext("Presenter demo \xB3 g graphics \xB3 t text \xB3 h pointer \xB3 Esc ends");
  gfx::settextcolor(16 + 12);
  gfx::settextposition(3, 3);
  gfx::outtext("blinking red");
  gfx::settextcolor(10);
  gfx::settextposition(3, 20);
  gfx::outtext(
      "green 25\xF8"
      "C \xE6s");
}

void show_state(int mx, int my, int mb) {
  if (graphics) return;
  char line[80];
  gfx::settextcolor(7);
  gfx::settextposition(5, 3);
  std::snprintf(line, sizeof line, "Mouse %4d %4d buttons %d   ", mx, my, mb);
  gfx::outtext(line);
  gfx::settextposition(6, 3);
  const std::string shown =
      keys_seen.size() > 70 ? keys_seen.substr(keys_seen.size() - 70) : keys_seen;
  gfx::outtext(("Keys " + shown).c_str());
  gfx::settextposition(7, 3);
}

void graphics_screen() {
  if (!gfx::setvideomode(gfx::kVRes16Color)) {
    keys_seen += "[no graphics] ";
    text_screen();
    return;
  }
  graphics = true;
  gfx::setcolor(15);
  gfx::rectangle(gfx::kBorder, 0, 0, 639, 479);
  gfx::setcolor(4);
  gfx::rectangle(gfx::kFillInterior, 20, 20, 200, 120);
  gfx::setcolor(14);
  gfx::moveto(20, 460);
  gfx::lineto(620, 140);
}

}  // namespace

int main() {
  platform::init("presenter_demo", platform::Preference::WindowFirst);
  platform::at_exit([] {
    gfx::setvideomode(gfx::kDefaultMode);
    std::fprintf(stderr, "exit routines ran\n");
  });
  const bool mouse = dos::mouse_reset() != 0;
  text_screen();
  if (mouse) dos::mouse_show();
  bool pointer = true;
  int mx = -1, my = -1, mb = 0, press_x = 0, press_y = 0;
  show_state(mx, my, mb);
  for (;;) {
    if (dos::kbhit()) {
      int c = dos::getch();
      char code[16];
      if (c == 0) {
        std::snprintf(code, sizeof code, "0:%02X ", dos::getch());
        c = -1;
      } else {
        std::snprintf(code, sizeof code, "%02X ", c);
      }
      keys_seen += code;
      if (c == 27) break;
      if (mouse && pointer) dos::mouse_hide();
      if (c == 'g') graphics_screen();
      if (c == 't') text_screen();
      if (c == 'h') pointer = !pointer;
      if (mouse && pointer) dos::mouse_show();
      show_state(mx, my, mb);
    }
    if (mouse) {
      int x, y, b;
      dos::mouse_get(&x, &y, &b);
      if (x != mx || y != my || b != mb) {
        if (graphics && (b & 1) && !(mb & 1)) {
          press_x = x;
          press_y = y;
        }
        if (graphics && !(b & 1) && (mb & 1)) {
          if (pointer) dos::mouse_hide();
          gfx::setcolor(10);
          gfx::moveto(static_cast<int16_t>(press_x), static_cast<int16_t>(press_y));
          gfx::lineto(static_cast<int16_t>(x), static_cast<int16_t>(y));
          if (pointer) dos::mouse_show();
        }
        if (graphics && (b & 2) && !(mb & 2)) {
          if (pointer) dos::mouse_hide();
          gfx::setcolor(13);
          gfx::rectangle(gfx::kFillInterior, static_cast<int16_t>(x - 10),
                         static_cast<int16_t>(y - 10), static_cast<int16_t>(x + 10),
                         static_cast<int16_t>(y + 10));
          if (pointer) dos::mouse_show();
        }
        mx = x;
        my = y;
        mb = b;
        show_state(mx, my, mb);
      }
    }
  }
  platform::exit(0);
}
