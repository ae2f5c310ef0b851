// Internal side of the mouse driver model: input events from the presenter and mode changes.
#pragma once

#include "platform/presenter.h"
#include "platform/testing.h"

namespace platform::mousedrv {

// A mouse event from the presenter (display pixels) moves the driver's pointer or buttons.
void on_event(const InputEvent& ev);
// The video mode changed: the ranges become the whole new screen.
void mode_changed();

}  // namespace platform::mousedrv
