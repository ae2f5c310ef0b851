// Graphics and text services of the PC graphics library the programs were written against:
// video modes, text windows and output, viewport and world-window drawing, palette and
// registered bitmap fonts. Everything works on the in-memory screen model; a presenter shows it.
#pragma once

#include <cstdint>

namespace gfx {

// Video modes.
constexpr int16_t kDefaultMode = -1;  // the mode in force when the program started
constexpr int16_t kMaxResMode = -3;   // graphics mode of the highest resolution (640 x 480 x 16)
constexpr int16_t kTextC80 = 3;       // 80-column colour text
constexpr int16_t kVRes16Color = 18;  // 640 x 480, 16 colours
constexpr int16_t kMaxTextRows = -1;  // row request: the largest number the adapter offers

constexpr int16_t kAdapterVGA = 0x0008;
constexpr int16_t kMonitorColor = 0x0018;

struct VideoConfig {
  int16_t numxpixels = 0;
  int16_t numypixels = 0;
  int16_t numtextcols = 0;
  int16_t numtextrows = 0;
  int16_t numcolors = 0;
  int16_t bitsperpixel = 0;
  int16_t numvideopages = 0;
  int16_t mode = 0;
  int16_t adapter = 0;
  int16_t monitor = 0;
  int16_t memory = 0;
};

struct RowCol {
  int16_t row = 0;
  int16_t col = 0;
};
struct XY {
  int16_t xcoord = 0;
  int16_t ycoord = 0;
};
struct WXY {
  double wx = 0;
  double wy = 0;
};

// Sets a mode; returns non-zero on success, 0 when the presenter cannot show it.
int16_t setvideomode(int16_t mode);
// Sets a mode with a number of text rows (or kMaxTextRows); returns the rows, 0 on failure.
int16_t setvideomoderows(int16_t mode, int16_t rows);
// Sets the text rows of the present mode; returns the rows set, 0 on failure.
int16_t settextrows(int16_t rows);
VideoConfig getvideoconfig();

// Text. Rows and columns from 1; positions are relative to the text window and clamped to it.
void settextwindow(int16_t r1, int16_t c1, int16_t r2, int16_t c2);
void gettextwindow(int16_t* r1, int16_t* c1, int16_t* r2, int16_t* c2);
RowCol settextposition(int16_t row, int16_t col);  // returns the previous position
RowCol gettextposition();
int16_t settextcolor(int16_t colour);  // 0-31, 16 added = blinking; returns the previous
int16_t gettextcolor();
// Text mode: a colour index 0-7. Graphics mode: 0x00BBGGRR (6-bit parts), becomes palette entry 0.
int32_t setbkcolor(int32_t colour);
int32_t getbkcolor();
void outtext(const char* text);                 // "\n" starts a new line; scrolls at the bottom
void outmem(const char* text, int16_t length);  // raw characters, no control character interpreted
constexpr int16_t kWrapOff = 0;
constexpr int16_t kWrapOn = 1;
int16_t wrapon(int16_t on);  // returns the previous setting
constexpr int16_t kClearScreen = 0;
constexpr int16_t kClearViewport = 1;
constexpr int16_t kClearWindow = 2;
void clearscreen(int16_t area);
constexpr int16_t kCursorOff = 0;
constexpr int16_t kCursorOn = 1;
int16_t displaycursor(int16_t on);  // returns the previous setting
constexpr int16_t kCursorUnderline = 0x0707;
constexpr int16_t kCursorHidden = 0x2000;
int16_t settextcursor(int16_t shape);  // returns the previous shape
int16_t gettextcursor();

// Drawing. Physical coordinates are screen pixels; view coordinates are relative to the view
// origin; world coordinates are the real-valued window over the viewport (y grows upward).
void setviewport(int16_t x1, int16_t y1, int16_t x2, int16_t y2);  // clip and origin
void setcliprgn(int16_t x1, int16_t y1, int16_t x2, int16_t y2);   // clip only
XY setvieworg(int16_t x, int16_t y);                               // returns the previous origin
// Sets the world window over the viewport; invert true: y grows upward. Returns 0 on failure.
int16_t setwindow(bool invert, double wx1, double wy1, double wx2, double wy2);
XY getviewcoord(int16_t x, int16_t y);  // physical to view
XY getphyscoord(int16_t x, int16_t y);  // view to physical
XY getviewcoord_w(double wx, double wy);
XY getviewcoord_wxy(const WXY& w);
WXY getwindowcoord(int16_t x, int16_t y);  // view to world

XY moveto(int16_t x, int16_t y);  // returns the previous position
WXY moveto_w(double wx, double wy);
int16_t lineto(int16_t x, int16_t y);  // non-zero when anything was drawn
int16_t lineto_w(double wx, double wy);
XY getcurrentposition();
WXY getcurrentposition_w();

int16_t setpixel(int16_t x, int16_t y);  // returns the previous colour, -1 when clipped
int16_t setpixel_w(double wx, double wy);
int16_t getpixel(int16_t x, int16_t y);  // -1 outside the clip region
constexpr int16_t kBorder = 2;
constexpr int16_t kFillInterior = 3;
int16_t rectangle(int16_t control, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int16_t rectangle_w(int16_t control, double wx1, double wy1, double wx2, double wy2);

int16_t setcolor(int16_t colour);  // returns the previous
int16_t getcolor();
void setlinestyle(uint16_t mask);  // 0xFFFF solid, 0xAAAA dotted
uint16_t getlinestyle();
constexpr int16_t kGOr = 0;
constexpr int16_t kGAnd = 1;
constexpr int16_t kGPreset = 2;
constexpr int16_t kGPset = 3;
constexpr int16_t kGXor = 4;
int16_t setwritemode(int16_t mode);  // returns the previous
int16_t getwritemode();

// Palette entry to 0x00BBGGRR with 6-bit parts; returns the previous value, -1 on failure.
int32_t remappalette(int16_t index, int32_t colour);

// Registered bitmap fonts.
int16_t registerfonts(const char* pattern);  // number of faces registered, negative when none
void unregisterfonts();
int16_t setfont(const char* options);  // e.g. "b h10 t'courier'"; negative on failure
void outgtext(const char* text);       // at the graphics position, in the drawing colour
int16_t getgtextextent(const char* text);
XY setgtextvector(int16_t x, int16_t y);  // (1,0) (0,1) (0,-1) (-1,0); returns the previous

}  // namespace gfx
