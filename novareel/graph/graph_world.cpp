// Plot pixels to world values. The forward conversions truncate toward zero, so column px >= 0
// holds the world values whose scaled offset lies in [px, px + 1); its middle is px + 0.5 (and
// px - 0.5 left of the origin, where truncation runs the other way).
#include "graph_world.h"

#include <cmath>

namespace nr {

namespace {

double middle(int p) {
  return p >= 0 ? p + 0.5 : p - 0.5;
}

}  // namespace

double graph_xworld(const graphdesc& g, int px) {
  if (g.xlog) return std::pow(10.0, middle(px) / g.xdecade + g.xlogmin);
  return g.xmin + middle(px) / g.xscale;
}

double graph_yworld(const graphdesc& g, int py) {
  if (g.ylog) return std::pow(10.0, middle(-py) / g.ydecade + g.ylogmin);
  return g.ymin + middle(-py) / g.yscale;
}

}  // namespace nr
