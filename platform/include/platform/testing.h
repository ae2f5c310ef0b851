// Hooks for tests: run the platform on a presenter of the test's own or on a headless script,
// and start again from a clean input state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/presenter.h"

namespace platform::runtime {

// Installs a presenter in the current context (init does; tests install their own). nullptr
// removes it.
void install(std::unique_ptr<Presenter> p);
// Milliseconds since the presenter started (0 without one).
uint32_t now_ms();
// Forgets key queue and poll history.
void reset_input();

}  // namespace platform::runtime

namespace platform::mousedrv {

// Forgets the driver state.
void reset_state();

}  // namespace platform::mousedrv

namespace platform {

// Parses script and installs a headless presenter running it, with a fresh mouse driver.
// False with error set when the script is malformed.
bool install_headless(const char* script, bool mouse, std::string& error);

// Writes the screen as shown to a PNG file; false with error set when it cannot be written.
bool save_screenshot(const std::string& path, std::string& error);

}  // namespace platform
