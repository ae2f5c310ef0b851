// novareel's start-up: the mouse, the viewer's screen with its fonts (FONTS, or the font
// question), the exit routine that gives the screen back, the frame.
#include <cstdlib>
#include <string>

#include "app.h"
#include "display.h"
#include "input.h"
#include "loader.h"
#include "platform/font_paths.h"
#include "platform/gfx.h"
#include "platform/platform.h"
#include "sndgio.h"

namespace nr {

namespace {

constexpr const char* kModule = "NR_MAIN";
constexpr const char* kFontFiles = "*.FON";

// The font directory: FONTS, or the answer to the question.
std::string font_directory(const ViewerCore& v) {
  if (const char* env = std::getenv("FONTS"); env != nullptr) return env;
  snd::wprintf("No '%s' enviroment variable set.\n\nWhich directory is %s in ? > ", "FONTS",
               kFontFiles);
  const char* answer = snd::lineinput(fonts::default_font_directory().c_str());
  if (answer == nullptr) fatal_error(v, kFatalNoFontDirectory, kFontFiles, __LINE__, kModule);
  return answer;
}

}  // namespace

void start_up(ViewerContext& ctx) {
  ScreenInfo& s = ctx.screen;
  s.mouse_present = snd::init_mouse() != 0;

  const gfx::VideoConfig text = gfx::getvideoconfig();
  s.text_mode = text.mode;
  s.text_mode_rows = text.numtextrows;
  platform::at_exit([&ctx] {
    gfx::displaycursor(gfx::kCursorOn);
    gfx::setvideomoderows(ctx.screen.text_mode, ctx.screen.text_mode_rows);
    close_sounding(ctx);
  });
  // Device errors already reach the program as failed calls here; there is no DOS prompt to
  // keep off the screen.

  if (const auto failure = set_up_screen(ctx, [&ctx] { return font_directory(ctx); }))
    fatal_error(ctx, failure->code, failure->text.c_str(), failure->line, kModule);
  redraw_frame(ctx);
  snd::show_pointer();
}

}  // namespace nr
