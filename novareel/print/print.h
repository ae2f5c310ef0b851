// PCL screen dumps of the graphics screen to the printer port: F5 half size, F6 full page,
// F7 small size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "viewer.h"

namespace nr {

struct PrintState;
// The handler of F5, F6 and F7; returns EV_REDRAW_ALL.
int16_t print_screen(ViewerCore& v, PrintState& print, uint16_t key);

// Result codes of the printing routines. Any other non-zero result is a reduced printer status.
constexpr int16_t kPrintDone = 0;
constexpr int16_t kSetupValueOutOfRange = 1000;
constexpr int16_t kSetupFunctionInvalid = 1001;
constexpr int16_t kDumpFunctionInvalid = 2000;
constexpr int16_t kDumpVideoModeInvalid = 2001;
constexpr int16_t kPrintNoMemory = 2002;
constexpr int16_t kPrintAborted = 2007;

// Reduced printer status bits (0 = ready).
constexpr int16_t kPrinterTimedOut = 0x01;
constexpr int16_t kPrinterIoError = 0x08;
constexpr int16_t kPrinterNotSelected = 0x10;
constexpr int16_t kPrinterOutOfPaper = 0x20;

// Setup functions of printer_setup.
constexpr int16_t kSetupRasterWidth = 1002;    // ESC*r#S, dots, 0 or more
constexpr int16_t kSetupResolution = 1006;     // ESC*t#R, 90 or 180 dots per inch
constexpr int16_t kSetupPlanes = 1007;         // ESC*r#U, 1 to 4
constexpr int16_t kSetupStartRaster = 1008;    // ESC*r#A, 0 left margin, 1 current position
constexpr int16_t kSetupEndRaster = 1009;      // ESC*r0B whatever the value
constexpr int16_t kSetupSendPlane = 1010;      // ESC*b#V, byte count, 0 or more
constexpr int16_t kSetupSendLastPlane = 1011;  // ESC*b#W, byte count, 0 or more
constexpr int16_t kSetupHorizontal = 1019;     // ESC&a#H, decipoints, 0 to 5759
constexpr int16_t kSetupMoveVertical = 1022;   // ESC&a%+dV, decipoints, -8639 to 8639

// Dump functions of screen_dump.
constexpr int16_t kDumpHalfSize = 2003;
constexpr int16_t kDumpSmall = 2005;
constexpr int16_t kDumpFullPage = 2006;

// A printer palette: 16 entries of red, green and blue parameters.
using PrinterPalette = std::array<std::array<int16_t, 3>, 16>;
extern const PrinterPalette kHalfSizePalette;     // sent for F5, 4 planes
extern const PrinterPalette kEightColourPalette;  // sent for F6 and F7, 3 planes
// Printer colour index of each screen colour in the small print.
extern const std::array<uint8_t, 16> kSmallPrintColourMap;
// Full-page dither: for each screen colour three rows of three printer colour indices.
extern const uint8_t kFullPageDither[16][3][3];

// Where the next small print goes: none placed yet, then left and right alternate.
enum class SmallPlace { Start, Left, Right };

// The printing state of one viewer.
struct PrintState {
  SmallPlace small_place = SmallPlace::Start;
  // The last palette sent other than the eight-colour one.
  PrinterPalette current_palette = kHalfSizePalette;
  // The colour map of the plain raster of the small print.
  std::array<uint8_t, 16> colour_map = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
};

// The printer's BIOS status reduced to its problem bits; 0 = ready.
int16_t printer_status();
// Sends the bytes one by one; stops at the first byte whose reduced status is not 0 and
// returns that status, else 0.
int16_t printer_send(const uint8_t* bytes, size_t length);
// Checks the value of a setup function and sends its escape sequence; returns 0,
// kSetupValueOutOfRange, kSetupFunctionInvalid or the printer status.
int16_t printer_setup(int16_t function, int value);
// Sends the number of planes (3 for the eight-colour palette, else 4) and the 16 entries; a
// palette other than the eight-colour one becomes the current palette. Returns 0 or the first
// failure.
int16_t send_palette(PrintState& print, const PrinterPalette& table);
// One dump of the screen (kDumpHalfSize, kDumpSmall, kDumpFullPage); returns a result code.
int16_t screen_dump(PrintState& print, int16_t function);
// The message of a non-zero result code.
const char* printer_message_text(int16_t result);
// Writes the message of a non-zero result code in the current text window.
void printer_message(int16_t result);

}  // namespace nr
