// Small helpers shared by the browser's screens and reports: calendar-time text, 32-bit derived
// values, positioned output into the current window and whole-key reads.
#include <cstdarg>
#include <cstdlib>
#include <ctime>

#include "platform/dos.h"
#include "platform/gfx.h"
#include "platform/platform.h"
#include "pulsview.h"

namespace pv {

std::string calendar_text(int32_t t) {
  const std::time_t tt = t;
  std::tm tm{};
  if (!localtime_r(&tt, &tm)) return "\n";
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[tm.tm_wday % 7],
                kMonths[tm.tm_mon % 12], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                1900 + tm.tm_year);
  return buf;
}

int32_t duration(const snd::Sct& sct) {
  return static_cast<int32_t>(static_cast<uint32_t>(sct.last_pulse) -
                              static_cast<uint32_t>(sct.first_pulse));
}

void colour(int16_t c) {
  gfx::settextcolor(c);
}

void at(int16_t row, int16_t col, const char* format, ...) {
  gfx::settextposition(row, col);
  char buf[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  snd::wprintf("%s", buf);
}

void end_with_message(int status, const std::string& text) {
  // Written once the screen is given back, so that the terminal's restore does not wipe it.
  platform::say_after_restore(stderr, text + "\n");
  platform::exit(status);
}

int readkey() {
  const int c = dos::getch();
  if (c == 0) dos::getch();
  return c;
}

}  // namespace pv
