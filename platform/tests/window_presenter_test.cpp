// The window presenter on a real display (skipped without one): SDL events in, InputEvents out
// — keys, text input through code page 437, mouse positions in picture pixels, quitting.
#include "window_presenter.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "window_picture.h"

namespace platform {
namespace {

Screen text_screen() {
  Screen s;
  s.cells.assign(25 * kTextColumns, Cell{'A', 14, 1, true});
  for (auto& p : s.palette) p = Rgb6{21, 42, 63};
  s.generation = 1;
  return s;
}

class WindowPresenterTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    std::string error;
    presenter_ = start_window_presenter("window_test", error);
    ASSERT_TRUE(presenter_) << error;
    presenter_->present(screen_);
    // Let the window map: the server's first reports (the pointer entering it) come now, not
    // amid a test's own events.
    for (int i = 0; i < 10; ++i) {
      std::vector<InputEvent> settling;
      presenter_->wait_events({100, true}, settling);
      if (settling.empty()) break;
    }
  }
  void TearDown() override {
    if (presenter_) presenter_->shutdown();
  }
  // Events for what was pushed, waiting a little for them.
  std::vector<InputEvent> take() {
    std::vector<InputEvent> out;
    presenter_->wait_events({200, true}, out);
    return out;
  }
  static void push_key(SDL_Keycode sym, uint16_t mod) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = sym;
    ev.key.keysym.mod = mod;
    SDL_PushEvent(&ev);
  }
  static void push_text(const char* utf8) {
    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    std::strncpy(ev.text.text, utf8, sizeof ev.text.text - 1);
    SDL_PushEvent(&ev);
  }
  static void drain() {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  Screen screen_ = text_screen();
  std::unique_ptr<Presenter> presenter_;
};

TEST_F(WindowPresenterTest, KeysAndTextBecomeDosBytes) {
  drain();
  push_key(SDLK_F1, KMOD_NONE);
  push_text("a\xC3\xA9\xE2\x82\xAC");  // a, e acute, euro sign (not in code page 437)
  push_key(SDLK_a, KMOD_LCTRL);
  push_key(SDLK_LSHIFT, KMOD_LSHIFT);  // a modifier alone gives nothing
  const auto out = take();
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].length, 2);
  EXPECT_EQ(out[0].bytes[1], 0x3B);
  EXPECT_EQ(out[1].bytes[0], 'a');
  EXPECT_EQ(out[2].bytes[0], 0x82);
  EXPECT_EQ(out[3].bytes[0], 1);
  for (const auto& e : out) EXPECT_EQ(e.kind, InputEvent::Kind::Key);
}

TEST_F(WindowPresenterTest, MouseInPicturePixelsAndQuit) {
  SDL_Window* window = nullptr;
  for (uint32_t id = 1; id < 16 && !window; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_TRUE(window);
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  const PictureRect r = fit_picture(w, h, 640, 400);
  int ax = 0, ay = 0;
  picture_to_area(r, 640, 400, 100, 50, ax, ay);
  drain();
  SDL_Event ev{};
  ev.type = SDL_MOUSEMOTION;
  ev.motion.x = ax;
  ev.motion.y = ay;
  SDL_PushEvent(&ev);
  ev = SDL_Event{};
  ev.type = SDL_MOUSEBUTTONDOWN;
  ev.button.button = SDL_BUTTON_RIGHT;
  ev.button.x = ax;
  ev.button.y = ay;
  SDL_PushEvent(&ev);
  auto out = take();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].kind, InputEvent::Kind::MouseMove);
  EXPECT_EQ(out[0].x, 100);
  EXPECT_EQ(out[0].y, 50);
  EXPECT_EQ(out[1].kind, InputEvent::Kind::MouseButtons);
  EXPECT_EQ(out[1].buttons, 2);

  push_key(SDLK_PAUSE, KMOD_LCTRL);  // Ctrl-Break
  ev = SDL_Event{};
  ev.type = SDL_QUIT;
  SDL_PushEvent(&ev);
  out = take();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].kind, InputEvent::Kind::Quit);
  EXPECT_EQ(out[1].kind, InputEvent::Kind::Quit);
}

TEST_F(WindowPresenterTest, WaitsOutItsTimeoutAndSoundsWithoutADevice) {
  drain();
  presenter_->tone(440, 30);
  presenter_->show_pointer(true, 639, 399);  // at the corner: clipped, drawn at the next frame
  screen_.generation++;
  presenter_->present(screen_);
  // The X server may report the pointer over the newly mapped window: such motion ends a wait
  // early, as input should, so the wait goes on for what is left. Nothing else may arrive.
  const uint32_t t0 = presenter_->now_ms();
  for (;;) {
    const uint32_t elapsed = presenter_->now_ms() - t0;
    if (elapsed >= 120) break;
    std::vector<InputEvent> out;
    presenter_->wait_events({static_cast<int>(120 - elapsed), true}, out);
    if (out.empty()) break;
    for (const InputEvent& e : out) EXPECT_EQ(e.kind, InputEvent::Kind::MouseMove);
  }
  const uint32_t waited = presenter_->now_ms() - t0;
  EXPECT_GE(waited, 110u);
  EXPECT_LT(waited, 1000u);
  presenter_->shutdown();
  presenter_->shutdown();  // twice is harmless
}

}  // namespace
}  // namespace platform
