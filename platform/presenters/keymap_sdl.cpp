// Key table of the window presenter: function keys with their modifiers, the editing block and
// the keypad, control keys and Ctrl-letters.
#include "keymap_sdl.h"

namespace platform {

namespace {

KeyMod modifier_of(uint16_t mod) {
  if (mod & KMOD_ALT) return KeyMod::Alt;
  if (mod & KMOD_CTRL) return KeyMod::Ctrl;
  if (mod & KMOD_SHIFT) return KeyMod::Shift;
  return KeyMod::None;
}

// Scan code of a key of the editing block, or 0.
uint8_t editing_scan(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_HOME:
      return scan::kHome;
    case SDLK_UP:
      return scan::kUp;
    case SDLK_PAGEUP:
      return scan::kPgUp;
    case SDLK_LEFT:
      return scan::kLeft;
    case SDLK_RIGHT:
      return scan::kRight;
    case SDLK_END:
      return scan::kEnd;
    case SDLK_DOWN:
      return scan::kDown;
    case SDLK_PAGEDOWN:
      return scan::kPgDn;
    case SDLK_INSERT:
      return scan::kIns;
    case SDLK_DELETE:
      return scan::kDel;
    default:
      return 0;
  }
}

// Scan code of a keypad key used as an editing key (Num Lock off), or 0.
uint8_t keypad_scan(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_KP_7:
      return scan::kHome;
    case SDLK_KP_8:
      return scan::kUp;
    case SDLK_KP_9:
      return scan::kPgUp;
    case SDLK_KP_4:
      return scan::kLeft;
    case SDLK_KP_6:
      return scan::kRight;
    case SDLK_KP_1:
      return scan::kEnd;
    case SDLK_KP_2:
      return scan::kDown;
    case SDLK_KP_3:
      return scan::kPgDn;
    case SDLK_KP_0:
      return scan::kIns;
    case SDLK_KP_PERIOD:
      return scan::kDel;
    default:
      return 0;
  }
}

}  // namespace

std::optional<DosKey> sdl_key_to_dos(SDL_Keycode sym, uint16_t mod) {
  const KeyMod km = modifier_of(mod);
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return dos_function_key(sym - SDLK_F1 + 1, km);
  if (uint8_t s = editing_scan(sym)) return dos_editing_key(s, km);
  if (uint8_t s = keypad_scan(sym)) {
    if (mod & KMOD_NUM) return std::nullopt;  // the digit arrives as text
    return dos_editing_key(s, km);
  }
  switch (sym) {
    case SDLK_ESCAPE:
      return dos_char(27);
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return dos_char(km == KeyMod::Ctrl ? 10 : 13);
    case SDLK_BACKSPACE:
      return dos_char(km == KeyMod::Ctrl ? 127 : 8);
    case SDLK_TAB:
      return km == KeyMod::Shift ? dos_extended(scan::kShiftTab) : dos_char(9);
    default:
      break;
  }
  // Ctrl-letters; the keycode follows the layout, so Ctrl-A is Ctrl-A on any keyboard.
  if (km == KeyMod::Ctrl && sym >= SDLK_a && sym <= SDLK_z)
    return dos_char(static_cast<uint8_t>(sym - SDLK_a + 1));
  return std::nullopt;
}

}  // namespace platform
