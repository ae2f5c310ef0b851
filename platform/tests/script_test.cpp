// Tests of the headless input script parser.
#include "script.h"

#include <gtest/gtest.h>

namespace {

using platform::InputEvent;
using platform::script::Action;

std::vector<int> key_bytes(const std::vector<Action>& actions) {
  std::vector<int> out;
  for (const Action& a : actions) {
    if (a.kind != Action::Kind::Input || a.event.kind != InputEvent::Kind::Key) continue;
    for (int i = 0; i < a.event.length; ++i) out.push_back(a.event.bytes[i]);
  }
  return out;
}

TEST(Script, KeysAndTypedText) {
  struct Case {
    const char* script;
    std::vector<int> bytes;
  } cases[] = {
      {R"("D:" Enter)", {'D', ':', 13}},
      {R"("a \"b\" \\")", {'a', ' ', '"', 'b', '"', ' ', '\\'}},
      {"x Esc Tab Bksp Space", {'x', 27, 9, 8, 32}},
      {"F1 F10 F11 F12", {0, 0x3B, 0, 0x44, 0, 0x85, 0, 0x86}},
      {"S-F1 C-F2 A-F10", {0, 0x54, 0, 0x5F, 0, 0x71}},
      {"Up Down Left Right Home End PgUp PgDn Ins Del",
       {0, 0x48, 0, 0x50, 0, 0x4B, 0, 0x4D, 0, 0x47, 0, 0x4F, 0, 0x49, 0, 0x51, 0, 0x52, 0, 0x53}},
      {"C-a C-z \"\xC2\xB0\"", {1, 26, 0xF8}},
      {"  \n", {}},
  };
  for (const Case& c : cases) {
    std::string error;
    auto actions = platform::script::parse(c.script, error);
    ASSERT_TRUE(actions) << c.script << ": " << error;
    EXPECT_EQ(key_bytes(*actions), c.bytes) << c.script;
  }
}

TEST(Script, MouseWaitsAndCaptures) {
  std::string error;
  auto actions = platform::script::parse(
      "click(10,20) drag(1,2,3,4) rclick(5,6) press(r) move(7,8) release wait(250) "
      "shot(out dir/a.png) text(t.txt)",
      error);
  ASSERT_TRUE(actions) << error;
  struct Want {
    InputEvent::Kind kind;
    int x, y, buttons;
  } want[] = {
      {InputEvent::Kind::MouseMove, 10, 20, 0},    {InputEvent::Kind::MouseButtons, 10, 20, 1},
      {InputEvent::Kind::MouseButtons, 10, 20, 0}, {InputEvent::Kind::MouseMove, 1, 2, 0},
      {InputEvent::Kind::MouseButtons, 1, 2, 1},   {InputEvent::Kind::MouseMove, 3, 4, 1},
      {InputEvent::Kind::MouseButtons, 3, 4, 0},   {InputEvent::Kind::MouseMove, 5, 6, 0},
      {InputEvent::Kind::MouseButtons, 5, 6, 2},   {InputEvent::Kind::MouseButtons, 5, 6, 0},
      {InputEvent::Kind::MouseButtons, 5, 6, 2},   {InputEvent::Kind::MouseMove, 7, 8, 2},
      {InputEvent::Kind::MouseButtons, 7, 8, 0},
  };
  ASSERT_EQ(actions->size(), std::size(want) + 3);
  for (size_t i = 0; i < std::size(want); ++i) {
    const InputEvent& ev = (*actions)[i].event;
    EXPECT_EQ(ev.kind, want[i].kind) << i;
    EXPECT_EQ(ev.x, want[i].x) << i;
    EXPECT_EQ(ev.y, want[i].y) << i;
    EXPECT_EQ(ev.buttons, want[i].buttons) << i;
  }
  const size_t n = std::size(want);
  EXPECT_EQ((*actions)[n].kind, Action::Kind::Wait);
  EXPECT_EQ((*actions)[n].ms, 250u);
  EXPECT_EQ((*actions)[n + 1].kind, Action::Kind::Shot);
  EXPECT_EQ((*actions)[n + 1].path, "out dir/a.png");
  EXPECT_EQ((*actions)[n + 2].kind, Action::Kind::Text);
}

TEST(Script, MalformedTokensAreNamed) {
  const char* bad[] = {"Enter Bogus",      "F13",      "\"open",     "move(1)",
                       "press(x)",         "wait(-5)", "click(a,b)", "S-F11",
                       "\"\xE2\x82\xAC\"", "shot()",   "C-1"};
  for (const char* script : bad) {
    std::string error;
    EXPECT_FALSE(platform::script::parse(script, error)) << script;
    EXPECT_NE(error.find("bad token '"), std::string::npos) << script;
  }
  std::string error;
  platform::script::parse("Enter Bogus Esc", error);
  EXPECT_EQ(error, "bad token 'Bogus'");
}

}  // namespace
