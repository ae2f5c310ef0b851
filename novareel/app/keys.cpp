// Reading one command (key or mouse) and carrying out the command bound to a key.
#include <algorithm>
#include <cstdio>

#include "app.h"
#include "input.h"
#include "iono.h"
#include "map.h"
#include "print.h"

namespace nr {

namespace {

bool in_graph(const ViewerContext& ctx, int16_t x, int16_t y) {
  return ctx.display.display_mode == kIonogramDisplay ? iono_hit(ctx.iono, x, y) != 0
                                       : map_hit(ctx.map, x, y) != 0;
}

// Sets a setting to value within [low, high] and shows format with the value set.
void set_bounded(ViewerContext& ctx, int16_t& setting, int value, int low, int high,
                 const char* format) {
  setting = int16_t(std::clamp(value, low, high));
  char text[64];
  std::snprintf(text, sizeof text, format, setting);
  show_message(ctx, text, 2);
}

}  // namespace

int16_t get_key(ViewerContext& ctx, uint16_t& key) {
  uint16_t code = 0;
  while ((code = snd::poll_input()) == 0) {
  }
  uint16_t input = code;
  if (code & snd::kInputMouse) {
    if (snd::mouse.buttons == 2) {
      input = key::kEsc;
    } else if (snd::mouse.buttons == 1 &&
               in_graph(ctx, snd::mouse.pointer_x, snd::mouse.pointer_y)) {
      return EV_ZOOM;
    } else {
      input = legend_hit(ctx);
      // Movement alone is no command: a key read by the same poll still counts.
      if (input == EV_GET_KEY && (code & snd::kInputKey)) input = code & ~snd::kInputMouse;
    }
  }
  if (input == key::kEsc) return EV_CONFIRM_EXIT;
  if (input == EV_GET_KEY) return EV_GET_KEY;
  key = input;
  return EV_KEY;
}

int16_t dispatch_key(ViewerContext& ctx, uint16_t code) {
  DisplayState& state = ctx.display;
  const bool ionogram = state.display_mode == kIonogramDisplay;
  switch (code) {
    case key::kEnter:
      next_legend_page(ctx);
      return EV_GET_KEY;
    case key::kF1:
      return show_help(ctx);
    case key::kF2:
      return ionogram ? iono_keys(ctx, ctx.iono, code) : map_keys(ctx, ctx.map, code);
    case key::kF3:
      state.display_mode = ionogram ? kMapDisplay : kIonogramDisplay;
      show_message(
          ctx,
          state.display_mode == kIonogramDisplay ? "Display mode set to Ionogram" : "Display mode set to Spotgrid",
          2);
      return EV_DRAW;
    case key::kF4:
      return edit_skip_list(ctx);
    case key::kF5:
    case key::kF6:
    case key::kF7:
      print_screen(ctx, ctx.print, code);
      return EV_REDRAW_ALL;
    case key::kF8:
      return EV_CHOOSE_DIR;
    case key::kF9:
      return EV_ZOOM;
    case key::kF10:
      return EV_MOVIE;
    case key::kHome:
      set_bounded(ctx, state.movie_delay, state.movie_delay + 100, 0, 32000,
                  "Movie delay set to %d.");
      return EV_GET_KEY;
    case key::kEnd:
      set_bounded(ctx, state.movie_delay, state.movie_delay - 100, 0, 32000,
                  "Movie delay set to %d.");
      return EV_GET_KEY;
    case key::kPgUp:
      set_bounded(ctx, state.display_delay, state.display_delay + 1, 0, 1000,
                  "Display delay set to %d.");
      return EV_GET_KEY;
    case key::kPgDn:
      set_bounded(ctx, state.display_delay, state.display_delay - 1, 0, 1000,
                  "Display delay set to %d.");
      return EV_GET_KEY;
    case key::kIns:
      set_bounded(ctx, state.jump_step, state.jump_step + 1, 1, 20,
                  "File List jump step set to %d.");
      return EV_GET_KEY;
    case key::kDel:
      set_bounded(ctx, state.jump_step, state.jump_step - 1, 1, 20,
                  "File List jump step set to %d.");
      return EV_GET_KEY;
    case key::kDown:
      return next_file(ctx, 1);
    case key::kUp:
      return previous_file(ctx, 1);
    case key::kRight:
      return next_file(ctx, state.jump_step);
    case key::kLeft:
      return previous_file(ctx, state.jump_step);
    case key::kShiftF1:
    case key::kShiftF2:
    case key::kShiftF3:
    case key::kShiftF4:
    case key::kShiftF5:
    case key::kShiftF6:
    case key::kF12:
      // The map's settings act only while the map is shown.
      return ionogram ? int16_t(EV_GET_KEY) : map_keys(ctx, ctx.map, code);
    case key::kShiftF7:
      return EV_DRAW;
    case key::kF11:
      return ionogram ? iono_keys(ctx, ctx.iono, code) : int16_t(EV_GET_KEY);
    default:
      show_message(ctx, "Invalid Key Input", 12);
      return EV_GET_KEY;
  }
}

}  // namespace nr

namespace nr {

uint16_t wait_one_input() {
  for (;;) {
    const uint16_t code = snd::poll_input();
    if (code & snd::kInputMouse) {
      if (snd::mouse.buttons == 1) return key::kEnter;
      if (snd::mouse.buttons == 2) return key::kEsc;
    }
    if (code & snd::kInputKey) return uint16_t(code & ~snd::kInputMouse);
  }
}

}  // namespace nr
