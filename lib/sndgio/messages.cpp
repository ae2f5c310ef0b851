// The error table and fatal report, the log routines and their device choice (LOGDEVICE),
// and the clock-time text.
#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/dos.h"
#include "sndgio.h"

namespace snd {

const char* const snderrmsg[kErrorCodes] = {
    "Memory allocation error",
    "File opening error",
    "Unable to load font file",
    "Modes do not match",
    "Too few com line params",
    "Too many pulse sets",
    "TSG (CRAM) load error",
    "SKY load error",
    "RSweep parameter out of bounds",
    "SSweep parameter out of bounds",
    "Zero/neg value with log axis",
    "NULL pointer operation",
    "SKY program error ",
    "AGCC Invalid",
    "Error in CONFIG.DEF",
    "TSG TxRate simulation in illegal state",
    "Unable to install ^Brk handler",
};

namespace {

constexpr const char* kUnknownError = "Unknown error";

// Weekday of the previous time-stamped message; 7 so that the first one carries the date line.
int last_weekday = 7;

// Writes to a freshly chosen device and closes it again when it is a file of its own.
int vlprintf(const char* format, va_list args) {
  FILE* device = getlogdevice();
  int count = std::vfprintf(device, format, args);
  if (is_standard_log_stream(device)) {
    if (std::fflush(device) != 0) count = -1;
  } else if (std::fclose(device) != 0) {
    count = -1;  // the text did not reach the file
  }
  return count;
}

}  // namespace

bool is_standard_log_stream(FILE* f) {
  if (f == nullptr) return false;
  if (f == stdout || f == stderr) return true;
  FILE* printer = dos::printer_stream();
  return printer != nullptr && f == printer;
}

FILE* getlogdevice() {
  const char* name = std::getenv("LOGDEVICE");
  if (name == nullptr) return stderr;
  if (strcasecmp(name, "stdout") == 0) return stdout;
  if (strcasecmp(name, "stderr") == 0) return stderr;
  // The printer device names open the printer, as they did as file names on DOS.
  if (strcasecmp(name, "stdprn") == 0 || dos::is_printer_name(name)) {
    if (FILE* printer = dos::printer_stream()) return printer;
  } else if (FILE* file = std::fopen(name, "a")) {
    return file;
  }
  std::printf("Error setting %s as logdevice\n", name);
  std::fflush(stdout);
  return stderr;
}

int lprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int count = vlprintf(format, args);
  va_end(args);
  return count;
}

int ltprintf(const char* format, ...) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  char stamp[100] = "";
  bool have_time = localtime_r(&now, &local) != nullptr;
  if (have_time) std::strftime(stamp, sizeof stamp, "\n%a %d-%b-%y (%j)\n%H:%M:%S  ", &local);

  int total = 0;
  bool failed = false;
  auto add = [&](int n) {
    if (n < 0)
      failed = true;
    else
      total += n;
  };
  constexpr size_t kDateLine = 21;
  bool full_stamp = std::strlen(stamp) > kDateLine;
  if (have_time && local.tm_wday != last_weekday) add(lprintf("%21.21s", stamp));
  add(lprintf("%12s", full_stamp ? stamp + kDateLine : ""));
  if (have_time) last_weekday = local.tm_wday;

  va_list args;
  va_start(args, format);
  add(vlprintf(format, args));
  va_end(args);
  return failed ? -1 : total;
}

void snderror(int16_t code, int16_t line, const char* module) {
  const char* message = (code >= 0 && code < kErrorCodes) ? snderrmsg[code] : kUnknownError;
  lprintf("*** Error ***  %s  Sounding aborted  (%s:%i)\n", message,
          module != nullptr ? module : "sndgio", static_cast<int>(line));
  std::exit(1);
}

const char* timestr(int32_t t) {
  static char buffer[16];
  std::time_t when = t;
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) local = std::tm{};
  std::snprintf(buffer, sizeof buffer, "%02i:%02i:%02i", local.tm_hour, local.tm_min, local.tm_sec);
  return buffer;
}

}  // namespace snd
