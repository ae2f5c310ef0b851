// Key table of the window presenter: SDL key events to DOS key codes.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <optional>

#include "platform/keys.h"

namespace platform {

// The DOS code of a pressed key, or nothing when the key gives no code of its own: printable
// keys (their characters come from text input, so the keyboard layout applies), keypad digits
// with Num Lock on, and modifier or unknown keys.
std::optional<DosKey> sdl_key_to_dos(SDL_Keycode sym, uint16_t mod);

}  // namespace platform
