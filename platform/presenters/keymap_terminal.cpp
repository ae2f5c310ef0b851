// Key table of the terminal presenter.
#include "keymap_terminal.h"

#include <curses.h>

#include <array>

#include "platform/screen.h"

namespace platform {

std::optional<DosKey> curses_key_to_dos(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(60)) {
    const int n = code - KEY_F0;
    if (n <= 12) return dos_function_key(n, KeyMod::None);
    if (n <= 24) return dos_function_key(n - 12, KeyMod::Shift);
    if (n <= 48) return dos_function_key((n - 25) % 12 + 1, KeyMod::Ctrl);
    return dos_function_key(n - 48, KeyMod::Alt);
  }
  switch (code) {
    case KEY_UP:
    case KEY_SR:
      return dos_extended(scan::kUp);
    case KEY_DOWN:
    case KEY_SF:
      return dos_extended(scan::kDown);
    case KEY_LEFT:
    case KEY_SLEFT:
      return dos_extended(scan::kLeft);
    case KEY_RIGHT:
    case KEY_SRIGHT:
      return dos_extended(scan::kRight);
    case KEY_HOME:
    case KEY_SHOME:
    case KEY_A1:
      return dos_extended(scan::kHome);
    case KEY_END:
    case KEY_SEND:
    case KEY_C1:
      return dos_extended(scan::kEnd);
    case KEY_PPAGE:
    case KEY_SPREVIOUS:
    case KEY_A3:
      return dos_extended(scan::kPgUp);
    case KEY_NPAGE:
    case KEY_SNEXT:
    case KEY_C3:
      return dos_extended(scan::kPgDn);
    case KEY_B2:
      return dos_extended(scan::kCentre);
    case KEY_IC:
    case KEY_SIC:
      return dos_extended(scan::kIns);
    case KEY_DC:
    case KEY_SDC:
      return dos_extended(scan::kDel);
    case KEY_BACKSPACE:
      return dos_char(8);
    case KEY_ENTER:
      return dos_char(13);
    case KEY_BTAB:
      return dos_extended(scan::kShiftTab);
    default:
      return std::nullopt;
  }
}

std::optional<DosKey> curses_char_to_dos(char32_t ch) {
  if (ch == 127) return dos_char(8);
  // NUL would read as the start of an extended key; it is dropped.
  if (ch >= 1 && ch < 32) return dos_char(static_cast<uint8_t>(ch));
  if (ch < 32 || (ch >= 0x80 && ch < 0xA0)) return std::nullopt;
  const int b = unicode_to_cp437(ch);
  if (b < 32) return std::nullopt;  // no place in code page 437, or a glyph of a control code
  return dos_char(static_cast<uint8_t>(b));
}

std::span<const ExtendedKeyName> curses_extended_keys() {
  static constexpr std::array<ExtendedKeyName, 10> kKeys{{
      {"kLFT5", dos_editing_key(scan::kLeft, KeyMod::Ctrl)},
      {"kRIT5", dos_editing_key(scan::kRight, KeyMod::Ctrl)},
      {"kUP5", dos_editing_key(scan::kUp, KeyMod::Ctrl)},
      {"kDN5", dos_editing_key(scan::kDown, KeyMod::Ctrl)},
      {"kHOM5", dos_editing_key(scan::kHome, KeyMod::Ctrl)},
      {"kEND5", dos_editing_key(scan::kEnd, KeyMod::Ctrl)},
      {"kPRV5", dos_editing_key(scan::kPgUp, KeyMod::Ctrl)},
      {"kNXT5", dos_editing_key(scan::kPgDn, KeyMod::Ctrl)},
      {"kIC5", dos_editing_key(scan::kIns, KeyMod::Ctrl)},
      {"kDC5", dos_editing_key(scan::kDel, KeyMod::Ctrl)},
  }};
  return kKeys;
}

}  // namespace platform
