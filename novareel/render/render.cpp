// Drawing a sounding into a screen context of its own: the headless screen set up as novareel's
// start-up leaves it, the file opened through the loader and drawn by the displays, and the
// picture read back from the screen context.
#include "render.h"

#include <algorithm>
#include <cstdlib>

#include "display.h"
#include "input.h"
#include "loader.h"
#include "platform/font_paths.h"
#include "platform/gfx.h"
#include "platform/screen_context.h"

namespace nr {

namespace {

// Messages in the error and warning colours.
bool is_warning(int16_t colour) {
  return colour == 4 || colour == 12;
}

RenderedPicture read_picture(const platform::ScreenContext& screen) {
  RenderedPicture p;
  const auto pixels = screen.picture();
  p.pixels.assign(pixels.begin(), pixels.end());
  p.pixels.resize(std::size_t(RenderedPicture::kWidth) * RenderedPicture::kHeight, 0);
  for (std::size_t i = 0; i < p.palette.size(); ++i) {
    const platform::Rgb6 c = screen.palette()[i];
    p.palette[i] = {c.r, c.g, c.b};
  }
  return p;
}

// The screen and viewer as novareel's start-up leaves them before a file is drawn; false with
// the reason in error when they cannot be set up.
bool set_up(ViewerContext& ctx, const RenderOptions& options, bool register_fonts,
            std::string& error) {
  gfx::setvideomode(gfx::kTextC80);
  gfx::setgtextvector(1, 0);  // the one drawing setting a mode leaves as it was
  snd::mouse = {};
  ScreenInfo& s = ctx.screen;
  s.mouse_present = snd::init_mouse() != 0;
  const gfx::VideoConfig text = gfx::getvideoconfig();
  s.text_mode = text.mode;
  s.text_mode_rows = text.numtextrows;
  const auto failure = set_up_screen(
      ctx,
      [&options] {
        if (!options.font_directory.empty()) return options.font_directory;
        const char* env = std::getenv("FONTS");
        return env != nullptr ? std::string(env) : fonts::default_font_directory();
      },
      register_fonts);
  if (failure) {
    switch (failure->code) {
      case kFatalRegisterFonts:
        error = "cannot register the fonts " + failure->text;
        break;
      case kFatalSetFont:
        error = "cannot select the font " + failure->text;
        break;
      default:
        error = "cannot set the graphics mode";
        break;
    }
    return false;
  }
  redraw_frame(ctx);
  return true;
}

}  // namespace

uint32_t RenderedPicture::rgb(int index) const {
  const auto& c = palette[std::size_t(index & 15)];
  auto eight = [](uint8_t six) { return uint32_t((six & 63) << 2 | (six & 63) >> 4); };
  return eight(c[0]) << 16 | eight(c[1]) << 8 | eight(c[2]);
}

const RenderedPicture* RenderResult::picture(RenderKind kind) const {
  const auto& p = kind == RenderKind::Ionogram ? ionogram : map;
  return p ? &*p : nullptr;
}

SoundingRenderer::SoundingRenderer(RenderOptions options) : options_(std::move(options)) {}
SoundingRenderer::~SoundingRenderer() = default;

RenderResult SoundingRenderer::render(const std::string& dir, const std::string& name,
                                      bool ionogram, bool map) {
  RenderResult result;
  if (!screen_) {
    screen_ = std::make_unique<platform::ScreenContext>(
        platform::ScreenContext::Options{.mouse = options_.mouse == MouseLayout::Legend});
  }
  platform::ScreenContext& screen = *screen_;
  const platform::CurrentContext current(screen);
  ViewerContext ctx;
  if (!set_up(ctx, options_, !fonts_registered_, result.message)) {
    result.status = RenderStatus::SetupFailed;
    return result;
  }
  fonts_registered_ = true;

  std::string last;
  ctx.message_observer = [&](const char* text, int16_t colour) {
    last = text != nullptr ? text : "";
    if (is_warning(colour)) result.warnings.push_back(last);
  };
  CurrentFile& cf = ctx.current_file;
  cf.data_dir = dir;
  cf.current_name = name;
  ctx.file_list = {name};
  cf.current_index = 1;
  cf.loaded_index = 0;
  if (open_sounding(ctx) == nullptr) {
    result.status = RenderStatus::PassedOver;
    result.message = last;
    return result;
  }

  // The map links to the ranges and frequencies of the ionogram drawn before it, as in the
  // viewer, where a file is always shown as an ionogram first.
  const auto draw = [&](int16_t mode) {
    ctx.display.display_mode = mode;
    draw_current(ctx);
    if (!ctx.fatal) return true;
    result.status = RenderStatus::Fatal;
    result.message = fatal_report_text(*ctx.fatal);
    result.ionogram.reset();
    return false;
  };
  if (!draw(kIonogramDisplay)) return result;
  if (ionogram) result.ionogram = read_picture(screen);
  if (map) {
    if (!draw(kMapDisplay)) return result;
    result.map = read_picture(screen);
  }
  return result;
}

RenderResult SoundingRenderer::render(const std::string& path, RenderKind kind) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return render(dir, name, kind == RenderKind::Ionogram, kind == RenderKind::Map);
}

RenderResult render_sounding(const std::string& path, RenderKind kind, MouseLayout mouse) {
  RenderOptions options;
  options.mouse = mouse;
  return SoundingRenderer(options).render(path, kind);
}

}  // namespace nr
