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

namespace {

// The message that ends the program, written once the screen is given back.
std::string& closing_message() {
  static std::string text;
  return text;
}

void write_closing_message() {
  std::fputs(closing_message().c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

void end_with_message(int status, const std::string& text) {
  closing_message() = text + "\n";
  // Registered after the platform's own exit hook, so it runs once the screen is restored
  // (platform::exit restores it before the process exit handlers run).
  std::atexit(write_closing_message);
  platform::exit(status);
}

int readkey() {
  const int c = dos::getch();
  if (c == 0) dos::getch();
  return c;
}

}  // namespace pv
