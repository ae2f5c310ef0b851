// The viewer's screen and what it draws, shared by novareel and the tools that draw as it does:
// the graphics mode, text windows, fonts and palette of start-up, the frame with its
// function-key legend, the one display state and the drawing of the current file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "viewer.h"

namespace nr {

// A start-up step that failed: the fatal code, its text and the reporting line.
struct SetupFailure {
  int16_t code = 0;
  std::string text;
  int line = 0;
};

// The five window records of the screen in `s` (rows 1 to s.text_rows; with a mouse the main
// window ends at column 74 and the legend takes columns 75 to 80).
void build_window_records(ScreenInfo& s);

// Sets the 640 x 480 16-colour mode with the most text rows and fills the screen record's sizes,
// cell and window records; false when no such mode can be set.
bool enter_graphics_screen(ScreenInfo& s);

// Sets the 640 x 480 16-colour mode with the most text rows, fills the screen record and the
// window records, registers the fonts of font_directory() (a directory; a separator and "*.FON"
// are appended), selects the viewer's font, changes the palette and lays out the map.
// screen_info().mouse_present must be set before. Returns the failing step, if any.
std::optional<SetupFailure> set_up_screen(const std::function<std::string()>& font_directory);

// The one display state of the run.
DisplayState& display_state();

// Rebuilds the text windows and, with a mouse, the legend (EV_REDRAW_ALL).
void redraw_frame();
// Draws the current file in the current display mode; returns the drawing's result.
int16_t draw_current();

// The function-key legend (legend.cpp).
void draw_legend();
void next_legend_page();
// A mouse change turned into an input code: EV_GET_KEY without the left button, Enter outside
// the legend or between its buttons, else the button's code.
uint16_t legend_hit();
// The legend's pixel rectangle from window 3's record (redraw_frame).
void set_legend_geometry();
int16_t legend_page();

}  // namespace nr
