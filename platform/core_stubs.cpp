// Temporary bodies of the platform services so that dependants link while the model is built.
#include "dos.h"
#include "gfx.h"
#include "platform.h"
#include "presenter.h"
#include "screen.h"

#include <cstdlib>

namespace gfx {
int16_t setvideomode(int16_t) { return 1; }
int16_t setvideomoderows(int16_t, int16_t) { return 25; }
int16_t settextrows(int16_t) { return 25; }
VideoConfig getvideoconfig() { return {}; }
void settextwindow(int16_t, int16_t, int16_t, int16_t) {}
void gettextwindow(int16_t*, int16_t*, int16_t*, int16_t*) {}
RowCol settextposition(int16_t, int16_t) { return {}; }
RowCol gettextposition() { return {}; }
int16_t settextcolor(int16_t) { return 0; }
int16_t gettextcolor() { return 0; }
int32_t setbkcolor(int32_t) { return 0; }
int32_t getbkcolor() { return 0; }
void outtext(const char*) {}
void outmem(const char*, int16_t) {}
int16_t wrapon(int16_t) { return 0; }
void clearscreen(int16_t) {}
int16_t displaycursor(int16_t) { return 0; }
int16_t settextcursor(int16_t) { return 0; }
int16_t gettextcursor() { return 0; }
void setviewport(int16_t, int16_t, int16_t, int16_t) {}
void setcliprgn(int16_t, int16_t, int16_t, int16_t) {}
XY setvieworg(int16_t, int16_t) { return {}; }
int16_t setwindow(bool, double, double, double, double) { return 0; }
XY getviewcoord(int16_t, int16_t) { return {}; }
XY getphyscoord(int16_t, int16_t) { return {}; }
XY getviewcoord_w(double, double) { return {}; }
XY getviewcoord_wxy(const WXY&) { return {}; }
WXY getwindowcoord(int16_t, int16_t) { return {}; }
XY moveto(int16_t, int16_t) { return {}; }
WXY moveto_w(double, double) { return {}; }
int16_t lineto(int16_t, int16_t) { return 0; }
int16_t lineto_w(double, double) { return 0; }
XY getcurrentposition() { return {}; }
WXY getcurrentposition_w() { return {}; }
int16_t setpixel(int16_t, int16_t) { return -1; }
int16_t setpixel_w(double, double) { return -1; }
int16_t getpixel(int16_t, int16_t) { return -1; }
int16_t rectangle(int16_t, int16_t, int16_t, int16_t, int16_t) { return 0; }
int16_t rectangle_w(int16_t, double, double, double, double) { return 0; }
int16_t setcolor(int16_t) { return 0; }
int16_t getcolor() { return 0; }
void setlinestyle(uint16_t) {}
uint16_t getlinestyle() { return 0xFFFF; }
int16_t setwritemode(int16_t) { return 0; }
int16_t getwritemode() { return 0; }
int32_t remappalette(int16_t, int32_t) { return -1; }
}  // namespace gfx

namespace dos {
bool kbhit() { return false; }
int getch() { return 27; }
uint32_t clock_ms() { return 0; }
void delay_ms(uint32_t) {}
unsigned findfirst(const char*, unsigned, FindData*) { return 18; }
unsigned findnext(FindData*) { return 18; }
std::string getcwd() { return "."; }
int chdir(const char*) { return -1; }
int64_t free_bytes(const char*) { return -1; }
int breakcheck(int) { return 0; }
void speaker_tone(int, int) {}
int mouse_reset() { return 0; }
void mouse_show() {}
void mouse_hide() {}
void mouse_get(int* x, int* y, int* b) { *x = *y = *b = 0; }
void mouse_set_position(int, int) {}
void mouse_set_xrange(int, int) {}
void mouse_set_yrange(int, int) {}
}  // namespace dos

namespace platform {
void init(const char*, Preference) {}
void at_exit(std::function<void()>) {}
void exit(int status) { std::exit(status); }
const Screen& screen() {
  static Screen s;
  return s;
}
uint32_t palette_rgb(const Screen&, int) { return 0; }
void render(const Screen&, bool, std::vector<uint32_t>& out) { out.clear(); }
char32_t cp437_to_unicode(uint8_t ch) { return ch; }
int unicode_to_cp437(char32_t ch) { return ch < 128 ? int(ch) : -1; }
std::span<const PresenterInfo> presenters() { return {}; }
}  // namespace platform
