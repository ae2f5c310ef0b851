// Key codes: the DOS bytes of a key, one (a character) or two (0 and the BIOS scan code of an
// extended key), as the presenters' key tables and the input script make them, the BIOS scan
// codes, and the 16-bit input codes the keyboard and mouse poll gives programs.
#pragma once

#include <cstdint>

namespace platform {

struct DosKey {
  uint8_t bytes[2] = {0, 0};
  int length = 0;

  friend bool operator==(const DosKey&, const DosKey&) = default;
};

constexpr DosKey dos_char(uint8_t ch) {
  return DosKey{{ch, 0}, 1};
}
constexpr DosKey dos_extended(uint8_t scan) {
  return DosKey{{0, scan}, 2};
}

// Modifier held with a function or editing key, in the order the BIOS tells them apart.
enum class KeyMod { None, Shift, Ctrl, Alt };

// BIOS scan codes of the editing block.
namespace scan {
constexpr uint8_t kShiftTab = 0x0F;
constexpr uint8_t kF1 = 0x3B;  // F1-F10 follow on
constexpr uint8_t kShiftF1 = 0x54;
constexpr uint8_t kCtrlF1 = 0x5E;
constexpr uint8_t kAltF1 = 0x68;
constexpr uint8_t kF11 = 0x85;
constexpr uint8_t kF12 = 0x86;
constexpr uint8_t kHome = 0x47;
constexpr uint8_t kUp = 0x48;
constexpr uint8_t kPgUp = 0x49;
constexpr uint8_t kLeft = 0x4B;
constexpr uint8_t kCentre = 0x4C;
constexpr uint8_t kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F;
constexpr uint8_t kDown = 0x50;
constexpr uint8_t kPgDn = 0x51;
constexpr uint8_t kIns = 0x52;
constexpr uint8_t kDel = 0x53;
}  // namespace scan

// Function key n (1-12) with a modifier: F1-F10 0x3B-0x44, Shift 0x54-0x5D, Ctrl 0x5E-0x67,
// Alt 0x68-0x71; F11/F12 0x85/0x86, Shift 0x87/0x88, Ctrl 0x89/0x8A, Alt 0x8B/0x8C.
constexpr DosKey dos_function_key(int n, KeyMod mod) {
  const int m = static_cast<int>(mod);
  if (n >= 1 && n <= 10) {
    constexpr uint8_t base[] = {scan::kF1, scan::kShiftF1, scan::kCtrlF1, scan::kAltF1};
    return dos_extended(static_cast<uint8_t>(base[m] + n - 1));
  }
  if (n == 11 || n == 12) return dos_extended(static_cast<uint8_t>(scan::kF11 + 2 * m + (n - 11)));
  return DosKey{};
}

// An editing-block key (one of the scan:: codes) with a modifier. Ctrl gives the enhanced
// keyboard's codes; Shift and Alt read as the plain key.
constexpr DosKey dos_editing_key(uint8_t plain, KeyMod mod) {
  if (mod == KeyMod::Ctrl) {
    switch (plain) {
      case scan::kLeft:
        return dos_extended(0x73);
      case scan::kRight:
        return dos_extended(0x74);
      case scan::kEnd:
        return dos_extended(0x75);
      case scan::kPgDn:
        return dos_extended(0x76);
      case scan::kHome:
        return dos_extended(0x77);
      case scan::kPgUp:
        return dos_extended(0x84);
      case scan::kUp:
        return dos_extended(0x8D);
      case scan::kDown:
        return dos_extended(0x91);
      case scan::kIns:
        return dos_extended(0x92);
      case scan::kDel:
        return dos_extended(0x93);
      default:
        break;
    }
  }
  return dos_extended(plain);
}

// Input codes of the keyboard and mouse poll: a key is kInputKey + its character, an extended
// key kInputKey + kInputExtended + its scan code; kInputMouse tells a mouse change.
constexpr uint16_t kInputKey = 0x1000;
constexpr uint16_t kInputExtended = 0x2000;
constexpr uint16_t kInputMouse = 0x4000;

constexpr uint16_t input_char(uint8_t ch) {
  return static_cast<uint16_t>(kInputKey | ch);
}
constexpr uint16_t input_scan(uint8_t scan_code) {
  return static_cast<uint16_t>(kInputKey | kInputExtended | scan_code);
}
constexpr uint16_t kInputEnter = input_char('\r');
constexpr uint16_t kInputEsc = input_char(27);

}  // namespace platform
