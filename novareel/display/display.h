// The viewer's screen and what it draws, shared by novareel and the tools that draw as it does:
// the viewer context that holds all of one viewer's state, the graphics mode, text windows,
// fonts and palette of start-up, the frame with its function-key legend and the drawing of the
// current file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "iono.h"
#include "map.h"
#include "print.h"
#include "sndgio.h"
#include "viewer.h"

namespace nr {

// A screen rectangle in pixels, bounds included.
struct PixelRect {
  int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The function-key legend: the page shown, its geometry and the hit table of the legend last
// drawn.
struct LegendState {
  struct Button {
    PixelRect rect;
    uint16_t code = 0;
  };
  int page = 0;
  PixelRect area;
  int16_t button_height = 0;
  std::vector<Button> buttons;
};

// Everything one viewer keeps for its run: the services' records (screen record, file and
// skip lists, current file, display state, loader), the ionogram with its graph and zoom
// memory, the map with its data link to that ionogram, the printing state, the legend and the
// file list's picker. The program's main owns one and hands it down; viewers in one process
// (one per thread, each on its own screen) share nothing. Neither copied nor moved: the map's
// data link points at the ionogram beside it.
struct ViewerContext : ViewerCore {
  ViewerContext() { map.linked_ionogram = &iono.state; }
  ViewerContext(const ViewerContext&) = delete;
  ViewerContext& operator=(const ViewerContext&) = delete;

  IonoContext iono;
  MapContext map;
  PrintState print;
  LegendState legend;
  snd::PickerView list_view;    // the file list's view, kept between visits
  bool directory_read = false;  // DATADIR is read at the first directory prompt only
};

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
// are appended), selects the viewer's font, changes the palette, lays out the map and takes the
// legend row of the fixed-frequency plots from TEXTMODE. ctx.screen.mouse_present must be set
// before. Without register_fonts the fonts registered on this screen before are kept (and
// font_directory is not asked). Returns the failing step, if any.
std::optional<SetupFailure> set_up_screen(ViewerContext& ctx,
                                          const std::function<std::string()>& font_directory,
                                          bool register_fonts = true);

// Rebuilds the text windows and, with a mouse, the legend (EV_REDRAW_ALL).
void redraw_frame(ViewerContext& ctx);
// Draws the current file in the current display mode; returns the drawing's result.
int16_t draw_current(ViewerContext& ctx);

// The function-key legend (legend.cpp).
void draw_legend(ViewerContext& ctx);
void next_legend_page(ViewerContext& ctx);
// A mouse change turned into an input code: EV_GET_KEY without the left button, Enter outside
// the legend or between its buttons, else the button's code.
uint16_t legend_hit(const ViewerContext& ctx);
// The legend's pixel rectangle from window 3's record (redraw_frame).
void set_legend_geometry(ViewerContext& ctx);
int16_t legend_page(const ViewerContext& ctx);

}  // namespace nr
