// In-process harness of novareel's displays for tests, benchmarks and fuzz targets: the headless
// platform, the graphics mode and screen record as the program's start-up leaves them, the
// viewer's fonts, and a current file made from bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "display.h"

namespace nr::testing {

// Starts the headless platform with an input script ("" for none) and, when mouse is set, a
// mouse; sets the 640 x 480 16-colour mode and fills the context's screen record as start-up
// does: the text mode it left, pixels, text cells, character cell, mouse flag and the five
// window records. False, with the reason in error, when the platform or the mode cannot start.
bool start_viewer_screen(ViewerCore& v, std::string& error, const std::string& script = "",
                         bool mouse = false);
// Registers the viewer's bitmap fonts from the default font directory; false when none load.
bool register_viewer_fonts(std::string& error);
// Opens the message and main windows, and the legend window when a mouse is present, from
// their records in the context's screen record.
void open_viewer_windows(const ViewerCore& v);
// The three above in turn, without a script or mouse, and the map laid out in the main window:
// the screen the displays draw on; false, with the reason in error, when the screen or the
// fonts cannot start.
bool start_viewer_displays(ViewerContext& ctx, std::string& error);
// Undoes the above: windows closed, fonts unregistered, the default mode, no presenter.
void stop_viewer_screen();

// Makes `name` in dir the current file, under a new entry number, so the loader reads it anew.
void choose_current_file(ViewerCore& v, const std::filesystem::path& dir, const std::string& name);
// Writes bytes as `name` in dir and makes it the current file; false when it cannot be written.
bool set_current_file(ViewerCore& v, const std::filesystem::path& dir, const std::string& name,
                      std::span<const uint8_t> bytes);

// Readers of what was drawn. A screen pixel's colour whatever the view origin and clip region
// (-1 outside the screen); a text row (from 1) of the screen; line 1 or 2 of the message
// window, inside its frame, blanks at the right trimmed.
int screen_pixel(int x, int y);
std::string screen_row(int row);
std::string message_row(int line);

}  // namespace nr::testing
