// Fatal report of the program.
#include "fatal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gfx.h"
#include "platform/platform.h"

namespace tracepen {

std::string fatal_line(int code, const char* text, const char* detail) {
  char line[600];
  const char* t = text != nullptr ? text : "";
  switch (code) {
    case kFatalOpen:
      std::snprintf(line, sizeof line, "File opening error on %s : %s", t,
                    detail != nullptr ? detail : "");
      break;
    case kFatalFontDir:
      std::snprintf(line, sizeof line, "No directory for %s specified", t);
      break;
    case kFatalRegister:
      std::snprintf(line, sizeof line, "-ve status returned from _registerfonts(%s)", t);
      break;
    case kFatalSetFont:
      std::snprintf(line, sizeof line, "Fail status returned from _setfont(%s)", t);
      break;
    case kFatalGraphics:
      std::snprintf(line, sizeof line, "Unable to set graphics video mode");
      break;
    default:
      std::snprintf(line, sizeof line, "Program error '%s'", t);
      break;
  }
  return line;
}

void fatal(int code, const char* text, int line) {
  const std::string detail = code == kFatalOpen ? std::strerror(errno) : "";
  gfx::setvideomode(gfx::kDefaultMode);
  char head[64];
  std::snprintf(head, sizeof head, "*** TRACEPEN ERROR ***   code : %i\n\n", code);
  char tail[96];
  std::snprintf(tail, sizeof tail, "\n\nSource file  %s  Line %i\n\n", "tracepen", line);
  // Written once the platform has given the terminal back, so that it stays on it.
  platform::say_after_restore(stdout, head + fatal_line(code, text, detail.c_str()) + tail);
  platform::exit(1);
}

}  // namespace tracepen
