// Internal side of the mouse driver model: input events from the presenter and mode changes.
#pragma once

#include "platform/presenter.h"
#include "platform/testing.h"

namespace platform::mousedrv {

// A mouse event from the presenter (display pixels) moves the driver's pointer or buttons.
// key_wait: it arrived while the program waits for a key only (getch): the driver's state then
// becomes the host's at once, so changes the program did not poll for are never delivered later.
void on_event(const InputEvent& ev, bool key_wait);
// The video mode changed: the ranges become the whole new screen.
void mode_changed();

}  // namespace platform::mousedrv
