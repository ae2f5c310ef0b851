// PCL screen dumps of the graphics screen to the printer port: F5 half size, F6 full page,
// F7 small size.
#pragma once

#include <cstdint>

namespace nr {

// The handler of F5, F6 and F7; returns EV_REDRAW_ALL.
int16_t print_screen(uint16_t key);

}  // namespace nr
