// The worker's side: the viewer's own frame and displays draw one sounding on this process's
// screen model, from the state the set-up left (every file starts from the same state, so the
// picture depends on the file alone), and the screen is written after each display.
#include "draw.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "display.h"
#include "input.h"
#include "loader.h"
#include "picture.h"
#include "platform/font_paths.h"
#include "platform/gfx.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "platform/testing.h"
#include "sndgio.h"

namespace sndexport {

// Set up before the workers are forked; each worker draws on its own copy of the process.
nr::ViewerContext& viewer() {
  static nr::ViewerContext ctx;
  return ctx;
}

namespace {

// Messages in the error and warning colours are worth a line in the report.
bool is_warning(int16_t colour) {
  return colour == 4 || colour == 12;
}

std::string one_line(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  // Runs of blanks (a line end after a blank) become one.
  text.erase(
      std::unique(text.begin(), text.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
      text.end());
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void report(int fd, char kind, const std::string& text = "") {
  std::string line(1, kind);
  if (!text.empty()) line += '\t' + one_line(text);
  line += '\n';
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n <= 0) return;
    done += std::size_t(n);
  }
}

// The text the fatal report left in the main window, its lines joined.
std::string main_window_text() {
  const platform::Screen& s = platform::screen();
  const snd::winspec& w = viewer().screen.windows[nr::kMainWindow];
  std::string out;
  for (int row = w.top - 1; row < w.bottom && row < s.text_rows; ++row) {
    std::string line;
    for (int col = w.left - 1; col < w.right && col < s.text_cols; ++col)
      line += char(s.cell(row, col).ch);
    line = one_line(line);
    if (line.empty() || line.find("Press any Key") != std::string::npos) continue;
    if (!out.empty()) out += ' ';
    out += line;
  }
  return out;
}

bool picture(const std::string& path, int fd) {
  std::string error;
  if (write_picture(path, error)) return true;
  report(fd, 'E', error);
  return false;
}

}  // namespace

bool set_up_viewer(bool mouse, std::string& error) {
  if (!platform::install_headless("", mouse, error)) return false;
  gfx::setvideomode(gfx::kTextC80);
  nr::ViewerContext& ctx = viewer();
  nr::ScreenInfo& s = ctx.screen;
  s.mouse_present = snd::init_mouse() != 0;
  const gfx::VideoConfig text = gfx::getvideoconfig();
  s.text_mode = text.mode;
  s.text_mode_rows = text.numtextrows;
  const auto failure = nr::set_up_screen(ctx, [] {
    const char* env = std::getenv("FONTS");
    return env != nullptr ? std::string(env) : fonts::default_font_directory();
  });
  if (failure) {
    static constexpr const char* kWhat[] = {"", "", "cannot register the fonts ",
                                            "cannot select the font ",
                                            "cannot set the graphics mode"};
    error = std::string(failure->code >= 2 && failure->code <= 4 ? kWhat[failure->code] : "") +
            failure->text;
    return false;
  }
  // The frame as the viewer builds it before a file is drawn; every worker starts from it.
  nr::redraw_frame(ctx);
  return true;
}

void draw_and_exit(const Job& job, const Pictures& pictures, int report_fd) {
  static bool reported = false;
  static int fd = -1;
  fd = report_fd;
  // The displays' fatal report ends the process through the exit routines.
  platform::at_exit([] {
    if (!reported) report(fd, 'F', main_window_text());
  });
  std::vector<std::string> warnings;
  std::string last;
  nr::ViewerContext& ctx = viewer();
  ctx.message_observer = [&](const char* text, int16_t colour) {
    last = text != nullptr ? text : "";
    if (is_warning(colour)) warnings.push_back(last);
  };

  nr::CurrentFile& cf = ctx.current_file;
  cf.data_dir = job.dir;
  cf.current_name = job.name;
  ctx.file_list = {job.name};
  cf.current_index = 1;
  cf.loaded_index = 0;

  if (nr::open_sounding(ctx) == nullptr) {
    report(fd, 'P', last);
    reported = true;
    std::_Exit(0);
  }

  nr::DisplayState& state = ctx.display;
  bool written = true;
  // The map links to the ranges and frequencies of the ionogram drawn before it, as in the
  // viewer, where a file is always shown as an ionogram first.
  state.display_mode = nr::kIonogramDisplay;
  nr::draw_current(ctx);
  if (ctx.fatal) nr::end_with_fatal(ctx, *ctx.fatal);
  if (!pictures.ionogram.empty()) written = picture(pictures.ionogram, fd) && written;
  if (!pictures.map.empty()) {
    state.display_mode = nr::kMapDisplay;
    nr::draw_current(ctx);
    if (ctx.fatal) nr::end_with_fatal(ctx, *ctx.fatal);
    written = picture(pictures.map, fd) && written;
  }
  for (const std::string& w : warnings) report(fd, 'W', w);
  if (written) report(fd, 'D');
  reported = true;
  std::_Exit(0);
}

}  // namespace sndexport
