// Tests of the keyboard and mouse poll against scripted input in the headless presenter.
#include "input.h"

#include <gtest/gtest.h>

#include "gfx.h"
#include "headless.h"
#include "mousedrv.h"
#include "runtime.h"

namespace {

void start(const char* script, bool mouse = true) {
  std::string error;
  auto actions = platform::script::parse(script, error);
  ASSERT_TRUE(actions) << error;
  platform::runtime::install(platform::make_headless(std::move(*actions), mouse));
  platform::mousedrv::reset_state();
  gfx::setvideomode(gfx::kMaxResMode);
  snd::mouse = {};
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

}  // namespace
