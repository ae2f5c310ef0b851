// Numbered text windows over the platform's text window: open with frame and centred title,
// select, clear, close all, and formatted output into the current or a given window.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <list>
#include <new>
#include <string>
#include <vector>

#include "platform/gfx.h"
#include "sndgio.h"

namespace snd {

namespace {

struct winrec {
  int16_t id = 0;
  int16_t cursor_row = 1, cursor_col = 1;
  int16_t top = 0, left = 0, bottom = 0, right = 0;  // text area on the screen
  int16_t frame_colour = 0;
  int16_t text_colour = 0;
  int32_t background = 0;
  std::string title;
};

struct Windows {
  std::list<winrec> list;  // in opening order
  int16_t current = 0;
};

// Made before main, so it outlives exit routines run at std::exit.
Windows the_windows;

Windows& windows() {
  return the_windows;
}

winrec* find(int16_t id) {
  for (winrec& w : windows().list)
    if (w.id == id) return &w;
  return nullptr;
}

void save_cursor(winrec& w) {
  const gfx::RowCol rc = gfx::gettextposition();
  w.cursor_row = rc.row;
  w.cursor_col = rc.col;
}

void put_raw(int16_t row, int16_t col, char ch) {
  gfx::settextposition(row, col);
  gfx::outmem(&ch, 1);
}

// Frame and title inside the platform's text window, which is the full rectangle.
void draw_frame(const winspec& s) {
  const int16_t rows = int16_t(s.bottom - s.top + 1), cols = int16_t(s.right - s.left + 1);
  gfx::settextcolor(s.frame_colour);
  for (int16_t c = 2; c < cols; ++c) {
    put_raw(1, c, char(0xC4));
    put_raw(rows, c, char(0xC4));
  }
  for (int16_t r = 2; r < rows; ++r) {
    put_raw(r, 1, char(0xB3));
    put_raw(r, cols, char(0xB3));
  }
  put_raw(1, 1, char(0xDA));
  put_raw(1, cols, char(0xBF));
  put_raw(rows, 1, char(0xC0));
  put_raw(rows, cols, char(0xD9));
  const int len = int(std::strlen(s.title));
  const int b = (s.right - s.left + 2 - len) / 2;
  if (b >= 2 && b + len <= s.right - 2) {
    gfx::settextposition(1, int16_t(b));
    gfx::outmem(s.title, int16_t(len));
  }
}

// Formats into a buffer of the size the format calls for; longer output is cut to it.
int format_and_write(const char* format, va_list args, const char* failure) {
  const size_t flen = std::strlen(format);
  std::vector<char> buf;
  try {
    buf.resize(flen < 256 ? 256 : flen * 5);
  } catch (const std::bad_alloc&) {
    std::fputs(failure, stdout);
    return -1;
  }
  const int n = std::vsnprintf(buf.data(), buf.size(), format, args);
  if (n < 0) return -1;
  gfx::outtext(buf.data());
  return n < int(buf.size()) ? n : int(buf.size()) - 1;
}

}  // namespace

int16_t wopen(int16_t id, const winspec* desc) {
  if (!desc) return -2;
  if (desc->top < 1) return -10;
  if (desc->left < 1) return -11;
  if (desc->bottom < 1) return -12;
  if (desc->right < 1) return -13;
  if (!desc->title) return -16;
  const gfx::VideoConfig vc = gfx::getvideoconfig();
  if (desc->bottom > vc.numtextrows) return -14;
  if (desc->right > vc.numtextcols) return -15;
  Windows& ws = windows();
  winrec rec;
  try {
    rec.title = desc->title;
  } catch (const std::bad_alloc&) {
    return -1;
  }
  winrec* current = nullptr;
  if (ws.current != 0) {
    current = find(ws.current);
    if (!current) return -4;
  }
  try {
    ws.list.push_back(std::move(rec));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (current) save_cursor(*current);
  winrec& w = ws.list.back();
  w.id = id;
  w.frame_colour = desc->frame_colour;
  w.text_colour = desc->text_colour;
  w.background = desc->background;
  w.top = desc->top;
  w.left = desc->left;
  w.bottom = desc->bottom;
  w.right = desc->right;
  ws.current = id;
  gfx::wrapon(gfx::kWrapOff);
  gfx::settextwindow(desc->top, desc->left, desc->bottom, desc->right);
  gfx::setbkcolor(desc->background);
  gfx::clearscreen(gfx::kClearWindow);
  if (int32_t(desc->frame_colour) != desc->background) {
    draw_frame(*desc);
    w.top = int16_t(desc->top + 1);
    w.left = int16_t(desc->left + 1);
    w.bottom = int16_t(desc->bottom - 1);
    w.right = int16_t(desc->right - 1);
    gfx::settextwindow(w.top, w.left, w.bottom, w.right);
  }
  gfx::settextcolor(desc->text_colour);
  gfx::settextposition(1, 1);
  w.cursor_row = w.cursor_col = 1;
  return id;
}

int16_t wselect(int16_t id) {
  Windows& ws = windows();
  if (ws.current == 0) return 0;
  if (id == ws.current) return id;
  if (id < 1) return -1;
  winrec* current = find(ws.current);
  if (!current) return -3;
  save_cursor(*current);
  winrec* w = find(id);
  if (!w) return -2;
  const int16_t previous = ws.current;
  ws.current = id;
  gfx::settextwindow(w->top, w->left, w->bottom, w->right);
  gfx::setbkcolor(w->background);
  gfx::settextcolor(w->text_colour);
  gfx::settextposition(w->cursor_row, w->cursor_col);
  return previous;
}

int16_t wcurrent() {
  return windows().current;
}

int16_t wclear(int16_t id) {
  if (id == 0) id = windows().current;
  const int16_t previous = wselect(id);
  if (previous < 0) return previous;
  gfx::clearscreen(gfx::kClearWindow);
  gfx::settextposition(1, 1);
  if (previous != 0) wselect(previous);
  return id;
}

void wcloseall() {
  windows().list.clear();
  windows().current = 0;
}

int wprintf(const char* format, ...) {
  if (!format) return -1;
  va_list args;
  va_start(args, format);
  const int n = format_and_write(format, args, "**** wprintf ****  memory allocation error !!! ");
  va_end(args);
  return n;
}

int wwprint(int16_t id, const char* format, ...) {
  if (!format) return -1;
  const int16_t previous = wselect(id);
  va_list args;
  va_start(args, format);
  const int n = format_and_write(format, args, "**** wwprint **** memory allocation error !!! ");
  va_end(args);
  if (previous > 0) wselect(previous);
  return n;
}

}  // namespace snd
