// The window presenter. The screen is rendered into a picture of display pixels, the text
// cursor and the mouse pointer are drawn over that copy, and the picture is scaled into the
// window (whole multiples where they fit, aspect kept). Waiting blocks in SDL_WaitEventTimeout,
// waking only for input and for the blink phases.
#include "window_presenter.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "keymap_sdl.h"
#include "platform/utf8.h"
#include "window_picture.h"

#ifdef SND_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace platform {

namespace {

constexpr uint32_t kBlinkPhaseMs = 267;   // text blink: about 1.9 Hz, as on VGA
constexpr uint32_t kCursorPhaseMs = 133;  // cursor blink: twice that
constexpr uint32_t kMinFrameMs = 10;      // polls redraw at most this often
constexpr int kAudioRate = 22050;

#ifdef SND_HAVE_X11
// X errors about windows already gone, or while the window is taken down, are of no
// consequence; Xlib's default handler would end the process with status 1 from inside SDL.
int ignore_x_error(Display*, XErrorEvent*) {
  return 0;
}
#endif

class WindowPresenter final : public Presenter {
 public:
  WindowPresenter() = default;
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;
  ~WindowPresenter() override { shutdown(); }

  bool open(const char* title, std::string& error);

  void present(const Screen& s) override;
  void wait_events(int timeout_ms, bool reading, std::vector<InputEvent>& out) override;
  uint32_t now_ms() override { return SDL_GetTicks() - start_ticks_; }
  void tone(int freq, int ms) override;
  void warp_pointer(int x, int y) override;
  void show_pointer(bool visible, int x, int y) override;
  void shutdown() override;

 private:
  bool blink_phase() { return (now_ms() / kBlinkPhaseMs) % 2 == 0; }
  bool cursor_phase() { return (now_ms() / kCursorPhaseMs) % 2 == 0; }
  // Whether the picture changes with the clock: blinking cells or a shown text cursor.
  bool animated(const Screen& s) const;
  bool up_to_date(const Screen& s);
  void draw(const Screen& s);
  void handle(const SDL_Event& ev, std::vector<InputEvent>& out);
  void mouse_event(InputEvent::Kind kind, int wx, int wy, std::vector<InputEvent>& out);
  PictureRect picture_rect();  // in window coordinates

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_w_ = 0, texture_h_ = 0;
  SDL_AudioDeviceID audio_ = 0;
  bool audio_tried_ = false;
  bool sdl_up_ = false;
  uint32_t start_ticks_ = 0;

  std::vector<uint32_t> picture_;
  int pic_w_ = 640, pic_h_ = 400;
  // What the last frame showed, so unchanged frames are skipped.
  uint64_t drawn_generation_ = ~uint64_t{0};
  bool drawn_blink_ = false, drawn_cursor_ = false;
  bool drawn_pointer_visible_ = false;
  int drawn_pointer_x_ = -1, drawn_pointer_y_ = -1;
  uint32_t drawn_at_ = 0;
  bool dirty_ = true;     // the window needs a redraw whatever the screen did
  bool pending_ = false;  // a change was left undrawn by the frame limit
  bool animated_ = false;

  bool pointer_visible_ = false;
  int pointer_x_ = 0, pointer_y_ = 0;
  int buttons_ = 0;
};

bool WindowPresenter::open(const char* title, std::string& error) {
  // Under a heavy load SDL's check for the X server now and then fails although the server is
  // there, and SDL falls back to its offscreen driver: a display that is named gets a few tries.
  const bool display_named = window_display_named();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (!display_named && !(asked && *asked)) {
    // Nothing to connect to: say so in one line, before SDL's probes print their own.
    error = "cannot open a window: no display";
    return false;
  }
  constexpr int kTries = 5;
#ifdef SND_HAVE_X11
  // Xlib's default handler ends the process at any X error, even one of no consequence, such as
  // a wake-up SDL sent to the window just before it went. SDL keeps the handler it finds at
  // start as the one to fall back on, so it is set before SDL starts.
  XSetErrorHandler(ignore_x_error);
#endif
  for (int attempt = 1;; ++attempt) {
    // The platform handles the signals itself; SDL must not turn them into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    sdl_up_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool no_display =
        driver && (!asked || !*asked) &&
        (SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0);
    if (!no_display) break;
    if (!display_named || attempt == kTries) {
      error = "cannot open a window: no display";
      return false;
    }
    SDL_Quit();  // clears the hints too; they are set again
    sdl_up_ = false;
    SDL_Delay(50 * attempt);
  }
  start_ticks_ = SDL_GetTicks();

  // Twice the size of the 640 x 480 picture when the desktop has room for it.
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 2 * kGraphicsWidth &&
      usable.h >= 2 * kGraphicsHeight)
    scale = 2;
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kGraphicsWidth * scale, kGraphicsHeight * scale,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 160, 100);
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = std::string("cannot draw in a window: ") + SDL_GetError();
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);  // the driver's pointer is drawn instead
  SDL_StartTextInput();
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  return true;
}

void WindowPresenter::shutdown() {
  // Each handle is forgotten before it is released: an X error while SDL closes the display ends
  // the process from inside SDL_Quit, and the destructor then comes back here.
  if (!sdl_up_) return;
  sdl_up_ = false;
  SDL_StopTextInput();
  if (SDL_AudioDeviceID audio = std::exchange(audio_, 0)) SDL_CloseAudioDevice(audio);
  if (SDL_Texture* texture = std::exchange(texture_, nullptr)) SDL_DestroyTexture(texture);
  if (SDL_Renderer* renderer = std::exchange(renderer_, nullptr)) SDL_DestroyRenderer(renderer);
  if (SDL_Window* window = std::exchange(window_, nullptr)) SDL_DestroyWindow(window);
  SDL_Quit();
}

bool WindowPresenter::animated(const Screen& s) const {
  if (s.graphics) return false;
  if (s.cursor_visible && cursor_lines(s.cursor_shape, s.cell_height)) return true;
  return std::any_of(s.cells.begin(), s.cells.end(), [](const Cell& c) { return c.blink; });
}

bool WindowPresenter::up_to_date(const Screen& s) {
  if (dirty_ || s.generation != drawn_generation_) return false;
  if (pointer_visible_ != drawn_pointer_visible_) return false;
  if (pointer_visible_ && (pointer_x_ != drawn_pointer_x_ || pointer_y_ != drawn_pointer_y_))
    return false;
  return !animated_ || (blink_phase() == drawn_blink_ && cursor_phase() == drawn_cursor_);
}

void WindowPresenter::present(const Screen& s) {
  if (!renderer_ || up_to_date(s)) return;
  if (now_ms() - drawn_at_ < kMinFrameMs && !dirty_) {
    pending_ = true;
    return;
  }
  draw(s);
}

void WindowPresenter::draw(const Screen& s) {
  if (!renderer_) return;
  if (s.generation != drawn_generation_) animated_ = animated(s);
  const bool blink = blink_phase();
  const bool cursor_on = cursor_phase();
  render(s, blink, picture_);
  pic_w_ = s.display_width();
  pic_h_ = s.display_height();
  if (pic_w_ <= 0 || pic_h_ <= 0 || picture_.size() < static_cast<size_t>(pic_w_) * pic_h_) return;

  if (!s.graphics && s.cursor_visible && cursor_on && s.cursor_row >= 0 &&
      s.cursor_row < s.text_rows && s.cursor_col >= 0 && s.cursor_col < s.text_cols &&
      s.cells.size() >= static_cast<size_t>(s.text_rows) * s.text_cols) {
    if (auto lines = cursor_lines(s.cursor_shape, s.cell_height))
      draw_cursor(picture_, pic_w_, pic_h_, s.cursor_col * s.cell_width,
                  s.cursor_row * s.cell_height, s.cell_width, *lines,
                  palette_rgb(s, s.cell(s.cursor_row, s.cursor_col).fg & 15));
  }
  if (pointer_visible_) draw_pointer(picture_, pic_w_, pic_h_, pointer_x_, pointer_y_);

  if (!texture_ || texture_w_ != pic_w_ || texture_h_ != pic_h_) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 pic_w_, pic_h_);
    texture_w_ = pic_w_;
    texture_h_ = pic_h_;
    if (!texture_) return;
  }
  SDL_UpdateTexture(texture_, nullptr, picture_.data(), pic_w_ * 4);
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  const PictureRect r = fit_picture(out_w, out_h, pic_w_, pic_h_);
  const SDL_Rect dst{r.x, r.y, r.w, r.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);

  drawn_generation_ = s.generation;
  drawn_blink_ = blink;
  drawn_cursor_ = cursor_on;
  drawn_pointer_visible_ = pointer_visible_;
  drawn_pointer_x_ = pointer_x_;
  drawn_pointer_y_ = pointer_y_;
  drawn_at_ = now_ms();
  dirty_ = false;
  pending_ = false;
}

PictureRect WindowPresenter::picture_rect() {
  int win_w = 0, win_h = 0;
  SDL_GetWindowSize(window_, &win_w, &win_h);
  return fit_picture(win_w, win_h, pic_w_, pic_h_);
}

void WindowPresenter::mouse_event(InputEvent::Kind kind, int wx, int wy,
                                  std::vector<InputEvent>& out) {
  InputEvent e;
  e.kind = kind;
  area_to_picture(picture_rect(), pic_w_, pic_h_, wx, wy, e.x, e.y);
  e.buttons = buttons_;
  // Motion reports in a row come down to the last one.
  if (kind == InputEvent::Kind::MouseMove && !out.empty() &&
      out.back().kind == InputEvent::Kind::MouseMove)
    out.back() = e;
  else
    out.push_back(e);
}

void WindowPresenter::handle(const SDL_Event& ev, std::vector<InputEvent>& out) {
  switch (ev.type) {
    case SDL_QUIT: {
      InputEvent e;
      e.kind = InputEvent::Kind::Quit;
      out.push_back(e);
      break;
    }
    case SDL_KEYDOWN: {
      const SDL_Keycode sym = ev.key.keysym.sym;
      const uint16_t mod = ev.key.keysym.mod;
      if (sym == SDLK_PAUSE && (mod & KMOD_CTRL)) {  // Ctrl-Break
        InputEvent e;
        e.kind = InputEvent::Kind::Quit;
        out.push_back(e);
        break;
      }
      if (auto key = sdl_key_to_dos(sym, mod)) {
        InputEvent e;
        e.bytes[0] = key->bytes[0];
        e.bytes[1] = key->bytes[1];
        e.length = key->length;
        out.push_back(e);
      }
      break;
    }
    case SDL_TEXTINPUT: {
      const std::string_view text(ev.text.text, strnlen(ev.text.text, sizeof ev.text.text));
      for (size_t i = 0; i < text.size();) {
        const int b = unicode_to_cp437(next_utf8(text, i));
        if (b < 32) continue;  // no place in code page 437, or a control code's glyph
        InputEvent e;
        e.bytes[0] = static_cast<uint8_t>(b);
        e.length = 1;
        out.push_back(e);
      }
      break;
    }
    case SDL_MOUSEMOTION:
      mouse_event(InputEvent::Kind::MouseMove, ev.motion.x, ev.motion.y, out);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int bit = ev.button.button == SDL_BUTTON_LEFT    ? 1
                      : ev.button.button == SDL_BUTTON_RIGHT ? 2
                                                             : 0;
      if (bit == 0) break;
      if (ev.type == SDL_MOUSEBUTTONDOWN)
        buttons_ |= bit;
      else
        buttons_ &= ~bit;
      mouse_event(InputEvent::Kind::MouseButtons, ev.button.x, ev.button.y, out);
      break;
    }
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          dirty_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Buttons released outside the window are never reported; start afresh.
          if (buttons_ != 0) {
            buttons_ = 0;
            InputEvent e;
            e.kind = InputEvent::Kind::MouseButtons;
            e.x = pointer_x_;
            e.y = pointer_y_;
            out.push_back(e);
          }
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      dirty_ = true;
      break;
    default:
      break;
  }
}

void WindowPresenter::wait_events(int timeout_ms, bool /*reading*/, std::vector<InputEvent>& out) {
  const size_t before = out.size();
  const uint32_t start = now_ms();
  SDL_Event ev;
  for (;;) {
    while (SDL_PollEvent(&ev)) handle(ev, out);
    // Redraw what the frame limit held back, a damaged window, and the blink phases.
    if (timeout_ms != 0 || dirty_) {
      const Screen& s = screen();
      if (!up_to_date(s)) draw(s);
    }
    if (out.size() > before || timeout_ms == 0) return;
    const uint32_t elapsed = now_ms() - start;
    if (timeout_ms > 0 && elapsed >= static_cast<uint32_t>(timeout_ms)) return;
    uint32_t slice = timeout_ms > 0 ? timeout_ms - elapsed : 1000;
    if (animated_ || pending_) {
      const uint32_t phase = animated_ ? kCursorPhaseMs : kMinFrameMs;
      slice = std::min(slice, phase - now_ms() % phase + 1);
    }
    if (SDL_WaitEventTimeout(&ev, static_cast<int>(std::max<uint32_t>(slice, 1)))) handle(ev, out);
  }
}

void WindowPresenter::show_pointer(bool visible, int x, int y) {
  pointer_visible_ = visible;
  pointer_x_ = x;
  pointer_y_ = y;
}

void WindowPresenter::warp_pointer(int x, int y) {
  // Only while the host pointer is over the window: it is not taken from another one.
  if (!window_ || SDL_GetMouseFocus() != window_) return;
  int wx = 0, wy = 0;
  picture_to_area(picture_rect(), pic_w_, pic_h_, x, y, wx, wy);
  SDL_WarpMouseInWindow(window_, wx, wy);
}

void WindowPresenter::tone(int freq, int ms) {
  if (!audio_tried_) {
    audio_tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{};
      want.freq = kAudioRate;
      want.format = AUDIO_S16SYS;
      want.channels = 1;
      want.samples = 512;
      SDL_AudioSpec have{};
      audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (audio_) SDL_PauseAudioDevice(audio_, 0);
    }
  }
  if (!audio_) return;  // no sound device: silent
  SDL_ClearQueuedAudio(audio_);
  if (freq <= 0 || freq >= kAudioRate / 2 || ms <= 0) return;
  const size_t count = static_cast<size_t>(static_cast<int64_t>(ms) * kAudioRate / 1000);
  std::vector<int16_t> samples(count);
  const double half_period = kAudioRate / (2.0 * freq);
  for (size_t i = 0; i < count; ++i)
    samples[i] = static_cast<int64_t>(std::floor(i / half_period)) % 2 ? -4000 : 4000;
  SDL_QueueAudio(audio_, samples.data(), static_cast<uint32_t>(count * sizeof(int16_t)));
}

}  // namespace

bool window_display_named() {
  const char* x_display = SDL_getenv("DISPLAY");
  const char* wayland_display = SDL_getenv("WAYLAND_DISPLAY");
  return (x_display && *x_display) || (wayland_display && *wayland_display);
}

std::unique_ptr<Presenter> start_window_presenter(const char* program_name, std::string& error) {
  auto p = std::make_unique<WindowPresenter>();
  if (!p->open(program_name ? program_name : "", error)) return nullptr;
  return p;
}

}  // namespace platform
