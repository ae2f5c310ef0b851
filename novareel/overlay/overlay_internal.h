// The overlay's parts shared between its files: the box's text lines and the readout row.
#pragma once

#include <string>
#include <vector>

#include "overlay.h"

namespace nr {

std::vector<std::string> overlay_box_lines(const OverlayContext& o);
// Shows a readout text at the right end of the information row (blank for none).
void show_readout(ViewerContext& ctx, const std::string& text);

}  // namespace nr
