// Plot pixels back to world values: the inverse of graph_xpix and graph_ypix, exact to the
// pixel (the world value of a pixel converts back to that pixel), for readouts under a pointer.
#pragma once

#include <cstdint>

#include "graph.h"

namespace nr {

// The world value at the middle of plot column px (relative to the plot origin).
double graph_xworld(const graphdesc& g, int px);
// The world value at the middle of plot row py (relative to the plot origin, y downward: the
// plot spans -height to 0).
double graph_yworld(const graphdesc& g, int py);

}  // namespace nr
