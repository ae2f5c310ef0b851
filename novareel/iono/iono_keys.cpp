// The ionogram settings keys: F2 returns to the mode's default limits, F11 switches the P-mode
// plot type.
#include <cstdio>

#include "iono.h"

namespace nr {

int16_t iono_keys(ViewerCore& v, IonoContext& io, uint16_t key) {
  if (v.display.display_mode != kIonogramDisplay) return EV_GET_KEY;
  IonoState& s = io.state;
  if (key == key::kF2) {
    s.use_defaults = 1;
  } else if (key == key::kF11) {
    s.pmode_type = s.pmode_type == 0 ? 1 : 0;
    char text[80];
    std::snprintf(text, sizeof text, "P mode plot type = %s ", pmode_name(s.pmode_type));
    show_message(v, text, 2);
  }
  return EV_DRAW;
}

}  // namespace nr
