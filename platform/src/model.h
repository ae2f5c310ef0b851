// The screen model as the graphics services reach it: the current context's screen and the
// library's text, viewport, world-window and drawing settings.
#pragma once

#include <cstdint>

#include "context.h"
#include "gfx_state.h"
#include "platform/screen.h"

namespace platform::model {

// The current context's screen and settings.
inline Screen& screen() {
  return context::current().screen;
}
inline GfxState& state() {
  return context::current().gfx;
}
// Marks the screen changed for the presenters and refreshes the cursor fields.
void touch();
// Marks the pixels changed: drawing leaves the text cursor where the last text call put it.
inline void touch_pixels(Screen& s) {
  ++s.generation;
}
// Puts the model in a mode: text (rows 25/43/50 or the presenter's) or graphics (30/60 rows).
void set_mode(bool graphics, int rows);
// The standard VGA palette.
void reset_palette(Screen& s);

}  // namespace platform::model
