// The skip-list editor (F4): the ten extensions the loader passes over, edited one by one.
#include <cstdio>
#include <string>

#include "app.h"
#include "input.h"
#include "platform/gfx.h"
#include "sndgio.h"

namespace nr {

namespace {

void write_at(int16_t row, int16_t col, int16_t colour, const char* text) {
  gfx::settextposition(row, col);
  gfx::settextcolor(colour);
  snd::wprintf("%s", text);
}

void draw_skip_screen(const SkipList& skip_list) {
  snd::wclear(0);
  write_at(1, 10, 15, "File Extension Skip List");
  write_at(3, 10, 2, "Type in 3 letter extension and hit <CR>.");
  write_at(4, 10, 2, "Hit <ESC> when list complete.");
  char maximum[32];
  std::snprintf(maximum, sizeof maximum, "(Maximum %d entries)", int(kSkipEntries));
  write_at(5, 10, 2, maximum);
  write_at(7, 10, 2, "List of Extensions to be skipped:");
  for (std::size_t i = 0; i < kSkipEntries; ++i)
    write_at(int16_t(9 + i), 30, 4, skip_list[i].c_str());
}

}  // namespace

int16_t edit_skip_list(ViewerContext& ctx) {
  SkipList& skip_list = ctx.skip_list;
  snd::hide_pointer();
  const int16_t previous = snd::wcurrent();
  snd::wselect(kMainWindow);
  const int16_t colour = gfx::gettextcolor();
  draw_skip_screen(skip_list);
  std::size_t i = 0;
  for (;;) {
    gfx::settextposition(int16_t(9 + i), 30);
    const char* answer = snd::lineinput(skip_list[i].c_str());
    if (answer != nullptr) {
      if (std::string(answer).size() == 3) {
        skip_list[i] = answer;
        i = (i + 1) % kSkipEntries;
      } else {
        snd::tone(1000, 100);
      }
    }
    draw_skip_screen(skip_list);
    if (answer == nullptr) break;
  }
  snd::wclear(0);
  gfx::settextcolor(colour);
  snd::wselect(previous);
  snd::show_pointer();
  return EV_DRAW;
}

}  // namespace nr
