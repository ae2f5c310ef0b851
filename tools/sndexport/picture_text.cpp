// The tEXt entries of a sounding's picture. Texts are taken from the file as bytes: a byte that
// is not printable Latin-1 (a control code, which tEXt forbids) becomes '?'. The times are the
// sounding's first pulse in UT, so the same file always gives the same picture.
#include "picture_text.h"

#include <cstdint>
#include <cstdio>
#include <ctime>

namespace sndexport {

namespace {

std::string printable(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto b = uint8_t(c);
    if (b < 0x20 || (b >= 0x7F && b < 0xA0)) c = '?';
  }
  return out;
}

// The UT calendar time of a sounding's time stamp (seconds since 1970).
std::tm utc(int32_t seconds) {
  const std::time_t when = seconds;
  std::tm tm{};
  gmtime_r(&when, &tm);
  return tm;
}

// 1995-05-03T00:00:00Z
std::string iso8601(int32_t seconds) {
  const std::tm tm = utc(seconds);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

// Wed, 03 May 1995 00:00:00 GMT, with English names whatever the locale.
std::string rfc1123(int32_t seconds) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::tm tm = utc(seconds);
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday % 7],
                tm.tm_mday, kMonths[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                tm.tm_sec);
  return text;
}

}  // namespace

PictureText picture_text(const snd::Sct& sct, const std::string& file_name, PictureKind kind) {
  const std::string station = printable(sct.site_code);
  const std::string when = iso8601(sct.first_pulse);
  const char* what = kind == PictureKind::Ionogram ? "Ionogram" : "Spotgrid map";
  return {
      {"Title", std::string(what) + " of " + (station.empty() ? "?" : station) + " at " + when},
      {"Description", printable(sct.description)},
      {"Source", "ionosonde at site " + station},
      {"Software", std::string("sndexport, ionosonde suite ") + SND_SUITE_VERSION},
      {"Creation Time", rfc1123(sct.first_pulse)},
      {"Station", station},
      {"Sounding Time", when},
      {"Mode", printable(sct.mode)},
      {"Source File", printable(file_name)},
  };
}

}  // namespace sndexport
