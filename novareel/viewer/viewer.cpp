// The viewer's services: the message window routines and the fatal report.
#include "viewer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "input.h"
#include "platform/dos.h"
#include "platform/gfx.h"
#include "platform/platform.h"

namespace nr {

TextRect main_window_rect(const ScreenInfo& screen) {
  const snd::winspec& w = screen.windows[kMainWindow];
  return {w.top, w.left, w.bottom, w.right};
}

void show_message(ViewerCore& v, const char* text, int16_t colour) {
  if (v.message_observer) v.message_observer(text, colour);
  const int16_t previous = snd::wcurrent();
  snd::wselect(kMessageWindow);
  snd::wclear(kMessageWindow);
  int16_t old_colour = -1;
  if (colour >= 0) old_colour = gfx::settextcolor(colour);
  snd::wprintf("%s", text);
  if (old_colour >= 0) gfx::settextcolor(old_colour);
  snd::wselect(previous);
}

void wait_any_key() {
  const int16_t previous = snd::wcurrent();
  snd::wselect(kMessageWindow);
  gfx::settextcolor(12);
  snd::wprintf("\nPress any Key.....");
  while (dos::getch() == 0) dos::getch();  // an extended key: 0, then its scan code
  snd::wselect(previous);
}

namespace {

// The message of a fatal code with its "%s" filled; empty for a code outside the table.
std::string fatal_message(int16_t code, const char* text) {
  const char* t = text != nullptr ? text : "";
  char line[1024];
  switch (code) {
    case kFatalFileOpening:
      std::snprintf(line, sizeof line, "File opening error on %s : %s", t, std::strerror(errno));
      break;
    case kFatalNoFontDirectory:
      std::snprintf(line, sizeof line, "No directory for %s specified", t);
      break;
    case kFatalRegisterFonts:
      std::snprintf(line, sizeof line, "-ve status returned from _registerfonts(%s)", t);
      break;
    case kFatalSetFont:
      std::snprintf(line, sizeof line, "Fail status returned from _setfont(%s)", t);
      break;
    case kFatalVideoMode:
      std::snprintf(line, sizeof line, "Unable to set graphics video mode");
      break;
    case kFatalProgramError:
      std::snprintf(line, sizeof line, "Program error '%s'", t);
      break;
    case kFatalMemory:
      std::snprintf(line, sizeof line, "Memory allocation (malloc()) error");
      break;
    case kFatalSctSize:
      std::snprintf(line, sizeof line, "Unexpected size of SCT (not a data file ?)");
      break;
    case kFatalUnknownMode:
      std::snprintf(line, sizeof line, "Unknown sounding mode : %s", t);
      break;
    case kFatalFileReading:
      std::snprintf(line, sizeof line, "File Reading Error");
      break;
    default:
      return "";
  }
  return line;
}

}  // namespace

std::string fatal_report_text(int16_t code, const char* text, int line, const char* module) {
  char head[64];
  std::snprintf(head, sizeof head, "*** NOVAREEL ERROR ***   code : %i\n\n", code);
  char tail[128];
  std::snprintf(tail, sizeof tail, "\n\nSource file  %s  Line %i\n\n", module, line);
  return head + fatal_message(code, text) + tail;
}

std::string fatal_report_text(const FatalError& error) {
  if (!error.library)
    return fatal_report_text(error.code, error.text.c_str(), error.line, error.module.c_str());
  const char* message = error.code >= 0 && error.code < snd::kErrorCodes
                            ? snd::snderrmsg[error.code]
                            : "Unknown error";
  char line[256];
  std::snprintf(line, sizeof line, "*** Error ***  %s  Sounding aborted  (%s:%i)\n", message,
                error.module.c_str(), error.line);
  return line;
}

void fatal_report(const ViewerCore& v, int16_t code, const char* text, int line,
                  const char* module) {
  const std::string report = fatal_report_text(code, text, line, module);
  snd::wselect(kMainWindow);
  snd::wclear(kMainWindow);
  snd::wprintf("%s", report.c_str());
  wait_any_key();
  // The terminal's restore at exit takes the screen away: the report stays on standard error.
  platform::say_after_restore(stderr, report);
  gfx::displaycursor(gfx::kCursorOn);
  gfx::setvideomoderows(v.screen.text_mode, v.screen.text_mode_rows);
}

void fatal_error(const ViewerCore& v, int16_t code, const char* text, int line,
                 const char* module) {
  fatal_report(v, code, text, line, module);
  platform::exit(0);
}

void raise_fatal(ViewerCore& v, FatalError error) {
  if (!v.fatal) v.fatal = std::move(error);
}

void end_with_fatal(const ViewerCore& v, const FatalError& error) {
  if (error.library)
    snd::snderror(error.code, static_cast<int16_t>(error.line), error.module.c_str());
  fatal_error(v, error.code, error.text.c_str(), error.line, error.module.c_str());
}

}  // namespace nr
