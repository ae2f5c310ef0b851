// The window presenter: shows the screen in an SDL2 window and takes keys and the mouse there.
#pragma once

#include <memory>
#include <string>

#include "platform/presenter.h"

namespace platform {

// Whether a display is named to open a window on (DISPLAY or WAYLAND_DISPLAY).
bool window_display_named();
// Opens the window for the program; nullptr with error set when no display can be opened.
std::unique_ptr<Presenter> start_window_presenter(const char* program_name, std::string& error);

}  // namespace platform
