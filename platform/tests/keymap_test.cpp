// Key tables of the window and terminal presenters against the DOS codes programs expect.
#include <curses.h>
#include <gtest/gtest.h>

#include "keymap_sdl.h"
#include "keymap_terminal.h"

namespace platform {
namespace {

std::optional<DosKey> ch(uint8_t c) {
  return dos_char(c);
}
std::optional<DosKey> ext(uint8_t s) {
  return dos_extended(s);
}
constexpr std::optional<DosKey> kNone = std::nullopt;

TEST(SdlKeymap, KeysToDosCodes) {
  struct Case {
    SDL_Keycode sym;
    uint16_t mod;
    std::optional<DosKey> want;
  };
  const Case cases[] = {
      {SDLK_F1, KMOD_NONE, ext(0x3B)},
      {SDLK_F10, KMOD_NONE, ext(0x44)},
      {SDLK_F11, KMOD_NONE, ext(0x85)},
      {SDLK_F12, KMOD_NONE, ext(0x86)},
      {SDLK_F1, KMOD_LSHIFT, ext(0x54)},
      {SDLK_F10, KMOD_RSHIFT, ext(0x5D)},
      {SDLK_F1, KMOD_LCTRL, ext(0x5E)},
      {SDLK_F10, KMOD_RCTRL, ext(0x67)},
      {SDLK_F1, KMOD_LALT, ext(0x68)},
      {SDLK_F10, KMOD_LALT, ext(0x71)},
      {SDLK_F12, KMOD_LSHIFT, ext(0x88)},
      {SDLK_F11, KMOD_LCTRL, ext(0x89)},
      {SDLK_F12, KMOD_LALT, ext(0x8C)},
      {SDLK_F1, KMOD_LALT | KMOD_LSHIFT, ext(0x68)},
      {SDLK_HOME, KMOD_NONE, ext(0x47)},
      {SDLK_UP, KMOD_NONE, ext(0x48)},
      {SDLK_PAGEUP, KMOD_NONE, ext(0x49)},
      {SDLK_LEFT, KMOD_NONE, ext(0x4B)},
      {SDLK_RIGHT, KMOD_NONE, ext(0x4D)},
      {SDLK_END, KMOD_NONE, ext(0x4F)},
      {SDLK_DOWN, KMOD_NONE, ext(0x50)},
      {SDLK_PAGEDOWN, KMOD_NONE, ext(0x51)},
      {SDLK_INSERT, KMOD_NONE, ext(0x52)},
      {SDLK_DELETE, KMOD_NONE, ext(0x53)},
      {SDLK_LEFT, KMOD_LCTRL, ext(0x73)},
      {SDLK_PAGEUP, KMOD_LCTRL, ext(0x84)},
      {SDLK_UP, KMOD_LSHIFT, ext(0x48)},
      // Keypad: editing keys with Num Lock off, digits come as text with it on.
      {SDLK_KP_8, KMOD_NONE, ext(0x48)},
      {SDLK_KP_1, KMOD_NONE, ext(0x4F)},
      {SDLK_KP_0, KMOD_NONE, ext(0x52)},
      {SDLK_KP_PERIOD, KMOD_NONE, ext(0x53)},
      {SDLK_KP_8, KMOD_NUM, kNone},
      {SDLK_KP_ENTER, KMOD_NUM, ch(13)},
      {SDLK_ESCAPE, KMOD_NONE, ch(27)},
      {SDLK_RETURN, KMOD_NONE, ch(13)},
      {SDLK_BACKSPACE, KMOD_NONE, ch(8)},
      {SDLK_TAB, KMOD_NONE, ch(9)},
      {SDLK_TAB, KMOD_LSHIFT, ext(0x0F)},
      {SDLK_a, KMOD_LCTRL, ch(1)},
      {SDLK_c, KMOD_RCTRL, ch(3)},
      {SDLK_z, KMOD_LCTRL, ch(26)},
      // Printable keys give nothing here: their characters come from text input.
      {SDLK_a, KMOD_NONE, kNone},
      {SDLK_a, KMOD_LSHIFT, kNone},
      {SDLK_SPACE, KMOD_NONE, kNone},
      {SDLK_1, KMOD_NONE, kNone},
      {SDLK_LSHIFT, KMOD_LSHIFT, kNone},
      {SDLK_CAPSLOCK, KMOD_NONE, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sym " << c.sym << " mod " << c.mod);
    EXPECT_EQ(sdl_key_to_dos(c.sym, c.mod), c.want);
  }
}

TEST(TerminalKeymap, KeyCodesToDosCodes) {
  struct Case {
    int code;
    std::optional<DosKey> want;
  };
  const Case cases[] = {
      {KEY_F(1), ext(0x3B)},  {KEY_F(10), ext(0x44)}, {KEY_F(11), ext(0x85)},
      {KEY_F(12), ext(0x86)}, {KEY_F(13), ext(0x54)}, {KEY_F(22), ext(0x5D)},
      {KEY_F(24), ext(0x88)}, {KEY_F(25), ext(0x5E)}, {KEY_F(37), ext(0x5E)},
      {KEY_F(49), ext(0x68)}, {KEY_F(60), ext(0x8C)}, {KEY_F(61), kNone},
      {KEY_UP, ext(0x48)},    {KEY_DOWN, ext(0x50)},  {KEY_LEFT, ext(0x4B)},
      {KEY_RIGHT, ext(0x4D)}, {KEY_HOME, ext(0x47)},  {KEY_END, ext(0x4F)},
      {KEY_PPAGE, ext(0x49)}, {KEY_NPAGE, ext(0x51)}, {KEY_IC, ext(0x52)},
      {KEY_DC, ext(0x53)},    {KEY_SLEFT, ext(0x4B)}, {KEY_A1, ext(0x47)},
      {KEY_C3, ext(0x51)},    {KEY_BACKSPACE, ch(8)}, {KEY_ENTER, ch(13)},
      {KEY_BTAB, ext(0x0F)},  {KEY_RESIZE, kNone},    {KEY_MOUSE, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    EXPECT_EQ(curses_key_to_dos(c.code), c.want);
  }
}

TEST(TerminalKeymap, CharactersToDosCodes) {
  struct Case {
    char32_t ch;
    std::optional<DosKey> want;
  };
  const Case cases[] = {
      {U'a', ch('a')},
      {U'~', ch('~')},
      {U' ', ch(' ')},
      {13, ch(13)},
      {27, ch(27)},
      {9, ch(9)},
      {8, ch(8)},
      {127, ch(8)},
      {1, ch(1)},
      {3, ch(3)},
      {0, kNone},
      {0x85, kNone},
      {U'\u00e9', ch(0x82)},
      {U'\u00b0', ch(0xF8)},
      {U'\u00b5', ch(0xE6)},
      {U'\u20ac', kNone},
      {U'\u263a', kNone},  // the glyph of code 1 is no key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "char " << static_cast<uint32_t>(c.ch));
    EXPECT_EQ(curses_char_to_dos(c.ch), c.want);
  }
}

}  // namespace
}  // namespace platform
