// Key table of the terminal presenter: ncurses key codes and characters to DOS key codes.
#pragma once

#include <optional>
#include <span>

#include "platform/keys.h"

namespace platform {

// A function or editing key read in keypad mode (a KEY_* code), or nothing when it has no DOS
// code. F13-F24 are the shifted, F25-F48 the Ctrl and F49-F60 the Alt function keys, as
// xterm-like terminals describe them.
std::optional<DosKey> curses_key_to_dos(int code);

// A character read: control characters as DOS has them (Backspace and DEL both 8), others
// through code page 437; nothing when the character has no place there.
std::optional<DosKey> curses_char_to_dos(char32_t ch);

// Keys that terminfo names only as extended capabilities (Ctrl with the editing keys); the
// presenter looks their sequences up at start and gives them key codes of their own.
struct ExtendedKeyName {
  const char* capability;
  DosKey key;
};
std::span<const ExtendedKeyName> curses_extended_keys();

}  // namespace platform
