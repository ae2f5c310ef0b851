// In-process harness of novareel's displays (see viewer_harness.h).
#include "viewer_harness.h"

#include <cstdio>
#include <memory>

#include "display.h"
#include "input.h"
#include "platform/font_paths.h"
#include "platform/gfx.h"
#include "platform/screen.h"
#include "platform/testing.h"
#include "sndgio.h"
#include "viewer.h"

namespace nr::testing {

bool start_viewer_screen(ViewerCore& v, std::string& error, const std::string& script, bool mouse) {
  if (!platform::install_headless(script.c_str(), mouse, error)) return false;
  snd::mouse = {};
  ScreenInfo& s = v.screen;
  s = ScreenInfo{};
  s.mouse_present = snd::init_mouse() != 0;
  const gfx::VideoConfig text = gfx::getvideoconfig();
  s.text_mode = text.mode;
  s.text_mode_rows = text.numtextrows;
  if (!enter_graphics_screen(s)) {
    error = "no 640 x 480 16-colour mode";
    return false;
  }
  return true;
}

bool register_viewer_fonts(std::string& error) {
  gfx::unregisterfonts();
  const std::string pattern = fonts::default_font_directory() + "*.FON";
  if (gfx::registerfonts(pattern.c_str()) > 0) return true;
  error = "no fonts in " + pattern;
  return false;
}

void open_viewer_windows(const ViewerCore& v) {
  const ScreenInfo& s = v.screen;
  snd::wopen(kMessageWindow, &s.windows[kMessageWindow]);
  snd::wopen(kMainWindow, &s.windows[kMainWindow]);
  if (s.mouse_present) snd::wopen(kLegendWindow, &s.windows[kLegendWindow]);
}

bool start_viewer_displays(ViewerContext& ctx, std::string& error) {
  if (!start_viewer_screen(ctx, error) || !register_viewer_fonts(error)) return false;
  open_viewer_windows(ctx);
  map_layout(ctx.map, ctx.screen, main_window_rect(ctx.screen));
  return true;
}

void stop_viewer_screen() {
  snd::wcloseall();
  gfx::unregisterfonts();
  gfx::setvideomode(gfx::kDefaultMode);
  platform::runtime::install(nullptr);
}

void choose_current_file(ViewerCore& v, const std::filesystem::path& dir, const std::string& name) {
  CurrentFile& f = v.current_file;
  f.data_dir = dir.string() + "/";
  f.current_name = name;
  ++f.current_index;
}

bool set_current_file(ViewerCore& v, const std::filesystem::path& dir, const std::string& name,
                      std::span<const uint8_t> bytes) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen((dir / name).c_str(), "wb"),
                                                            &std::fclose);
  if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size()) return false;
  choose_current_file(v, dir, name);
  return true;
}

int screen_pixel(int x, int y) {
  if (x < 0 || y < 0 || x >= platform::kGraphicsWidth || y >= platform::kGraphicsHeight) return -1;
  return platform::screen().pixels[size_t(y) * platform::kGraphicsWidth + size_t(x)];
}

std::string screen_row(int row) {
  const platform::Screen& s = platform::screen();
  std::string out;
  if (row < 1 || row > s.text_rows) return out;
  for (int c = 0; c < s.text_cols; ++c) out += char(s.cell(row - 1, c).ch);
  return out;
}

std::string message_row(int line) {
  std::string text = screen_row(line + 1);
  const int cols = platform::screen().text_cols;
  const size_t inner = cols > 2 ? size_t(cols - 2) : 0;
  text = text.size() > inner ? text.substr(1, inner) : "";
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace nr::testing
