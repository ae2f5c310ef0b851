// Tests of the keyboard and mouse poll against scripted input in the headless presenter.
#include "input.h"

#include <gtest/gtest.h>

#include <deque>
#include <tuple>

#include "platform/gfx.h"
#include "platform/testing.h"

namespace {

void start(const char* script, bool mouse = true) {
  std::string error;
  ASSERT_TRUE(platform::install_headless(script, mouse, error)) << error;
  gfx::setvideomode(gfx::kMaxResMode);
  snd::mouse = {};
}

// Delivers its batches of events one batch per look, as a window does when events pile up.
class Batches final : public platform::Presenter {
 public:
  explicit Batches(std::deque<std::vector<platform::InputEvent>> batches, bool warps = true)
      : batches_(std::move(batches)), warps_(warps) {}
  bool virtual_clock() const override { return true; }
  bool can_warp_pointer() const override { return warps_; }
  void present(const platform::Screen&) override {}
  uint32_t now_ms() override { return clock_; }
  void wait_events(int timeout_ms, bool, std::vector<platform::InputEvent>& out) override {
    clock_ += uint32_t(timeout_ms > 0 ? timeout_ms : 1);
    if (batches_.empty()) return;
    out.insert(out.end(), batches_.front().begin(), batches_.front().end());
    batches_.pop_front();
  }

 private:
  std::deque<std::vector<platform::InputEvent>> batches_;
  bool warps_;
  uint32_t clock_ = 0;
};

platform::InputEvent mouse_event(int x, int y, int buttons = -1) {
  platform::InputEvent ev;
  ev.kind = buttons < 0 ? platform::InputEvent::Kind::MouseMove
                        : platform::InputEvent::Kind::MouseButtons;
  ev.x = x;
  ev.y = y;
  ev.buttons = buttons < 0 ? 0 : buttons;
  return ev;
}

class Poll : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::runtime::install(nullptr);
    gfx::setvideomode(gfx::kDefaultMode);
  }
};

TEST_F(Poll, KeysGiveTheirCodes) {
  start("F1 a Enter Esc PgDn");
  EXPECT_EQ(snd::init_mouse(), 0xFFFF);
  const uint16_t want[] = {0x303B, 0x1061, 0x100D, 0x101B, 0x3051, 0};
  for (uint16_t w : want) EXPECT_EQ(snd::poll_input(), w);
}

TEST_F(Poll, MouseChangesAreReportedOncePerChange) {
  start("wait(1) move(100,50) wait(10) click(200,60) drag(10,10,30,40) a");
  ASSERT_NE(snd::init_mouse(), 0);
  EXPECT_EQ(snd::poll_input(), snd::kInputMouse);
  EXPECT_EQ(snd::mouse.pointer_x, 100);
  EXPECT_EQ(snd::mouse.pointer_y, 50);
  EXPECT_EQ(snd::poll_input(), 0);        // held still
  std::vector<std::pair<int, int>> seen;  // (buttons, x) of every reported change
  for (int i = 0; i < 40; ++i) {
    const uint16_t code = snd::poll_input();
    if (code & snd::kInputMouse) seen.push_back({snd::mouse.buttons, snd::mouse.pointer_x});
    if (code & snd::kInputKey) {
      EXPECT_EQ(code & 0xFF, 'a');
      break;
    }
  }
  const std::vector<std::pair<int, int>> want = {{0, 200}, {1, 200}, {0, 200}, {0, 10},
                                                 {1, 10},  {1, 30},  {0, 30}};
  EXPECT_EQ(seen, want);
}

TEST_F(Poll, SetPositionIsNotReportedAsMovementAndLimitsConfine) {
  start("wait(5) move(600,400) move(0,0)");
  ASSERT_NE(snd::init_mouse(), 0);
  snd::set_pointer_position(320, 120);
  EXPECT_EQ(snd::poll_input(), 0);
  snd::set_pointer_limits(100, 100, 400, 300);
  int code = 0;
  while (!(code = snd::poll_input())) {
  }
  EXPECT_EQ(code, snd::kInputMouse);
  EXPECT_EQ(snd::mouse.pointer_x, 400);
  EXPECT_EQ(snd::mouse.pointer_y, 300);
  EXPECT_EQ(snd::poll_input(), snd::kInputMouse);
  EXPECT_EQ(snd::mouse.pointer_x, 100);
  EXPECT_EQ(snd::mouse.pointer_y, 100);
}

TEST_F(Poll, WithoutAMouseOnlyKeysAreReported) {
  start("move(10,10) x click(5,5) y", false);
  EXPECT_EQ(snd::init_mouse(), 0);
  snd::set_pointer_position(300, 300);
  snd::set_pointer_limits(0, 0, 10, 10);
  snd::show_pointer();
  std::vector<uint16_t> codes;
  for (int i = 0; i < 10; ++i)
    if (uint16_t c = snd::poll_input()) codes.push_back(c);
  EXPECT_EQ(codes, (std::vector<uint16_t>{0x1078, 0x1079}));
  EXPECT_EQ(snd::mouse.pointer_x, 0);
}

TEST_F(Poll, EventsArrivingTogetherShowEachButtonChange) {
  using State = std::tuple<int, int, int>;  // x, y, buttons after each reported change
  struct Case {
    const char* what;
    std::vector<platform::InputEvent> batch;
    std::vector<State> seen;
  } cases[] = {
      {"moves collapse", {mouse_event(5, 5), mouse_event(9, 7)}, {{9, 7, 0}}},
      {"quick click",
       {mouse_event(100, 50), mouse_event(100, 50, 1), mouse_event(100, 50, 0)},
       {{100, 50, 0}, {100, 50, 1}, {100, 50, 0}}},
      {"quick drag",
       {mouse_event(10, 10, 1), mouse_event(20, 20), mouse_event(30, 40), mouse_event(30, 40, 0)},
       {{10, 10, 1}, {30, 40, 1}, {30, 40, 0}}},
  };
  for (const Case& c : cases) {
    platform::runtime::install(
        std::make_unique<Batches>(std::deque<std::vector<platform::InputEvent>>{{}, c.batch}));
    platform::mousedrv::reset_state();
    gfx::setvideomode(gfx::kMaxResMode);
    snd::mouse = {};
    ASSERT_NE(snd::init_mouse(), 0);
    snd::set_pointer_position(0, 0);
    std::vector<State> seen;
    for (int i = 0; i < 10; ++i)
      if (snd::poll_input() & snd::kInputMouse)
        seen.emplace_back(snd::mouse.pointer_x, snd::mouse.pointer_y, snd::mouse.buttons);
    EXPECT_EQ(seen, c.seen) << c.what;
  }
}

// Where the host pointer cannot be warped (a terminal), setting the position makes the driver
// follow the host pointer's motion from there, so a click where the pointer rests is no move.
TEST_F(Poll, UnwarpablePointerMovesRelativeToTheSetPosition) {
  platform::runtime::install(std::make_unique<Batches>(
      std::deque<std::vector<platform::InputEvent>>{
          {}, {mouse_event(100, 50)}, {mouse_event(104, 50)}, {mouse_event(104, 50, 1)}},
      false));
  platform::mousedrv::reset_state();
  gfx::setvideomode(gfx::kMaxResMode);
  snd::mouse = {};
  ASSERT_NE(snd::init_mouse(), 0);
  while (!(snd::poll_input() & snd::kInputMouse)) {
  }
  // Until the position is set, positions are the host's own.
  EXPECT_EQ(std::make_tuple(snd::mouse.pointer_x, snd::mouse.pointer_y), std::make_tuple(100, 50));
  snd::set_pointer_position(320, 120);
  while (!(snd::poll_input() & snd::kInputMouse)) {
  }
  EXPECT_EQ(std::make_tuple(snd::mouse.pointer_x, snd::mouse.pointer_y), std::make_tuple(324, 120));
  while (!(snd::poll_input() & snd::kInputMouse)) {
  }
  EXPECT_EQ(std::make_tuple(snd::mouse.pointer_x, snd::mouse.pointer_y, int(snd::mouse.buttons)),
            std::make_tuple(324, 120, 1));
}

}  // namespace
