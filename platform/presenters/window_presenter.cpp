// The window presenter. The screen is rendered into a picture of display pixels, the text
// cursor and the mouse pointer are drawn over a copy of it, and the picture is scaled into the
// window's surface (whole multiples where they fit, aspect kept). A frame sends the window only
// the parts of the picture that changed, so a blinking cursor costs one cell. Waiting blocks in
// SDL_WaitEventTimeout, waking only for input and for the blink phases.
#include "window_presenter.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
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

// Text and cursor blink together, about twice a second: one wake-up serves both.
constexpr uint32_t kBlinkPhaseMs = 267;
constexpr uint32_t kMinFrameMs = 10;  // polls redraw at most this often
constexpr int kAudioRate = 22050;

// Status of a program whose display went away.
constexpr int kLostDisplayStatus = 1;

#ifdef SND_HAVE_X11
// X errors about windows already gone, or while the window is taken down, are of no
// consequence; Xlib's default handler would end the process with status 1 from inside SDL.
int ignore_x_error(Display*, XErrorEvent*) {
  return 0;
}
#endif

// What the handler of a lost display needs: set while a window is open (one per process, as
// Xlib's handlers are), read in the handler.
struct LostDisplay {
  const void* window = nullptr;       // the window presenter open
  void (*forget_window)() = nullptr;  // drops its handles, touching nothing
  std::string message;                // "program: the display :N went away\n"
};
LostDisplay g_lost_display;

#ifdef SND_HAVE_X11
// The connection to the X server is gone (a closed ssh forwarding, a stopped server): the
// program ends through its exit routines without a call on the dead connection. Xlib ends the
// process if this returns, so it never does.
int on_lost_display(Display*) {
  if (g_lost_display.forget_window) g_lost_display.forget_window();
  platform::say_after_restore(stderr, g_lost_display.message);
  platform::exit(kLostDisplayStatus);
}
#endif

class WindowPresenter final : public Presenter {
 public:
  WindowPresenter() = default;
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;
  ~WindowPresenter() override {
    shutdown();
    if (g_lost_display.window == this) g_lost_display = LostDisplay{};
  }

  bool open(const char* title, std::string& error);

  void present(const Screen& s) override;
  void wait_events(const Wait& wait, std::vector<InputEvent>& out) override;
  uint32_t now_ms() override { return SDL_GetTicks() - start_ticks_; }
  void tone(int freq, int ms) override;
  void warp_pointer(int x, int y) override;
  void show_pointer(bool visible, int x, int y) override;
  void shutdown() override;
  // The display went away: the handles are forgotten without being released.
  void forget();

 private:
  bool blink_phase() { return (now_ms() / kBlinkPhaseMs) % 2 == 0; }
  // What of the screen changes with the clock: blinking cells, a shown text cursor.
  static bool has_blinking_cells(const Screen& s);
  static bool has_cursor(const Screen& s);
  bool up_to_date(const Screen& s);
  void draw(const Screen& s);
  // Scales the areas of the picture into the window's surface and shows them.
  void send(std::span<const PixelArea> areas, bool whole);
  void handle(const SDL_Event& ev, std::vector<InputEvent>& out);
  void mouse_event(InputEvent::Kind kind, int wx, int wy, std::vector<InputEvent>& out);
  PictureRect picture_rect();  // in window coordinates

  SDL_Window* window_ = nullptr;
  // A surface of 32-bit 0xRRGGBB pixels the size of the window, for windows whose own surface
  // has another format.
  SDL_Surface* staging_ = nullptr;
  SDL_AudioDeviceID audio_ = 0;
  bool audio_tried_ = false;
  bool sdl_up_ = false;
  uint32_t start_ticks_ = 0;

  // The rendered screen, its generation and blink phase; the frame (the screen with cursor and
  // pointer) being made; and the frame the window shows.
  std::vector<uint32_t> base_, frame_, shown_;
  uint64_t base_generation_ = ~uint64_t{0};
  bool base_blink_ = false;
  int pic_w_ = 640, pic_h_ = 400;
  PictureRect shown_rect_;
  int shown_surface_w_ = 0, shown_surface_h_ = 0;
  // What the last frame showed, so unchanged frames are skipped.
  const Screen* screen_ = nullptr;  // the screen last handed to present()
  uint64_t drawn_generation_ = ~uint64_t{0};
  bool drawn_blink_ = false;
  bool blinking_cells_ = false, cursor_ = false;
  bool drawn_pointer_visible_ = false;
  int drawn_pointer_x_ = -1, drawn_pointer_y_ = -1;
  uint32_t drawn_at_ = 0;
  bool dirty_ = true;     // the window needs a redraw whatever the screen did
  bool pending_ = false;  // a change was left undrawn by the frame limit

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
  XSetIOErrorHandler(on_lost_display);
#endif
  const char* display = SDL_getenv("DISPLAY");
  g_lost_display.message = std::string(title) + (*title ? ": " : "") + "the display " +
                           (display && *display ? display : "") + " went away\n";
  for (int attempt = 1;; ++attempt) {
    // The platform handles the signals itself; SDL must not turn them into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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
  // On X11 the window's own surface (shared memory), not one kept by a renderer: a frame then
  // sends only its changed rectangles, where a renderer copies the whole window every time.
  // Other drivers may have nothing but the renderer's.
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver && SDL_strcmp(driver, "x11") == 0)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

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
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) {
    error = std::string("cannot draw in a window: ") + SDL_GetError();
    return false;
  }
#ifdef SND_HAVE_X11
  XSetIOErrorHandler(on_lost_display);  // whatever SDL set meanwhile
#endif
  SDL_ShowCursor(SDL_DISABLE);  // the driver's pointer is drawn instead
  SDL_StartTextInput();
  SDL_FillRect(surface, nullptr, 0);
  SDL_UpdateWindowSurface(window_);
  return true;
}

void WindowPresenter::forget() {
  sdl_up_ = false;
  audio_ = 0;
  staging_ = nullptr;
  window_ = nullptr;
}

void WindowPresenter::shutdown() {
  // Each handle is forgotten before it is released: an X error while SDL closes the display ends
  // the process from inside SDL_Quit, and the destructor then comes back here.
  if (!sdl_up_) return;
  sdl_up_ = false;
  SDL_StopTextInput();
  if (SDL_AudioDeviceID audio = std::exchange(audio_, 0)) SDL_CloseAudioDevice(audio);
  if (SDL_Surface* staging = std::exchange(staging_, nullptr)) SDL_FreeSurface(staging);
  if (SDL_Window* window = std::exchange(window_, nullptr)) SDL_DestroyWindow(window);
  SDL_Quit();
}

bool WindowPresenter::has_blinking_cells(const Screen& s) {
  return !s.graphics &&
         std::any_of(s.cells.begin(), s.cells.end(), [](const Cell& c) { return c.blink; });
}

bool WindowPresenter::has_cursor(const Screen& s) {
  return !s.graphics && s.cursor_visible && cursor_lines(s.cursor_shape, s.cell_height);
}

bool WindowPresenter::up_to_date(const Screen& s) {
  if (dirty_ || s.generation != drawn_generation_) return false;
  if (pointer_visible_ != drawn_pointer_visible_) return false;
  if (pointer_visible_ && (pointer_x_ != drawn_pointer_x_ || pointer_y_ != drawn_pointer_y_))
    return false;
  return !(blinking_cells_ || cursor_) || blink_phase() == drawn_blink_;
}

void WindowPresenter::present(const Screen& s) {
  screen_ = &s;
  if (!window_ || up_to_date(s)) return;
  if (now_ms() - drawn_at_ < kMinFrameMs && !dirty_) {
    pending_ = true;
    return;
  }
  draw(s);
}

void WindowPresenter::draw(const Screen& s) {
  if (!window_) return;
  if (s.generation != drawn_generation_) {
    blinking_cells_ = has_blinking_cells(s);
    cursor_ = has_cursor(s);
  }
  const bool blink = blink_phase();
  // The screen is rendered again only when it changed, or its blinking cells did.
  if (s.generation != base_generation_ || (blinking_cells_ && blink != base_blink_)) {
    render(s, blink, base_);
    base_generation_ = s.generation;
    base_blink_ = blink;
  }
  pic_w_ = s.display_width();
  pic_h_ = s.display_height();
  if (pic_w_ <= 0 || pic_h_ <= 0 || base_.size() < static_cast<size_t>(pic_w_) * pic_h_) return;

  frame_.assign(base_.begin(), base_.end());
  if (cursor_ && blink && s.cursor_row >= 0 && s.cursor_row < s.text_rows && s.cursor_col >= 0 &&
      s.cursor_col < s.text_cols &&
      s.cells.size() >= static_cast<size_t>(s.text_rows) * s.text_cols) {
    if (auto lines = cursor_lines(s.cursor_shape, s.cell_height))
      draw_cursor(frame_, pic_w_, pic_h_, s.cursor_col * s.cell_width, s.cursor_row * s.cell_height,
                  s.cell_width, *lines, palette_rgb(s, s.cell(s.cursor_row, s.cursor_col).fg & 15));
  }
  if (pointer_visible_) draw_pointer(frame_, pic_w_, pic_h_, pointer_x_, pointer_y_);

  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  const PictureRect r = fit_picture(surface->w, surface->h, pic_w_, pic_h_);
  const bool whole = dirty_ || shown_.size() != frame_.size() || r != shown_rect_ ||
                     surface->w != shown_surface_w_ || surface->h != shown_surface_h_;
  if (whole) {
    const PixelArea all{0, 0, pic_w_, pic_h_};
    send({&all, 1}, true);
  } else {
    const std::vector<PixelArea> areas = changed_areas(shown_, frame_, pic_w_, pic_h_);
    if (!areas.empty()) send(areas, false);
  }
  shown_.swap(frame_);
  shown_rect_ = r;
  shown_surface_w_ = surface->w;
  shown_surface_h_ = surface->h;

  drawn_generation_ = s.generation;
  drawn_blink_ = blink;
  drawn_pointer_visible_ = pointer_visible_;
  drawn_pointer_x_ = pointer_x_;
  drawn_pointer_y_ = pointer_y_;
  drawn_at_ = now_ms();
  dirty_ = false;
  pending_ = false;
}

void WindowPresenter::send(std::span<const PixelArea> areas, bool whole) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  // Straight into the window's surface when it holds 0xRRGGBB words, else through the staging
  // surface, which SDL converts from.
  const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888;
  SDL_Surface* target = surface;
  if (!direct) {
    if (!staging_ || staging_->w != surface->w || staging_->h != surface->h) {
      if (staging_) SDL_FreeSurface(staging_);
      staging_ =
          SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
      if (!staging_) return;
    }
    target = staging_;
  }
  const PictureRect r = fit_picture(surface->w, surface->h, pic_w_, pic_h_);
  if (whole) SDL_FillRect(target, nullptr, 0);
  std::vector<SDL_Rect> rects;
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  for (const PixelArea& a : areas) {
    const PictureRect done =
        scale_area(frame_, pic_w_, pic_h_, r, a, static_cast<uint32_t*>(target->pixels),
                   target->pitch / 4, target->w, target->h);
    if (done.w > 0) rects.push_back({done.x, done.y, done.w, done.h});
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (!direct) {
    if (whole) {
      SDL_BlitSurface(staging_, nullptr, surface, nullptr);
    } else {
      for (SDL_Rect rect : rects) {
        SDL_Rect to = rect;
        SDL_BlitSurface(staging_, &rect, surface, &to);
      }
    }
  }
  if (whole)
    SDL_UpdateWindowSurface(window_);
  else if (!rects.empty())
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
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
    default:
      break;
  }
}

void WindowPresenter::wait_events(const Wait& wait, std::vector<InputEvent>& out) {
  const int timeout_ms = wait.timeout_ms;
  const size_t before = out.size();
  const uint32_t start = now_ms();
  SDL_Event ev;
  for (;;) {
    while (SDL_PollEvent(&ev)) handle(ev, out);
    // Redraw what the frame limit held back, a damaged window, and the blink phases.
    if ((timeout_ms != 0 || dirty_) && screen_ && !up_to_date(*screen_)) draw(*screen_);
    if (out.size() > before || timeout_ms == 0) return;
    const uint32_t elapsed = now_ms() - start;
    if (timeout_ms > 0 && elapsed >= static_cast<uint32_t>(timeout_ms)) return;
    uint32_t slice = timeout_ms > 0 ? timeout_ms - elapsed : 1000;
    if (blinking_cells_ || cursor_ || pending_) {
      const uint32_t phase = pending_ ? kMinFrameMs : kBlinkPhaseMs;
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
  g_lost_display.window = p.get();
  g_lost_display.forget_window = [] {
    static_cast<WindowPresenter*>(const_cast<void*>(g_lost_display.window))->forget();
  };
  return p;
}

}  // namespace platform
